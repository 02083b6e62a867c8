#!/bin/bash
# The evaluation driver prints print_score of evalu8 for each FEN, finds the
# bitbase files beside itself from any working directory, and rejects bad FEN.
build="$2"
tool="$build/tovrel-evalfen"
[ -x "$tool" ] || { echo "no $tool"; exit 77; }
cd / || exit 1
fail=0
out=$("$tool" "4k3/8/4K3/4P3/8/8/8/8 w - -" "4k3/8/4K3/4P3/8/8/8/8 b - -" \
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") || { echo "evalfen failed"; fail=1; }
echo "$out"
echo "$out" | sed -n 1p | grep -q '^ *+2.64 ' || { echo "KPK, White to move: want +2.64"; fail=1; }
echo "$out" | sed -n 2p | grep -q '^ *-2.64 ' || { echo "KPK, Black to move: want -2.64"; fail=1; }
echo "$out" | sed -n 3p | grep -q '^ *+0.00 ' || { echo "start position: want +0.00"; fail=1; }
echo "4k3/8/8/8/8/8/8/8 w - -" | "$tool" >/dev/null 2>&1 && { echo "bad FEN accepted"; fail=1; }
exit $fail
