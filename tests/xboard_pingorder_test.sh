#!/usr/bin/env bash
# A "ping" that arrives while the engine thinks on its reply to the opponent's
# move is answered after that move, as the xboard protocol asks; commands
# queued behind the ping run after the move too.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

start_engine
send "xboard"
send "protover 2"
wait_for '^feature done=1$'
send "new"
send "easy"
send "st 1"
send "usermove e2e4"
send "ping 7"
wait_for '^(move |pong 7$)' 10
[[ $MATCH == move* ]] || fail "pong before the engine's move"
wait_for '^pong 7$' 5

# The same with a second ping and a clock search.
send "level 40 1 0"
send "time 6000"
send "otim 6000"
send "usermove d2d4"
send "ping 8"
send "ping 9"
wait_for '^(move |pong 8$)' 10
[[ $MATCH == move* ]] || fail "pong before the engine's move (clock search)"
wait_for '^pong 8$' 5
wait_for '^pong 9$' 5
send "quit"
wait_engine
expect_status 0
