#!/usr/bin/env bash
# The engine with the generated three-men tablebases in "TB" beside it: the
# start-up line, "eval" scores from the tables, shortest mates played out
# from the longest positions, the draw-offer rule, the UCI path option, and
# a damaged table file that stops the engine.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"
TBGEN="$2/tovrel-tbgen"
[ -x "$TBGEN" ] || { echo "SKIP: $TBGEN not built"; exit 77; }
# Without tables the engine starts as ever.
run_script "new
quit"
expect_status 0
! grep -q "tablebases" "$WORK/err.txt" || fail "tablebases reported without any files"

mkdir "$WORK/TB"
"$TBGEN" "$WORK/TB" >"$WORK/tbgen.txt" || fail "tovrel-tbgen failed"
# Resigning would end the lost side's games before the mate.
echo "search.can_resign=false" >"$WORK/tovrel.rc"

grep -q 'illegal' "$WORK/tbgen.txt" || fail "the generator does not say which entries are illegal"
longest() { sed -n "s/^$1: longest mate \([0-9]*\) moves from \(.*\), .*/\1|\2/p" "$WORK/tbgen.txt"; }

run_script "new
quit"
expect_status 0
grep -qxF "found 3-man tablebases in directory $WORK/TB" "$WORK/err.txt" ||
  fail "no start-up line for the tablebases"

# position | eval line
cases=(
  "k7/8/1K6/8/8/8/8/2Q5 w - -|score = +Mate1 (from tablebases)"
  "k7/1Q6/1K6/8/8/8/8/8 b - -|score = -Mate0 (from tablebases)"
  "$(longest krk | cut -d'|' -f2)|score = +Mate16 (from tablebases)"
  "$(longest kqk | cut -d'|' -f2)|score = +Mate10 (from tablebases)"
  "8/8/8/3k4/8/8/2B5/4K3 w - -|score =  +0.00 (from tablebases)"
  "8/8/8/3k4/8/8/2N5/4K3 b - -|score =  +0.00 (from tablebases)"
)
expect_evals "${cases[@]}"

# The engine plays both sides; the mate comes after exactly 2n - 1 moves.
play_out() {
  local table=$1 n fen plies=0
  IFS='|' read -r n fen <<<"$(longest "$table")"
  start_engine
  send xboard
  send "protover 2"
  send new
  send easy
  send force
  send "setboard $fen"
  send "st 2"
  # The result line follows the mating move, so it is read after the next go.
  while :; do
    send go
    wait_for '^move |\{' 120
    case $MATCH in
    move*) plies=$((plies + 1)) ;;
    *) break ;;
    esac
    [ "$plies" -lt $((2 * n)) ] || fail "$table: no mate after $plies moves"
    send force
  done
  [ "$MATCH" = "1-0 {White mates}" ] || fail "$table: the game ended with $MATCH"
  [ "$plies" -eq $((2 * n - 1)) ] || fail "$table: mate after $plies moves, not $((2 * n - 1))"
  send quit
  close_input
  wait_engine
}
play_out kqk
play_out krk

# A drawn king and pawn ending: the offer is accepted because the tables say
# draw.
start_engine -t
for command in xboard "protover 2" new easy force "setboard k7/8/8/8/8/8/P7/K7 w - -" \
  "time 30000" "otim 30000" "sd 3" go; do
  send "$command"
done
wait_for '^move '
send draw
wait_for 'tablebase score says draw|draw declined'
[ "$MATCH" = "(debug) tablebase score says draw" ] || fail "the tablebase draw was not taken"
send quit
close_input
wait_engine

# UCI: the path option names the directory that is opened at "isready".
mkdir "$WORK/other"
cp "$WORK/TB"/kq* "$WORK/other/"
run_script "uci
setoption name NalimovPath value $WORK/other
setoption name NalimovCache value 2
isready
quit"
expect_line "readyok"
grep -qxF "found 3-man tablebases in directory $WORK/other" "$WORK/err.txt" ||
  fail "the UCI path was not used"

# A table file one byte short stops the engine at the delayed start.
truncate -s 81663 "$WORK/TB/kpk.nbw"
run_script "new
quit"
expect_status 1
expect_line "*** $WORK/TB/kpk.nbw corrupted 81664 81664 81663"
echo "PASS"
