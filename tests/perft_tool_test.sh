#!/usr/bin/env bash
# The perft tool: counts, --divide, FEN as one argument or as fields, and
# exit status 2 with a message for a bad depth or FEN.
set -u
perft="$2/tovrel-perft"
[ -x "$perft" ] || { echo "no $perft"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$perft" 3) || fail "depth 3 exit status"
[ "$(echo "$out" | tail -2 | head -1)" = "nodes 8902" ] || fail "start position depth 3: $out"
echo "$out" | tail -1 | grep -Eq '^time [0-9]+ ms, [0-9]+ nodes/s$' || fail "time line: $out"

out=$("$perft" --divide 2) || fail "divide exit status"
[ "$(echo "$out" | grep -c ': 20$')" = 20 ] || fail "divide lines: $out"
echo "$out" | grep -qx 'e2e4: 20' || fail "divide e2e4: $out"
[ "$(echo "$out" | tail -2 | head -1)" = "nodes 400" ] || fail "divide total: $out"

kiwipete='r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'
out=$("$perft" 2 "$kiwipete") || fail "one-argument FEN"
echo "$out" | grep -qx 'nodes 2039' || fail "kiwipete as one argument: $out"
# shellcheck disable=SC2086
out=$("$perft" 2 $kiwipete) || fail "FEN as fields"
echo "$out" | grep -qx 'nodes 2039' || fail "kiwipete as fields: $out"
out=$("$perft" 1 'R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -') || fail "218 position"
echo "$out" | grep -qx 'nodes 218' || fail "218 moves: $out"

for args in "" "0" "x" "3x" "21" "--divide" "2 8/8/8/8/8/8/8/8 w - -" "2 nonsense"; do
  # shellcheck disable=SC2086
  err=$("$perft" $args 2>&1 >/dev/null)
  status=$?
  [ "$status" = 2 ] || fail "'$args' exit status $status"
  [ -n "$err" ] || fail "'$args' no message"
done

if [ "$failures" -eq 0 ]; then
  echo "perft tool: all checks passed"
  exit 0
fi
exit 1
