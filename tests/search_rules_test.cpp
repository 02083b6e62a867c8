// The node search's numbers: extension limits, null-move and internal
// deepening depths, futility margins, tablebase range and the draw value.

#include <gtest/gtest.h>

#include "search/search.h"

namespace {

using namespace search_rules;

// The cases fit the smaller of twice the iteration and the iteration plus 10: 3 gives 6, the two
// meet at 10 with 20, and 63 gives 73.
TEST(SearchRules, FullExtensionPlyLimit) {
  const int cases[][2] = {{0, 0}, {3, 6}, {10, 20}, {11, 21}, {15, 25}, {63, 73}};
  for (const auto& c : cases) EXPECT_EQ(fullExtensionPlyLimit(c[0]), c[1]) << c[0];
}

TEST(SearchRules, ExtensionAmounts) {
  struct Case {
    int extension, ply, iteration, result;
  };
  // At the ply limit the sum is capped at 12; one ply deeper the uncapped sum is halved in
  // integers. For 9 + 6 = 15 at iteration 15 the limit is 25, so ply 25 gives 12 and ply 26 gives
  // 15 / 2 = 7, not 12 / 2 = 6.
  const Case cases[] = {
      {kFullExtension + kThreatExtension, 6, 3, 12},         // forced reply and threat, capped
      {kFullExtension + kThreatExtension, 7, 3, 9},          // beyond the limit: 18 / 2
      {kThreatExtension, 6, 3, 6},                           // threat alone
      {kThreatExtension, 7, 3, 3},                           //
      {kRecaptureExtension + kThreatExtension, 25, 15, 12},  // recapture and threat
      {kRecaptureExtension + kThreatExtension, 26, 15, 7},   //
      {kFullExtension, 6, 3, 12},                            // full at the limit
      {kFullExtension, 7, 3, 6},                             // halved one ply beyond
      {kRecaptureExtension, 2, 1, 9},                        //
  };
  for (const Case& c : cases)
    EXPECT_EQ(limitExtension(c.extension, c.ply, c.iteration), c.result)
        << c.extension << " " << c.ply;
  EXPECT_EQ(lateCheckExtension(6, 3), 12);
  EXPECT_EQ(lateCheckExtension(7, 3), 6);
  EXPECT_EQ(kReduction, -12);
}

TEST(SearchRules, NullMoveDepths) {
  constexpr int R = 24;  // the default reduction of two plies
  struct Case {
    int depth, opponentNonPawnMen, result;
  };
  // The base is depth - R - one ply of 12: 47 gives 11, and 24 goes negative. Another ply comes
  // off at 48 against three men but not two, and at 84 even against one: 84 - 24 - 12 - 12 = 36.
  const Case cases[] = {
      {36, 5, 0},  {47, 5, 11}, {48, 2, 12},  {48, 3, 0},
      {83, 2, 47}, {84, 1, 36}, {120, 1, 72}, {24, 2, -12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nullMoveDepth(c.depth, R, c.opponentNonPawnMen), c.result) << c.depth;
  EXPECT_EQ(nullMoveMinPieces(23), 2);
  EXPECT_EQ(nullMoveMinPieces(24), 1);
  EXPECT_EQ(nullMoveMinPieces(100), 1);
}

TEST(SearchRules, InternalDeepeningDepths) {
  // The cases fit the smaller of depth - 24 and depth / 2, which meet at 48: 36 gives 12, 60 gives
  // 30.
  const int cases[][2] = {{25, 1}, {36, 12}, {48, 24}, {60, 30}, {120, 60}};
  for (const auto& c : cases) EXPECT_EQ(iidDepth(c[0]), c[1]) << c[0];
}

TEST(SearchRules, FutilityMargins) {
  const int cases[][2] = {{0, 112}, {12, 112}, {24, 112}, {25, 320}, {36, 320}};
  for (const auto& c : cases) EXPECT_EQ(futilityMargin(c[0]), c[1]) << c[0];
}

TEST(SearchRules, TablebasePlyLimit) {
  // The cases fit 3 * n / 4 + 2 in integers with a floor of 3: 8 gives 6 + 2 = 8, while 1 gives 2
  // and is raised to 3.
  const int cases[][2] = {{0, 3}, {1, 3}, {2, 3}, {3, 4}, {8, 8}, {20, 17}};
  for (const auto& c : cases) EXPECT_EQ(tablebasePlyLimit(c[0]), c[1]) << c[0];
}

TEST(SearchRules, DrawValueCarriesTheContemptOfTheRootSide) {
  struct Case {
    int ratingDiff, contempt;
    bool rootSideToMove;
    int value;
  };
  // A rating difference of 0 switches the contempt off. Otherwise the contempt keeps its own sign
  // when the root side is to move and is negated for the other side, so -64 becomes 64.
  const Case cases[] = {
      {0, 16, true, 0},      {0, 16, false, 0},      {200, 16, true, 16},
      {200, 16, false, -16}, {-200, -64, true, -64}, {-200, -64, false, 64},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawValue(c.ratingDiff, c.contempt, c.rootSideToMove), c.value) << c.ratingDiff;
}

TEST(NodeRecords, FlagValues) {
  EXPECT_EQ(NodeInfo::IID, 1);
  EXPECT_EQ(NodeInfo::VERIFY, 2);
  EXPECT_EQ(NodeInfo::EXACT, 4);
  EXPECT_EQ(NodeInfo::RECAPTURE | NodeInfo::CHECK | NodeInfo::PAWN | NodeInfo::FORCED |
                NodeInfo::REDUCED | NodeInfo::THREAT,
            1 | 2 | 4 | 16 | 64 | 128);
  NodeInfo fresh;
  EXPECT_EQ(fresh.pvLength, 0);
  EXPECT_EQ(fresh.cutoff, 0);
  EXPECT_TRUE(IsNull(fresh.best));
  EXPECT_EQ(fresh.splitPoint, nullptr);
  EXPECT_EQ(wasSplit(&fresh), 0);
}

}  // namespace
