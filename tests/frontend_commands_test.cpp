// The front end's text handling: argument reading, "level", move texts,
// the xboard thinking line, the UCI word reader and the extra search time.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "frontend/cmdtext.h"
#include "frontend/globals.h"
#include "frontend/searchdrv.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "search/searchc.h"

using namespace frontend;

namespace {

TEST(CommandArgument, ReadsOnlyWithinTheCommand) {
  EXPECT_STREQ(command_argument("ping 17", 5), "17");
  // The argument would start at offset 5, but "ping" ends at 4. The length has to be checked
  // before the offset is used, otherwise the result would point past the end of the string.
  EXPECT_STREQ(command_argument("ping", 5), "");
  EXPECT_STREQ(command_argument("ping ", 5), "");
  EXPECT_STREQ(command_argument("result", 7), "");
  EXPECT_STREQ(command_argument("setboard", 9), "");
}

TEST(CommandArgument, TextAfterTheFirstWord) {
  // Skipping the first word whatever its length lets both spellings of the command work, where a
  // fixed offset would suit only one.
  EXPECT_STREQ(text_after_word("otim 1000"), "1000");
  EXPECT_STREQ(text_after_word("otime 1000"), "1000");
  EXPECT_STREQ(text_after_word("time"), "");
}

TEST(ReadInt, KeepsTheValueWhenNoNumberIsThere) {
  int value = 7;
  EXPECT_FALSE(read_int("", value));
  EXPECT_FALSE(read_int("abc", value));
  // A number too large for an int is refused like a missing one. The caller's value is untouched
  // by all three failures, so a default set beforehand remains valid.
  EXPECT_FALSE(read_int("99999999999999999999", value));
  EXPECT_EQ(value, 7);
  // Leading blanks are skipped and reading stops at the first character that is not a digit.
  EXPECT_TRUE(read_int(" -12x", value));
  EXPECT_EQ(value, -12);
}

// When ok is false the other numbers are not compared.
struct LevelCase {
  const char* text;
  bool ok;
  int moves;
  int seconds;
  int increment;
};

TEST(ReadLevel, MinutesOrMinutesAndSeconds) {
  // A plain number is minutes, so 5 gives 300 seconds, while 1:30 gives 90. Seconds of 60 or more,
  // as in 0:75, and negative times are refused. The increment may be left out.
  const LevelCase cases[] = {
      {"40 5 0", true, 40, 300, 0}, {"40 0:20 0", true, 40, 20, 0}, {"0 2 12", true, 0, 120, 12},
      {"0 1:30 2", true, 0, 90, 2}, {"40 5", true, 40, 300, 0},     {"", false, 0, 0, 0},
      {"40", false, 0, 0, 0},       {"40 0:75 0", false, 0, 0, 0},  {"x 5 0", false, 0, 0, 0},
      {"40 -5 0", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int moves = -1;
    int seconds = -1;
    // Starting at 99 shows that a missing increment is really set to 0 and not just left alone.
    int inc = 99;
    EXPECT_EQ(read_level(c.text, moves, seconds, inc), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(moves, c.moves) << c.text;
    EXPECT_EQ(seconds, c.seconds) << c.text;
    EXPECT_EQ(inc, c.increment) << c.text;
  }
}

TEST(StripMoveNumber, TheWordFromTheFirstLetter) {
  EXPECT_EQ(strip_move_number("1. e4"), "e4");
  EXPECT_EQ(strip_move_number("1... e5"), "e5");
  EXPECT_EQ(strip_move_number("12.Nf3"), "Nf3");
  EXPECT_EQ(strip_move_number("e2e4"), "e2e4");
  // Without any letter there is nothing to strip to, so the text comes back as it was.
  EXPECT_EQ(strip_move_number("123"), "123");
  EXPECT_EQ(strip_move_number("e2e4 extra"), "e2e4");
}

class BoardTest : public ::testing::Test {};

TEST_F(BoardTest, MoveImageCoordinateAndCastling) {
  Board board;
  // A new board holds the starting position. Text that names no legal move there gives a null
  // move: e2e5 is out of reach, castling is blocked by the pieces between king and rook, and the
  // overlong text must be refused as well.
  const Move e4 = text_to_move(board, "e2e4");
  ASSERT_FALSE(IsNull(e4));
  EXPECT_EQ(move_image(board, e4, false), "e2e4");
  EXPECT_EQ(move_image(board, e4, true), "e2e4");
  EXPECT_TRUE(IsNull(text_to_move(board, "e2e5")));
  EXPECT_TRUE(IsNull(text_to_move(board, "O-O")));
  EXPECT_TRUE(IsNull(text_to_move(board, "e2e4e2e4e2e4e2e4")));
  // Coordinate and algebraic notation have to lead to the same move.
  EXPECT_TRUE(MovesEqual(text_to_move(board, "e4"), e4));
}

TEST(ThinkingLine, CentipawnsAndMateScores) {
  Statistics stats;
  stats.depth = 5;
  stats.displayValue = 32;
  stats.elapsedTime = 123;
  stats.nodes = 4567;
  std::strcpy(stats.bestLineImage, "e4 e5 ");
  // A pawn is 64 internal units, so 32 is shown as 50 hundredths. For -65 the exact value is
  // -101.56, which is cut toward zero to -101. The mate score 9995 is printed without conversion.
  EXPECT_EQ(thinking_line(stats), " 5      50    123     4567 e4 e5 ");
  stats.displayValue = 9995;
  EXPECT_EQ(thinking_line(stats), " 5    9995    123     4567 e4 e5 ");
  stats.displayValue = -65;
  EXPECT_EQ(thinking_line(stats), " 5    -101    123     4567 e4 e5 ");
}

TEST(GetValue, WordsUntilOnlyBlanksRemain) {
  // Each call moves the cursor past the word it returns, so repeated calls walk through the
  // command. The double blanks must not produce empty words.
  const char* cursor = "  wtime 6000  btime";
  std::string word;
  ASSERT_TRUE(get_value(cursor, word));
  EXPECT_EQ(word, "wtime");
  ASSERT_TRUE(get_value(cursor, word));
  EXPECT_EQ(word, "6000");
  ASSERT_TRUE(get_value(cursor, word));
  EXPECT_EQ(word, "btime");
  EXPECT_FALSE(get_value(cursor, word));
}

// Inputs for the globals that calc_extra_time reads, with the time it should grant.
struct ExtraCase {
  int clock;
  int inc;
  int target;
  int expected;
};

TEST(CalcExtraTime, FromTheClockAndTheLastTarget) {
  // With enough on the clock the extra time equals the last target but is at least 100, so a
  // target of 80 still gives 100. When the clock is too short there is none at all.
  const ExtraCase cases[] = {
      {60000, 0, 500, 500}, {4000, 0, 500, 0},   {60000, 0, 80, 100},
      {1400, 0, 80, 0},     {6000, 2, 500, 500}, {2000, 2, 500, 0},
  };
  searchType = SearchController::TimedSearch;
  for (const auto& c : cases) {
    computerTime = c.clock;
    increment = c.inc;
    lastTimeTarget = c.target;
    EXPECT_EQ(calc_extra_time(), c.expected) << c.clock << " " << c.target;
  }
  // Extra time exists only for searches governed by the clock, so the values left from the last
  // case must not matter here.
  searchType = SearchController::FixedTime;
  EXPECT_EQ(calc_extra_time(), 0);
  searchType = SearchController::FixedDepth;
  EXPECT_EQ(calc_extra_time(), 0);
}

// The target is passed as an argument, while the last target goes into the global from which the
// full extra time is worked out.
struct CappedExtraCase {
  int uci;
  int controlMoves;  // xboard moves per control, or UCI movestogo
  int clock;
  int target;
  int lastTarget;
  int expected;
};

// The full extra time while the clock holds 15 s and more than ten targets;
// the move's share of the control caps it only where it does not.
TEST(CappedExtraTime, FullWhileTheClockCoversItCappedOtherwise) {
  // In the case with 5 moves to go, ten targets of 3900 exceed the 20000 on the clock, so the cap
  // applies. A fifth of the clock is 4000, barely above the target, which leaves 95 instead of
  // 1500. With 40 moves and a target of 400 the same clock is ample and the full 400 is granted.
  const CappedExtraCase cases[] = {
      {0, 0, 60000, 500, 500, 500},  {0, 40, 2000, 45, 30, 100},  {0, 40, 20000, 400, 400, 400},
      {0, 40, 6000, 131, 131, 131},  {0, 40, 3000, 400, 200, 0},  {0, 40, 1400, 30, 30, 0},
      {1, 0, 60000, 500, 500, 500},  {1, 40, 2000, 45, 30, 100},  {1, 40, 20000, 400, 400, 400},
      {1, 5, 20000, 3900, 1500, 95}, {1, 1, 1600, 1580, 100, 15}, {1, 40, 6000, 131, 131, 131},
  };
  // These globals are shared with the other tests in the program and are put back at the end. The
  // loop uses EXPECT, so a failing case does not skip that step.
  const int savedUci = uciMode, savedLevel = levelMoves, savedToGo = movesToGo;
  searchType = SearchController::TimedSearch;
  increment = 0;
  for (const auto& c : cases) {
    uciMode = c.uci;
    // Only the move count that belongs to the protocol is set. The other is zeroed so that it
    // cannot influence the result.
    levelMoves = c.uci ? 0 : c.controlMoves;
    movesToGo = c.uci ? c.controlMoves : 0;
    computerTime = c.clock;
    lastTimeTarget = c.lastTarget;
    EXPECT_EQ(capped_extra_time(c.target), c.expected)
        << c.uci << " " << c.clock << " " << c.target;
  }
  uciMode = savedUci;
  levelMoves = savedLevel;
  movesToGo = savedToGo;
}

}  // namespace
