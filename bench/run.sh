#!/usr/bin/env bash
# The benchmark: builds a Release mis with the floor beside it, makes the data
# with the project's generator, checks that every workload does what it should
# and that mis prints what it printed before, then times whole processes in
# rounds, every program once in each round, and prints the medians beside the
# targets.
#
#   bench/run.sh            the full run (1,000,000 records, 7 rounds, W1 also
#                           at 10,000,000); exits with 1 when a target is missed
#   bench/run.sh --smoke    a small run that must work but meets no target
#
# Options: --records N, --large N (W1's second size; 0 leaves it out),
# --sheet-rows N (the rows of the class list imported as CSV and as .xlsx;
# 0 leaves it out),
# --rounds R (at least 7 for a full run), --actions A (W3's menu actions),
# --build DIR (default build-bench), --prebuilt DIR (use the programs an
# existing build made there instead of building; CI's smoke run takes those of
# `make test`), --before REV (the mis that W2 and W3 must be no slower than;
# "none" leaves it out, and those targets count as missed), --cpu N (every
# timed program on processor N only, with taskset: on a virtual machine whose
# processors run at different speeds, each run would otherwise land on
# either).
set -euo pipefail
# The floor prints the records' own bytes, as mis does in the C locale; W1 in
# a UTF-8 locale is timed against mis's own C-locale time.
export LC_ALL=C
utf8=C.UTF-8
root="$(cd "$(dirname "$0")/.." && pwd)"
records=1000000
sheet_rows=100000
large=10000000
rounds=7
actions=20000
build="$root/build-bench"
prebuilt=""
smoke=0
cpu=""
# mis as it was before its listing and nodes were made plain again: W2 and
# W3 may take at most half as long again as it did.
before=7c9d1e9
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1 records=10000 large=20000 sheet_rows=10000 rounds=5 actions=2000 before=none ;;
    --records) records="$2"; shift ;;
    --large) large="$2"; shift ;;
    --sheet-rows) sheet_rows="$2"; shift ;;
    --rounds) rounds="$2"; shift ;;
    --actions) actions="$2"; shift ;;
    --build) build="$2"; shift ;;
    --prebuilt) prebuilt="$2"; shift ;;
    --before) before="$2"; shift ;;
    --cpu) cpu="$2"; shift ;;
    *) echo "usage: $0 [--smoke] [--records N] [--large N] [--sheet-rows N] [--rounds R] [--actions A]" \
            "[--build DIR] [--prebuilt DIR] [--before REV|none] [--cpu N]" >&2
       exit 2 ;;
  esac
  shift
done
if [ "$smoke" = 0 ] && [ "$rounds" -lt 7 ]; then
  echo "bench: a full run takes at least 7 rounds" >&2
  exit 2
fi

fail() {
  echo "bench: $*" >&2
  exit 1
}

if [ -n "$prebuilt" ]; then
  build="$(cd "$prebuilt" && pwd)"
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j 2 --target mis mkdata floor measure >/dev/null
fi
mis="$build/mis"
floor="$build/bench/floor"
measure="$build/bench/measure"

# The earlier mis, built once from its sources in git and kept.
old=""
if [ "$before" != none ]; then
  rev="$(git -C "$root" rev-parse --short "$before^{commit}")" ||
    fail "no revision $before to compare W2 and W3 with (--before none to leave it out)"
  old_dir="$root/build-bench/before-$rev"
  if [ ! -x "$old_dir/build/mis" ]; then
    rm -rf "$old_dir"
    mkdir -p "$old_dir/src"
    git -C "$root" archive "$rev" | tar -x -C "$old_dir/src"
    cmake -S "$old_dir/src" -B "$old_dir/build" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$old_dir/build" -j 2 --target mis >/dev/null
  fi
  old="$old_dir/build/mis"
fi

data="$build/bench-data"
mkdir -p "$data"
big="$data/records-$records.dat"
[ -f "$big" ] || "$build/mkdata" random "$records" "$big"
[ -f "$data/class-200.dat" ] || "$build/mkdata" random 200 "$data/class-200.dat"
if [ "$large" != 0 ]; then
  huge="$data/records-$large.dat"
  [ -f "$huge" ] || "$build/mkdata" random "$large" "$huge"
