#!/usr/bin/env bash
# The games file and the game log beside the engine: a played game is stored
# in PGN (readable by pgn-extract when it is installed) and logged; with
# store_games=false and log.enabled=false in tovrel.rc neither file is written.
set -eu
engine="$1"
build="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A private copy of the engine, so its option file and data files stay ours.
setup() {
  local dir="$1"
  mkdir -p "$dir"
  cp "$engine" "$dir/tovrel"
  for f in "$build"/kpk-*.bit; do
    [[ -e "$f" ]] && cp "$f" "$dir/"
  done
  return 0
}

play_game() {
  printf 'new\nforce\ne4\ne5\nNf3\nNc6\nresult 1-0 {test game}\nquit\n' | "$1/tovrel" >"$1/out.txt"
}

# A game from a set-up position carries its FEN and SetUp tags, with the
# half-move clock and move number given; a control with a move count is
# written as moves/seconds.
play_setup_game() {
  printf 'new\nforce\nlevel 40 1 0\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 12 40\ne4\nKd7\nresult 1/2-1/2\nquit\n' |
    "$1/tovrel" >"$1/out.txt"
}

on="$work/on"
setup "$on"
play_game "$on"
[[ -s "$on/games.pgn" ]] || { echo "games.pgn missing"; exit 1; }
grep -qx '\[Result "1-0"\]' "$on/games.pgn" || { echo "no Result tag"; cat "$on/games.pgn"; exit 1; }
grep -qx '1. e4 e5 2. Nf3 Nc6 1-0 {test game}' "$on/games.pgn" || { echo "bad movetext"; cat "$on/games.pgn"; exit 1; }
[[ -s "$on/tovrel.log" ]] || { echo "tovrel.log missing"; exit 1; }
grep -q '^Tovrel version 10.2 KV game log$' "$on/tovrel.log" || { echo "no log header"; exit 1; }
grep -q '^1\. e4 ' "$on/tovrel.log" || { echo "move not logged"; cat "$on/tovrel.log"; exit 1; }

# A second game is appended after an empty line.
play_setup_game "$on"
[[ "$(grep -c '^\[Event ' "$on/games.pgn")" == 2 ]] || { echo "second game missing"; exit 1; }
grep -B1 -x '\[Event "?"\]' "$on/games.pgn" | grep -qx '' || { echo "no empty line between games"; exit 1; }
grep -A1 -x '\[SetUp "1"\]' "$on/games.pgn" | grep -qx '\[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 12 40"\]' ||
  { echo "no SetUp and FEN tags"; cat "$on/games.pgn"; exit 1; }
grep -qx '\[TimeControl "40/60"\]' "$on/games.pgn" || { echo "moves/seconds TimeControl"; cat "$on/games.pgn"; exit 1; }
grep -qx '\[TimeControl "40/300"\]' "$on/games.pgn" || { echo "default TimeControl"; cat "$on/games.pgn"; exit 1; }
grep -qx '1\. e4 Kd7 1/2-1/2' "$on/games.pgn" || { echo "set-up game movetext"; exit 1; }
pgn_extract="$(PATH="$PATH:/usr/games" command -v pgn-extract || true)"
if [[ -n "$pgn_extract" ]]; then
  # Silent on a clean file; any complaint (such as a move it cannot make) fails.
  "$pgn_extract" -s -o "$work/check.pgn" "$on/games.pgn" 2>"$work/pgn-errors.txt"
  if [[ -s "$work/pgn-errors.txt" ]]; then
    echo "pgn-extract complains:"; cat "$work/pgn-errors.txt"; exit 1
  fi
  [[ "$(grep -c '^\[Event ' "$work/check.pgn")" == 2 ]] || { echo "pgn-extract lost a game"; exit 1; }
else
  echo "pgn-extract not installed: the PGN is not cross-checked"
fi

off="$work/off"
setup "$off"
printf 'store_games=false\nlog.enabled=false\n' >"$off/tovrel.rc"
play_game "$off"
[[ ! -e "$off/games.pgn" ]] || { echo "games.pgn written with store_games=false"; exit 1; }
[[ ! -e "$off/tovrel.log" ]] || { echo "tovrel.log written with log.enabled=false"; exit 1; }
exit 0
