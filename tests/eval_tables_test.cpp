// Start-up tables of the evaluation and the cache records.

#include <gtest/gtest.h>

#include <bit>

#include "eval/evalcache.h"
#include "eval/evaltables.h"
#include "eval/scoring.h"

using namespace evaltables;

namespace {

// Builds a bitboard from square numbers, so that the expected sets can be written as squares. The
// one must be 64 bits wide, because shifting an int by 32 or more is undefined. A square listed
// twice does no harm.
uint64_t squares(std::initializer_list<int> list) {
  uint64_t set = 0;
  for (int sq : list) set |= uint64_t{1} << sq;
  return set;
}

// The tables are global and filled by Scoring::init, which runs again before every test of this
// fixture and must therefore bear repetition. The cache and counter tests at the end do without
// the fixture.
class EvalTables : public ::testing::Test {
 protected:
  void SetUp() override { Scoring::init(); }
};

struct PairCase {
  int a, b, expected;
};

TEST_F(EvalTables, DistanceAndOpposition) {
  EXPECT_EQ(distance1(A1, H8), 7);
  // The code is nonzero when the file and rank distances are both even. It is 2 for kings two
  // ranks apart on one file and 1 for the other cases, including the pair with the same square
  // twice.
  const PairCase opposition[] = {{E1, E3, 2}, {E1, E5, 1}, {E1, E4, 0}, {E1, G3, 1},
                                 {E1, E1, 1}, {E1, E2, 0}, {E1, E7, 1}, {E1, F3, 0}};
  for (const auto& c : opposition) {
    EXPECT_EQ(oppositionCode[c.a][c.b], c.expected) << c.a << " " << c.b;
  }
}

TEST_F(EvalTables, PawnSpans) {
  EXPECT_EQ(passedMaskW[D7], 0u);
  // The spans stop at rank 7 for White and rank 2 for Black, since no pawn can stand beyond them.
  // A pawn on its last rank before promotion therefore has an empty mask and counts as passed.
  EXPECT_EQ(passedMaskW[D4], squares({C5, D5, E5, C6, D6, E6, C7, D7, E7}));
  EXPECT_EQ(passedMaskB[D2], 0u);
  EXPECT_EQ(passedMaskB[A5], squares({A4, B4, A3, B3, A2, B2}));
  EXPECT_EQ(fileAheadW[E5], squares({E6, E7}));
  EXPECT_EQ(fileAheadB[E5], squares({E4, E3, E2}));
  EXPECT_EQ(adjacentAheadW[D5], squares({C6, C7, E6, E7}));
  // The support span includes the pawn's own rank and everything behind it on the neighbouring
  // files, but leaves out rank 1.
  EXPECT_EQ(supportSpanW[B3], squares({A2, A3, C2, C3}));
  EXPECT_EQ(supportSpanW[B1], 0u);
  EXPECT_EQ(supportSpanB[B8], 0u);
  // On the a-file there is one neighbour only; the set must not wrap round to the h-file.
  EXPECT_EQ(rankNeighbours[A4], squares({B4}));
}

TEST_F(EvalTables, Shields) {
  // On its first rank a king at the edge still gets three squares, as if it stood one file further
  // in. One rank up the first row shrinks to A3 and B3, and C3 moves to the second row.
  EXPECT_EQ(shieldRow1W[A1], squares({A2, B2, C2}));
  EXPECT_EQ(shieldRow1W[E1], squares({D2, E2, F2}));
  EXPECT_EQ(shieldRow1W[A2], squares({A3, B3}));
  // Rows that would lie beyond the board are empty.
  EXPECT_EQ(shieldRow1W[E8], 0u);
  EXPECT_EQ(shieldRow2W[A2], squares({A4, B4, C3}));
  EXPECT_EQ(shieldRow2W[H1], squares({G3, H3, F3}));
  EXPECT_EQ(shieldRow2W[E7], 0u);
  EXPECT_EQ(shieldRow1B[H8], squares({G7, H7, F7}));
  EXPECT_EQ(shieldRow2B[A7], squares({A5, B5, C6}));
  EXPECT_EQ(shieldRow2B[E2], 0u);
}

// Expected bits for a white pawn running against the enemy king, once with each side to move.
struct OutsideCase {
  int king, pawn;
  bool pawnToMove, kingToMove;
};

TEST_F(EvalTables, OutsideSquares) {
  // The king's distance to the promotion square is compared with the pawn's single steps. From h8
  // to a8 it is 7. A pawn on a2 needs 6, so it gets away only if it moves first, while one on a3
  // needs 5 and gets away either way. The double step is not counted.
  const OutsideCase cases[] = {
      {H8, A2, true, false}, {H8, A3, true, true}, {E4, A5, true, false}, {A8, A2, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ((outsideSquarePawnToMove[c.king] >> c.pawn) & 1, c.pawnToMove ? 1u : 0u) << c.pawn;
    EXPECT_EQ((outsideSquareKingToMove[c.king] >> c.pawn) & 1, c.kingToMove ? 1u : 0u) << c.pawn;
  }
}

TEST_F(EvalTables, KingZones) {
  EXPECT_EQ(stormZoneW[A1],
            squares({A1, A2, A3, A4, A5, B1, B2, B3, B4, B5, C1, C2, C3, D1, D2, D3}));
  EXPECT_EQ(stormZoneB[H8],
            squares({H8, H7, H6, H5, H4, G8, G7, G6, G5, G4, F8, F7, F6, E8, E7, E6}));
  // Five ranks on the king's file and both neighbours, three ranks on the files one further out.
  // In the corner, the files beyond the board are simply missing.
  EXPECT_EQ(stormZoneW[E1].bitCount(), 5 + 5 + 5 + 3 + 3);
  EXPECT_EQ(kingArea[A8], squares({A8, B8, A7, B7}));
  EXPECT_EQ(kingArea[E4].bitCount(), 9);
  EXPECT_TRUE((knightZone[G8] >> E6) & 1);
  EXPECT_TRUE((knightZone[G8] >> H5) & 1);
  EXPECT_FALSE((knightZone[G8] >> A1) & 1);
}

TEST_F(EvalTables, FileAndRankSets) {
  EXPECT_EQ(filesLeftOf[0], 0u);
  EXPECT_EQ(filesRightOf[7], 0u);
  EXPECT_EQ(filesLeftOf[3].bitCount(), 24);
  // At the edge the group of three files shifts inward and keeps its size, whereas the group of
  // three ranks is cut to two.
  EXPECT_EQ(threeFiles[0], threeFiles[1]);
  EXPECT_EQ(threeFiles[7], threeFiles[6]);
  EXPECT_EQ(threeRanks[0].bitCount(), 16);
  EXPECT_EQ(threeRanks[7].bitCount(), 16);
  EXPECT_EQ(threeRanks[4].bitCount(), 24);
  // Zero has no lowest bit but gives 0, the same as a byte with bit 0 set, so a caller has to rule
  // out zero first.
  EXPECT_EQ(lowBitOfByte[0], 0);
  EXPECT_EQ(lowBitOfByte[128], 7);
  EXPECT_EQ(lowBitOfByte[12], 2);
  EXPECT_EQ(rookFiles.bitCount(), 16);
  EXPECT_EQ(queenSideFiles | kingSideFiles, ~uint64_t{0});
}

TEST_F(EvalTables, MirroredScoreTables) {
  // Exclusive or with 56 reverses the rank and keeps the file: A1, number 0, becomes A8, number
  // 56.
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(kingActivityB[sq], kingActivityW[sq ^ 56]);
  EXPECT_EQ(passerBonus[5], 33);
  EXPECT_EQ(connectedPasserBonus[6], 25);
  EXPECT_EQ(kingSafetyScale[31], 32);
}

TEST(EvalCaches, EmptyAfterConstructionAndClear) {
  ScoringCaches caches;
  auto expectEmpty = [&]() {
    // Empty records carry a key of all ones, not zero. ASSERT leaves the lambda at the first wrong
    // record instead of reporting thousands.
    for (size_t i = 0; i < ScoringCaches::kPawnEntries; ++i) ASSERT_EQ(caches.pawn[i].key, ~0ull);
    for (size_t i = 0; i < ScoringCaches::kKingCoverEntries; ++i)
      ASSERT_EQ(caches.kingCover[i].key, ~0ull);
    for (size_t i = 0; i < ScoringCaches::kKingPawnEntries; ++i)
      ASSERT_EQ(caches.kingPawn[i].key, ~0ull);
    for (size_t i = 0; i < ScoringCaches::kEvalEntries; ++i) {
      ASSERT_EQ(caches.eval[i].hash, ~0ull);
      ASSERT_EQ(caches.eval[i].move, NullMove);
      ASSERT_EQ(caches.eval[i].score, -10000);
    }
  };
  expectEmpty();
  for (auto* table : {static_cast<void*>(caches.pawn), static_cast<void*>(caches.kingPawn),
                      static_cast<void*>(caches.kingCover), static_cast<void*>(caches.eval)}) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % ScoringCaches::kAlignment, 0u);
  }
  // One record in each of the four tables is filled, so clear has to reach every table to pass the
  // second check.
  caches.pawn[5].key = 17;
  caches.kingCover[9].key = 3;
  caches.kingPawn[100].key = 4;
  caches.eval[7] = EvalCacheEntry{12, 0x1234, 56};
  caches.clear();
  expectEmpty();
}

TEST(EvalCounters, SumAndRates) {
  ScoringCounters a, b;
  a.evalCalls = 10;
  a.evalCacheHits = 5;
  b.evalCalls = 30;
  b.lazyCutoffs = 2;
  a += b;
  EXPECT_EQ(a.evalCalls, 40u);
  EXPECT_EQ(a.lazyCutoffs, 2u);
  // The sum has 5 hits in 40 calls, which is 12.5 percent. With no calls at all the rate is 0
  // rather than a division by zero.
  EXPECT_DOUBLE_EQ(ScoringCounters::percent(a.evalCacheHits, a.evalCalls), 12.5);
  EXPECT_DOUBLE_EQ(ScoringCounters::percent(3, 0), 0.0);
  a.clear();
  EXPECT_EQ(a.evalCalls, 0u);
}

}  // namespace
