#!/usr/bin/env bash
# tools/needs.sh on a PATH of its own, with no package manager on it, so that
# it installs nothing and names the packages of every system: each missing
# need of a job gets one line, a need without which the job cannot run stops
# it, and what is there is not named.
# Usage: needs_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
needs="$2/tools/needs.sh"
bash=$(command -v bash)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/build"
for tool in id sed; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
tool() { printf '#!/bin/sh\n' >"$work/bin/$1" && chmod +x "$work/bin/$1"; }
tool groff
tool lintian

status=0
check() {  # WHAT EXPECTED-STATUS EXPECTED-OUTPUT JOB [BUILD_DIR]
  local what=$1 expected_status=$2 expected=$3 found found_status=0
  shift 3
  found=$(PATH="$work/bin" "$bash" "$needs" "$@" 2>&1) || found_status=$?
  if [ "$found" != "$expected" ] || [ "$found_status" -ne "$expected_status" ]; then
    printf '%s: status %s, expected %s; said:\n%s\nexpected:\n%s\n' "$what" "$found_status" \
      "$expected_status" "$found" "$expected"
    status=1
  fi
}

echo 'MIS_GOOGLETEST:INTERNAL=missing' >"$work/build/CMakeCache.txt"
check "the tests without GoogleTest and most tools" 1 \
  "make test needs GoogleTest (Debian: libgtest-dev, Fedora: gtest-devel, Homebrew: googletest).
dpkg-deb is missing (Debian: dpkg, Fedora: dpkg, Homebrew: dpkg): the package and reproducible tests are skipped.
dpkg-dev is missing (Debian: dpkg-dev, Fedora: dpkg-dev): the package names its libraries without their versions.
setfacl is missing (Debian: acl, Fedora: acl): the export test of an ACL leaves the ACL out.
git is missing (Debian: git, Fedora: git, Homebrew: git): the version and reproducible tests are skipped." \
  test "$work/build"

# dpkg-shlibdeps, which CPack runs where it is, needs file.
echo 'MIS_GOOGLETEST:INTERNAL=source /usr/src/googletest' >"$work/build/CMakeCache.txt"
tool dpkg-deb
tool dpkg-shlibdeps
tool setfacl
tool git
check "the tests with all but file" 0 \
  "file is missing (Debian: file, Fedora: file, Homebrew: file-formula): the package, lintian and reproducible tests are skipped." \
  test "$work/build"
check "a package without file" 1 \
  "make package needs file (Debian: file, Fedora: file, Homebrew: file-formula)." package
tool file
check "a package with everything" 0 "" package
exit $status
