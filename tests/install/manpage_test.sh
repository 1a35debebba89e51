#!/usr/bin/env bash
# The manual page renders without a single warning, on a UTF-8 terminal and on
# a plain ASCII one, at the usual width and at a narrow one.
# Usage: manpage_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
page="$2/man/mis.1"
command -v groff >/dev/null || { echo "groff is missing (install groff-base)"; exit 77; }

status=0
for device in utf8 ascii; do
  for width in 78n 60n; do
    warnings=$(groff -t -ww -man -T"$device" -rLL="$width" "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "groff -T$device at line length $width:"
      echo "$warnings"
      status=1
    fi
  done
done
# A page that renders nothing has no warnings either.
groff -t -man -Tutf8 "$page" | grep -q 'mis - keep a list of student records' ||
  { echo "the rendered page has no NAME line"; status=1; }
exit $status
