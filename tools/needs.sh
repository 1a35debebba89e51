#!/usr/bin/env bash
# What each job of the Makefile needs beyond a C++20 compiler, CMake and make,
# in one table. Run as root, this installs what is missing with the system's
# package manager (apt-get or dnf); otherwise it names the package in one line
# for each missing need: a need without which the job cannot run stops it
# (status 1), any other says what goes without it (a test skipped, say).
# Usage: tools/needs.sh JOB [BUILD_DIR]
#   JOB: build (what every build of mis needs), a target of the Makefile
#   (test, test-windows, fuzz, package) or ci; BUILD_DIR: a folder CMake has
#   configured, for what CMake looks for.
set -euo pipefail
job=$1 build=${2:-}

checks=() names=() debian=() fedora=() homebrew=() effects=()
# need JOBS CHECK NAME DEBIAN FEDORA HOMEBREW [EFFECT]
#   JOBS: the jobs, comma-separated. CHECK: a command, a file (an absolute
#   path) or @function; alternatives joined by "|". NAME: what the messages call it. Then the
#   package on Debian and Ubuntu, on Fedora and in Homebrew ("-": none). EFFECT:
#   what happens without it; without an EFFECT the job stops.
need() {
  [[ ",$1," == *",$job,"* ]] || return 0
  checks+=("$2") names+=("$3") debian+=("$4") fedora+=("$5") homebrew+=("$6") effects+=("${7:-}")
}

# GoogleTest as CMake found it in the build folder: installed, or a source
# folder (Debian's googletest package), or missing.
googletest() {
  local found
  found=$(sed -n 's/^MIS_GOOGLETEST:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null) || true
  [ -n "$found" ] && [ "$found" != missing ]
}
# clang with libFuzzer and the sanitizers' runtime.
fuzzer() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null >/dev/null 2>&1
}
# The workbook libraries (libxlsxwriter, minizip, expat): the compiler finds
# their headers and links them (Homebrew's folders are not the compiler's own).
workbook_libraries() {
  local where=()
  if command -v brew >/dev/null 2>&1; then
    where=(-I"$(brew --prefix)/include" -L"$(brew --prefix)/lib")
  fi
  printf '#include <xlsxwriter.h>\n#include <minizip/unzip.h>\n#include <expat.h>\nint main() { return 0; }\n' |
    "${CXX:-c++}" "${where[@]}" -x c++ - -o /dev/null -lxlsxwriter -lminizip -lexpat >/dev/null 2>&1
}
# CPack's Debian packages run dpkg-shlibdeps where dpkg-dev has it, and that
# step needs `file`.
file_for_cpack() {
  command -v file >/dev/null 2>&1 || ! command -v dpkg-shlibdeps >/dev/null 2>&1
}

# minizip's header includes zlib's, which Debian's libminizip-dev does not bring.
need build @workbook_libraries "the workbook libraries" \
  "libxlsxwriter-dev libminizip-dev libexpat1-dev zlib1g-dev" \
  "libxlsxwriter-devel minizip-compat-devel expat-devel zlib-devel" "libxlsxwriter minizip expat"
need test @googletest GoogleTest libgtest-dev gtest-devel googletest
need test groff groff groff-base groff groff "the manpage and lintian tests are skipped"
need test dpkg-deb dpkg-deb dpkg dpkg dpkg "the package and reproducible tests are skipped"
need test dpkg-shlibdeps dpkg-dev dpkg-dev dpkg-dev - \
  "the package names its libraries without their versions"
need test @file_for_cpack file file file file-formula \
  "the package, lintian and reproducible tests are skipped"
need test setfacl setfacl acl acl - "the export test of an ACL leaves the ACL out"
need test lintian lintian lintian lintian - "the lintian test is skipped"
need test git git git git git "the version and reproducible tests are skipped"
need package dpkg-deb dpkg-deb dpkg dpkg dpkg
need package dpkg-shlibdeps dpkg-dev dpkg-dev dpkg-dev - \
  "the package names its libraries without their versions"
need package @file_for_cpack file file file file-formula
need test-windows x86_64-w64-mingw32-g++-posix "mingw-w64's g++ (posix threads)" \
  g++-mingw-w64-x86-64-posix mingw64-gcc-c++ mingw-w64
