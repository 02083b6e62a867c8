#!/usr/bin/env bash
# UCI with MultiPV 3: every block of lines is one iteration's, lines 1 to 3
# with three different first moves, nothing empty; the final info line, the
# move and the ponder move are line 1's.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

start_engine
send "uci"
send "setoption name MultiPV value 3"
send "isready"
wait_for '^readyok$'
send "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
send "go depth 7"
wait_for '^bestmove ' 120
send "quit"
wait_engine 10

lines=$(grep '^info multipv ' "$OUT" || true)
[ -n "$lines" ] || fail "no multipv lines"
! grep -qE '^info multipv [0-9]+ depth 0 ' "$OUT" || fail "a line of depth 0"
! grep -qE '^info multipv .* nodes 0( |$)' "$OUT" || fail "a line without nodes"
# Blocks of three: lines 1, 2, 3 of one depth, each with its own first move.
printf '%s\n' "$lines" | awk '
  { for (i = 1; i <= NF; ++i) { if ($i == "multipv") k = $(i + 1); if ($i == "depth") d = $(i + 1);
                                if ($i == "pv") m = $(i + 1) } }
  (NR - 1) % 3 + 1 != k { print "line " NR ": multipv " k " out of order"; bad = 1 }
  k == 1 { depth = d; delete seen }
  d != depth { print "line " NR ": depth " d " in a block of depth " depth; bad = 1 }
  m in seen { print "line " NR ": move " m " twice in a block"; bad = 1 }
  { seen[m] = 1 }
  END { if (NR % 3 != 0) { print "an unfinished block"; bad = 1 } exit bad }
' || fail "multipv blocks"

# The final line has the search's time and nodes, and line 1's depth, score
# and moves.
result() { sed -E 's/^info (multipv 1 )?(depth [0-9]+ score [a-z]+ -?[0-9]+) .* pv /\2 pv /'; }
first=$(grep '^info multipv 1 ' "$OUT" | tail -1)
final=$(grep -E '^info depth ' "$OUT" | tail -1)
[ "$(result <<<"$first")" = "$(result <<<"$final")" ] || fail "final line is not line 1: $final"
pv=${first#* pv }
read -r move reply _ <<<"$pv"
expect_line "bestmove $move ponder $reply"
