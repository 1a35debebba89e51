#!/usr/bin/env bash
# `cpack -G ZIP` in the Windows cross build makes mis-VERSION-win64.zip: one
# folder with mis.exe, the README, the license and the changelog, the notes
# as in the sources. Where wine is (MIS_WINE), the mis.exe from the zip runs
# on its own, with no MinGW library beside it.
# Usage: zip_test.sh WINDOWS_BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="mis-$version-win64"

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
zip="$work/$name.zip"
[ -f "$zip" ] || { echo "no $name.zip:"; ls "$work"; exit 1; }

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
files=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
expected="$name/CHANGELOG.md
$name/LICENSE.txt
$name/README.md
$name/mis.exe"
if [ "$files" != "$expected" ]; then
  printf 'files in the zip:\n%s\nexpected:\n%s\n' "$files" "$expected"
  exit 1
fi
folder="$work/unpacked/$name"
cmp "$source/README.md" "$folder/README.md"
cmp "$source/CHANGELOG.md" "$folder/CHANGELOG.md"
cmp "$source/LICENSE" "$folder/LICENSE.txt"
[ "$(head -c 2 "$folder/mis.exe")" = MZ ] || { echo "mis.exe is no Windows program"; exit 1; }

if [ -n "${MIS_WINE:-}" ]; then
  said=$(cd "$folder" && "$MIS_WINE" ./mis.exe --version | tr -d '\r')
  [[ $said == "mis $version" || $said == "mis $version ("*")" ]] ||
    { echo "mis.exe from the zip says '$said'"; exit 1; }
fi
