#!/usr/bin/env bash
# Builds the session fuzzer with clang in build-fuzz/ and runs it for SECONDS
# (default 60), starting from the seed corpus in fuzz/corpus/. New inputs go
# to build-fuzz/corpus/, findings to build-fuzz/findings/; the exit status is
# non-zero when anything was found. Extra arguments go to libFuzzer (for
# example -fork=1 to go on after a finding, or a finding's file to replay it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

CXX=${CXX:-clang++} cmake -S . -B build-fuzz -DMIS_FUZZ=ON -DBUILD_TESTING=OFF ${MIS_CMAKE_ARGS:-} \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j 2 --target session_fuzz >/dev/null
mkdir -p build-fuzz/corpus build-fuzz/findings

exec build-fuzz/session_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -dict=fuzz/session.dict -artifact_prefix=build-fuzz/findings/ \
  -print_final_stats=1 "$@" build-fuzz/corpus fuzz/corpus
