# shellcheck shell=bash
# Helpers shared by the match tests (tests/match_*_test.sh) and tools/match.sh:
# finding the programs, staging engines in private folders, running headless
# xboard matches side by side and judging the games they leave behind.
# Meant to be sourced; every result goes into a folder under $MATCH_WORK.

MATCH_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Time control of every game: MATCH_MPS moves in MATCH_TC (xboard -tc text).
MATCH_TC=${MATCH_TC:-0:20}
MATCH_MPS=${MATCH_MPS:-40}
# Games still undecided after this many moves are adjudicated a draw, which
# bounds the length of a match.
MATCH_MAX_MOVES=${MATCH_MAX_MOVES:-120}
# Lines of the debug log shown for a failed game.
MATCH_TAIL_LINES=${MATCH_TAIL_LINES:-60}

MATCH_FAILURES=0

match_skip() {
  echo "SKIP: $*"
  exit 77
}

# Prints the path of program $1, looked up in PATH and then in /usr/games.
match_find() {
  command -v "$1" 2>/dev/null && return 0
  [ -x "/usr/games/$1" ] && echo "/usr/games/$1"
}

# match_require VAR=program ...: sets each VAR to the program's path, or skips
# the test when one is not installed.
match_require() {
  local pair path
  for pair in "$@"; do
    path=$(match_find "${pair#*=}") || true
    [ -n "$path" ] || match_skip "${pair#*=} is not installed"
    printf -v "${pair%%=*}" '%s' "$path"
    # xboard starts polyglot by name for its own UCI support.
    case ":$PATH:" in
      *":${path%/*}:"*) ;;
      *) PATH=$PATH:${path%/*} ;;
    esac
  done
}

# Creates the private work folder $MATCH_WORK; it is removed at exit unless
# MATCH_KEEP is set, and matches still running then are stopped.
match_workdir() {
  MATCH_WORK=$(mktemp -d "${TMPDIR:-/tmp}/tovrel-match.XXXXXX")
  trap match_cleanup EXIT
  trap 'exit 130' INT TERM
}

match_cleanup() {
  local pidfile
  for pidfile in "$MATCH_WORK"/*/pid; do
    [ -e "$pidfile" ] && [ ! -e "${pidfile%pid}status" ] && kill "$(cat "$pidfile")" 2>/dev/null
  done
  wait 2>/dev/null
  if [ -n "${MATCH_KEEP:-}" ]; then
    echo "work folder kept: $MATCH_WORK"
  else
    rm -rf "$MATCH_WORK"
  fi
}

