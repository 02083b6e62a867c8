#!/usr/bin/env bash
# Builds the readers of damaged files (the compressed tablebase decoder) with
# -fsanitize=address,undefined in a folder of their own (build-asan) and runs
# their tests; any report fails the run.
# Usage: bash tools/asan_check.sh [build folder]   (default: build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-asan}"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
tests=(tablebase_codes_test tablebase_compressed_test tablebase_decoderpool_test)

cmake -S . -B "$build" -DTOVREL_SANITIZE_ADDRESS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target "${tests[@]}"

export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
for test in "${tests[@]}"; do "$build/tests/$test"; done
echo "asan_check: no report"
