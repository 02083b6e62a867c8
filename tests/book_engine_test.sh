#!/usr/bin/env bash
# Transcripts of the engine with an opening book beside it: the delayed start
# announces the book, "bk" and "hint" list its moves, the engine plays book
# moves as White and as Black under xboard and UCI (also from a "go ponder"),
# writes the listing line under UCI and on a server; and without a book, with
# a book of another version or with a damaged one it plays on without it.
set -euo pipefail
source "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"
make_fixture_book "$2"

use_book() { cp "$WORK/fixture.bin" "$WORK/book.bin"; }
options() { printf 'store_games=false\nlog.pathName=%s\n%s' "$WORK/tovrel.log" "${1:-}" >"$WORK/tovrel.rc"; }
errors() { cat "$WORK/err.txt"; }
expect_error() { grep -qxF -- "$1" "$WORK/err.txt" || fail "missing error line: $1 (errors: $(errors))"; }
# The SAN moves that "bk" listed (lines of a tab, a move and its weight).
bk_moves() { sed -n 's/^\t\([^ ]*\) [0-9]*$/\1/p' "$OUT"; }
# The engine's book moves in the game log, in order.
logged_book_moves() { sed -n 's/^[0-9]*\. \([^ ]*\) *(book)$/\1/p' "$WORK/tovrel.log"; }

use_book
options

# --- xboard: announced at the delayed start, listed, hinted, played as White
run_script "protover 2
bk
hint
new
level 40 1 0
go
quit"
expect_line "Using book file book.bin"
expect_order '^feature done=0' '^Using book file book.bin$'
expect_order '^Using book file book.bin$' '^feature done=1'
expect_line $'\td4 56'
listed=$(bk_moves)
[ "$(wc -l <<<"$listed")" -ge 5 ] || fail "bk listed too few moves: $listed"
expect_line "Book moves: $(tr '\n' ' ' <<<"$listed" | sed 's/ $//')"
expect_match '^move [a-h][1-8][a-h][1-8]$'
played=$(logged_book_moves | head -1)
grep -qxF -- "$played" <<<"$listed" || fail "the first move $played is not one of the book moves"
[ -z "$(errors)" ] || fail "unexpected errors: $(errors)"

# --- xboard as Black: the reply to 1.e4 comes from the book
run_script "protover 2
new
level 40 1 0
e2e4
bk
quit"
expect_match '^move [a-h][1-8][a-h][1-8]$'
[ "$(logged_book_moves | wc -l)" -eq 1 ] || fail "the reply to 1.e4 is not a book move"

# --- a position without book moves
run_script "protover 2
setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1
bk
hint
quit"
expect_line $'\tNo book moves for this position.'
expect_no_line "Book moves:"
grep -A1 -x $'\tNo book moves for this position.' "$OUT" | tail -1 | grep -qx '' ||
  fail "bk does not end with an empty line"

# --- on a chess server the listing is whispered, or kibitzed to a computer
run_script "protover 2
new
level 40 1 0
go
quit" -ics
expect_match '^whisper book moves: \(d4 56, e4 56, .*\), choosing [^ ]+$'
run_script "protover 2
new
computer
level 40 1 0
go
quit" -ics
expect_match '^kibitz book moves: \(d4 56, .*\), choosing [^ ]+$'

# --- UCI: the listing line, the book move as bestmove, from "go ponder" too
run_script "uci
isready
position startpos
go wtime 60000 btime 60000
position startpos moves e2e4
go ponder wtime 60000 btime 60000
stop
quit"
expect_line "Using book file book.bin"
expect_match '^info string book moves: \(d4 56, e4 56, .*\), choosing [^ ]+$'
expect_no_line "bestmove 0000"
[ "$(grep -c '^bestmove [a-h][1-8][a-h][1-8]$' "$OUT")" -eq 2 ] || fail "two book moves expected"
[ "$(logged_book_moves | wc -l)" -eq 2 ] || fail "both UCI moves should be logged as book moves"
chosen=$(sed -n 's/^info string book moves: .*, choosing \(.*\)$/\1/p' "$OUT")
grep -qxF -- "$chosen" <<<"$(logged_book_moves | head -1)" || fail "the listing chose $chosen"

# --- UCI with OwnBook off before the delayed start: no book, a search
run_script "uci
setoption name OwnBook value false
isready
position startpos
go depth 2
quit"
expect_no_line "Using book file book.bin"
expect_no_line "info string book moves"
expect_match '^bestmove [a-h][1-8][a-h][1-8]$'
[ -z "$(logged_book_moves)" ] || fail "book move played with OwnBook off"

# --- the book switched off in the option file: never opened
options "book.book_enabled=false"
run_script "protover 2
bk
new
sd 2
go
quit"
expect_no_line "Using book file book.bin"
expect_line $'\tNo book moves for this position.'
[ -z "$(logged_book_moves)" ] || fail "book move played with the book off"
options

# --- no book: the warning, and the engine plays
rm "$WORK/book.bin"
run_script "protover 2
bk
new
sd 2
go
quit"
expect_error "Warning: could not open book file"
expect_no_line "Using book file book.bin"
expect_line $'\tNo book moves for this position.'
expect_match '^move '

# --- a book of another version: named, the version message, no book moves
use_book
printf '\x09' | dd of="$WORK/book.bin" bs=1 count=1 conv=notrunc status=none
run_script "protover 2
bk
new
sd 2
go
quit"
expect_line "Using book file book.bin"
expect_error "Expected book version 10, got 9 instead"
expect_line $'\tNo book moves for this position.'
expect_match '^move '
[ -z "$(logged_book_moves)" ] || fail "book move played from a book of another version"

# --- damaged books: the engine survives and plays only legal moves
for damage in truncate pages slots; do
  use_book
  case $damage in
    truncate) truncate -s 20000 "$WORK/book.bin" ;;
    pages) printf '\xff' | dd of="$WORK/book.bin" bs=1 seek=1 count=1 conv=notrunc status=none ;;
    slots) printf '\0\0\0\0' | dd of="$WORK/book.bin" bs=1 seek=6 count=4 conv=notrunc status=none ;;
  esac
  start_engine
  send "protover 2"
  send "new"
  send "bk"
  send "hint"
  send "sd 2"
  send "e2e4"
  wait_for '^move [a-h][1-8][a-h][1-8]$'
  send "quit"
  close_input
  wait_engine
  expect_status 0
  expect_no_line "Illegal move"
done

echo "PASS"
