#!/usr/bin/env bash
# What the compiler cannot hold of the layers. In src/ each floor is a
# library that sees only the floors it links (CMakeLists.txt), but the tests
# are one program that sees them all, and a pair of files may lean on each
# other inside one floor. So this fails on
#  - an include in tests/ or tools/ that points up: tests/X may include what
#    src/X may, support (tests/support) and tools (datagen); tools only
#    records and what records may; the others anything;
#  - two modules (a header and its source, by name) that include each other.
# Usage: tools/check-layers.sh   (from anywhere in the work tree)
set -euo pipefail
cd "$(dirname "$0")/.."

# The floors each floor of src/ may include, bottom first (CMakeLists.txt).
may_include() {
  case "$1" in
    platform) echo platform ;;
    console) echo console platform ;;
    records) echo records console platform ;;
    saving) echo saving records console platform ;;
    stores) echo stores saving records console platform ;;
    dialogs) echo dialogs stores saving records console platform ;;
    commands) echo commands saving records console platform ;;
    tools) echo tools records console platform ;;
    *) echo '*' ;;
  esac
}

status=0
files=$(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h')
uses=$(mktemp)
trap 'rm -f "$uses"' EXIT
for file in $files; do
  dir=$(dirname "$file")
  case "$dir" in
    tests/support | tests) allowed='*' ;;
    tests/*) allowed="$(may_include "${dir#tests/}") support tools" ;;
    *) allowed=$(may_include "$(basename "$dir")") ;;
  esac
  while IFS=: read -r line name; do
    # The file included: a name of src/ or tests/, one beside the includer,
    # or one in tools/.
    found=
    for candidate in "src/$name" "tests/$name" "$dir/$name" "tools/$name"; do
      if [ -f "$candidate" ]; then
        found=$candidate
        break
      fi
    done
    [ -n "$found" ] || continue  # a generated header
    echo "${file%.*} ${found%.*}" >>"$uses"
    [[ $file == src/* || $allowed == '*' ]] && continue
    folder=$(basename "$(dirname "$found")")
    if [[ " $allowed " != *" $folder "* ]]; then
      echo "$file:$line: includes \"$name\"; $dir may include only: $allowed"
      status=1
    fi
  done < <(awk '/^[ \t]*#[ \t]*include[ \t]*"/ {
             split($0, part, "\""); print FNR ":" part[2] }' "$file")
done

# A pair of modules each of which includes the other.
while read -r a b; do
  if [[ $a < $b ]] && grep -qx "$b $a" "$uses"; then
    echo "$a and $b include each other"
    status=1
  fi
done < <(awk '$1 != $2' "$uses" | sort -u)
exit $status
