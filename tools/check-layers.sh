#!/usr/bin/env bash
# Fails on an include that points up the layers. A file may include, by their
# "folder/file.h" names, only the folders its own folder may use:
#   src/platform platform             src/console  console, platform
#   src/records  records, console, platform
#   src/saving   saving, records, console, platform
#   src/stores   stores, saving, records, console, platform
#   src/dialogs  dialogs, stores, saving, records, console, platform
#   src/commands commands, saving, records, console, platform
#   src/main*.cpp, tests/support, tests/*.cpp   anything (wiring and harness)
#   tests/X      what src/X may, and support (tests/support), tools (datagen)
#   tools        tools, records
# A name without a folder is a file beside the includer, or one in tools/.
# Usage: tools/check-layers.sh   (from anywhere in the work tree)
set -euo pipefail
cd "$(dirname "$0")/.."

may_include() {
  case "$1" in
    src/platform) echo platform ;;
    src/console) echo console platform ;;
    src/records) echo records console platform ;;
    src/saving) echo saving records console platform ;;
    src/stores) echo stores saving records console platform ;;
    src/dialogs) echo dialogs stores saving records console platform ;;
    src/commands) echo commands saving records console platform ;;
    tests/platform | tests/console | tests/records | tests/saving | tests/stores | tests/dialogs | tests/commands)
      echo "$(may_include "src/${1#tests/}") support tools" ;;
    tools) echo tools records ;;
    *) echo '*' ;;
  esac
}

status=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  allowed=" $(may_include "$dir") "
  [ "$allowed" = " * " ] && continue
  while IFS=: read -r line name; do
    if [[ $name == */* ]]; then
      folder=${name%%/*}
    elif [ -f "$dir/$name" ]; then
      folder=$(basename "$dir")
    elif [ -f "tools/$name" ]; then
      folder=tools
    else
      echo "$file:$line: \"$name\" is in no known folder"
      status=1
      continue
    fi
    if [[ $allowed != *" $folder "* ]]; then
      echo "$file:$line: includes \"$name\"; $dir may include only:${allowed% }"
      status=1
    fi
  done < <(awk '/^[ \t]*#[ \t]*include[ \t]*"/ {
             split($0, part, "\""); print FNR ":" part[2] }' "$file")
done < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h')
exit $status
