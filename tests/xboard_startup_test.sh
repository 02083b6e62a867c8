#!/usr/bin/env bash
# Start-up and end of the run: banner, "quit", end of input, switches, the
# position file of the command line, and the exit codes.
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"

run_script "quit"
expect_status 0
head -1 "$OUT" | grep -q '^Tovrel 10.2 KV (SMP build)' || fail "banner"
[ "$(tail -1 "$OUT")" = "quit" ] || fail "last line is not quit"

# End of input is "quit".
run_script "new"
expect_status 0
[ "$(tail -1 "$OUT")" = "quit" ] || fail "end of input did not end with quit"

for bad in 0 abc; do
  run_script "quit" -c "$bad"
  expect_status 255
  grep -qxF -- "-c parameter must be >=1" "$WORK/err.txt" || fail "-c $bad message"
done

run_script "protover 2" -c 40
expect_status 0
expect_match 'myname="Tovrel 10.2 KV \(16 cpus\)"'

# A thread count beyond the range of int is a large count, not a bad one.
run_script "protover 2" -c 99999999999999
expect_status 0
expect_match 'myname="Tovrel 10.2 KV \(16 cpus\)"'
grep -qxF -- "warning: -c parameter 99999999999999 is above 16, set to 16" "$WORK/err.txt" ||
  fail "-c 99999999999999 message"

# A bad table size ends the start-up with a message that names it.
for bad in garbage -1 12x; do
  run_script "quit" -H "$bad"
  expect_status 255
  grep -qF -- "-H parameter must be " "$WORK/err.txt" && grep -qF -- ": $bad" "$WORK/err.txt" ||
    fail "-H $bad message: $(cat "$WORK/err.txt")"
done
# One beyond the machine's memory is cut to half of it, with a message; the
# bad -c behind it ends the run before the table is allocated.
run_script "quit" -H 4000000000 -c 0
grep -qE -- "^warning: -H parameter 4000000000 is more than half the machine's memory, set to [0-9]+$" \
  "$WORK/err.txt" || fail "-H 4000000000 message: $(cat "$WORK/err.txt")"

run_script "quit" -x -icsx -t
expect_status 0
grep -qxF "Warning: unknown option: x" "$WORK/err.txt" || fail "unknown -x"
grep -qxF "Warning: unknown option: icsx" "$WORK/err.txt" || fail "unknown -icsx"

run_script "quit" "$WORK/missing.fen"
expect_status 255
expect_line "loading $WORK/missing.fen"
expect_line "file not found: $WORK/missing.fen"

# A position file is loaded before the first command: with Black to move,
# a Black move is legal and echoed.
echo "4k3/8/8/8/8/8/8/4K2R b K -" >"$WORK/start.fen"
run_script "force
usermove e8d7" "$WORK/start.fen"
expect_status 0
expect_line "loading $WORK/start.fen"
expect_line "1. e8d7"

# A line of 16383 characters is a command; one more character drops it.
long=$(printf 'x%.0s' $(seq 16383))
run_script "$long
${long}x
ping 1"
expect_status 0
[ "$(grep -c 'command buffer full' "$OUT")" -eq 1 ] || fail "buffer-full warning count"
expect_line "pong 1"
