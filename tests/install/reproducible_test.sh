#!/usr/bin/env bash
# Two builds of the Debian package from the same commit, in two folders at
# different depths, a few seconds apart, compiled under different umasks, give
# byte-identical .deb files; and neither program holds the path it was built
# in. The builds are of the checkout's last commit: changes not yet committed
# are not in them. Two whole builds: ctest label `slow`.
# Usage: reproducible_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$(cd "$2" && pwd)
command -v git >/dev/null || { echo "git is missing (install git)"; exit 77; }
source "$source/tests/install/cpack_needs.sh"
git -C "$source" rev-parse --verify -q HEAD >/dev/null || { echo "$source is no git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$source" rev-parse HEAD)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 2 ] || jobs=2

# Clones SOURCE at the commit into FOLDER and builds what the package holds
# under the umask UMASK, then makes the package in FOLDER/out. cpack runs
# under umask 022, as `make package` has it: CPack gives the three members of
# the .deb the modes the umask leaves (the files inside have theirs fixed).
build_package() {
  local folder=$1 mask=$2
  (
    umask "$mask"
    git clone -q --no-checkout "$source" "$folder" &&
      git -C "$folder" checkout -q --detach "$commit" &&
      cmake -S "$folder" -B "$folder/build" -DBUILD_TESTING=OFF \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON &&
      cmake --build "$folder/build" -j "$jobs" --target mis mis_package_files
  ) >"$folder.log" 2>&1 &&
    (cd "$folder/build" && umask 022 && cpack -G DEB -B "$folder/out") >>"$folder.log" 2>&1 ||
    { cat "$folder.log"; return 1; }
}

first="$work/a/mis"
second="$work/second/checkout/of/mis"
mkdir -p "$(dirname "$first")" "$(dirname "$second")"
build_package "$first" 022
sleep 2
build_package "$second" 002

status=0
for folder in "$first" "$second"; do
  # The unstripped program of the build folder, and the one in the package.
  dpkg-deb -x "$folder"/out/*.deb "$folder/root"
  for program in "$folder/build/mis" "$folder/root/usr/bin/mis"; do
    if strings -a "$program" | grep -F -e "$work" -e "$source" >&2; then
      echo "$program holds the path it was built in"
      status=1
    fi
  done
done
if ! cmp "$first"/out/*.deb "$second"/out/*.deb; then
  echo "the two packages differ:"
  diff <(dpkg-deb -c "$first"/out/*.deb) <(dpkg-deb -c "$second"/out/*.deb) || true
  diff <(dpkg-deb -I "$first"/out/*.deb) <(dpkg-deb -I "$second"/out/*.deb) || true
  cmp "$first/root/usr/bin/mis" "$second/root/usr/bin/mis" || true
  status=1
fi
exit $status