need test-windows /usr/lib/wine/wine64\|wine64 wine64 wine64 wine wine-stable
need test-windows /usr/src/googletest/CMakeLists.txt "GoogleTest's sources" googletest - -
# tools/windows-libraries.sh: dpkg-source unpacks Debian's source packages of
# the workbook libraries, which are built against zlib for mingw-w64.
need test-windows dpkg-source dpkg-source dpkg-dev - -
need test-windows /usr/x86_64-w64-mingw32/lib/libz.a "zlib for mingw-w64" libz-mingw-w64-dev - -
need fuzz @fuzzer "clang with libFuzzer" "clang libclang-rt-dev" "clang compiler-rt" llvm
need fuzz llvm-symbolizer llvm-symbolizer llvm llvm llvm \
  "a finding's stack shows addresses instead of functions"
need ci git git git git git
need ci clang-format clang-format clang-format clang-tools-extra clang-format

have() {  # CHECK
  local alternatives alternative
  IFS='|' read -ra alternatives <<<"$1"
  for alternative in "${alternatives[@]}"; do
    case $alternative in
      @*) "${alternative#@}" && return ;;
      /*) [ -e "$alternative" ] && return ;;
      *) command -v "$alternative" >/dev/null 2>&1 && return ;;
    esac
  done
  return 1
}

if command -v apt-get >/dev/null 2>&1; then
  manager=apt-get packages=("${debian[@]}")
elif command -v dnf >/dev/null 2>&1; then
  manager=dnf packages=("${fedora[@]}")
elif command -v brew >/dev/null 2>&1; then
  manager=brew packages=("${homebrew[@]}")
else
  manager="" packages=()
fi
# The package to install for need I, in this system's words.
package() {
  if [ -n "$manager" ]; then
    [ "${packages[$1]}" != - ] && echo "install ${packages[$1]}" || echo "not packaged here"
  else
    local where=()
    [ "${debian[$1]}" = - ] || where+=("Debian: ${debian[$1]}")
    [ "${fedora[$1]}" = - ] || where+=("Fedora: ${fedora[$1]}")
    [ "${homebrew[$1]}" = - ] || where+=("Homebrew: ${homebrew[$1]}")
    local IFS=,
    echo "${where[*]}" | sed 's/,/, /g'
  fi
}

missing() {
  local i
  for i in "${!checks[@]}"; do
    have "${checks[$i]}" || echo "$i"
  done
}

# As root, everything missing at once; installing one need can make another
# appear (dpkg-dev brings dpkg-shlibdeps, which needs file), so once more.
# CMake looks again for what was installed.
if [ "$(id -u)" -eq 0 ] && { [ "$manager" = apt-get ] || [ "$manager" = dnf ]; }; then
  updated=""
  for _ in 1 2; do
    wanted=()
    for i in $(missing); do
      if [ "${packages[$i]}" != - ]; then
        read -ra words <<<"${packages[$i]}"
        wanted+=("${words[@]}")
      fi
    done
    [ ${#wanted[@]} -gt 0 ] || break
    echo "installing ${wanted[*]}"
    # The package manager's own lines only where it failed.
    log=$(mktemp)
    if [ $manager = apt-get ]; then
      { [ -n "$updated" ] || apt-get update -qq; } &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
          "${wanted[@]}"
    else
      dnf install -y -q "${wanted[@]}"
    fi >"$log" 2>&1 || { cat "$log"; rm -f "$log"; echo "could not install ${wanted[*]}"; break; }
    rm -f "$log"
    updated=yes
    [ -z "$build" ] || cmake "$build" >/dev/null
  done
fi

status=0
case $job in
  build) who="Building mis" ;;
  ci) who=CI ;;
  *) who="make $job" ;;
esac
for i in $(missing); do
  if [ -n "${effects[$i]}" ]; then
    echo "${names[$i]} is missing ($(package "$i")): ${effects[$i]}."
  else
    echo "$who needs ${names[$i]} ($(package "$i"))." >&2
    status=1
  fi
done
exit $status
