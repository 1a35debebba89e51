#!/usr/bin/env bash
# `cpack -G DEB` builds a Debian package that holds mis and its manual page,
# names its library dependencies, and whose mis runs once unpacked.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single .deb in $work"; ls "$work"; exit 1; }
deb="${debs[0]}"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$'./usr/bin/mis\n./usr/share/man/man1/mis.1'
if [ "$files" != "$expected" ]; then
  printf 'package files:\n%s\nexpected:\n%s\n' "$files" "$expected"
  exit 1
fi
[ "$(dpkg-deb -f "$deb" Package)" = mis ] || { echo "package name"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || { echo "Depends does not name libc6: $depends"; exit 1; }

# What the package would install runs: its mis reports the package's version
# and loads the sample through a pipe.
dpkg-deb -x "$deb" "$work/root"
version=$(dpkg-deb -f "$deb" Version)
said=$("$work/root/usr/bin/mis" --version)
[[ $said == "mis $version" || $said == "mis $version ("*")" ]] ||
  { echo "mis says '$said', the package $version"; exit 1; }
set +e
out=$(printf '2\n%s\npw\npw\n4\n' "$source/examples/class.dat" | "$work/root/usr/bin/mis")
status=$?
set -e
[ "$status" -eq 0 ] || { echo "packaged mis exited with $status"; exit 1; }
grep -q '^Total: 12$' <<<"$out" || { echo "the packaged mis did not load the sample"; exit 1; }
