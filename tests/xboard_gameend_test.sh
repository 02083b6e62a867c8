#!/usr/bin/env bash
# The end-of-game lines after the engine's move (or when it has none).
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

# position | limits (";" between commands) | move line (regex) | result line
cases=(
  "6k1/5ppp/8/8/8/8/8/R5K1 w - -|sd 3|^move a1a8$|1-0 {White mates}"
  "r5k1/8/8/8/8/8/5PPP/6K1 b - -|sd 3|^move a8a1$|0-1 {Black mates}"
  "R5k1/5ppp/8/8/8/8/8/6K1 b - -|sd 3||1-0 {White mates}"
  "k7/2Q5/1K6/8/8/8/8/8 b - -|sd 3||1/2-1/2 {Stalemate}"
  "8/8/8/3k4/8/8/3pK3/8 w - -|sd 4|^move e2d2$|1/2-1/2 {Insufficient material}"
  "k7/8/8/8/8/8/1Q6/1R4K1 b - -|level 40 5 0;time 30000;otim 30000|^move |1-0 {Black resigns}"
  "7k/8/8/8/8/8/8/KR6 w - - 99 60|sd 3|^move |1/2-1/2 {50 move rule}"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r fen limits moveline result <<<"$entry"
  run_until '^(1-0|0-1|1/2-1/2) ' "xboard
protover 2
new
force
setboard $fen
${limits//;/$'\n'}
go"
  expect_status 0
  [ -z "$moveline" ] || expect_match "$moveline"
  expect_line "$result"
  if [ -z "$moveline" ]; then
    expect_line "(debug) warning : move is null"
    ! grep -q '^move ' "$OUT" || fail "a move was sent without a legal move"
  fi
done

# The resignation is held back when the opponent has under 20 seconds and no
# increment.
run_until '^move ' "xboard
protover 2
new
force
setboard k7/8/8/8/8/8/1Q6/1R4K1 b - -
level 40 5 0
time 30000
otim 1500
go"
expect_match '^move '
expect_no_line "1-0 {Black resigns}"
