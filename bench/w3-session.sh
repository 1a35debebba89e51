#!/usr/bin/env bash
# Writes the W3 session to standard output: mis on the sequential list with
# the 200-record file DATA, then ACTIONS menu actions (searches, score
# searches, statistics, deletes and inserts), then "4-Exit". The same
# arguments always give the same session.
#
#   bench/w3-session.sh DATA ACTIONS
#
# The session goes in rounds of ten actions: eight queries in the Student
# List, then a delete and an insert in the Manager List, so the table swings
# between 199 and 200 records and every insert finds room.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DATA ACTIONS" >&2
  exit 2
fi
awk -v data="$1" -v actions="$2" 'BEGIN {
  seed = 12345
  printf "1\n%s\npw\npw\n", data
  done = 0
  while (done < actions) {
    printf "1\n"                             # Student List
    for (i = 0; i < 8 && done < actions; ++i) {
      r = rnd(10)
      if (r < 4) {
        # a number of the file (found unless deleted), a name, or nothing
        w = rnd(3)
        if (w == 0) printf "1\nS%08d\n", rnd(200)
        else if (w == 1) printf "1\nAlice\n"
        else printf "1\nNOBODY\n"
      } else if (r < 8) {
        b = rnd(101)
        printf "2\n%d\n%d\n", b, b + rnd(11)
      } else {
        printf "3\n"
      }
      ++done
    }
    printf "5\n"
    if (done >= actions) break
    printf "2\npw\n"                         # Manager List
    printf "2\n%d\n1\n", 1 + rnd(200)        # delete, confirmed
    ++done
    if (done < actions) {
      printf "1\n%d\nN%07d New\n%d\n%d\n", rnd(200), done, rnd(2), rnd(101)
      ++done
    }
    printf "4\n"
  }
  printf "4\n"
}
# The minimal standard generator: its products stay exact in a double, so
# every awk gives the same sequence.
function rnd(n) {
  seed = (seed * 16807) % 2147483647
  return int(seed / 128) % n
}'
