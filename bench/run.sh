#!/usr/bin/env bash
# The benchmark: builds a Release mis with the floor beside it, makes the data
# with the project's generator, checks that every workload does what it should,
# then times whole processes side by side, alternating the programs in every
# round, and prints the medians, the ratios to the floor and the targets.
#
#   bench/run.sh            the full run (1,000,000 records, 7 rounds); exits
#                           with 1 when a target is missed
#   bench/run.sh --smoke    a small run that must work but meets no target
#
# Options: --records N, --rounds R (at least 5 for a full run), --actions A
# (W3's menu actions), --build DIR (default build-bench), --prebuilt DIR (use
# the programs an existing build made there instead of building; CI's smoke
# run takes those of `make test`).
set -euo pipefail
# The floor prints the records' own bytes, as mis does in the C locale; a
# UTF-8 terminal's conversion is measured on its own (see README.md).
export LC_ALL=C
root="$(cd "$(dirname "$0")/.." && pwd)"
records=1000000
rounds=7
actions=20000
build="$root/build-bench"
prebuilt=""
smoke=0
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1 records=10000 rounds=5 actions=2000 ;;
    --records) records="$2"; shift ;;
    --rounds) rounds="$2"; shift ;;
    --actions) actions="$2"; shift ;;
    --build) build="$2"; shift ;;
    --prebuilt) prebuilt="$2"; shift ;;
    *) echo "usage: $0 [--smoke] [--records N] [--rounds R] [--actions A] [--build DIR]" \
            "[--prebuilt DIR]" >&2
       exit 2 ;;
  esac
  shift
done

if [ -n "$prebuilt" ]; then
  build="$(cd "$prebuilt" && pwd)"
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j 2 --target mis mkdata floor measure >/dev/null
fi
mis="$build/mis"
floor="$build/bench/floor"
measure="$build/bench/measure"

data="$build/bench-data"
mkdir -p "$data"
big="$data/records-$records.dat"
[ -f "$big" ] || "$build/mkdata" random "$records" "$big"
[ -f "$data/class-200.dat" ] || "$build/mkdata" random 200 "$data/class-200.dat"
: >"$data/empty.dat"
export_file="$data/export.dat"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# W1: load and list, set the password, leave.
printf '2\n%s\npw\npw\n4\n' "$big" >"$work/w1.in"
# The same with an empty file: the memory of everything but the records.
printf '2\n%s\npw\npw\n4\n' "$data/empty.dat" >"$work/empty.in"
# W2: W1, then statistics, a search that finds nothing, the score search 0 to
# 100, an insertion after the last record and the deletion of it, the export,
# "2-Initialize" (the chain is released), and "4-Exit", which needs a loading
# first: the empty file.
cat >"$work/w2.in" <<EOF
2
$big
pw
pw
1
3
1
NOBODY
2
0
100
5
2
pw
1
$records
S99999999 Newcomer
1
77
2
$((records + 1))
1
4
1
4
$export_file
5
3
pw
2
2
$data/empty.dat
pw
pw
4
EOF
"$root/bench/w3-session.sh" "$data/class-200.dat" "$actions" >"$work/w3.in"

fail() {
  echo "bench: $*" >&2
  exit 1
}

# Each workload once, checked; this is also the warm-up.
"$floor" "$big" >"$work/floor.out" || fail "the floor failed"
"$mis" <"$work/w1.in" >"$work/w1.out" || fail "W1 did not end with 4-Exit"
awk 'listing && /^$/ { exit } listing { print } /original file:$/ { listing = 1 }' \
  "$work/w1.out" | cmp -s - "$work/floor.out" || fail "the floor's listing differs from mis's"
"$mis" <"$work/w2.in" >"$work/w2.out" || fail "W2 did not end with 4-Exit"
cmp -s "$export_file" "$big" || fail "W2's export differs from the data it loaded"
[ "$(grep -ac '^Total: 0$' "$work/w2.out")" = 1 ] || fail "W2 did not initialize again"
"$mis" <"$work/w3.in" >"$work/w3.out" || fail "W3 did not end with 4-Exit"
# The session deletes at the ninth action of every round of ten.
[ "$(grep -ac '^Delete complete!$' "$work/w3.out")" = "$((actions / 10 + (actions % 10 == 9)))" ] ||
  fail "W3 did not make its deletions"
"$mis" <"$work/empty.in" >/dev/null || fail "the empty run did not end with 4-Exit"

run() {  # run NAME IN COMMAND...: one timed run, its figures appended to NAME.times
  local name="$1" in="$2"
  shift 2
  "$measure" "$in" /dev/null "$@" >>"$work/$name.times" || fail "$name failed while timed"
}
for ((round = 1; round <= rounds; ++round)); do
  run floor /dev/null "$floor" "$big"
  run w1 "$work/w1.in" "$mis"
  run w2 "$work/w2.in" "$mis"
  run w3 "$work/w3.in" "$mis"
  run empty "$work/empty.in" "$mis"
done

median() {  # median NAME COLUMN
  awk -v c="$2" '{ print $c }' "$work/$1.times" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
spread() {  # spread NAME: the fastest and slowest wall time
  sort -g "$work/$1.times" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f-%.3f", lo, hi }'
}
# The raw figures of the last run stay beside the data.
mkdir -p "$data/last-run"
cp "$work"/*.times "$data/last-run/"

{
  for name in floor w1 w2 w3; do
    echo "$name $(median "$name" 1) $(spread "$name") $(median "$name" 3)"
  done
  echo "memory $(median w1 2) $(median empty 2)"
} | awk -v records="$records" -v rounds="$rounds" -v actions="$actions" -v smoke="$smoke" '
$1 == "memory" { w1kb = $2; emptykb = $3; next }
{ wall[$1] = $2; spread[$1] = $3; cpu[$1] = $4 }
END {
  missed = 0
  printf "mis against the floor: %d records, medians of %d rounds\n\n", records, rounds
  printf "%-34s %8s %13s %6s %8s %6s %8s\n", "workload", "wall s", "wall min-max", "ratio",
         "cpu s", "ratio", "target"
  row("floor: list the records", "floor", "")
  row("W1: load, list, password, exit", "w1", 1.5)
  row("W2: W1, queries, edits, export", "w2", 3)
  printf "%-34s %8.4f %13s %6s %8.4f %6s   %.0f actions/s\n", "W3: " actions " actions, 200 records",
         wall["w3"], spread["w3"], "", cpu["w3"], "", actions / wall["w3"]
  perrecord = (w1kb - emptykb) * 1024 / records
  printf "\npeak memory: W1 %d KiB, empty file %d KiB: %.1f bytes per record (target <= 50)%s\n",
         w1kb, emptykb, perrecord, verdict(perrecord <= 50)
  if (smoke) print "\n(smoke run: the targets are not checked)"
  exit (smoke ? 0 : missed)
}
function row(name, key, target) {
  printf "%-34s %8.4f %13s %6.2f %8.4f %6.2f", name, wall[key], spread[key],
         wall[key] / wall["floor"], cpu[key], cpu[key] / cpu["floor"]
  if (target != "") printf " %8s%s", "<= " target, verdict(wall[key] / wall["floor"] <= target)
  printf "\n"
}
function verdict(met) {
  if (smoke) return ""
  if (!met) ++missed
  return met ? "  met" : "  MISSED"
}'
