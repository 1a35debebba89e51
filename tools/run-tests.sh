#!/usr/bin/env bash
# Runs ctest in a build folder, then ends with one line for every test that
# was skipped or disabled, saying why: the reason the test printed (a
# GoogleTest skip's message, a script's line before its exit status 77), as
# ctest recorded it. GoogleTest cases skipped inside a test that ran as a
# whole (the Windows build's transcripts) are listed too. A skip that gives
# no reason fails the run. The status is ctest's otherwise.
# Usage: tools/run-tests.sh BUILD_DIR [CTEST_ARGUMENT...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
results="$build/Testing/results.xml"
rm -f "$results"
status=0
# ctest writes its JUnit file from 3.21 on.
version=$(ctest --version | sed -n '1s/^ctest version //p')
if [ "$(printf '%s\n' 3.21 "$version" | sort -V | head -1)" != 3.21 ]; then
  (cd "$build" && ctest "$@") || status=$?
  echo "ctest $version does not say why a test was skipped: look for \"Skipped\" in ctest -V."
  exit $status
fi
# The whole output of a test that passed, not its first kilobyte: GoogleTest
# cases skipped inside it are found there.
(cd "$build" && ctest --output-junit "$results" --test-output-size-passed 16777216 "$@") ||
  status=$?
[ -f "$results" ] || exit $status

# ctest's JUnit file: a <testcase name=... status=...> for each test, a
# <skipped message=.../> in a skipped one, and its output in <system-out>,
# XML-escaped.
awk '
  function unescape(text) {
    gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
    gsub(/&apos;/, "\047", text); gsub(/&amp;/, "\\&", text)
    return text
  }
  function attribute(line, key,    rest) {
    rest = line
    if (!sub(".*[ \t]" key "=\"", "", rest)) return ""
    sub(/".*/, "", rest)
    return unescape(rest)
  }
  function said(name, reason) {
    if (reason == "") { reason = "skipped without a reason"; silent++ }
    lines[++count] = "  " name ": " reason
  }
  # The end of one test: what it printed says why it was skipped.
  function finish() {
    if (test == "") return
    if (state == "notrun" || state == "disabled") {
      if (state == "disabled") reason = "disabled"
      else if (test in gtest) reason = gtest[test]
      else if (!ranCases && plain != "") reason = plain
      else if (message != "" && message !~ /^SKIP_/) reason = message
      else reason = ""
      said(test, reason)
    }
    for (i = 1; i <= inner; i++)
      if (innerName[i] != test) said(test ", " innerName[i], gtest[innerName[i]])
    test = ""
  }
  /<testcase / {
    finish()
    test = attribute($0, "name"); state = attribute($0, "status")
    message = plain = case = ""; inner = ranCases = 0; inOutput = 0; split("", gtest)
  }
  /<skipped / { message = attribute($0, "message") }
  {
    line = $0
    if (!inOutput) {
      if (!sub(/.*<system-out>/, "", line)) next
      inOutput = 1
    }
    if (sub(/<\/system-out>.*/, "", line)) inOutput = 0
    line = unescape(line)
    # GoogleTest: "FILE:LINE: Skipped", the message, "[  SKIPPED ] NAME (N ms)".
    if (line ~ /^\[ RUN      \] /) { case = substr(line, 14); collecting = 0; ranCases = 1; next }
    if (line ~ /: Skipped$/ && case != "") { collecting = 1; gtest[case] = ""; next }
    if (line ~ /^\[  SKIPPED \] .* \([0-9]+ ms\)$/) {
      collecting = 0
      innerName[++inner] = case
      next
    }
    if (collecting) {
      if (line != "") gtest[case] = gtest[case] (gtest[case] == "" ? "" : " ") line
      next
    }
    # A script: its last line of output before exit status 77.
    if (line != "") plain = line
  }
  END {
    finish()
    if (count > 0) {
      print count == 1 ? "1 test skipped:" : count " tests skipped:"
      for (i = 1; i <= count; i++) print lines[i]
    }
    exit silent > 0
  }
' "$results" || { echo "A test was skipped without saying why."; status=1; }
exit $status
