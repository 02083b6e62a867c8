#!/usr/bin/env bash
# The xboard protocol on scripted input: features, ping, move echo and the
# engine's "move", illegal moves, setboard, undo, and the games file.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

run_script "xboard
protover 2
ping 17
ping"
expect_status 0
expect_line 'feature name=1 setboard=1 san=1 usermove=1 ping=1 ics=1 playother=0 analyze=1 myname="Tovrel 10.2 KV (1 cpu)"'
expect_line "feature sigterm=0"
expect_line "feature done=0"
expect_line "feature done=1"
expect_order '^feature done=0$' '^feature done=1$'
expect_line "pong 17"
expect_line "pong "

run_script "protover 2" -c 2
expect_match 'myname="Tovrel 10.2 KV \(2 cpus\)"$'

# Move texts: numbers removed, echo with the move number, usermove the same.
run_script "new
force
1. e4
usermove 1... e5
12.Nf3
usermove b8c6"
expect_line "1. e4"
expect_line "1. e5"
expect_line "2. Nf3"
expect_line "2. b8c6"

# Illegal moves change nothing.
run_script "new
force
usermove e2e5
usermove e1g1
usermove Nf6
usermove O-O
usermove e7e8k
usermove thisisnotamoveatall
e2e5
usermove e2e4"
expect_line "Illegal move: e2e5"
expect_line "Illegal move: e1g1"
expect_line "Illegal move: Nf6"
expect_line "Illegal move: O-O"
expect_line "Illegal move: e7e8k"
expect_line "Illegal move: thisisnotamoveatall"
[ "$(grep -c '^Illegal move: e2e5$' "$OUT")" -eq 2 ] || fail "bare illegal move"
expect_line "1. e2e4"

# The engine answers a move with "move ...".
run_until '^move ' "xboard
protover 2
new
sd 2
usermove e2e4"
expect_line "1. e2e4"
expect_match '^move [a-h][1-8][a-h][1-8]$'

# Without protover the reply has the old numbered form; "go" plays the side
# to move.
run_until '^0\. \.\.\. ' "new
sd 1
go"
expect_match '^0\. \.\.\. [a-h][1-8][a-h][1-8]$'

# setboard: a bad position is refused and the old one kept; undo stops at
# the set-up position.
run_script "xboard
protover 2
new
force
setboard 8/8/8/8/8/8/8/8 w - -
setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra extra extra extra extra extra extra
setboard 4k3/8/8/8/8/8/8/R3K3 b Q -
usermove e8d7
undo
undo
undo
usermove e8f7
usermove a1a8"
expect_line "tellusererror Illegal position"
expect_line "1. e8d7"
expect_line "1. e8f7"
expect_line "1. a1a8"

# A finished game goes to games.pgn: tags, moves and result, one empty line
# after the game; store_games=false writes nothing.
rm -f "$WORK/games.pgn"
run_script "xboard
protover 2
new
force
usermove f2f3
usermove e7e5
usermove g2g4
usermove d8h4
result 0-1 {Black mates}
new
force
setboard 4k3/8/8/8/8/8/8/R3K3 w Q -
usermove a1a8
result 1-0 {White mates}
quit"
expect_status 0
pgn="$WORK/games.pgn"
[ -s "$pgn" ] || fail "no games.pgn"
grep -qxF '[Result "0-1"]' "$pgn" || { cat "$pgn"; fail "result tag"; }
grep -qxF '1. f3 e5 2. g4 Qh4# 0-1 {Black mates}' "$pgn" || { cat "$pgn"; fail "movetext"; }
grep -qxF '[SetUp "1"]' "$pgn" || { cat "$pgn"; fail "SetUp tag"; }
grep -qxF '[FEN "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"]' "$pgn" || { cat "$pgn"; fail "FEN tag"; }
[ "$(grep -c '^\[Event ' "$pgn")" -eq 2 ] || { cat "$pgn"; fail "two games"; }
[ -z "$(tail -1 "$pgn")" ] || { cat "$pgn"; fail "no empty line after the game"; }
if command -v pgn-extract >/dev/null || [ -x /usr/games/pgn-extract ]; then
  PATH=$PATH:/usr/games pgn-extract -s -o /dev/null "$pgn" 2>"$WORK/pgnerr.txt" || fail "pgn-extract"
  [ ! -s "$WORK/pgnerr.txt" ] || { cat "$WORK/pgnerr.txt"; fail "pgn-extract reports errors"; }
fi

# "result" and "quit" that arrive while the engine thinks: the game is still
# stored.
rm -f "$pgn"
run_script "xboard
protover 2
new
st 30
usermove e2e4
result 0-1 {White resigns}
quit"
expect_status 0
grep -qxF '[Result "0-1"]' "$pgn" || fail "game ended during a search not stored"
grep -q '^1\. e4 ' "$pgn" || { cat "$pgn"; fail "movetext of the game ended during a search"; }

rm -f "$pgn" "$WORK/tovrel.log"
printf 'store_games=false\nlog.enabled=false\n' >"$WORK/tovrel.rc"
run_script "new
force
usermove e2e4
result 1-0
quit"
expect_status 0
[ ! -e "$pgn" ] || fail "games.pgn written with store_games=false"
[ ! -e "$WORK/tovrel.log" ] || fail "log written with log.enabled=false"

# "eval": the static score of a position file; a missing file or a bad
# position is reported.
echo "4k3/8/8/8/8/8/8/4K2R w K -" >"$WORK/rook.fen"
echo "4k3/8/8/8/8/8/8/4K3 w - -" >"$WORK/kings.fen"
echo "8/8/8/8/8/8/8/8 w - -" >"$WORK/empty.fen"
run_script "eval $WORK/rook.fen
eval $WORK/missing.fen
eval $WORK/empty.fen
eval $WORK/kings.fen
eval"
expect_match '^score = +\+[1-9][0-9]*\.[0-9][0-9]$'
[ "$(grep -c '^File not found, or bad format\.$' "$OUT")" -eq 3 ] || fail "eval errors"
expect_line "position evaluates to draw (statically)"
expect_line "score =  +0.00"
