#!/usr/bin/env bash
# `cpack -G DEB` builds a Debian package that holds mis, its manual page, its
# completion, its license and changelog; names its library dependencies; and
# whose mis runs once unpacked.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
source "$source/tests/install/cpack_needs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single .deb in $work"; ls "$work"; exit 1; }
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "mis_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] ||
  { echo "package file name $(basename "$deb")"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | LC_ALL=C sort)
expected='./usr/bin/mis
./usr/share/bash-completion/completions/mis
./usr/share/doc/mis/changelog.gz
./usr/share/doc/mis/copyright
./usr/share/man/man1/mis.1.gz'
if [ "$files" != "$expected" ]; then
  printf 'package files:\n%s\nexpected:\n%s\n' "$files" "$expected"
  exit 1
fi
# Every file and folder belongs to root.
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || { echo "owners in the package: $owners"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = mis ] || { echo "package name"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || { echo "Depends does not name libc6: $depends"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
doc="$work/root/usr/share/doc/mis"
# The changelog's newest entry is this version, and the copyright file carries
# the license's terms.
if command -v dpkg-parsechangelog >/dev/null; then
  logged=$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version)
  [ "$logged" = "$version" ] || { echo "changelog's newest entry $logged, package $version"; exit 1; }
else
  gzip -dc "$doc/changelog.gz" | head -1 | grep -qF "mis ($version) " ||
    { echo "changelog does not begin with $version"; exit 1; }
fi
grep -q '^License: Expat$' "$doc/copyright" || { echo "copyright names no license"; exit 1; }
sed -n '/^Permission/,$p' "$source/LICENSE" | grep -v '^$' | while IFS= read -r line; do
  grep -qxF " $line" "$doc/copyright" || { echo "copyright lacks: $line"; exit 1; }
done

# What the package would install runs: its mis reports the package's version
# and loads the sample through a pipe.
said=$("$work/root/usr/bin/mis" --version)
[[ $said == "mis $version" || $said == "mis $version ("*")" ]] ||
  { echo "mis says '$said', the package $version"; exit 1; }
set +e
out=$(printf '2\n%s\npw\npw\n4\n' "$source/examples/class.dat" | "$work/root/usr/bin/mis")
status=$?
set -e
[ "$status" -eq 0 ] || { echo "packaged mis exited with $status"; exit 1; }
grep -q '^Total: 12$' <<<"$out" || { echo "the packaged mis did not load the sample"; exit 1; }
