#!/usr/bin/env bash
# Builds the thread tests with -fsanitize=thread in a folder of their own
# (build-tsan) and runs them; any race report fails the run.
# Usage: bash tools/tsan_check.sh [build folder]   (default: build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-tsan}"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

cmake -S . -B "$build" -DTOVREL_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target kpk_bitbases thread_worker_test thread_table_test \
  thread_search_test tb_threads_test tablebase_decoderpool_test tb_compressedtables_test

# halt_on_error: the first report ends the test with exit code 66.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$build/tests/thread_worker_test"
"$build/tests/thread_table_test"
"$build/tests/tb_threads_test"
"$build/tests/tablebase_decoderpool_test"
# Compressed tables read by threads that outnumber the decoder states.
"$build/tests/tb_compressedtables_test" --gtest_filter='*Threads*'
# The search tests under the sanitizer run many times slower: the short ones.
"$build/tests/thread_search_test" --gtest_filter='Threads/ThreadSearchTest.*'
echo "tsan_check: no race reported"
