#!/usr/bin/env bash
# UCI commands queued during a search: a replayed "go" sees the "stop" or
# "quit" queued behind it, "position" cancels a reply not yet sent,
# "isready" is answered at once, and an illegal move in "position" is named.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

bestmoves() { grep -c '^bestmove ' "$OUT" || true; }

# Sent together, input left open: the replayed "go depth 50" stops at the
# queued "quit" and the engine ends.
start_engine
send "uci"
send "isready"
send "position startpos"
send "go movetime 500"
send "go depth 50"
send "quit"
wait_engine 20
expect_status 0
[ "$(bestmoves)" -eq 2 ] || fail "two bestmove lines before quit"

# The same with "stop": the second search ends and "isready" is answered.
start_engine
send "uci"
send "position startpos"
send "go movetime 500"
send "go depth 50"
send "stop"
send "isready"
wait_for '^readyok$' 20
[ "$(bestmoves)" -eq 2 ] || fail "two bestmove lines before readyok"
send "quit"
wait_engine 20
expect_status 0

# "position" during the reply to an xboard-style move: the stale reply is
# dropped and only the mate position's "bestmove 0000" is written.
run_script "uci
d2d4
position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1
stop
go binc 26"
expect_status 0
[ "$(bestmoves)" -eq 1 ] || fail "one bestmove"
expect_line "bestmove 0000"

# "isready" during a search, with no "isready" before it: "readyok" at once.
start_engine
send "uci"
send "position startpos"
send "go infinite"
sleep 1
send "isready"
wait_for '^readyok$' 5
grep -q '^bestmove ' "$OUT" && fail "readyok only after the search"
send "stop"
wait_for '^bestmove ' 10
send "quit"
wait_engine 20
expect_status 0

# An illegal move in the move list is named; the list stops there.
run_script "uci
position startpos moves e2e4 e2e5 d2d4
go depth 1"
expect_line "info string Illegal move: e2e5"
expect_match '^bestmove [a-h][78][a-h][56]'
