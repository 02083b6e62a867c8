#!/usr/bin/env bash
# Speed of two builds side by side in one run, so that both see the same
# machine: the search benchmark's nodes per second and perft 6 against
# stockfish's perft, in alternating rounds (medians and ranges), then the
# thread benchmark of each build.
#
#   tools/speedcompare.sh BEFORE_BUILD AFTER_BUILD [ROUNDS]
#
# ROUNDS defaults to 5; THREADBENCH_ARGS (default "11 1 2 4 8") is passed to
# tovrel-threadbench, or set it to "none" to leave the thread benchmark out.
set -euo pipefail
before=${1:?usage: tools/speedcompare.sh BEFORE_BUILD AFTER_BUILD [ROUNDS]}
after=${2:?usage: tools/speedcompare.sh BEFORE_BUILD AFTER_BUILD [ROUNDS]}
rounds=${3:-5}
threadbench_args=${THREADBENCH_ARGS:-11 1 2 4 8}
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
for build in "$before" "$after"; do
  for program in tovrel-searchbench tovrel-perft tovrel-threadbench; do
    [ -x "$build/$program" ] || { echo "no $build/$program" >&2; exit 2; }
  done
done

# Milliseconds of wall time of a command; its output goes to $out.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >"$out" 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# median-and-range of numbers on standard input: "median (min-max)".
summary() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

out=$(mktemp)
results=$(mktemp -d)
trap 'rm -rf "$out" "$results"' EXIT
for ((round = 1; round <= rounds; round++)); do
  for side in before after; do
    build=${!side}
    "$build/tovrel-searchbench" >"$out" 2>&1
    awk '/^total/ { print $(NF - 1) }' "$out" >>"$results/$side.nps"
    awk '/^total/ { print $2 }' "$out" >>"$results/$side.nodes"
    wall_ms "$build/tovrel-perft" 6 >>"$results/$side.perft"
    grep -q '^nodes 119060324$' "$out" || echo "warning: $side perft 6 gave $(head -n 1 "$out")"
    if [ -x "$stockfish" ]; then
      wall_ms sh -c "printf 'position startpos\ngo perft 6\nquit\n' | $stockfish" >>"$results/$side.stockfish"
    fi
  done
  echo "round $round of $rounds done"
done

for side in before after; do
  echo "$side (${!side}):"
  echo "  search benchmark: $(sort -u "$results/$side.nodes" | tr '\n' ' ')nodes," \
    "$(summary <"$results/$side.nps") nodes/s"
  perft=$(summary <"$results/$side.perft")
  echo "  perft 6: $perft ms"
  if [ -s "$results/$side.stockfish" ]; then
    echo "  stockfish perft 6 in the same rounds: $(summary <"$results/$side.stockfish") ms," \
      "ratio of medians $(paste -d' ' <(sort -n "$results/$side.perft") \
        <(sort -n "$results/$side.stockfish") |
        awk '{ a[NR] = $1; b[NR] = $2 } END { m = int((NR + 1) / 2); printf "%.2f", a[m] / b[m] }')"
  fi
done

[ "$threadbench_args" = none ] && exit 0
for side in before after; do
  echo "$side: tovrel-threadbench $threadbench_args"
  # shellcheck disable=SC2086
  "${!side}/tovrel-threadbench" $threadbench_args | grep threads
done
