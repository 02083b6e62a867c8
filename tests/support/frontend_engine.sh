# Sourced by the front end's transcript tests. Gives each test a private copy
# of the engine in a temporary directory, because the option file, the game
# log and the games file live in the program's directory.
#   setup_engine ENGINE BUILD_DIR   -> $ENGINE, $WORK
#   make_fixture_book BUILD_DIR     -> $WORK/fixture.bin, the test book
#   run_script "commands"           -> $OUT (standard output), $STATUS
#   run_until REGEX "commands"      -> the same, input open until REGEX
#   expect_line TEXT / expect_no_line TEXT / expect_match REGEX / fail TEXT

setup_engine() {
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  cp "$1" "$WORK/tovrel"
  local data
  for data in "$2"/*.bit; do
    [ -e "$data" ] && cp "$data" "$WORK/"
  done
  ENGINE="$WORK/tovrel"
  OUT="$WORK/out.txt"
}

# The fixture book of the ECO lines, written by the build's book fixture tool.
make_fixture_book() {
  local fixture=$1/tovrel-bookfixture
  [ -x "$fixture" ] || { echo "FAIL: no $fixture"; exit 1; }
  "$fixture" "$(dirname "${BASH_SOURCE[0]}")/../../data/eco/openings.tsv" "$WORK/fixture.bin" >/dev/null
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- engine output:" >&2
  cat "$OUT" >&2 2>/dev/null
  exit 1
}

# Runs the engine on the commands (one per line) and waits for it to end.
run_script() {
  set +e
  printf '%s\n' "$1" | timeout 120 "$ENGINE" "${@:2}" >"$OUT" 2>"$WORK/err.txt"
  STATUS=$?
  set -e
}

# Like run_script, but the input stays open until a line matching REGEX has
# been written: the end of input stops a search as "quit" does.
#   run_until REGEX "commands" [SECONDS]
run_until() {
  start_engine
  local command
  while IFS= read -r command; do send "$command"; done <<<"$2"
  wait_for "$1" "${3:-60}"
  close_input
  wait_engine
}

# Each case is "FEN|LINE": "eval" of the position prints the line.
#   expect_evals CASE...
expect_evals() {
  local entry fen line
  for entry in "$@"; do
    IFS='|' read -r fen line <<<"$entry"
    echo "$fen" >"$WORK/pos.fen"
    run_script "new
eval $WORK/pos.fen
quit"
    expect_line "$line"
  done
}

expect_line() { grep -qxF -- "$1" "$OUT" || fail "missing line: $1"; }
expect_no_line() { ! grep -qxF -- "$1" "$OUT" || fail "unexpected line: $1"; }
expect_match() { grep -qE -- "$1" "$OUT" || fail "no line matches: $1"; }
expect_status() { [ "$STATUS" -eq "$1" ] || fail "exit status $STATUS, expected $1"; }
# The first line matching REGEX comes before the first line matching REGEX2.
expect_order() {
  local a b
  a=$(grep -nE -- "$1" "$OUT" | head -1 | cut -d: -f1)
  b=$(grep -nE -- "$2" "$OUT" | head -1 | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ] || fail "'$1' does not come before '$2'"
}

# Interactive runs: start_engine ARGS... ; send CMD ; wait_for REGEX [SECONDS]
# (sets $MATCH to the matching line; every line read goes to $OUT) ;
# close_input ; wait_engine (sets $STATUS).
start_engine() {
  : >"$OUT"
  coproc ENG { exec "$ENGINE" "$@" 2>"$WORK/err.txt"; }
  # Own copies of the pipes: bash drops the coprocess's when it ends.
  ENGINE_PID=$ENG_PID
  exec {ENG_IN}>&"${ENG[1]}" {ENG_OUT}<&"${ENG[0]}"
  eval "exec ${ENG[1]}>&- ${ENG[0]}<&-"
}

send() { printf '%s\n' "$1" >&"$ENG_IN"; }

wait_for() {
  local limit=${2:-60} start line
  start=$SECONDS
  while :; do
    local left=$((limit - (SECONDS - start)))
    [ "$left" -gt 0 ] || fail "timeout waiting for: $1"
    if IFS= read -r -t "$left" line <&"$ENG_OUT"; then
      printf '%s\n' "$line" >>"$OUT"
      if [[ $line =~ $1 ]]; then
        MATCH=$line
        return 0
      fi
    else
      fail "no line matching '$1' (engine ended or timed out)"
    fi
  done
}

# Fails when a line matching REGEX arrives within SECONDS.
expect_silence() {
  local line
  while IFS= read -r -t "$2" line <&"$ENG_OUT"; do
    printf '%s\n' "$line" >>"$OUT"
    [[ ! $line =~ $1 ]] || fail "unexpected line: $line"
  done
}

close_input() { exec {ENG_IN}>&-; }

# Reads the engine's output to its end, at most SECONDS (default 30), and
# waits for it; sets $STATUS.
wait_engine() {
  local pid=$ENGINE_PID line
  local limit=${1:-30} start=$SECONDS
  while :; do
    [ $((SECONDS - start)) -lt "$limit" ] || { kill "$pid"; fail "engine did not end"; }
    local rc=0
    IFS= read -r -t 1 line <&"$ENG_OUT" || rc=$?
    case $rc in
      0) printf '%s\n' "$line" >>"$OUT" ;;
      1) break ;;
    esac
  done
  set +e
  wait "$pid"
  STATUS=$?
  set -e
}
