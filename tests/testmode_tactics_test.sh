#!/usr/bin/env bash
# The "test" command on the small tactical suite (mates in one and two, a
# winning capture, en passant, an underpromotion, a move to avoid): result
# lines, the solution-time table, the summary and "test complete"; then the
# command's errors: bad words, a missing suite, an overlong line, bad records,
# an output file that is the suite itself or cannot be opened, output to a
# file, and "-N" searches.
#
#   bash testmode_tactics_test.sh ENGINE BUILD_DIR
here="$(cd "$(dirname "$0")" && pwd)"
suite="$here/data/tactics.epd"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A private copy of the engine: the test's delayed start writes the game log
# and the position-learning file beside it.
cp "$1" "$work/tovrel"
for f in "$2"/kpk-*.bit; do [[ -e "$f" ]] && cp "$f" "$work/"; done
engine="$work/tovrel"

# No "quit" after the command: read during the first search it would stop
# that search. The engine ends at the end of its input.
run() { printf '%s\n' "$@" | "$engine" 2>"$work/err"; }

# The engine answers a bare "test" with "invalid command" once its
# dispatcher knows the command.
if ! run "test" | grep -q '^invalid command$'; then
  echo "skipped: the engine has no \"test\" command yet"
  exit 77
fi

fail=0
check() {  # check DESCRIPTION PATTERN FILE
  grep -qE -- "$2" "$3" || { echo "FAIL: $1 (no line matching: $2)"; fail=1; }
}
absent() {  # absent DESCRIPTION PATTERN FILE
  if grep -qE -- "$2" "$3"; then echo "FAIL: $1 (unexpected: $2)"; fail=1; fi
}

# ---- the suite, two seconds a position, stopping at the first counted
# solution iteration ----
run "test $suite 2 -x 1" >"$work/out"
cat "$work/out"
cp "$work/err" "$work/err.suite"
tab=$'\t'
result="^result:${tab}[^${tab}]+${tab}[0-9]+ seconds\.${tab}score:[^${tab}]+${tab}[0-9]+ nodes\.${tab}"
check "mate in one" '^"mate in one" bm Ra8#?$' "$work/out"
check "mate in two" '^"mate in two" bm Nf6\+$' "$work/out"
check "winning capture" '^"winning capture" bm Rxd4$' "$work/out"
check "en passant" '^"en passant" bm dxe6#?$' "$work/out"
check "underpromotion" '^"underpromotion" bm f8=N#?$' "$work/out"
check "avoid move" '^"poisoned pawn" am Qxd5$' "$work/out"
[ "$(grep -cE "${result}\+\+ correct$" "$work/out")" = 6 ] || {
  echo "FAIL: want six correct result lines"
  fail=1
}
check "table title" '^solution times:$' "$work/out"
check "table header" '^         0      1      2      3      4      5      6      7      8      9      $' \
  "$work/out"
check "table row 0" '^   0 \|       ( +[0-9]+\.[0-9]{2} ){6}$' "$work/out"
check "totals" '^correct : 6/6$' "$work/out"
check "averages" '^avg\. time to solution  : [0-9.e+-]+ sec\.$' "$work/out"
check "end" '^test complete$' "$work/out"
absent "final quit after a test run" '^quit$' "$work/out"
absent "no record errors" 'EPD record' "$work/err.suite"

# ---- the command's words ----
for words in "test" "test $suite" "test $suite 1 -q" "test $suite x" "test $suite 1 -x"; do
  run "$words" >"$work/out"
  check "\"$words\" is refused" '^invalid command$' "$work/out"
  absent "\"$words\" runs nothing" '^test complete$' "$work/out"
done

run "test $work/missing.epd 1" >"$work/out"
check "missing suite" '^File not found, or bad format\.$' "$work/out"
check "missing suite still completes" '^test complete$' "$work/out"
absent "missing suite has no summary" '^correct : ' "$work/out"

{ head -1 "$suite"; printf '6k1/5ppp/8/8/8/8/8/R5K1 w - - c0 "%0600d";\n' 0; } >"$work/long.epd"
run "test $work/long.epd 1 -x 1" >"$work/out"
check "overlong line" '^File not found, or bad format\.$' "$work/out"
absent "overlong line ends the run without a summary" '^correct : ' "$work/out"
check "overlong line still completes" '^test complete$' "$work/out"

# ---- bad records are reported and the run goes on ----
cat >"$work/bad.epd" <<'EOF'
8/8/8/8/8/8/8/8 w - - bm Ka1; id "no kings";
6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra9; id "bad move";
6k1/5ppp/8/8/8/8/8/R5K1 w - - c0 "nothing to find";

6k1/5ppp/8/8/8/8/8/R5K1 w - - id "unterminated;
6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;
EOF
run "test $work/bad.epd 1 -x 1" >"$work/out"
cat "$work/out" "$work/err"
check "bad position" '^error in EPD record : Bad EPD record: FEN board description missing or invalid$' \
  "$work/err"
check "bad solution" '^illegal or invalid solution move\(s\) for EPD record "bad move"$' "$work/err"
check "no solution" '^no solution move\(s\) for EPD record $' "$work/err"
check "missing quote" '^error in EPD record : Missing end quote in EPD record$' "$work/err"
check "record without id" '^ bm Ra8#?$' "$work/out"
check "only the good record is searched" '^correct : 1/1$' "$work/out"

# ---- output file ----
before="$(cksum <"$suite")"
run "test $suite 1 $suite" >"$work/out"
cat "$work/out"
[ "$(cksum <"$suite")" = "$before" ] || { echo "FAIL: the suite was overwritten"; fail=1; }
absent "suite as output file is refused" '^test complete$' "$work/out"
ln -s "$suite" "$work/link.epd"
run "test $suite 1 $work/link.epd" >"$work/out"
[ "$(cksum <"$suite")" = "$before" ] || { echo "FAIL: the suite was overwritten via a link"; fail=1; }

head -1 "$suite" >"$work/one.epd"
run "test $work/one.epd 1 $work/no/such/dir/out.txt" >"$work/out"
check "unopenable output file" '^cannot open output file ' "$work/out"
absent "unopenable output file runs nothing" '^test complete$' "$work/out"
run "test $work/one.epd 1 -x 1 $work/result.txt" >"$work/out"
check "output file: test complete on the console" '^test complete$' "$work/out"
absent "output file: no results on the console" '^result:' "$work/out"
check "output file holds the results" "${result}\+\+ correct$" "$work/result.txt"
check "output file holds the summary" '^correct : 1/1$' "$work/result.txt"
absent "output file: test complete not in the file" '^test complete$' "$work/result.txt"

# ---- "-N 2": the second search leaves out the first one's move ----
run "test $work/one.epd 1 -x 1 -N 2" >"$work/out"
cat "$work/out"
check "-N: first search" "${result}\+\+ correct$" "$work/out"
check "-N: second search" "^result\(2\):${tab}[^${tab}]+${tab}.*\*\* error$" "$work/out"
check "-N: both searches counted" '^correct : 1/2$' "$work/out"

exit $fail
