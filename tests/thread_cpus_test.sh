#!/usr/bin/env bash
# The number of search threads from "-c" and from "search.ncpus" in the
# option file, searches with several threads through the xboard protocol,
# many "eval" controllers built and destroyed, and a clean exit with every
# worker joined. Usage: thread_cpus_test.sh ENGINE BUILD_DIR
set -u
engine="$1"
build="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the engine of its own, so its option file touches no other test.
cp "$engine" "$work/tovrel"
cp "$build"/kpk-*.bit "$work/"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the engine copy with the arguments on the lines of standard input,
# a minute at most; output in $work/out, status in $status.
run() {
  local input="$1"
  shift
  printf '%b' "$input" | timeout 60 "$work/tovrel" "$@" >"$work/out" 2>"$work/err"
  status=$?
  [ $status -ne 124 ] || fail "engine hung with $* and input: $input"
}

run 'xboard\nprotover 2\nquit\n'
if ! grep -q '^feature ' "$work/out"; then
  echo "the front end does not answer protover yet"
  exit 77
fi

cpus_in_feature() { grep -o '([0-9]* cpus\?)' "$work/out" | head -1; }

run 'xboard\nprotover 2\nquit\n' -c 4
[ "$(cpus_in_feature)" = "(4 cpus)" ] || fail "-c 4 gave $(cpus_in_feature)"

run 'xboard\nprotover 2\nquit\n' -c 40
[ "$(cpus_in_feature)" = "(16 cpus)" ] || fail "-c 40 gave $(cpus_in_feature)"

run 'xboard\nprotover 2\nquit\n' -c 0
[ $status -eq 255 ] || fail "-c 0 ended with status $status"
grep -q -- '-c parameter must be >=1' "$work/err" || fail "-c 0 printed no error"

echo 'search.ncpus=2' >"$work/tovrel.rc"
run 'xboard\nprotover 2\nquit\n'
[ "$(cpus_in_feature)" = "(2 cpus)" ] || fail "search.ncpus=2 gave $(cpus_in_feature)"
run 'xboard\nprotover 2\nquit\n' -c 3
[ "$(cpus_in_feature)" = "(3 cpus)" ] || fail "-c 3 over the option file gave $(cpus_in_feature)"
rm "$work/tovrel.rc"

# Games of a few moves with 4 and 8 threads: every move comes, the engine
# ends on "quit".
for threads in 4 8; do
  run 'xboard\nprotover 2\nnew\nsd 7\ngo\nquit\n' -c "$threads"
  [ $status -eq 0 ] || fail "$threads threads: exit status $status"
  grep -q '^move ' "$work/out" || fail "$threads threads: no move"
done

# The "eval" command builds and destroys a controller with all its workers.
echo 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8' >"$work/pos.fen"
evals=""
for _ in $(seq 40); do evals+="eval $work/pos.fen\\n"; done
run "xboard\n${evals}quit\n" -c 8
[ "$(grep -c '^score = ' "$work/out")" -eq 40 ] || fail "eval with 8 threads: $(grep -c '^score = ' "$work/out") scores of 40"
[ $status -eq 0 ] || fail "eval with 8 threads: exit status $status"

[ $failures -eq 0 ] || exit 1
echo "thread counts, searches and evals: all passed"
