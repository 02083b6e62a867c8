#!/usr/bin/env bash
# The engine with the generated four-men tablebases in "TB" beside it: the
# start-up line names four men, and "eval" scores KQKR, KRKP and KPKP
# positions (one with a capture en passant open) from the tables.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"
[ -x "$2/tovrel-tbgen" ] || { echo "SKIP: $2/tovrel-tbgen not built"; exit 77; }
TABLES=$(bash "$(dirname "$0")/support/tb4tables.sh" "$2") || fail "no four-men tables"
mkdir "$WORK/TB"
ln -s "$TABLES"/*.nbw "$TABLES"/*.nbb "$WORK/TB/"
# NAME -> moves|position of the longest win of the first-named side to move
longest() { sed -n "s/^$1: longest mate \([0-9]*\) moves from \([^,]*\), .*/\1|\2/p" "$TABLES/tables.txt"; }
fen_of() { longest "$1" | cut -d'|' -f2; }
mate_of() { longest "$1" | cut -d'|' -f1; }

run_script "new
quit"
expect_status 0
grep -qxF "found 4-man tablebases in directory $WORK/TB" "$WORK/err.txt" ||
  fail "no start-up line for the four-men tablebases"

# position | eval line
cases=(
  "$(fen_of kqkr)|score = +Mate35 (from tablebases)"
  "$(fen_of krkp)|score = +Mate$(mate_of krkp) (from tablebases)"
  "$(fen_of kpkp)|score = +Mate$(mate_of kpkp) (from tablebases)"
  "8/1p6/R7/8/6K1/8/6k1/8 b - -|score =  +0.00 (from tablebases)"
  "8/8/7k/8/3pP3/8/8/K7 b - e3|score = +Mate11 (from tablebases)"
  "8/8/7k/8/3pP3/8/8/K7 b - -|score =  +0.00 (from tablebases)"
)
expect_evals "${cases[@]}"
echo "PASS"
