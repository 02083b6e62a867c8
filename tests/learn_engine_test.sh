#!/usr/bin/env bash
# Learning over whole engine runs: the position-learning file is created at
# the delayed start (also under UCI), recreated when of another version, left
# alone when short; a position learned in one run is found by the search of
# the next; result learning after "result" changes exactly the learned byte
# of the book move behind the game, once even when "new" follows; score
# learning adds the search score to the book move a horizon back; under UCI
# nothing is learned.
set -euo pipefail
source "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"
make_fixture_book "$2"

pos=$WORK/position.bin
log=$WORK/tovrel.log
options() {
  printf 'game_pathname=%s\nlog.pathName=%s\n%s' "$WORK/games.pgn" "$log" "${1:-}" >"$WORK/tovrel.rc"
}
errors() { cat "$WORK/err.txt"; }
expect_error() { grep -qxF -- "$1" "$WORK/err.txt" || fail "missing error line: $1 (errors: $(errors))"; }
expect_log() { grep -qxF -- "$1" "$log" || fail "missing log line: $1"; }
empty_table() { printf '\x0a'; head -c 524299 /dev/zero; }
expect_empty_table() { cmp -s "$pos" <(empty_table) || fail "position.bin is not an empty table"; }
# Offset (from 0) and octal value of every byte where the files differ.
changed_bytes() { cmp -l "$1" "$2" | awk '{ print $1 - 1, $3 }' || true; }
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
# The byte offset of entry INDEX of page PAGE in the book.
entry_offset() {
  local size heads
  size=$(u32 "$WORK/book.bin" 2)
  heads=$(u32 "$WORK/book.bin" 6)
  echo $(($1 * size + 12 + 2 * heads + 17 * $2))
}

options "book.book_enabled=false"

# --- created at the delayed start, noted in the game log; not at "uci" alone
run_script "xboard
protover 2
quit"
[ "$(stat -c %s "$pos")" -eq 524300 ] || fail "position.bin has the wrong size"
expect_empty_table
expect_log "creating position.bin"
[ -z "$(errors)" ] || fail "unexpected errors: $(errors)"
run_script "protover 2
quit"
! grep -q "creating position.bin" "$log" || fail "an existing file was created again"
expect_empty_table
rm "$pos"
run_script "uci
quit"
[ ! -e "$pos" ] || fail "\"uci\" alone made position.bin"
run_script "uci
isready
quit"
expect_line "readyok"
expect_empty_table

# --- another version is replaced, a short file is left alone
printf '\x09' | dd of="$pos" bs=1 count=1 conv=notrunc status=none
run_script "protover 2
quit"
expect_error "Creating new position.bin"
expect_empty_table
truncate -s 1000 "$pos"
cp "$pos" "$WORK/short.bin"
run_until '^move ' "protover 2
new
sd 2
go"
expect_error "map operation failed: the region lies past the end of the file"
expect_match '^move '
cmp -s "$pos" "$WORK/short.bin" || fail "the short file was changed"
rm "$pos"

# --- a position learned in one run is found by the search of the next: after
# 1.e4 d5 2.Qg4 the engine (Black) learns Bxg4 with its score; the record is
# then made to say that Black is lost there, and in a later run the engine as
# White walks into it, which it does not do without the record.
options "book.book_enabled=false
learning.position_learning.threshold=0
learning.position_learning.minDepth=0"
run_until '^2\. \.\.\. ' "new
force
e4
d5
Qg4
sd 3
easy
go"
expect_line "2. ... c8g4"
grep -qE '^learning position, score = +\+9\.[0-9]{2} depth = [1-3]$' "$log" ||
  fail "no position learned: $(cat "$log")"
learned=$(changed_bytes "$pos" <(empty_table))
record=$(awk 'NR == 1 { print 12 + int(($1 - 12) / 16) * 16 }' <<<"$learned")
[ "$(awk -v r="$record" '$1 < r || $1 >= r + 16' <<<"$learned")" = "" ] ||
  fail "more than one record learned: $learned"
