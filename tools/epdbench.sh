#!/usr/bin/env bash
# Tactical benchmark: runs the engine's EPD test mode on a suite of tactical
# positions with known solutions at a fixed time per position and prints how
# many were solved.
#
#   tools/epdbench.sh [ENGINE] [SECONDS] [SUITE]
#
# ENGINE defaults to build/tovrel, SECONDS to 5, SUITE to data/epd/tactics.epd
# (positions of the public "Win at Chess" collection whose solutions were
# checked with another engine).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
engine="${1:-$here/build/tovrel}"
seconds="${2:-5}"
suite="${3:-$here/data/epd/tactics.epd}"

if [[ ! -x "$engine" ]]; then
  echo "engine not found: $engine (build it first)" >&2
  exit 1
fi
if [[ ! -r "$suite" ]]; then
  echo "suite not found: $suite" >&2
  exit 1
fi

# No "quit" behind the command: read during the first search it would stop
# that search. The engine ends at the end of its input.
output="$(printf 'test %s %s\n' "$suite" "$seconds" | "$engine")"
summary="$(grep -E '^correct : [0-9]+/[0-9]+$' <<<"$output" || true)"
if [[ -z "$summary" ]]; then
  echo "no summary from the test run" >&2
  tail -20 <<<"$output" >&2
  exit 1
fi
solved="${summary#correct : }"
missed="$(grep -E '\*\* error$' -B1 <<<"$output" | grep -E '^"' | cut -d' ' -f1 | tr '\n' ' ' || true)"
[[ -n "$missed" ]] && echo "not solved: $missed"
grep -E 'to solution' <<<"$output" || true
echo "solved ${solved%/*} of ${solved#*/} positions at ${seconds} s each ($(basename "$suite"))"
