#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz/ and runs each for its share of
# SECONDS (default 60): the session fuzzer from the seed corpus in
# fuzz/corpus/, then the workbook fuzzer from fuzz/workbook-corpus/ and the
# workbook fixtures. New inputs go to build-fuzz/corpus/ and
# build-fuzz/workbook-corpus/, findings to build-fuzz/findings/; the exit
# status is non-zero when anything was found. FUZZ_TARGETS="session" (or
# "workbook") runs one alone. Extra arguments go to libFuzzer (for example
# -fork=1 to go on after a finding, or a finding's file to replay it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=${FUZZ_TARGETS:-session workbook}

CXX=${CXX:-clang++} cmake -S . -B build-fuzz -DMIS_FUZZ=ON -DBUILD_TESTING=OFF ${MIS_CMAKE_ARGS:-} \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
for target in $targets; do
  cmake --build build-fuzz -j 2 --target "${target}_fuzz" >/dev/null
done
mkdir -p build-fuzz/corpus build-fuzz/workbook-corpus build-fuzz/findings

count=$(wc -w <<<"$targets")
share=$(( seconds / count > 0 ? seconds / count : 1 ))
status=0
for target in $targets; do
  case "$target" in
    session) options=(-max_len=8192 -dict=fuzz/session.dict build-fuzz/corpus fuzz/corpus) ;;
    workbook) options=(-max_len=65536 -dict=fuzz/workbook.dict build-fuzz/workbook-corpus fuzz/workbook-corpus
                       tests/records/fixtures) ;;
    *) echo "fuzz: no target $target" >&2; exit 2 ;;
  esac
  # Each target's own options last: libFuzzer takes the first folder for new inputs.
  build-fuzz/"${target}_fuzz" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 "$@" "${options[@]}" || status=$?
done
exit "$status"