fi
: >"$data/empty.dat"
# The import: one class list of random records exported by this mis as CSV
# and as .xlsx (made again each run: the writer may have changed).
if [ "$sheet_rows" != 0 ]; then
  sheet="$data/sheet-$sheet_rows"
  [ -f "$sheet.dat" ] || "$build/mkdata" random "$sheet_rows" "$sheet.dat"
  for kind in csv xlsx; do
    "$mis" export --force "$sheet.dat" "$sheet.$kind" >/dev/null ||
      fail "the export of $sheet_rows records as .$kind failed"
  done
fi
export_file="$data/export.dat"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# W1: load and list, set the password, leave.
w1() { printf '2\n%s\npw\npw\n4\n' "$1"; }
w1 "$big" >"$work/w1.in"
[ "$large" = 0 ] || w1 "$huge" >"$work/large.in"
# The same with an empty file: the memory of everything but the records.
w1 "$data/empty.dat" >"$work/empty.in"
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

listing() {  # the record lines of a W1 transcript
  awk 'listing && /^$/ { exit } listing { print } /original file:$/ { listing = 1 }' "$1"
}

# Each workload once, checked; this is also the warm-up.
"$floor" "$big" >"$work/floor.out" || fail "the floor failed"
"$floor" --plain "$big" | cmp -s - "$work/floor.out" || fail "the plain floor lists otherwise"
"$floor" --nodes "$big" | cmp -s - "$work/floor.out" || fail "the floor with nodes lists otherwise"
"$mis" <"$work/w1.in" >"$work/w1.out" || fail "W1 did not end with 4-Exit"
listing "$work/w1.out" | cmp -s - "$work/floor.out" || fail "the floor's listing differs from mis's"
LC_ALL=$utf8 "$mis" <"$work/w1.in" >"$work/w1-utf8.out" || fail "W1 in $utf8 did not end with 4-Exit"
# The GBK names of the data read otherwise in UTF-8, unless the locale is missing.
cmp -s "$work/w1.out" "$work/w1-utf8.out" && fail "W1 reads the same in $utf8: is the locale there?"
"$mis" <"$work/w2.in" >"$work/w2.out" || fail "W2 did not end with 4-Exit"
cmp -s "$export_file" "$big" || fail "W2's export differs from the data it loaded"
[ "$(grep -ac '^Total: 0$' "$work/w2.out")" = 1 ] || fail "W2 did not initialize again"
"$mis" <"$work/w3.in" >"$work/w3.out" || fail "W3 did not end with 4-Exit"
# The session deletes at the ninth action of every round of ten.
[ "$(grep -ac '^Delete complete!$' "$work/w3.out")" = "$((actions / 10 + (actions % 10 == 9)))" ] ||
  fail "W3 did not make its deletions"
"$mis" <"$work/empty.in" >/dev/null || fail "the empty run did not end with 4-Exit"
if [ "$sheet_rows" != 0 ]; then
  for kind in csv xlsx; do
    "$mis" import --force "$sheet.$kind" "$work/imported.dat" >/dev/null ||
      fail "the import of the .$kind failed"
    cmp -s "$work/imported.dat" "$sheet.dat" ||
      fail "the .$kind imports otherwise than the data it was exported from"
  done
fi
if [ "$large" != 0 ]; then
  "$floor" "$huge" >"$work/large-floor.out" || fail "the floor failed on $large records"
  "$mis" <"$work/large.in" >"$work/large.out" || fail "W1 on $large records did not end with 4-Exit"
  listing "$work/large.out" | cmp -s - "$work/large-floor.out" ||
    fail "the floor's listing of $large records differs from mis's"
  rm -f "$work/large.out" "$work/large-floor.out"
fi
# The earlier mis must have said the same, byte for byte, in both locales.
if [ -n "$old" ]; then
  for w in w1 w2 w3; do
    "$old" <"$work/$w.in" | cmp -s - "$work/$w.out" || fail "$w's transcript differs from $rev's"
  done
  LC_ALL=$utf8 "$old" <"$work/w1.in" | cmp -s - "$work/w1-utf8.out" ||
    fail "W1's transcript in $utf8 differs from $rev's"
  for w in w2 w3; do
    LC_ALL=$utf8 "$old" <"$work/$w.in" >"$work/old.out"
    LC_ALL=$utf8 "$mis" <"$work/$w.in" | cmp -s - "$work/old.out" ||
      fail "$w's transcript in $utf8 differs from $rev's"
  done
