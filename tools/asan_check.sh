#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers in a
# folder of their own (build-asan) and runs the whole test suite there; any
# report fails its test.
# Usage: bash tools/asan_check.sh [build folder]   (default: build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-asan}"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

cmake -S . -B "$build" -DTOVREL_SANITIZE_ADDRESS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

# A frame that returned is poisoned, so a pointer into it that outlives it
# is caught; the engines that the transcript tests start inherit the options.
export ASAN_OPTIONS="detect_stack_use_after_return=1 halt_on_error=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
# The sanitizers slow the engine down a few times: the matches play half as
# many games at twice the time, so that a game is not lost on time for it.
export MATCH_TC="${MATCH_TC:-0:40}" MATCH_GAMES="${MATCH_GAMES:-2}"
# The four-men tables and the random-command driver come from the release
# build: the engine is what is checked, and they run many times faster there.
if [ -x build/tovrel-tbgen ]; then
  export TOVREL_TB4_TABLES="${TOVREL_TB4_TABLES:-$(bash tests/support/tb4tables.sh build)}"
fi
if [ -x build/tovrel-cmdfuzz ]; then
  export TOVREL_FUZZ_DRIVER="${TOVREL_FUZZ_DRIVER:-$PWD/build/tovrel-cmdfuzz}"
fi
# The matches run on their own afterwards, one xboard match per test, so
# that the machine's load does not cost the engines time on the clock.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -E '^match_'
MATCH_JOBS=1 ctest --test-dir "$build" --output-on-failure -j3 -R '^match_'
echo "asan_check: no memory error or undefined behaviour reported"
