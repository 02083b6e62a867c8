#!/usr/bin/env bash
# The engine with compressed copies of the generated three-men tablebases in
# "TB" beside it, under the compressed name forms: the start-up line, "eval"
# scores from the tables as with the plain files, and a damaged header that
# stops the engine.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"
TBGEN="$2/tovrel-tbgen"
TBCOMPRESS="$2/tovrel-tbcompress"
[ -x "$TBGEN" ] || { echo "SKIP: $TBGEN not built"; exit 77; }
[ -x "$TBCOMPRESS" ] || { echo "SKIP: $TBCOMPRESS not built"; exit 77; }

mkdir "$WORK/plain" "$WORK/TB"
"$TBGEN" "$WORK/plain" >"$WORK/tbgen.txt" || fail "tovrel-tbgen failed"
longest() { sed -n "s/^$1: longest mate \([0-9]*\) moves from \(.*\), .*/\2/p" "$WORK/tbgen.txt"; }

# table side | compressed name
names=(
  "kqk.nbw|kqk.nbw.emd" "kqk.nbb|kqk_nbb.emd"
  "krk.nbw|krk_nbw_emd" "krk.nbb|krknbb.emd"
  "kpk.nbw|kpknbw.emd" "kpk.nbb|kpk.nbb.emd"
  "kbk.nbw|kbk_nbw.emd" "kbk.nbb|kbk_nbb_emd"
  "knk.nbw|knknbw.emd" "knk.nbb|knk.nbb.emd"
)
for entry in "${names[@]}"; do
  IFS='|' read -r plain packed <<<"$entry"
  "$TBCOMPRESS" "$WORK/plain/$plain" "$WORK/TB/$packed" || fail "tovrel-tbcompress $plain failed"
done

run_script "new
quit"
expect_status 0
grep -qxF "found 3-man tablebases in directory $WORK/TB" "$WORK/err.txt" ||
  fail "no start-up line for the compressed tablebases"

# position | eval line, as with the plain files
cases=(
  "k7/8/1K6/8/8/8/8/2Q5 w - -|score = +Mate1 (from tablebases)"
  "k7/1Q6/1K6/8/8/8/8/8 b - -|score = -Mate0 (from tablebases)"
  "$(longest krk)|score = +Mate16 (from tablebases)"
  "$(longest kqk)|score = +Mate10 (from tablebases)"
  "$(longest kpk)|score = +Mate28 (from tablebases)"
  "8/8/8/3k4/8/8/2B5/4K3 w - -|score =  +0.00 (from tablebases)"
  "8/8/8/3k4/8/8/2N5/4K3 b - -|score =  +0.00 (from tablebases)"
  "k7/8/8/8/8/8/P7/K7 w - -|score =  +0.00 (from tablebases)"
)
expect_evals "${cases[@]}"

# A changed byte of the code lengths fails the header check at the delayed
# start.
printf '\x55' | dd of="$WORK/TB/krk_nbw_emd" bs=1 seek=100 conv=notrunc status=none
run_script "new
quit"
expect_status 1
expect_line "*** Unable to read $WORK/TB/krk_nbw_emd - file broken"
echo "PASS"
