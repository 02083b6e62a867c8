#!/usr/bin/env bash
# Strength of the parallel search: headless xboard games of the engine with
# several threads against the same engine with one, each opening played twice
# with colours reversed, pondering off. Prints every game and the score of
# the side with more threads; the games stay in a work folder.
#
#   tools/threadmatch.sh [GAMES] [TIME] [THREADS] [ENGINE]
#
# GAMES (default 10) are played in matches of 2 games, MATCH_SLOTS (default 3)
# matches side by side; TIME is the time for 40 moves as xboard writes it
# (default 1:00); THREADS (default 4) is the thread count of the stronger
# side; ENGINE defaults to build/tovrel. Run it under taskset to keep it off
# cores that other work uses.
set -u
# shellcheck source=tests/match/common.sh
source "$(dirname "$0")/../tests/match/common.sh"

games=${1:-10}
MATCH_TC=${2:-1:00}
threads=${3:-4}
engine=${4:-$(cd "$(dirname "$0")/.." && pwd)/build/tovrel}
slots=${MATCH_SLOTS:-3}
for number in "$games" "$threads" "$slots"; do
  if ! [[ $number =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: tools/threadmatch.sh [GAMES] [TIME] [THREADS] [ENGINE]: not a count: $number" >&2
    exit 2
  fi
done
[ -x "$engine" ] || { echo "no engine at $engine" >&2; exit 2; }
match_require XBOARD=xboard XVFB_RUN=xvfb-run XVFB=Xvfb
MATCH_KEEP=1
match_workdir
started=$SECONDS
matches=$(((games + 1) / 2))

echo "thread match: $threads threads against 1, $games games, 40 moves in $MATCH_TC, $engine"
for ((i = 0; i < matches; i++)); do
  name=pair$((i + 1))
  dir=$MATCH_WORK/$name
  match_stage_tovrel "$engine" "$dir/many" && match_stage_tovrel "$engine" "$dir/one" || exit 1
  match_openings "$i" 1 "$dir/openings.pgn"
  match_start "$name" 2 -fcp "$dir/many/tovrel -c $threads" -fd "$dir/many" \
    -scp "$dir/one/tovrel -c 1" -sd "$dir/one" -lgf "$dir/openings.pgn" -lgi -2 -xponder
  # Wait for a free slot before the next match starts.
  while (($(jobs -r | wc -l) >= slots)); do wait -n; done
done
match_wait

# Points of the side with more threads, in half points.
halves=0
played=0
for ((i = 1; i <= matches; i++)); do
  while IFS=$'\t' read -r index result reason moves _; do
    white=$(awk -v n="$index" '/^\[Event /{g++} g==n && /^\[White /{print; exit}' \
      "$MATCH_WORK/pair$i/xboard.pgn")
    many_white=0
    [[ $white == *"($threads cpus)"* ]] && many_white=1
    case $result in
      1-0) ((halves += 2 * many_white)) ;;
      0-1) ((halves += 2 * (1 - many_white))) ;;
      1/2-1/2) ((halves += 1)) ;;
      *) continue ;;
    esac
    ((played += 1))
    side=black
    ((many_white)) && side=white
    printf '  pair%d game %d: %-7s %3d moves, %d threads %s  {%s}\n' \
      "$i" "$index" "$result" "$moves" "$threads" "$side" "$reason"
  done < <(match_games "$MATCH_WORK/pair$i/xboard.pgn")
done
echo "score of $threads threads against 1: $((halves / 2))$( ((halves % 2)) && echo .5) of $played" \
  "($((SECONDS - started)) s)"
