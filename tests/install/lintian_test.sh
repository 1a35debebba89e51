#!/usr/bin/env bash
# Debian's own checker has nothing to say about the package: no error, no
# warning (lintian --fail-on error,warning), and no line of output.
# Usage: lintian_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
command -v lintian >/dev/null || { echo "lintian is missing (install lintian)"; exit 77; }
# lintian renders the manual page with groff, and warns where it cannot.
command -v groff >/dev/null || { echo "groff is missing, which lintian runs (install groff-base)"; exit 77; }
source "$2/tests/install/cpack_needs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
status=0
lintian --fail-on error,warning "$work"/*.deb >"$work/report" 2>"$work/errors" || status=$?
if [ "$status" -ne 0 ] || [ -s "$work/report" ]; then
  echo "lintian (status $status):"
  cat "$work/report" "$work/errors"
  exit 1
fi
