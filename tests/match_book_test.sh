#!/usr/bin/env bash
# Headless matches with the fixture book beside the engine, under xboard
# against fairymax and in UCI mode under polyglot against fairymax, one game
# with the engine as White and one as Black in each protocol (as Black after
# 1.e4, which xboard plays for fairymax from an opening file: fairymax's own
# first move may be one the book has no reply to). Every game ends with a
# proper result and no illegal move, crash or forfeit, and in every game the
# engine's first move is a book move (its game log marks it "(book)").
#
# Usage: bash tests/match_book_test.sh ENGINE_PATH BUILD_DIR
# MATCH_TC sets the time for 40 moves, MATCH_KEEP=1 keeps the work folder.
set -u
# shellcheck source=tests/match/common.sh
source "$(dirname "$0")/match/common.sh"

engine=${1:?usage: match_book_test.sh ENGINE_PATH BUILD_DIR}
build=${2:?usage: match_book_test.sh ENGINE_PATH BUILD_DIR}

match_require XBOARD=xboard XVFB_RUN=xvfb-run XVFB=Xvfb FAIRYMAX=fairymax POLYGLOT=polyglot \
  PGN_EXTRACT=pgn-extract
[ -x "$engine" ] || { echo "FAIL: no engine at $engine"; exit 1; }
[ -x "$build/tovrel-bookfixture" ] || { echo "FAIL: no $build/tovrel-bookfixture"; exit 1; }
match_workdir
started=$SECONDS

# stage_with_book DIR: the engine in DIR with the fixture book beside it.
stage_with_book() {
  match_stage_tovrel "$engine" "$1" || return 1
  "$build/tovrel-bookfixture" "$MATCH_LIB_DIR/../../data/eco/openings.tsv" "$1/book.bin" >/dev/null
}

# check_book_openings NAME LOG: the engine's first move in the game (the
# first line of its log with more than a move on it) is a book move.
check_book_openings() {
  local first
  first=$(grep -m 1 -E '^ *[0-9]+\. +[^ ]+ +[^ ]' "$2")
  echo "  $1: the engine's first move: ${first:-none}"
  [[ $first == *"(book)" ]] || match_fail "$1: the engine's first move is not a book move"
}

echo "book matches: 4 games, 40 moves in $MATCH_TC, against $FAIRYMAX"

# engine_ini FILE DIR: polyglot's settings for the engine staged in DIR.
engine_ini() {
  {
    echo "[PolyGlot]"
    echo "EngineName = Tovrel"
    echo "EngineDir = $2"
    echo "EngineCommand = $2/tovrel"
    echo "Log = true"
    echo "LogFile = $2/polyglot.log"
    echo "Book = false"
    echo "Resign = false"
    echo "[Engine]"
    echo "OwnBook = true"
    echo "Hash = 16"
  } >"$1"
}

# start_book_match NAME PROTOCOL COLOUR
start_book_match() {
  local name=$1 dir=$MATCH_WORK/$1 ours
  mkdir -p "$dir/fairymax"
  stage_with_book "$dir/engine" || return 1
  ours=$dir/engine/tovrel
  if [ "$2" = uci ]; then
    engine_ini "$dir/engine.ini" "$dir/engine"
    ours="$POLYGLOT $dir/engine.ini"
  fi
  if [ "$3" = white ]; then
    match_start "$name" 1 -fcp "$ours" -fd "$dir/engine" -scp "$FAIRYMAX" -sd "$dir/fairymax" \
      -ponder
  else
    printf '[Event "Opening"]\n[Result "*"]\n\n1. e4 *\n' >"$dir/opening.pgn"
    match_start "$name" 1 -fcp "$FAIRYMAX" -fd "$dir/fairymax" -scp "$ours" -sd "$dir/engine" \
      -lgf "$dir/opening.pgn" -ponder
  fi
}

matches=(xboard-white xboard-black uci-white uci-black)
for name in "${matches[@]}"; do
  start_book_match "$name" "${name%-*}" "${name#*-}" || exit 1
done
match_wait

for name in "${matches[@]}"; do
  match_check "$name" 1
  match_check_exited "$name" "$MATCH_WORK/$name/engine/tovrel"
  check_book_openings "$name" "$MATCH_WORK/$name/engine/tovrel.log"
done
for name in uci-white uci-black; do
  listings=$(grep -c 'info string book moves: (' "$MATCH_WORK/$name/engine/polyglot.log" 2>/dev/null)
  echo "  $name: ${listings:-0} book listing line(s) in the polyglot log"
  [ "${listings:-0}" -gt 0 ] || match_fail "$name: no book listing line under UCI"
done

elapsed=$((SECONDS - started))
if ((MATCH_FAILURES > 0)); then
  echo "FAILED: $MATCH_FAILURES problem(s) in 4 games ($elapsed s)"
  exit 1
fi
echo "PASS: 4 games with the fixture book without a fault ($elapsed s)"
