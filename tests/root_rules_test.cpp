// The root search's rules in numbers: aspiration windows and re-searches,
// the resign rule, the time-check interval, and the texts of the statistics.

#include <gtest/gtest.h>

#include <string>

#include "eval/evalcache.h"
#include "eval/material.h"
#include "search/rootsearch.h"
#include "search/stats.h"

namespace {

using root_rules::Window;

// The window reaches 32 to each side and is cut off at -10000 and 10000: around -9990 the lower
// bound would be -10022 and becomes -10000. A previous score of -10000 gives the full range
// instead of a narrow window at the edge.
TEST(AspirationWindow, FirstWindowLiesAroundThePreviousScore) {
  const struct {
    int around, alpha, beta;
  } cases[] = {{-10000, -10000, 10000},
               {-9990, -10000, -9958},
               {0, -32, 32},
               {100, 68, 132},
               {9990, 9958, 10000}};
  for (const auto& c : cases) {
    Window window(c.around);
    EXPECT_EQ(window.alpha, c.alpha) << c.around;
    EXPECT_EQ(window.beta, c.beta) << c.around;
  }
}

// The window is already the full range, so there is nothing to widen, even for a score one above
// the lower bound.
TEST(AspirationWindow, FirstPassWithoutAScoreIsNotReSearched) {
  Window window(-10000);
  EXPECT_FALSE(window.widen(37));
  EXPECT_FALSE(window.widen(-9999));
}

// A false result means the pass counts, and the bounds are left untouched.
TEST(AspirationWindow, PassInsideTheWindowStands) {
  Window window(0);
  EXPECT_FALSE(window.widen(10));
  EXPECT_EQ(window.alpha, -32);
  EXPECT_EQ(window.beta, 32);
}

// A score of 40 lies above beta 32, so alpha rises to the score itself and beta opens to 10000.
TEST(AspirationWindow, FailHighOpensTheWindowUpward) {
  Window window(0);
  ASSERT_TRUE(window.widen(40));
  EXPECT_EQ(window.alpha, 40);
  EXPECT_EQ(window.beta, 10000);
  EXPECT_EQ(window.failHighs, 1);
  Window high(9950);
  ASSERT_TRUE(high.widen(9990));
  // Around 9950 the window is 9918 to 9982, so 9990 fails high. Alpha stops at 9936, 64 below the
  // top, instead of rising to 9990; otherwise the new window would be only 10 wide.
  EXPECT_EQ(high.alpha, 9936);
  EXPECT_EQ(high.beta, 10000);
}

TEST(AspirationWindow, FailLowOpensTheWindowDownward) {
  Window window(0);
  // A score equal to alpha already counts as a fail low.
  ASSERT_TRUE(window.widen(-32));
  EXPECT_EQ(window.alpha, -10000);
  EXPECT_EQ(window.beta, -32);
  EXPECT_EQ(window.failLows, 1);
}

TEST(AspirationWindow, FailLowAfterFailHighSearchesTheFullWindow) {
  Window window(0);
  ASSERT_TRUE(window.widen(50));
  // After the first call the window is 50 to 10000, so the same score now sits on alpha and fails
  // low. The two failures contradict each other, so both bounds open fully and the counters go
  // back to zero.
  ASSERT_TRUE(window.widen(50));
  EXPECT_EQ(window.alpha, -10000);
  EXPECT_EQ(window.beta, 10000);
  EXPECT_EQ(window.failHighs, 0);
  EXPECT_EQ(window.failLows, 0);
  EXPECT_FALSE(window.widen(50));
}

// A score on a bound asks for another search only if that bound can still move. Here alpha is
// already -10000 and beta already 10000, so widen() returns false and a re-search loop ends.
TEST(AspirationWindow, NothingWiderThanTheFullRangeIsTried) {
  Window window(0);
  ASSERT_TRUE(window.widen(-50));
  EXPECT_FALSE(window.widen(-10000));
  Window high(9990);
  EXPECT_FALSE(high.widen(10000));
}

// The threshold is in hundredths while scores count 64 to the unit, so -500 corresponds to -320:
// that score resigns and -319 doesn't. Near mate scores such as -9992 resign, but -9991, -9900,
// -9800 and -10000 don't, although they are below the threshold too. A score equal to the
// threshold is enough.
TEST(ResignRule, MatesAndThreshold) {
  const struct {
    int displayValue, threshold;
    bool resigns;
  } cases[] = {
      {-9994, -500, true},  {-9992, -500, true},   {-9991, -500, false}, {-9900, -500, false},
      {-9800, -500, false}, {-10000, -500, false}, {-400, -500, true},   {-300, -500, false},
      {-321, -500, true},   {-320, -500, true},    {-319, -500, false},  {0, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(root_rules::resigns(c.displayValue, c.threshold), c.resigns)
        << c.displayValue << " threshold " << c.threshold;
  }
}

// The second clock number must exceed half of the first: 501 of 1000 passes, 500 doesn't. The
// score must have dropped by at least 22, so 20 to -2 counts and 20 to -1 doesn't, and it must lie
// strictly between -320 and 320. With no extra time to give, the answer is false.
TEST(ClockRules, ExtensionNeedsAClearDropInABalancedPosition) {
  using root_rules::ClockState;
  const struct {
    ClockState clock;
    int64_t extra;
    bool due;
  } cases[] = {
      {{1000, 600, -100, 20}, 500, true}, {{1000, 600, -1, 20}, 500, false},
      {{1000, 600, -320, 0}, 500, false}, {{1000, 600, 320, 400}, 500, false},
      {{1000, 600, -319, 0}, 500, true},  {{1000, 600, 319, 341}, 500, true},
      {{1000, 600, -100, 20}, 0, false},  {{1000, 500, -100, 20}, 500, false},
      {{1000, 501, -100, 20}, 500, true}, {{1000, 600, -2, 20}, 500, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(root_rules::extension_due(c.clock, c.extra), c.due)
        << c.clock.value << " after " << c.clock.previousScore << ", elapsed " << c.clock.elapsed;
  }
}

TEST(ClockRules, EasyMoveNeedsARecaptureThatStaysBest) {
  using root_rules::ClockState;
  // Both moves take a pawn on d5 and differ only in the moving piece, so the king case below shows
  // that the piece alone decides.
  const Move knight = CreateMove(E4, D5, InvalidPiece, Knight, Pawn, Normal);
  const Move king = CreateMove(E4, D5, InvalidPiece, King, Pawn, Normal);
  // Every refusal below changes one input of this accepted case, so each condition is tested by
  // itself.
  const ClockState clock{600, 201, 30, 20};
  EXPECT_TRUE(root_rules::easy_move_due(clock, 1, 5, true, knight));
  EXPECT_FALSE(root_rules::easy_move_due(clock, 0, 5, true, knight));
  EXPECT_FALSE(root_rules::easy_move_due(clock, 1, 4, true, knight));
  EXPECT_FALSE(root_rules::easy_move_due(clock, 1, 5, false, knight));
  EXPECT_FALSE(root_rules::easy_move_due(clock, 1, 5, true, king));
  EXPECT_FALSE(root_rules::easy_move_due({299, 201, 30, 20}, 1, 5, true, knight));
  // The elapsed part must exceed a third of the first number: 201 of 600 passes, 200 doesn't.
  EXPECT_FALSE(root_rules::easy_move_due({600, 200, 30, 20}, 1, 5, true, knight));
  // The score may fall by at most 15: with 20 before, 5 still passes in the next check and 4 fails
  // here.
  EXPECT_FALSE(root_rules::easy_move_due({600, 201, 4, 20}, 1, 5, true, knight));
  EXPECT_TRUE(root_rules::easy_move_due({600, 201, 5, 20}, 1, 5, true, knight));
}

// With the same speed, the flag lowers the interval from 500000 to 200000. A very low speed gives
// 0, so callers must be ready for an interval of zero.
TEST(TimeCheckInterval, FollowsTheMeasuredSpeed) {
  EXPECT_EQ(root_rules::time_check_interval(false, 3600000, 100), 500000);
  EXPECT_EQ(root_rules::time_check_interval(true, 3600000, 100), 200000);
  EXPECT_EQ(root_rules::time_check_interval(false, 1000, 1000), 13);
  EXPECT_EQ(root_rules::time_check_interval(false, 10, 200), 0);
}

// Elapsed time is in hundredths of a second: 50000 nodes in 200 make 25000 a second, shown as
// "25.00k". Values below a thousand use the k form too, so 999 rounds to "1.00k".
TEST(StatisticsText, NodesPerSecond) {
  const struct {
    uint64_t nodes;
    int64_t elapsed;
    const char* text;
  } cases[] = {{1234567, 100, "1.23M"},
               {50000, 200, "25.00k"},
               {999, 100, "1.00k"},
               {100000000, 100, "100.00M"}};
  for (const auto& c : cases) {
    Statistics stats;
    stats.nodes = c.nodes;
    stats.elapsedTime = c.elapsed;
    char text[NpsTextSize];
    format_nps(stats, text);
    EXPECT_STREQ(text, c.text) << c.nodes;
  }
}

// Mate distance is counted in moves from 10000: 9993 is 7 half moves away, which makes 4 moves,
// and -9994 is 6 away, which makes 3. Other scores are divided by 64, and the leading space makes
// them as wide as the mate texts.
TEST(StatisticsText, ScoreTextsOfTheStatusLine) {
  const struct {
    int score;
    const char* text;
  } cases[] = {{9993, "+Mate4"}, {-9994, "-Mate3"}, {32, " +0.50"}, {-64, " -1.00"}};
  for (const auto& c : cases) {
    char text[ScoreTextSize];
    print_score(c.score, text);
    EXPECT_STREQ(text, c.text) << c.score;
  }
}

TEST(StatisticsRecord, ClearKeepsTheDisplayValueAndTheLineIndex) {
  Statistics stats;
  stats.displayValue = 77;
  stats.pvIndex = 3;
  stats.nodes = 5;
  stats.state = Resigns;
  // A value other than the null move, so that the check after clear() proves the line was really
  // reset.
  stats.bestLine[0] = 12345;
  std::snprintf(stats.bestLineImage, sizeof stats.bestLineImage, "e4 ");
  stats.clear();
  EXPECT_EQ(stats.displayValue, 77);
  EXPECT_EQ(stats.pvIndex, 3);
  EXPECT_EQ(stats.nodes, 0u);
  EXPECT_EQ(stats.state, NoState);
  EXPECT_TRUE(IsNull(stats.bestLine[0]));
  EXPECT_STREQ(stats.bestLineImage, "");
  // Copying must carry over the display value as well, the field that clear() leaves alone.
  Statistics copy = stats;
  EXPECT_EQ(copy.displayValue, 77);
}

// The output is compared as a whole, so the order of lines and even the space after "3 pawn,"
// count. Regular nodes are nodes minus qnodes, 1234567 - 234567 = 1000000. 255 hits in 1000
// searches round up to 26 percent, and thread usage is 6 / 4 = 1.50. Caches that were never probed
// print 0.00%.
TEST(StatisticsText, PrintoutAfterASearch) {
  Statistics stats;
  stats.elapsedTime = 100;
  stats.nodes = 1234567;
  stats.qnodes = 234567;
  stats.hashSearches = 1000;
  stats.hashHits = 255;
  stats.hashInserts = 40;
  stats.hashReplacements = 3;
  stats.failedInserts = 1;
  stats.nullCutoffs = 12346;
  stats.futilityPrunes = 7;
  stats.checkExtensions = 1;
  stats.recaptureExtensions = 2;
  stats.pawnExtensions = 3;
  stats.threatExtensions = 4;
  stats.forcedExtensions = 5;
  stats.tbProbes = 6;
  stats.tbHits = 2;
  stats.splits = 9;
  stats.samples = 4;
  stats.threadsSum = 6;
  ScoringCounters counters;
  counters.evalCalls = 200;
  counters.evalCacheHits = 50;
  counters.pawnHashProbes = 8;
  counters.pawnHashHits = 2;
  testing::internal::CaptureStdout();
  print_statistics(stats, counters);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "1.23M nodes/second.\n"
            "1000000 regular nodes, 234567 quiescence nodes.\n"
            "1000 searches of hash table, 255 successful (26 percent).\n"
            "40 hash entries inserted, 3 entries replaced, 1 inserts failed.\n"
            "null cutoffs: 12346 (1%)\n"
            "pruning: 7 moves (futility), 0 nodes razored\n"
            "extensions: 1 check, 2 recapture, 3 pawn, \n"
            "            4 threat, 5 forced move.\n"
            "6 tablebase probes, 2 tablebase hits\n"
            "9 splits, average thread usage=1.50\n"
            "position hash hit rate = 25.00%\n"
            "pawn hash hit rate     = 25.00%\n"
            "king/pawn hash hit rate= 0.00%\n"
            "king cover hash hit rate= 0.00%\n");
}

// With zero time the speed line is left out, and with zero searches the hit percentage is too, so
// neither is divided by zero. Null cutoffs and thread usage keep their lines and show 0.
TEST(StatisticsText, PrintoutWithoutTimeOrProbes) {
  Statistics stats;
  ScoringCounters counters;
  counters.lazyCutoffs = 1;
  counters.fullEvals = 4;
  testing::internal::CaptureStdout();
  print_statistics(stats, counters);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output.find("nodes/second"), std::string::npos);
  EXPECT_NE(output.find("0 searches of hash table, 0 successful\n"), std::string::npos);
  EXPECT_NE(output.find("null cutoffs: 0 (0%)\n"), std::string::npos);
  EXPECT_NE(output.find("average thread usage=0.00\n"), std::string::npos);
  // The rate is lazy cutoffs over full evaluations, 1 / 4. This line is absent from the printout
  // above, where both counters are zero.
  EXPECT_NE(output.find("lazy cutoff in eval    = 25.00%\n"), std::string::npos);
}

}  // namespace
