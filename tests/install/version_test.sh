#!/usr/bin/env bash
# `mis --version` names the commit it was built from: the built program against
# git's own answer, then the build step that looks the commit up, on a table of
# folders (no repository, a folder inside someone else's, a fresh repository,
# a commit, changed and untracked files).
# Usage: version_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
command -v git >/dev/null || { echo "git is missing (install git)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
status=0

if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ]; then
  commit=$(git -C "$source" rev-parse --short=7 HEAD)
  [ -z "$(git -C "$source" status --porcelain --untracked-files=no)" ] || commit+=-dirty
  expected="mis $version ($commit)"
else
  expected="mis $version"
fi
said=$("$build/mis" --version)
[ "$said" = "$expected" ] || { echo "mis --version says '$said', expected '$expected'"; status=1; }

# The build step on FOLDER; prints the commit it found and the time stamp.
header="$work/build_commit.h" epoch="$work/commit_epoch"
look_up() {
  cmake -DSOURCE_DIR="$1" -DOUTPUT="$header" -DEPOCH_OUTPUT="$epoch" \
    -P "$source/cmake/build-commit.cmake"
  echo "$(sed -n 's/^#define MIS_COMMIT "\(.*\)"$/\1/p' "$header") $(cat "$epoch")"
}
check() {  # FOLDER EXPECTED WHAT
  local found
  found=$(look_up "$1")
  [ "$found" = "$2" ] || { echo "$3: found '$found', expected '$2'"; status=1; }
}
git_in() { git -C "$1" -c user.name=test -c user.email=test@example.org "${@:2}"; }

mkdir "$work/plain"
check "$work/plain" " " "a folder outside any repository"
git init -q "$work/repo"
check "$work/repo" " " "a repository without a commit"
mkdir "$work/repo/tarball"
echo x >"$work/repo/tracked"
git_in "$work/repo" add tracked
GIT_COMMITTER_DATE='@1700000000 +0000' git_in "$work/repo" commit -qm one
hash=$(git -C "$work/repo" rev-parse --short=7 HEAD)
check "$work/repo" "$hash 1700000000" "a repository at a commit"
check "$work/repo/tarball" " " "a folder inside another repository"
echo new >"$work/repo/untracked"
check "$work/repo" "$hash 1700000000" "an untracked file"
echo y >"$work/repo/tracked"
check "$work/repo" "$hash-dirty 1700000000" "a changed tracked file"

# Nothing changed: the header keeps its time, so nothing is compiled again.
touch -d '2001-01-01 00:00:00' "$header" "$epoch"
look_up "$work/repo" >/dev/null
for file in "$header" "$epoch"; do
  [ "$(date -r "$file" +%Y)" = 2001 ] || { echo "$(basename "$file") written again unchanged"; status=1; }
done
exit $status
