#!/usr/bin/env bash
# Tactical benchmark: runs the engine's EPD test mode on data/epd/tactics.epd
# at a fixed time per position and prints the number of positions solved.
#
#   tools/epdbench.sh [ENGINE] [SECONDS] [SUITE]
#
# ENGINE defaults to build/tovrel, SECONDS to 5, SUITE to data/epd/tactics.epd.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
engine="${1:-$here/build/tovrel}"
seconds="${2:-5}"
suite="${3:-$here/data/epd/tactics.epd}"

if [[ ! -x "$engine" ]]; then
  echo "engine not found: $engine (build it first)" >&2
  exit 1
fi

output="$(printf 'test %s %s\nquit\n' "$suite" "$seconds" | "$engine")"
summary="$(grep -E '^correct : [0-9]+/[0-9]+' <<<"$output" || true)"
if [[ -z "$summary" ]]; then
  echo "no summary from the test run" >&2
  printf '%s\n' "$output" | tail -20 >&2
  exit 1
fi
solved="${summary#correct : }"
echo "solved ${solved%/*} of ${solved#*/} positions at ${seconds} s each ($(basename "$suite"))"
grep -E 'to solution' <<<"$output" || true
