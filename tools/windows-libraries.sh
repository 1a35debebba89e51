#!/usr/bin/env bash
# The workbook libraries of mis.exe: libxlsxwriter, minizip (zlib's
# contrib/minizip) and expat, built from Debian's source packages with the
# project's mingw-w64 toolchain into static libraries under PREFIX (include/,
# lib/), against the zlib of libz-mingw-w64-dev. Run by `make test-windows`;
# once built, a second run does nothing. As root it adds a deb-src entry
# beside the system's deb entries and installs what it needs (tools/needs.sh);
# otherwise it names what is missing and stops.
# Usage: tools/windows-libraries.sh PREFIX
set -euo pipefail
prefix="$1"
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$here/cmake/mingw-w64.cmake"
stamp="$prefix/built"
# zlib built for mingw-w64, linked statically.
zlib_library=/usr/x86_64-w64-mingw32/lib/libz.a
packages=(libxlsxwriter expat zlib)
# What this script was when it built them: a change to it builds them again.
recipe=$(sha256sum "$0" | cut -c1-16)
if [ -f "$stamp" ] && [ "$(head -1 "$stamp")" = "$recipe" ]; then exit 0; fi

root() { [ "$(id -u)" -eq 0 ]; }

# dpkg-source unpacks a source package, libz-mingw-w64-dev is zlib built for
# mingw-w64: installed as root, else named (tools/needs.sh).
bash "$here/tools/needs.sh" test-windows

# Source packages come from deb-src entries with the URIs of the deb entries.
has_sources() {
  grep -Eqs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources
}
if ! has_sources; then
  root || {
    echo "The Windows workbook libraries need a deb-src entry for apt-get source (run as root, or add one)." >&2
    exit 1
  }
  entries=/etc/apt/sources.list.d/mis-deb-src.sources
  for list in /etc/apt/sources.list.d/*.sources; do
    [ "$list" != "$entries" ] && sed 's/^Types: deb$/Types: deb-src/' "$list"
    echo
  done >"$entries"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/mis-deb-src.list
  fi
  echo "added deb-src entries: $entries"
  apt-get update -qq
fi

rm -rf "$prefix"
work="$prefix/sources"
mkdir -p "$work"
cd "$work"
if ! apt-get source -qq "${packages[@]}" >apt-source.log 2>&1; then
  if root; then
    apt-get update -qq
    apt-get source -qq "${packages[@]}" >apt-source.log 2>&1 || { cat apt-source.log >&2; exit 1; }
  else
    cat apt-source.log >&2
    echo "apt-get source ${packages[*]} failed (as root, apt-get update first)." >&2
    exit 1
  fi
fi
folder() { find . -maxdepth 1 -type d -name "$1-*" | head -1; }
xlsxwriter=$(folder libxlsxwriter) expat=$(folder expat) zlib=$(folder zlib)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 6 ] || jobs=6
build() {  # SOURCE BUILD_FOLDER CMAKE_OPTIONS...
  local source="$1" folder="$2"
  shift 2
  cmake -S "$source" -B "$folder" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DZLIB_LIBRARY="$zlib_library" "$@" >"$folder.log" 2>&1 &&
    cmake --build "$folder" -j "$jobs" >>"$folder.log" 2>&1 &&
    cmake --install "$folder" >>"$folder.log" 2>&1 || { cat "$folder.log" >&2; exit 1; }
}

# minizip: reading (unzip) and writing (zip) in one library, which
# libxlsxwriter links too, so that one copy of the zip code is in mis.exe.
minizip="$zlib/contrib/minizip"
mkdir -p minizip "$prefix/include/minizip" "$prefix/lib"
cat >minizip/CMakeLists.txt <<EOF
cmake_minimum_required(VERSION 3.20)
project(minizip C)
find_package(ZLIB REQUIRED)
# iowin32: the Win32 file functions with UTF-16 names, which libxlsxwriter uses.
add_library(minizip STATIC $work/$minizip/ioapi.c $work/$minizip/unzip.c $work/$minizip/zip.c
  $work/$minizip/iowin32.c)
target_link_libraries(minizip PRIVATE ZLIB::ZLIB)
install(TARGETS minizip ARCHIVE DESTINATION lib)
install(FILES $work/$minizip/ioapi.h $work/$minizip/unzip.h $work/$minizip/zip.h
  $work/$minizip/iowin32.h DESTINATION include/minizip)
# libxlsxwriter's search for minizip takes the version from zlib.h beside it.
install(FILES \${ZLIB_INCLUDE_DIRS}/zlib.h \${ZLIB_INCLUDE_DIRS}/zconf.h DESTINATION include)
EOF
build minizip minizip-build

# expat as Debian builds it, with its DTD code: Debian's security patches test
# `#if XML_DTD == 1`, which the CMake build's expat_config.h defines empty, so
# it is set to 1 between configuring and building. (Without the DTD code the
# patched parser does not link: getElementType calls getRootParserOf.) The
# readers never let a DTD through.
cmake -S "$expat/expat" -B expat-build -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >expat-build.log 2>&1 &&
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' expat-build/expat_config.h &&
  cmake --build expat-build -j "$jobs" >>expat-build.log 2>&1 &&
  cmake --install expat-build >>expat-build.log 2>&1 || { cat expat-build.log >&2; exit 1; }

build "$xlsxwriter" xlsxwriter-build -DUSE_SYSTEM_MINIZIP=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DMINIZIP_INCLUDE_DIR="$prefix/include" -DMINIZIP_LIBRARY="$prefix/lib/libminizip.a"

{
  echo "$recipe"
  for package in "$xlsxwriter" "$expat" "$zlib"; do basename "$package"; done
} >"$stamp"
rm -rf "$work"