printf '\xd8\xdc' | dd of="$pos" bs=1 seek="$record" conv=notrunc status=none  # -9000
later="new
force
e4
d5
sd 3
easy
go"
run_until '^1\. \.\.\. ' "$later"
expect_line "1. ... d1g4"
rm "$pos"
run_until '^1\. \.\.\. ' "$later"
expect_no_line "1. ... d1g4"
expect_match '^1\. \.\.\. [a-h][1-8][a-h][1-8]$'

# --- result learning: the engine (Black) answers 1.e4 from the book and wins;
# "result" learns, the "new" after it does not learn again
cp "$WORK/fixture.bin" "$WORK/book.bin"
options ""
start_engine
send "protover 2"
send "new"
send "easy"
send "e2e4"
wait_for '^move '
send "result 0-1 {Black wins}"
send "new"
send "quit"
close_input
wait_engine
expect_status 0
lines=$(grep '^Learning result' "$log" || true)
[ "$(wc -l <<<"$lines")" -eq 1 ] && [ -n "$lines" ] || fail "learned not exactly once: $lines"
read -r page index before after < <(sed -E 's/.*page = ([0-9]+) index = ([0-9]+) current value = (-?[0-9]+), new value = (-?[0-9]+)/\1 \2 \3 \4/' <<<"$lines")
[ "$before $after" = "0 1" ] || fail "learned $before -> $after"
offset=$(($(entry_offset "$page" "$index") + 16))
[ "$(changed_bytes "$WORK/fixture.bin" "$WORK/book.bin")" = "$offset 1" ] ||
  fail "the book changed elsewhere: $(changed_bytes "$WORK/fixture.bin" "$WORK/book.bin")"

# --- score learning a horizon of one move back: 2.Be2 leaves the book
cp "$WORK/fixture.bin" "$WORK/book.bin"
options "learning.score_learning.horizon=1
learning.score_learning.minDepth=1
learning.score_learning.threshold=0
learning.position_learning=false"
start_engine
send "protover 2"
send "new"
send "easy"
send "sd 2"
send "e2e4"
wait_for '^move '
send "f1e2"
wait_for '^move '
send "quit"
close_input
wait_engine
grep -qx 'learning' "$log" || fail "no score learning: $(cat "$log")"
line=$(grep -E '^page = [0-9]+ index = [0-9]+ factor = +-?[0-9]+\.[0-9]{2}$' "$log") ||
  fail "no factor line: $(cat "$log")"
read -r page index < <(sed -E 's/^page = ([0-9]+) index = ([0-9]+).*/\1 \2/' <<<"$line")
score=$(($(entry_offset "$page" "$index") + 12))
while read -r at _; do
  [ "$at" -ge "$score" ] && [ "$at" -lt $((score + 4)) ] || fail "byte $at changed"
done < <(changed_bytes "$WORK/fixture.bin" "$WORK/book.bin")
[[ $line == *" 0.00" ]] || ! cmp -s "$WORK/fixture.bin" "$WORK/book.bin" ||
  fail "the learned score was not written: $line"

# --- under UCI the same game teaches nothing
cp "$WORK/fixture.bin" "$WORK/book.bin"
options "learning.score_learning.horizon=1
learning.score_learning.minDepth=1
learning.score_learning.threshold=0
learning.position_learning.threshold=0
learning.position_learning.minDepth=0"
rm "$pos"
start_engine
send "uci"
send "isready"
wait_for '^readyok$'
send "position startpos moves e2e4"
send "go depth 2"
wait_for '^bestmove '
reply=${MATCH#bestmove }
reply=${reply%% *}
send "position startpos moves e2e4 $reply f1e2"
send "go depth 2"
wait_for '^bestmove '
send "quit"
close_input
wait_engine
cmp -s "$WORK/fixture.bin" "$WORK/book.bin" || fail "the book changed under UCI"
expect_empty_table
! grep -qE '^learning|^Learning' "$log" || fail "learned under UCI: $(cat "$log")"

echo "PASS"
