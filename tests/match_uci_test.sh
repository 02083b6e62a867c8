#!/usr/bin/env bash
# Headless xboard matches of the engine in UCI mode, with pondering on,
# against stockfish at its lowest skill level: every game ends with a proper
# result and no illegal move, crash, hang or loss on time. The engine runs
# under polyglot started with its own settings file in some matches and under
# xboard's UCI support (-fUCI, which starts polyglot itself) in the others.
#
# Usage: bash tests/match_uci_test.sh ENGINE_PATH BUILD_DIR
# MATCH_JOBS matches of MATCH_GAMES games each run side by side (default 3 x 4);
# MATCH_TC sets the time for 40 moves, MATCH_KEEP=1 keeps the work folder, and
# MATCH_ENGINE_CMD plays another UCI engine in place of ours (to try the
# harness).
set -u
# shellcheck source=tests/match/common.sh
source "$(dirname "$0")/match/common.sh"

engine=${1:?usage: match_uci_test.sh ENGINE_PATH BUILD_DIR}
jobs=${MATCH_JOBS:-3}
games=${MATCH_GAMES:-4}
stand_in=${MATCH_ENGINE_CMD:-}

match_require XBOARD=xboard XVFB_RUN=xvfb-run XVFB=Xvfb POLYGLOT=polyglot STOCKFISH=stockfish \
  PGN_EXTRACT=pgn-extract
[ -n "$stand_in" ] || [ -x "$engine" ] || { echo "FAIL: no engine at $engine"; exit 1; }
match_workdir
started=$SECONDS

# polyglot_ini FILE NAME DIR COMMAND [UCI-OPTION=VALUE...]
polyglot_ini() {
  local file=$1 name=$2 dir=$3 command=$4 option
  shift 4
  {
    echo "[PolyGlot]"
    echo "EngineName = $name"
    echo "EngineDir = $dir"
    echo "EngineCommand = $command"
    echo "Log = true"
    echo "LogFile = $dir/polyglot.log"
    echo "Book = false"
    echo "Resign = false"
    echo "[Engine]"
    for option in "$@"; do
      echo "${option%%=*} = ${option#*=}"
    done
  } >"$file"
}

echo "UCI matches: $jobs x $games games, 40 moves in $MATCH_TC, pondering on," \
  "against $STOCKFISH at Skill Level 0"
[ -z "$stand_in" ] || echo "playing \"$stand_in\" in place of the engine"
for ((i = 0; i < jobs; i++)); do
  name=uci$((i + 1))
  dir=$MATCH_WORK/$name
  mkdir -p "$dir/stockfish"
  match_engine_command "$stand_in" "$engine" "$dir/engine" || exit 1
  polyglot_ini "$dir/stockfish.ini" "Stockfish-Skill-0" "$dir/stockfish" "$STOCKFISH" \
    "Skill Level=0" "Threads=1" "Hash=16"
  if ((i % 2)); then
    echo "  $name: $games games, the engine under xboard -fUCI"
    first=(-fcp "$command" -fd "$dir/engine" -fUCI
      -adapterCommand "$POLYGLOT -noini -ec \"%fcp\" -ed \"%fd\" -log true -lf \"%fd/polyglot.log\"")
  else
    echo "  $name: $games games, the engine under polyglot with a settings file"
    polyglot_ini "$dir/engine.ini" "Tovrel" "$dir/engine" "$command" "Hash=16"
    first=(-fcp "$POLYGLOT $dir/engine.ini" -fd "$dir/engine")
  fi
  # Each opening is played twice, with colours reversed.
  openings=$(((games + 1) / 2))
  match_openings $((i * openings + 1)) "$openings" "$dir/openings.pgn"
  match_start "$name" "$games" "${first[@]}" -scp "$POLYGLOT $dir/stockfish.ini" \
    -sd "$dir/stockfish" -lgf "$dir/openings.pgn" -lgi -2 -ponder
done
match_wait

# Pondering must really have happened: polyglot logs every search it starts.
ponder_report() {
  local name=$1 log=$MATCH_WORK/$1/engine/polyglot.log ponders hits
  ponders=$(grep -c 'Adapter->Engine: go .*ponder' "$log" 2>/dev/null)
  hits=$(grep -c 'Adapter->Engine: ponderhit' "$log" 2>/dev/null)
  echo "  $name: ${ponders:-0} ponder searches, ${hits:-0} ponder hits"
  [ "${ponders:-0}" -gt 0 ] || match_fail "$name: the engine never pondered"
}

for ((i = 1; i <= jobs; i++)); do
  name=uci$i
  if ! match_check "$name" "$games"; then
    echo "---- $name: last $MATCH_TAIL_LINES lines of the engine's polyglot log ----"
    tail -n "$MATCH_TAIL_LINES" "$MATCH_WORK/$name/engine/polyglot.log" 2>/dev/null
    echo "---- end of the polyglot log ----"
  fi
  ponder_report "$name"
  [ -n "$stand_in" ] || match_check_exited "$name" "$MATCH_WORK/$name/engine/tovrel"
done

elapsed=$((SECONDS - started))
if ((MATCH_FAILURES > 0)); then
  echo "FAILED: $MATCH_FAILURES problem(s) in $((jobs * games)) games ($elapsed s)"
  exit 1
fi
echo "PASS: $((jobs * games)) games in UCI mode against stockfish without a fault ($elapsed s)"
