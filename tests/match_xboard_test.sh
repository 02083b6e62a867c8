#!/usr/bin/env bash
# Headless xboard matches of the engine against fairymax at a fast time
# control, some with pondering: every game ends with a proper result and no
# illegal move, crash, hang or loss on time, and the engine's games file holds
# every game as xboard saw it.
#
# Usage: bash tests/match_xboard_test.sh ENGINE_PATH BUILD_DIR
# MATCH_JOBS matches of MATCH_GAMES games each run side by side (default 3 x 4);
# MATCH_TC sets the time for 40 moves, MATCH_KEEP=1 keeps the work folder, and
# MATCH_ENGINE_CMD plays another xboard engine in place of ours (to try the
# harness; the games-file check is then left out).
set -u
# shellcheck source=tests/match/common.sh
source "$(dirname "$0")/match/common.sh"

engine=${1:?usage: match_xboard_test.sh ENGINE_PATH BUILD_DIR}
jobs=${MATCH_JOBS:-3}
games=${MATCH_GAMES:-4}
stand_in=${MATCH_ENGINE_CMD:-}

match_require XBOARD=xboard XVFB_RUN=xvfb-run XVFB=Xvfb FAIRYMAX=fairymax PGN_EXTRACT=pgn-extract
[ -n "$stand_in" ] || [ -x "$engine" ] || { echo "FAIL: no engine at $engine"; exit 1; }
match_workdir
started=$SECONDS

echo "xboard matches: $jobs x $games games, 40 moves in $MATCH_TC, against $FAIRYMAX"
[ -z "$stand_in" ] || echo "playing \"$stand_in\" in place of the engine"
for ((i = 0; i < jobs; i++)); do
  name=xboard$((i + 1))
  dir=$MATCH_WORK/$name
  mkdir -p "$dir/fairymax"
  match_engine_command "$stand_in" "$engine" "$dir/engine" || exit 1
  # Each opening is played twice, with colours reversed.
  openings=$(((games + 1) / 2))
  match_openings $((i * openings)) "$openings" "$dir/openings.pgn"
  ponder=-xponder pondering=off
  if ((i % 2)); then ponder=-ponder pondering=on; fi
  echo "  $name: $games games, pondering $pondering"
  match_start "$name" "$games" -fcp "$command" -fd "$dir/engine" \
    -scp "$FAIRYMAX" -sd "$dir/fairymax" -lgf "$dir/openings.pgn" -lgi -2 "$ponder"
done
match_wait

for ((i = 1; i <= jobs; i++)); do
  name=xboard$i
  match_check "$name" "$games"
  [ -n "$stand_in" ] && continue
  match_check_exited "$name" "$MATCH_WORK/$name/engine/tovrel"
  match_check_record "$name" "$games" "$MATCH_WORK/$name/engine/games.pgn"
done

elapsed=$((SECONDS - started))
if ((MATCH_FAILURES > 0)); then
  echo "FAILED: $MATCH_FAILURES problem(s) in $((jobs * games)) games ($elapsed s)"
  exit 1
fi
echo "PASS: $((jobs * games)) games against fairymax without a fault ($elapsed s)"
