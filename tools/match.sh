#!/usr/bin/env bash
# Manual match runner: plays the xboard match (against fairymax) or the UCI
# match (against stockfish, with pondering) of the end-to-end tests and keeps
# every game, debug log and engine log in a work folder for inspection.
#
#   tools/match.sh xboard|uci [GAMES] [TIME] [ENGINE]
#
# GAMES (default 10) are spread over matches of 2 games played side by side;
# TIME is the time for 40 moves as xboard writes it (default 0:20); ENGINE
# defaults to build/tovrel.
set -u

here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
games=${2:-10}
case $kind in
  xboard | uci) ;;
  *)
    echo "usage: tools/match.sh xboard|uci [GAMES] [TIME] [ENGINE]" >&2
    exit 2
    ;;
esac
if ! [[ $games =~ ^[1-9][0-9]*$ ]]; then
  echo "GAMES must be a positive number: $games" >&2
  exit 2
fi
export MATCH_TC=${3:-0:20}
engine=${4:-$here/build/tovrel}
export MATCH_GAMES=2
export MATCH_JOBS=$(((games + 1) / 2))
export MATCH_KEEP=1
exec bash "$here/tests/match_${kind}_test.sh" "$engine" "$(dirname "$engine")"
