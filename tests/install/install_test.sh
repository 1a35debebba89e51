#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts mis under bin/, its manual
# page, license and changelog under share/, and its bash completion where
# bash-completion looks; the installed mis runs a session through a pipe.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | LC_ALL=C sort)
expected='./bin/mis
./share/bash-completion/completions/mis
./share/doc/mis/changelog.gz
./share/doc/mis/copyright
./share/man/man1/mis.1.gz'
if [ "$installed" != "$expected" ]; then
  printf 'installed files:\n%s\nexpected:\n%s\n' "$installed" "$expected"
  exit 1
fi
gzip -dc "$prefix/share/man/man1/mis.1.gz" | cmp "$source/man/mis.1" -
cmp "$source/completion/mis.bash" "$prefix/share/bash-completion/completions/mis"

# Load the sample class, search for one student, leave through 4-Exit.
set +e
out=$(printf '1\n%s\npw\npw\n1\n1\nTom\n5\n4\n' "$source/examples/class.dat" | "$prefix/bin/mis")
status=$?
set -e
[ "$status" -eq 0 ] || { echo "installed mis exited with $status"; exit 1; }
grep -q '^Total: 12$' <<<"$out" || { echo "the sample class did not load:"; echo "$out"; exit 1; }
[ "$(grep -c $'^3\t2023003\tTom\t' <<<"$out")" -eq 2 ] ||
  { echo "the search did not show Tom's record"; exit 1; }
