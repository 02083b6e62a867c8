#!/usr/bin/env bash
# Commands during a search under xboard: pondering on the predicted reply
# (hit and miss), ping, ".", "?", "force", "draw", queued commands, analysis,
# and the end of input while pondering.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

start_engine -t
send "xboard"
send "protover 2"
wait_for '^feature done=1$'
send "new"
send "level 40 1 0"
send "time 6000"
send "otim 6000"
send "usermove e2e4"
wait_for '^move '

# Miss: a reply other than the predicted one stops the ponder search and the
# engine searches the real position.
wait_for '^\(debug\) predicted reply = '
predicted=${MATCH##* }
predicted=${predicted//-/}
wait_for '^\(debug\) starting to ponder$'
send "ping 5"
wait_for '^pong 5$' 5
send "."
wait_for '^stat01: ' 5
miss=a2a3
[ "$predicted" != "$miss" ] || miss=h2h3
send "time 5900"
send "otim 5800"
send "usermove $miss"
wait_for '^\(debug\) ponder not ok$' 10
wait_for '^move '

# Hit: the predicted reply turns the ponder search into the engine's own.
wait_for '^\(debug\) predicted reply = '
predicted=${MATCH##* }
predicted=${predicted//-/}
wait_for '^\(debug\) starting to ponder$'
sleep 1
send "time 5800"
send "otim 5600"
send "usermove $predicted"
wait_for '^\(debug\) ponder ok$' 10
wait_for '^move ' 20

# While the engine thinks on its own move a ping waits for the move; queued
# commands are replayed in arrival order, and the queue drops none of them
# (more than 20 here).
wait_for '^\(debug\) starting to ponder$'
send "force"
send "easy"
send "st 30"
send "ping 10"
wait_for '^pong 10$' 10
send "go"
sleep 0.5
for n in $(seq 100 124); do send "ping $n"; done
send "draw"
wait_for '^\(debug\) draw declined$' 5
send "?"
wait_for '^move ' 5
for n in $(seq 100 124); do wait_for "^pong $n\$" 5; done

# "force" during the search: no move is sent.
before=$(wc -l <"$OUT")
send "go"
sleep 0.5
send "force"
send "ping 13"
wait_for '^pong 13$' 5
! tail -n +"$((before + 1))" "$OUT" | grep -q '^move ' || fail "a move was sent after force"

# Analysis: a move restarts it on the new position; "exit" ends it.
send "setboard r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"
send "post"
send "analyze"
wait_for '^ ?[0-9]+  +-?[0-9]+ +[0-9]+ +[0-9]+ ' 10
send "usermove g1f3"
wait_for '^1\. g1f3$' 5
wait_for '^ ?[0-9]+  +-?[0-9]+ +[0-9]+ +[0-9]+ ' 10
send "exit"
send "ping 14"
wait_for '^pong 14$' 5

# End of input while pondering ends the run cleanly.
send "new"
send "hard"
send "level 40 1 0"
send "time 6000"
send "otim 6000"
send "usermove e2e4"
wait_for '^move ' 20
wait_for '^\(debug\) starting to ponder$' 5
close_input
wait_engine 10
expect_status 0
[ "$(tail -1 "$OUT")" = "quit" ] || fail "no quit at the end"
