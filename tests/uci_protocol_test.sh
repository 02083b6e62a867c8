#!/usr/bin/env bash
# The UCI protocol on scripted input: identification and options, isready,
# position with moves, the limits of "go", and exactly one "bestmove" per
# search.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

bestmoves() { grep -c '^bestmove ' "$OUT" || true; }

run_script "uci
isready
quit"
expect_status 0
expect_line "id name Tovrel 10.2 KV (SMP)"
expect_match '^id author .+'
expect_line "option name Hash type spin default 8 min 4 max 1000"
expect_line "option name Ponder type check default false"
expect_line "option name NalimovPath type string"
expect_line "option name NalimovCache type spin default 1 min 1 max 32"
expect_line "option name MultiPV type spin default 1 min 1 max 10"
expect_line "option name OwnBook type check default true"
expect_match '^option name Threads type spin default 1 min 1 max [0-9]+$'
[ "$(grep -c '^option name ' "$OUT")" -eq 7 ] || fail "seven option lines"
expect_order '^option name Threads' '^uciok$'
expect_order '^uciok$' '^readyok$'

# Each limit gives one search and one bestmove.
run_script "uci
position startpos moves e2e4 e7e5
go depth 3
position startpos
go movetime 300
go wtime 5000 btime 5000 winc 100 binc 100 movestogo 20
go nodes 1000 depth 2 searchmoves e2e4
isready"
expect_status 0
[ "$(bestmoves)" -eq 4 ] || fail "four bestmove lines"
expect_match '^info depth [0-9]+ score (cp|mate) -?[0-9]+ time [0-9]+ nodes [0-9]+'
expect_match ' pv [a-h][1-8][a-h][1-8]'

# A move list stops at its first illegal move: after e2e4 Black moves.
run_script "uci
position startpos moves e2e4 e2e4 d2d4
go depth 1"
expect_match '^bestmove [a-h][78][a-h][56]'

# No legal move: "bestmove 0000".
run_script "uci
position fen R5k1/5ppp/8/8/8/8/8/6K1 b - -
go depth 3
position fen k7/2Q5/1K6/8/8/8/8/8 b - -
go depth 3"
[ "$(grep -c '^bestmove 0000$' "$OUT")" -eq 2 ] || fail "bestmove 0000 twice"

# A bad FEN keeps the old position; malformed option values change nothing;
# MultiPV is clamped to 10.
run_until '^bestmove ' "uci
setoption name Hash value
setoption name Hash
setoption name MultiPV value 50
setoption name Threads value 2
position fen 8/8/8/8/8/8/8/8 w - -
go movetime 500"
expect_status 0
expect_line "info string Illegal position"
[ "$(bestmoves)" -eq 1 ] || fail "one bestmove"
expect_match '^info multipv 10 depth '
! grep -q '^info multipv 11 ' "$OUT" || fail "more than 10 lines"

# "stop" during "go infinite" answers at once; "go ponder" then "ponderhit"
# or "stop" gives exactly one bestmove; "isready" during a search is answered
# at once.
start_engine
send "uci"
send "isready"
wait_for '^readyok$'
send "position startpos moves e2e4"
send "go infinite"
sleep 1
send "isready"
wait_for '^readyok$' 2
stopped=$SECONDS
send "stop"
wait_for '^bestmove ' 2
[ $((SECONDS - stopped)) -le 1 ] || fail "stop took too long"

send "position startpos moves e2e4 e7e5"
send "go ponder wtime 3000 btime 3000"
sleep 1
send "ponderhit"
wait_for '^bestmove ' 10

send "position startpos moves d2d4 d7d5"
send "go ponder wtime 60000 btime 60000"
sleep 1
send "stop"
wait_for '^bestmove ' 2
send "isready"
wait_for '^readyok$' 2
[ "$(bestmoves)" -eq 3 ] || fail "one bestmove per go"

# End of input during "go infinite" ends the run.
send "go infinite"
sleep 0.5
close_input
wait_engine 10
expect_status 0
[ "$(bestmoves)" -eq 3 ] || fail "a bestmove after the end of input"
