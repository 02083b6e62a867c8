#!/usr/bin/env bash
# Commands queued while the engine thinks on its reply under xboard: one that
# changes the position cancels the reply, so no move is ever announced that
# is illegal on the board the engine then holds.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

moves() { grep -c '^move ' "$OUT" || true; }

# "undo" during the reply to e2e4 takes e2e4 back: the only move sent is
# White's answer to the "go" that follows.
run_script "xboard
protover 2
e2e4
undo
sd 2
go"
expect_status 0
[ "$(moves)" -eq 1 ] || fail "one move, the reply to go"
expect_match '^move ([a-h]2[a-h][34]|[bg]1[a-h]3)$'

# "remove" takes back two moves: nothing is sent for the cancelled reply.
run_script "xboard
protover 2
e2e4
remove"
expect_status 0
[ "$(moves)" -eq 0 ] || fail "no move after remove"

# "setboard" during the reply: the new position is mate; nothing is sent.
run_script "xboard
protover 2
d2d4
setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"
expect_status 0
[ "$(moves)" -eq 0 ] || fail "no move on the set-up board"
expect_no_line "move g8f6"

# The same while the engine thinks after "go".
run_script "xboard
protover 2
new
go
setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"
expect_status 0
[ "$(moves)" -eq 0 ] || fail "no move after go on the set-up board"

# "edit" during the reply: the edited board keeps its pieces, no move is sent.
run_script "xboard
protover 2
e2e4
edit
#
Ke1
Ph2
c
ke8
.
sd 1
go"
expect_status 0
[ "$(moves)" -eq 1 ] || fail "one move, after the edit"
expect_match '^move (e8[def][78]|e1[def][12]|h2h[34])$'
