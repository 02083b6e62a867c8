#!/usr/bin/env bash
# The single-thread search benchmark, three plies short of its full depths,
# visits a fixed number of nodes: any change to pruning, extensions or move
# ordering changes it. A deliberate change updates the number here and says
# why in its commit.
set -eu
bench="$2/tovrel-searchbench"
expected=1267004

[ -x "$bench" ] || { echo "FAIL: no benchmark at $bench"; exit 1; }
out=$("$bench" -3)
total=$(printf '%s\n' "$out" | sed -n 's/^total \([0-9]*\) nodes.*/\1/p')
if [ "$total" != "$expected" ]; then
  printf '%s\n' "$out"
  echo "FAIL: search signature $total nodes, expected $expected"
  exit 1
fi
echo "search signature $total nodes"
