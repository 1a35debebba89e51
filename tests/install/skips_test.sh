#!/usr/bin/env bash
# tools/run-tests.sh on a small project of its own: after ctest, one line for
# each test skipped by a script's status 77, by a GoogleTest skip, by a
# GoogleTest skip inside a test run as a whole, or disabled, with the reason it
# printed, however quiet ctest is; ctest's status kept; a skip that says
# nothing fails the run.
# Usage: skips_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
runner="$2/tools/run-tests.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What GoogleTest prints for CASE skipped with MESSAGE, then for OTHER passed;
# after many cases that passed where a fourth argument says so.
cat >"$work/gtest.sh" <<'SCRIPT'
[ -z "${4:-}" ] || for i in $(seq 200); do printf '[ RUN      ] A.B%s\n[       OK ] A.B%s (0 ms)\n' $i $i; done
printf '[ RUN      ] %s\n./t.cpp:7: Skipped\n%s\n[  SKIPPED ] %s (0 ms)\n' "$1" "$2" "$1"
printf '[ RUN      ] %s\n[       OK ] %s (0 ms)\n' "$3" "$3"
printf '[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] %s\n' "$1"
SCRIPT
# The project: TESTS is a list of NAME;KIND;ARGUMENT.
project() {  # FOLDER TEST...
  local folder=$1 test name kind argument
  shift
  mkdir -p "$folder"
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(skips LANGUAGES NONE)'
    echo 'enable_testing()'
    for test; do
      IFS=';' read -r name kind argument <<<"$test"
      case $kind in
        pass) echo "add_test(NAME $name COMMAND sh -c \"echo all well\")" ;;
        fail) echo "add_test(NAME $name COMMAND sh -c \"echo wrong; exit 1\")" ;;
        status77)
          echo "add_test(NAME $name COMMAND sh -c \"echo preparing; echo '$argument'; exit 77\")"
          echo "set_tests_properties($name PROPERTIES SKIP_RETURN_CODE 77)" ;;
        gtest)
          echo "add_test(NAME $name COMMAND sh $work/gtest.sh $name \"$argument\" Other.Case)"
          echo "set_tests_properties($name PROPERTIES SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")" ;;
        inner) echo "add_test(NAME $name COMMAND sh $work/gtest.sh Inner.Case \"$argument\" Other.Case long)" ;;
        disabled)
          echo "add_test(NAME $name COMMAND sh -c \"exit 1\")"
          echo "set_tests_properties($name PROPERTIES DISABLED ON)" ;;
      esac
    done
  } >"$folder/CMakeLists.txt"
  cmake -S "$folder" -B "$folder/build" >/dev/null
}

status=0
check() {  # WHAT EXPECTED-STATUS EXPECTED-LINES FOLDER [CTEST ARGUMENT...]
  local what=$1 expected_status=$2 expected=$3 folder=$4 found found_status=0
  shift 4
  found=$(bash "$runner" "$folder/build" "$@" 2>&1) || found_status=$?
  # Only what follows ctest's own output.
  found=$(sed -n '/^[0-9]* tests\? skipped:$/,$p' <<<"$found")
  if [ "$found" != "$expected" ] || [ "$found_status" -ne "$expected_status" ]; then
    printf '%s: status %s, expected %s; said:\n%s\nexpected:\n%s\n' "$what" "$found_status" \
      "$expected_status" "$found" "$expected"
    status=1
  fi
}

project "$work/mixed" 'fine;pass' 'manpage;status77;groff is missing (install groff-base)' \
  "Terminal.Keys;gtest;pseudo-terminals are missing <no /dev/pts> & more" \
  'transcripts;inner;a signal is no console event in wine' 'later;disabled'
expected='4 tests skipped:
  manpage: groff is missing (install groff-base)
  Terminal.Keys: pseudo-terminals are missing <no /dev/pts> & more
  transcripts, Inner.Case: a signal is no console event in wine
  later: disabled'
check "each skip with its reason" 0 "$expected" "$work/mixed"
check "with ctest quiet" 0 "$expected" "$work/mixed" -Q
check "with ctest verbose, in parallel" 0 "$expected" "$work/mixed" -V -j 3

project "$work/failing" 'broken;fail' 'version;status77;git is missing (install git)'
check "a failure keeps its status" 8 '1 test skipped:
  version: git is missing (install git)' "$work/failing"

project "$work/silent" 'quiet;gtest;' 'fine;pass'
check "a skip without a reason" 1 '1 test skipped:
  quiet: skipped without a reason
A test was skipped without saying why.' "$work/silent"

project "$work/none" 'fine;pass'
check "nothing skipped" 0 '' "$work/none"
exit $status