fi

# One timed run of COMMAND, its figures appended to NAME.times. Every
# program is started alike: `measure` forks and execs it, standard output
# on /dev/null.
timed() {  # timed NAME IN COMMAND...: one run (LC_ALL=L timed ... runs it in L)
  local name="$1" in="$2"
  shift 2
  "${pin[@]}" "$measure" "$in" /dev/null "$@" >>"$work/$name.times" ||
    fail "$name failed while timed"
}
pin=()
if [ -n "$cpu" ]; then
  command -v taskset >/dev/null || fail "--cpu needs taskset (util-linux)"
  pin=(taskset -c "$cpu")
fi
load_start="$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
for ((round = 1; round <= rounds; ++round)); do
  timed floor /dev/null "$floor" "$big"
  timed w1 "$work/w1.in" "$mis"
  [ -z "$old" ] || timed oldw1 "$work/w1.in" "$old"
  timed plain /dev/null "$floor" --plain "$big"
  timed nodes /dev/null "$floor" --nodes "$big"
  LC_ALL=$utf8 timed w1utf8 "$work/w1.in" "$mis"
  timed w2 "$work/w2.in" "$mis"
  [ -z "$old" ] || timed oldw2 "$work/w2.in" "$old"
  timed w3 "$work/w3.in" "$mis"
  [ -z "$old" ] || timed oldw3 "$work/w3.in" "$old"
  timed empty "$work/empty.in" "$mis"
  if [ "$sheet_rows" != 0 ]; then
    timed importcsv /dev/null "$mis" import --force "$sheet.csv" "$work/imported.dat"
    timed importxlsx /dev/null "$mis" import --force "$sheet.xlsx" "$work/imported.dat"
  fi
  if [ "$large" != 0 ]; then
    timed largefloor /dev/null "$floor" "$huge"
    timed large "$work/large.in" "$mis"
  fi
done
load_end="$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"

