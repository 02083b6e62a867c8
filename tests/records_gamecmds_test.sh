#!/usr/bin/env bash
# Transcripts of the game-side commands under xboard: help, undo and remove,
# board editing, hint, draw offers, option and bk.
set -u
engine="$1"
build="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A private copy of the engine that writes no games file or log.
cp "$engine" "$work/tovrel"
for f in "$build"/kpk-*.bit; do [[ -e "$f" ]] && cp "$f" "$work/"; done
printf 'store_games=false\nlog.enabled=false\nbook.book_enabled=false\n' >"$work/tovrel.rc"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs a whole transcript and prints the engine's output.
run() { printf '%s\n' "$@" quit | timeout 60 "$work/tovrel" 2>&1; }

# --- help: exactly the 34 lines
expected_help='analyze:         enter Winboard analyze mode
black:           set computer to play Black
bk:              show book moves
computer:        used to indicate the opponent is a computer
draw:            offer a draw
easy:            disable pondering
edit:            enter Winboard edit mode
force:           disable computer moving
go:              start searching
hard:            enable pondering
hint:            compute a hint for the current position
ics <hostname>:  set the name of the ICS host
level <a b c>:   set the time control:
  a -> moves to time control
  b -> minutes per game
  c -> increment in seconds
name <string>:   set the name of the opponent
new:             start a new game
nopost:          disable output during search
otim <int>:      set opponent time remaining (in centiseconds)
post:            show output during search
quit:            terminate the program
remove:          back up a full move
resign:          resign the current game
result <string>: set the game result (0-1, 1/2-1/2 or 1-0)
sd <x>:          limit thinking to depth x
setboard <FEN>:  set board to a specified FEN string
st <x>:          limit thinking to x seconds
time <int>:      set computer time remaining (in centiseconds)
undo:            back up a half move
white:           set computer to play White
test <file> <seconds> <early exit> <# moves> <-v> <outfile>: 
   - run an EPD testsuite
eval <file>:     evaluate a FEN position.'
out="$(run help)"
help_lines="$(grep -A33 '^analyze:         enter Winboard analyze mode$' <<<"$out")"
[[ "$help_lines" == "$expected_help" ]] || fail "help text differs: $(diff <(echo "$expected_help") <(echo "$help_lines"))"

# Moves the engine accepts are echoed with their number ("1. e4", "1. e5").
# --- undo and remove: the moves taken back can be played again
out="$(run new force e4 e5 undo d5 undo undo d4 d5 Nf3 Nc6 remove Nf3 Nc6 undo undo undo undo undo undo)"
grep -qx '1\. d5' <<<"$out" || fail "undo: d5 after taking back e5: $out"
grep -qx '1\. d4' <<<"$out" || fail "undo: d4 after taking back two half-moves: $out"
[[ "$(grep -cx '2\. Nf3' <<<"$out")" == 2 ]] || fail "remove: Nf3 again after a full move back: $out"
out="$(run new force e4 e5 Nf3 Nc6 Nf3)"
grep -qx '3\. Nf3' <<<"$out" && fail "control: a second Nf3 must not be accepted"

# --- edit: pieces in the current colour, "c" switches, "#" clears
out="$(run new force edit '#' Ke1 Pe4 c Ke8 Pe5 . d4 O-O Kd2)"
grep -qx '1\. d4' <<<"$out" && fail "edit: d4 must not be accepted (no pawn on d2)"
grep -q '^Illegal move: O-O' <<<"$out" || fail "edit: castling without rooks must be illegal"
grep -qx '1\. Kd2' <<<"$out" || fail "edit: Kd2 should be accepted: $out"
out="$(run new force edit '#' Ra1 Ke1 Rh1 c Ke8 . O-O)"
grep -qx '1\. O-O' <<<"$out" || fail "edit: castling with king and rooks at home should be legal: $out"
out="$(run new force edit '#' Pe4 . e4)"
grep -q '^tellusererror Illegal position' <<<"$out" || fail "edit: a position without kings must be refused"
grep -qx '1\. e4' <<<"$out" || fail "edit: the refused edit must keep the old position: $out"

# An engine session for transcripts that must wait for the engine's move.
start() { coproc ENG { "$work/tovrel" 2>&1; }; }
send() { printf '%s\n' "$@" >&"${ENG[1]}"; }
# Reads lines until one matches the pattern (false after 30 s without it).
expect() {
  local line
  while IFS= read -r -t 30 line <&"${ENG[0]}"; do
    seen+="$line"$'\n'
    [[ "$line" =~ $1 ]] && return 0
  done
  return 1
}
stop() {
  send quit
  wait "$ENG_PID" 2>/dev/null
}

# --- hint: after the engine's move, the reply it expects
seen=""
start
send xboard 'protover 2' new easy 'sd 3' e4
expect '^move ' || fail "no engine move: $seen"
send hint 'ping 7'
expect '^pong 7' || fail "no pong: $seen"
grep -q '^Hint: ' <<<"$seen" || fail "hint after the engine's move: $seen"
stop

# --- draw offers
out="$(run new draw)"
grep -q '^offer draw' <<<"$out" && fail "draw accepted before any search"
seen=""
start
send xboard 'protover 2' new force 'setboard 8/8/8/8/8/8/k7/2K4Q b - - 0 1' easy 'sd 2' go
expect '^move ' || fail "no engine move: $seen"
send draw 'ping 8'
expect '^pong 8' || fail "no pong: $seen"
grep -q '^offer draw' <<<"$seen" || fail "draw with a bare king should be accepted: $seen"
stop

# --- option: unknown names are ignored silently, no reply at all
out="$(run 'option search.can_resign=false search.hash_table_size=1000 bogus=1 noequals')"
grep -v '^Tovrel\|^quit\|^$' <<<"$out" | grep -q . && fail "option wrote a reply: $out"

# --- option search.can_resign=false: a lost position is played on
resign_game() {
  seen=""
  start
  send xboard 'protover 2' new force "$@" 'setboard 4k3/8/8/8/8/8/8/QR2K3 b - - 0 1' 'st 1' \
    'time 30000' 'otim 30000' go
  expect '^move ' || fail "no engine move: $seen"
  send 'ping 9'
  expect '^pong 9' || fail "no pong: $seen"
  stop
}
resign_game
grep -q 'Black resigns' <<<"$seen" || fail "control: the engine should resign here: $seen"
resign_game 'option search.can_resign=false'
grep -q 'resigns' <<<"$seen" && fail "option search.can_resign=false: the engine resigned: $seen"

# --- bk without a book: a tab, the message, an empty line
out="$(run bk)"
grep -A1 -x $'\tNo book moves for this position.' <<<"$out" | tail -1 | grep -qx '' ||
  fail "bk without book moves: $out"

# --- undo at the start of a game changes nothing
out="$(run new undo remove e4)"
grep -qx '1\. e4' <<<"$out" || fail "undo at the start: $out"

exit $((failures > 0))
