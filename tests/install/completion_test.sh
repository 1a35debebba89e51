#!/usr/bin/env bash
# The bash completion, sourced into a bash: what it offers for a table of
# command lines, in a folder with data files, CSV files, other files and a
# folder.
# Usage: completion_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
script="$2/completion/mis.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir sub
touch class.dat OLD.DAT 'my class.dat' scores.csv notes.txt mis sub/inner.dat sub/inner.csv \
  class.xlsx OLD.XLSX class.ods class.xls \
  class.dat.save class.dat.save.12 roster.save class.dat.save.x class.dat.saved

# Prints the offers for the command line WORD... (the last word is the one
# completed), sorted and joined by commas.
offers() {
  bash -c '
    source "$1"; shift
    spec=$(complete -p mis) || exit 1
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    function=${spec#complete -F }
    "${function% mis}" mis "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}"' _ "$script" "$@" |
    sed '/^$/d' | LC_ALL=C sort | paste -sd, -
}

status=0
check() {  # EXPECTED WORD...
  local expected=$1 found
  shift
  found=$(offers "$@")
  [ "$found" = "$expected" ] || { echo "'$*': offers '$found', expected '$expected'"; status=1; }
}
data='OLD.DAT,class.dat,my class.dat,sub'
# The same with the rescued records' files.
saved='OLD.DAT,class.dat,class.dat.save,class.dat.save.12,my class.dat,roster.save,sub'
# What export writes and import reads besides the text export.
out='OLD.XLSX,class.xlsx,scores.csv,sub'
sheets='OLD.XLSX,class.ods,class.xlsx,notes.txt,scores.csv,sub'

check 'export,help,import,list,stats' mis ''
check 'stats' mis st
check '--help,--version,-h' mis -
check '--version' mis --v
check "$saved" mis list ''
check "$saved" mis stats ''
check 'class.dat,class.dat.save,class.dat.save.12' mis list c
check 'sub/inner.dat' mis list sub/
check '' mis list class.dat ''
check '--help' mis list -
check "$saved" mis export ''
check "$out" mis export class.dat ''
check '' mis export class.dat - ''
check "$out" mis export --force class.dat ''
check '--force,--help' mis export -
check "$sheets" mis import ''  # a text export imports too
check "$data" mis import scores.csv ''
check "$data" mis import --force scores.csv ''
check '--force,--help,--sheet' mis import -
# A sheet's name is not completed, nor counted as the file to import.
check '' mis import --sheet ''
check "$sheets" mis import --sheet Marks ''
check "$data" mis import --sheet Marks class.xlsx ''
check "$data" mis import class.ods --sheet Marks ''
check 'export,import,list,stats' mis help ''
check '' mis --version ''
check '' mis unknown ''
# Completing leaves the shell's extglob as it found it.
bash -c 'source "$1"; COMP_WORDS=(mis list ""); COMP_CWORD=2; _mis; shopt -q extglob' _ "$script" &&
  { echo "completing turned extglob on"; status=1; }
exit $status
