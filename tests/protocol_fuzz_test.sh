#!/usr/bin/env bash
# Seeded random-command run over xboard and UCI (tools/cmdfuzz.cpp): four
# runs side by side, each on its own copy of the engine, 16 sessions of 200
# commands in all. A failing session prints its seed and transcript; rerun
# one with: build/tovrel-cmdfuzz ENGINE SEED 1 200
set -eu
. "$(dirname "$0")/support/frontend_engine.sh"
setup_engine "$1" "$2"
# TOVREL_FUZZ_DRIVER: a driver of another build (the sanitizer builds check
# the engine, and take the release build's faster driver).
fuzz="${TOVREL_FUZZ_DRIVER:-$2/tovrel-cmdfuzz}"
[ -x "$fuzz" ] || fail "missing $fuzz"

first_seed=${TOVREL_FUZZ_SEED:-1}
runs=4
sessions=4
pids=()
for run in $(seq 0 $((runs - 1))); do
  mkdir "$WORK/run$run"
  cp "$WORK"/tovrel "$WORK"/*.bit "$WORK/run$run/"
  "$fuzz" "$WORK/run$run/tovrel" $((first_seed + run * sessions)) "$sessions" 200 \
    >"$WORK/run$run.txt" 2>&1 &
  pids+=($!)
done
status=0
for run in $(seq 0 $((runs - 1))); do
  wait "${pids[$run]}" || status=1
  cat "$WORK/run$run.txt"
done
exit "$status"