# Seconds of the time control text (MIN or MIN:SEC).
match_tc_seconds() {
  local tc=$1
  case $tc in
    *:*) echo $((10#${tc%%:*} * 60 + 10#${tc#*:})) ;;
    *) echo $((10#$tc * 60)) ;;
  esac
}

# Wall-clock bound of one game: both clocks run out over the longest game,
# plus room for starting and stopping the engines.
match_game_limit() {
  local tc
  tc=$(match_tc_seconds "$MATCH_TC")
  echo $((2 * tc * (MATCH_MAX_MOVES / MATCH_MPS + 1) + 30))
}

# match_engine_command STAND_IN ENGINE DIR: sets $command to what the match
# runs as our side: the stand-in when one is given, else a staged copy of the
# engine in DIR.
match_engine_command() {
  local stand_in=$1 engine=$2 dir=$3
  mkdir -p "$dir"
  if [ -n "$stand_in" ]; then
    command=$stand_in
  else
    match_stage_tovrel "$engine" "$dir" || return 1
    command=$dir/tovrel
  fi
}

# match_stage_tovrel ENGINE DIR: a private copy of the engine with the data
# files beside it, so its game log and games file land in DIR.
match_stage_tovrel() {
  local engine=$1 dir=$2 data
  mkdir -p "$dir"
  cp "$engine" "$dir/tovrel" || return 1
  for data in "$(dirname "$engine")"/*.bit; do
    [ -e "$data" ] && cp "$data" "$dir/"
  done
  # Option values end at the first blank; the defaults name the same files.
  case $dir in
    *[[:space:]]*) ;;
    *) printf 'game_pathname=%s\nlog.pathName=%s\n' "$dir/games.pgn" "$dir/tovrel.log" >"$dir/tovrel.rc" ;;
  esac
}

# match_openings FIRST COUNT FILE: writes COUNT opening lines of openings.txt,
# from line FIRST on (counted from 0, wrapping around), as a PGN file for
# xboard's -lgf.
match_openings() {
  grep -v -e '^#' -e '^[[:space:]]*$' "$MATCH_LIB_DIR/openings.txt" |
    awk -v first="$1" -v count="$2" '
      { line[NR - 1] = $0 }
      END {
        for (i = 0; i < count; i++) {
          printf "[Event \"Opening %d\"]\n[Site \"-\"]\n[Date \"????.??.??\"]\n", i + 1
          printf "[Round \"-\"]\n[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n"
          printf "%s *\n\n", line[(first + i) % NR]
        }
      }' >"$3"
}

# match_start NAME GAMES XBOARD-ARGS...: starts a headless xboard match of
# GAMES games in the background. Its files go to $MATCH_WORK/NAME: xboard.pgn
# (the games), game*.debug (the protocol traffic of each game), xboard.out
# (xboard's output) and status (xboard's exit status, 124 when it had to be stopped).
match_start() {
  local name=$1 games=$2 dir=$MATCH_WORK/$1 limit
  shift 2
  mkdir -p "$dir/home"
  limit=$((games * $(match_game_limit) + 60))
  echo "$limit" >"$dir/limit"
  (
    cd "$dir" || exit 1
    HOME=$dir/home timeout -k 20 "$limit" \
      "$XVFB_RUN" -n $((100 + RANDOM % 800)) -a -e "$dir/xvfb.err" \
      "$XBOARD" -saveSettingsOnExit false -noGUI -xexit -soundProgram true \
      -autoflag -testClaims true -egtFormats '' -matchPause 500 \
      -adjudicateDrawMoves "$MATCH_MAX_MOVES" \
      -mg "$games" -tc "$MATCH_TC" -mps "$MATCH_MPS" \
      -sgf "$dir/xboard.pgn" -debug -nameOfDebugFile "$dir/game%d.debug" \
      "$@" >"$dir/xboard.out" 2>&1 &
    echo $! >"$dir/pid"
    wait $!
    echo $? >"$dir/status"
  ) &
}

# Waits for every match started by match_start.
match_wait() {
  wait
}

# Prints the ids of the running processes whose program is the file $1.
match_processes_of() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$1" ] || continue
    pid=${exe#/proc/}
    echo "${pid%/exe}"
  done
}

# match_check_exited NAME PROGRAM: no copy of PROGRAM outlives match NAME (an
# engine that ignores "quit" would hang a GUI); leftovers are stopped.
match_check_exited() {
  local pids waited
  for ((waited = 0; waited < 10; waited++)); do
    pids=$(match_processes_of "$2")
    [ -n "$pids" ] || return 0
    sleep 1
  done
  match_fail "$1: the engine still runs 10 s after the match ended (process ${pids//$'\n'/ })"
  # shellcheck disable=SC2086
  kill -9 $pids 2>/dev/null
  return 1
}

match_fail() {
  echo "FAIL: $*"
  MATCH_FAILURES=$((MATCH_FAILURES + 1))
}

# Prints one line per game of a PGN file: index, result tag, the last comment
# before the result (the reason the game ended), the number of moves and the
# colour the engine (the player named Tovrel) played, or "none".
match_games() {
  awk '
    function flush() {
      if (!started) return
      reason = ""
      text = body
      while (match(text, /\{[^}]*\}/)) {
        last = substr(text, RSTART + 1, RLENGTH - 2)
        rest = substr(text, RSTART + RLENGTH)
        if (rest ~ /^[[:space:]]*(1-0|0-1|1\/2-1\/2|\*)[[:space:]]*$/) reason = last
        text = rest
      }
      plain = body
      gsub(/\{[^}]*\}/, " ", plain)
      moves = 0
      n = split(plain, word, /[[:space:]]+/)
      for (i = 1; i <= n; i++) if (word[i] ~ /^[0-9]+\.$/ || word[i] ~ /^[0-9]+\.[^.]/) moves++
      printf "%d\t%s\t%s\t%d\t%s\n", ++games, result, reason, moves, ours
      started = 0; body = ""; result = ""; ours = "none"
    }
    BEGIN { ours = "none" }
    /^\[Event / { flush(); started = 1 }
    /^\[White .*Tovrel/ { ours = "White" }
    /^\[Black .*Tovrel/ { ours = "Black" }
    /^\[Result / { result = $2; gsub(/[]"]/, "", result) }
    !/^\[/ { body = body " " $0 }
    END { flush() }' "$1"
}

# Reasons for the end of a game that mean a fault of an engine.
MATCH_BAD_REASON='illegal|forfeit|time|crash|exit|disconnect|stall|false|abort|unfinished|respond'

# The debug logs of match $1, one per game in the order of the games (xboard
# numbers them with gaps), preceded by the log of the start-up.
match_debug_logs() {
  local dir=$MATCH_WORK/$1
  [ -e "$dir/game%d.debug" ] && echo "$dir/game%d.debug"
  find "$dir" -maxdepth 1 -name 'game[0-9]*.debug' | sort -V
}

# Texts of the debug log that tell of a fault of an engine. A loss on time
# shows as the reason of the game, where its side is known.
MATCH_FAULT_TEXT='Illegal move|exited unexpectedly|Forfeit|False (win|draw|illegal)|tellusererror'

# match_opponent_flagged REASON OURS: the game ended because the opponent of
# the engine (which played colour OURS) ran out of time.
match_opponent_flagged() {
  [ "$1" = "$2 wins on time" ]
}

# Prints the debug log of game $2 of match $1 up to the moment its end was
# decided, so the last exchange with the engines shows.
match_show_debug() {
  local log end
  log=$(match_debug_logs "$1" | grep -v '%d' | sed -n "$2p")
  [ -n "$log" ] || log=$(match_debug_logs "$1" | tail -n 1)
  [ -n "$log" ] || return 0
  end=$(grep -n -m 1 -E '^GameEnds\([0-9]+, [^(,]' "$log" | cut -d: -f1)
  [ -n "$end" ] || end=$(wc -l <"$log")
  echo "---- $1 game $2: $(basename "$log") up to the end of the game ----"
  head -n "$((end + 4))" "$log" | tail -n "$MATCH_TAIL_LINES"
  echo "---- end of excerpt ----"
}

# pgn-extract's verdict on a PGN file: prints the number of games, or fails
# (status 1) with pgn-extract's complaints on standard output.
match_pgn_count() {
  local file=$1 log=$1.check
  "$PGN_EXTRACT" -r -s -l "$log" "$file" >/dev/null 2>&1
  if [ -s "$log" ]; then
    cat "$log"
    return 1
  fi
  "$PGN_EXTRACT" -r -l "$log" "$file" >/dev/null 2>&1
  sed -n 's/^\([0-9]*\) games\{0,1\} matched out of [0-9]*\.$/\1/p' "$log" | tail -n 1
}

# match_check NAME GAMES: judges the match NAME: it ended in time, every game
# has a proper result for a proper reason, and no engine misbehaved.
match_check() {
  local name=$1 games=$2 dir=$MATCH_WORK/$1 status count index result reason moves bad=0 logs
  status=$(cat "$dir/status" 2>/dev/null || echo missing)
  case $status in
    0) ;;
    124 | 137) match_fail "$name: the match did not end within $(cat "$dir/limit") s (hang)"; bad=1 ;;
    *) match_fail "$name: xboard ended with status $status"; bad=1 ;;
  esac
  if [ ! -s "$dir/xboard.pgn" ]; then
    match_fail "$name: xboard saved no games"
    tail -n 20 "$dir/xboard.out"
    match_show_debug "$name" 1
    return
  fi
  while IFS=$'\t' read -r index result reason moves ours; do
    printf '  %s game %d: %-7s %3d moves  {%s}\n' "$name" "$index" "$result" "$moves" "$reason"
    case $result in
      1-0 | 0-1 | 1/2-1/2) ;;
      *) match_fail "$name game $index: no result ($result)"; match_show_debug "$name" "$index"; bad=1; continue ;;
    esac
    if match_opponent_flagged "$reason" "$ours"; then
      echo "  $name game $index: warning: the opponent lost on time, not the engine"
    elif [ -z "$reason" ] || grep -q -i -E "$MATCH_BAD_REASON" <<<"$reason"; then
      match_fail "$name game $index: ended by \"$reason\""
      match_show_debug "$name" "$index"
      bad=1
    fi
  done < <(match_games "$dir/xboard.pgn")
  count=$(match_games "$dir/xboard.pgn" | wc -l)
  [ "$count" -eq "$games" ] || { match_fail "$name: $count games saved, $games expected"; bad=1; }
  mapfile -t logs < <(match_debug_logs "$name")
  grep -h -o -E "($MATCH_FAULT_TEXT).*" "${logs[@]}" /dev/null | cut -c 1-120 | sort | uniq -c >"$dir/faults"
  if [ -s "$dir/faults" ]; then
    match_fail "$name: the debug logs name faults (count, text):"
    head -n 8 "$dir/faults"
    bad=1
  fi
  grep -h -o -E '<first : Error.*' "${logs[@]}" /dev/null | cut -c 1-120 | sort | uniq -c >"$dir/errors"
  if [ -s "$dir/errors" ]; then
    echo "  $name: warning: the first engine answered with errors (count, text):"
    head -n 8 "$dir/errors"
  fi
  grep -h 'final score' "$dir/xboard.out" | sed "s/^/  $name: /"
  return $bad
}

# match_check_record NAME GAMES FILE: the engine's own games file holds every
# game of match NAME, with the same moves and results, and pgn-extract reads
# it without complaint.
match_check_record() {
  local name=$1 games=$2 file=$3 dir=$MATCH_WORK/$1 count
  if [ ! -s "$file" ]; then
    match_fail "$name: the engine wrote no games file ($file)"
    return 1
  fi
  if ! count=$(match_pgn_count "$file"); then
    match_fail "$name: pgn-extract reports errors in the engine's games file:"
    echo "$count" | head -n 20
    return 1
  fi
  match_moves "$dir/xboard.pgn" >"$dir/xboard.moves"
  match_moves "$file" >"$dir/engine.moves"
  if [ "$count" != "$games" ]; then
    match_fail "$name: the engine's games file holds ${count:-no} games, $games expected"
  elif ! cmp -s "$dir/xboard.moves" "$dir/engine.moves"; then
    match_fail "$name: the engine's games file differs from xboard's record"
  else
    echo "  $name: the engine's games file holds all $games games, as xboard saw them"
    return 0
  fi
  echo "  results and moves of the games as xboard (<) and the engine (>) saved them:"
  diff "$dir/xboard.moves" "$dir/engine.moves" | cut -c 1-200 | head -n 20
  return 1
}

# One line per game: the engine's colour (the player named Tovrel), the result
# and the moves in SAN, as pgn-extract writes them.
match_moves() {
  "$PGN_EXTRACT" -s -C -N -V --nochecks -w 100000 -7 "$1" 2>/dev/null |
    awk '
      /^\[White / { side = /Tovrel/ ? "Tovrel White" : "" }
      /^\[Black / { if (/Tovrel/) side = side ? "Tovrel both sides" : "Tovrel Black" }
      /^\[Result / { result = $2; gsub(/[]"]/, "", result) }
      /^[^[]/ && NF { print (side ? side : "no Tovrel") ", " result ": " $0 }'
}
