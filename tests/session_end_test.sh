#!/usr/bin/env bash
# How a session ends: the end of input during any search ends it as "quit"
# does (the game is saved, exit 0); an interface that closes the engine's
# output ends it the same way, not by SIGPIPE; "quit" aborts an EPD test
# run, and a failed write to the test's output file is reported.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"
here="$(cd "$(dirname "$0")" && pwd)"

# Runs the script and fails unless the engine ends within SECONDS.
quick_end() {
  local start=$SECONDS
  run_script "$1"
  [ $((SECONDS - start)) -le "$2" ] || fail "engine ran $((SECONDS - start)) s after input ended"
  expect_status 0
  expect_line "quit"
}

# Each search would run for a minute or more.
for script in "uci|position startpos|go depth 30" \
  "uci|position startpos|go movetime 60000" \
  "uci|position startpos|go wtime 600000 btime 600000 movestogo 2" \
  "xboard|protover 2|st 60|e2e4" \
  "xboard|protover 2|sd 40|e2e4" \
  "xboard|protover 2|level 1 60 0|time 360000|otim 360000|e2e4"; do
  rm -f "$WORK/games.pgn"
  quick_end "${script//|/$'\n'}" 15
  case $script in
    xboard*) grep -q '^1\. e4' "$WORK/games.pgn" || fail "game not saved: $script" ;;
  esac
done

# The interface reads the banner and closes its end of the output pipe while
# the engine thinks on e2e4 with the input still open.
set +e
{
  printf 'xboard\nst 60\n'
  sleep 1
  printf 'e2e4\n'
  sleep 12
} | {
  start=$SECONDS
  "$ENGINE" 2>"$WORK/err.txt"
  echo "$? $((SECONDS - start))" >"$WORK/status.txt"
} | head -c 1 >/dev/null
set -e
read -r status took <"$WORK/status.txt"
[ "$status" -eq 0 ] || fail "exit status $status after the output closed"
[ "$took" -le 8 ] || fail "engine ran $took s after its output closed"
grep -q '^1\. e4' "$WORK/games.pgn" || fail "game not saved after the output closed"

# "quit" during a test run ends it at the position being searched.
suite="$here/data/tactics.epd"
start_engine
send "test $suite 30"
sleep 1
send "quit"
wait_engine 20
expect_status 0
expect_line "test aborted"
expect_no_line "test complete"
[ "$(grep -c '^result:' "$OUT")" -lt 6 ] || fail "the whole suite ran after quit"

# Output to a full device: the failure is reported, not "test complete".
if [ -w /dev/full ]; then
  run_script "test $suite 1 /dev/full"
  expect_status 0
  expect_line "error writing output file /dev/full"
  expect_no_line "test complete"
fi