# The raw figures of the last run stay beside the data.
mkdir -p "$data/last-run"
rm -f "$data/last-run/"*.times
cp "$work"/*.times "$data/last-run/"

median() {  # median NAME COLUMN (1 wall s, 2 peak KiB, 3 cpu s)
  [ -f "$work/$1.times" ] || { echo 0; return; }
  awk -v c="$2" '{ print $c }' "$work/$1.times" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
spread() {  # spread NAME: the fastest and slowest wall time
  [ -f "$work/$1.times" ] || { echo -; return; }
  sort -g "$work/$1.times" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.4f-%.4f", lo, hi }'
}
thp="$(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo "none")"

{
  for name in floor plain nodes w1 oldw1 w1utf8 w2 oldw2 w3 oldw3 empty largefloor large importcsv \
      importxlsx; do
    echo "$name $(median "$name" 1) $(spread "$name") $(median "$name" 3) $(median "$name" 2)"
  done
} | awk -v records="$records" -v large="$large" -v rounds="$rounds" -v actions="$actions" \
        -v smoke="$smoke" -v sheetrows="$sheet_rows" -v rev="${rev:-}" -v utf8="$utf8" -v load_start="$load_start" \
        -v load_end="$load_end" -v thp="$thp" -v pinned="$cpu" '
{ wall[$1] = $2; spread[$1] = $3; cpu[$1] = $4; kib[$1] = $5 }
END {
  missed = 0
  printf "mis against the honest floor: %d records, medians of %d alternating rounds\n", records, rounds
  printf "load average (1, 5, 15 min) %s at the start, %s at the end; transparent huge pages: %s\n",
         load_start, load_end, thp
  printf "%s\n\n", pinned == "" ? "on any processor" : "on processor " pinned " only"
  printf "%-44s %8s %15s %8s %9s\n", "program", "wall s", "wall min-max", "cpu s", "peak KiB"
  line("floor: the records on 2 MiB pages", "floor")
  line("floor, plain: 4 KiB pages", "plain")
  line("floor, built as mis: blocks, 40-byte nodes", "nodes")
  line("W1: load, list, password, exit", "w1")
  if (rev != "") line("W1, mis " rev, "oldw1")
  line("W1 in " utf8, "w1utf8")
  line("W2: W1, queries, edits, export, init", "w2")
  if (rev != "") line("W2, mis " rev, "oldw2")
  line("W3: " actions " actions, 200 records", "w3")
  if (rev != "") line("W3, mis " rev, "oldw3")
  line("W1 on an empty file", "empty")
  if (sheetrows != 0) {
    line("import: " sheetrows " rows of CSV", "importcsv")
    line("import: the same rows as .xlsx", "importxlsx")
  }
  if (large != 0) {
    line("floor: " large " records", "largefloor")
    line("W1: " large " records", "large")
  }

  printf "\n%-44s %16s %16s\n", "target", "figure", "target"
  check("W1 wall against the floor", ratio("w1", "floor"), 4, "x")
  check("W1 in " utf8 " against W1 in C", ratio("w1utf8", "w1"), 1.5, "x")
  perrecord = (kib["w1"] - kib["empty"]) * 1024 / records
  check("W1 peak memory above an empty load", perrecord, 41, " B/record")
  if (rev != "") {
    check("W2 wall against mis " rev, ratio("w2", "oldw2"), 1.5, "x")
    check("W3 wall against mis " rev, ratio("w3", "oldw3"), 1.5, "x")
  } else {
    nocheck("W2 wall against the earlier mis", "1.50x")
    nocheck("W3 wall against the earlier mis", "1.50x")
  }
  if (sheetrows != 0) {
    check("import .xlsx wall against the CSV", ratio("importxlsx", "importcsv"), 2, "x")
    # What the rows take, not what the zipped XML inflates to: no more than
    # the same rows read from CSV, above the empty run.
    above = kib["importcsv"] - kib["empty"]
    check("import .xlsx peak memory against the CSV",
          above > 0 ? (kib["importxlsx"] - kib["empty"]) / above : 0, 1, "x")
  }
  if (rev != "") report("W1 wall against mis " rev, ratio("w1", "oldw1"), "x")
  report("W1 cpu against the floor", ratio3("w1", "floor"), "x")
  report("plain floor against the floor", ratio("plain", "floor"), "x")
  report("floor built as mis against the floor", ratio("nodes", "floor"), "x")
  report("W1 wall against the floor built as mis", ratio("w1", "nodes"), "x")
  report("floor peak memory", kib["floor"] * 1024 / records, " B/record")
  if (large != 0) {
    report("W1 wall against the floor, " large " records", ratio("large", "largefloor"), "x")
    report("W1 peak memory, " large " records", (kib["large"] - kib["empty"]) * 1024 / large,
           " B/record")
  }
  if (sheetrows != 0) {
    report("import .xlsx peak memory above an empty load",
           (kib["importxlsx"] - kib["empty"]) * 1024 / sheetrows, " B/row")
    report("import CSV peak memory above an empty load",
           (kib["importcsv"] - kib["empty"]) * 1024 / sheetrows, " B/row")
  }
  printf "W3 runs %.0f actions per second.\n", actions / wall["w3"]
  if (smoke) print "\n(smoke run: the targets are not checked)"
  exit (smoke || !missed ? 0 : 1)
}
function line(label, key) {
  printf "%-44s %8.4f %15s %8.4f %9d\n", label, wall[key], spread[key], cpu[key], kib[key]
}
function ratio(a, b) { return wall[b] > 0 ? wall[a] / wall[b] : 0 }
function ratio3(a, b) { return cpu[b] > 0 ? cpu[a] / cpu[b] : 0 }
function check(label, figure, target, unit,    met) {
  met = figure <= target
  if (!smoke && !met) ++missed
  printf "%-44s %16s %16s%s\n", label, sprintf("%.2f", figure) unit, "<= " sprintf("%.2f", target) unit,
         smoke ? "" : met ? "  met" : "  MISSED"
}
function nocheck(label, target) {
  if (!smoke) ++missed
  printf "%-44s %16s %16s%s\n", label, "-", "<= " target, smoke ? "" : "  NOT CHECKED"
}
function report(label, figure, unit) {
  printf "%-44s %16s\n", label, sprintf("%.2f", figure) unit
}'
