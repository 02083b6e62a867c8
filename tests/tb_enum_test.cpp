// Enumeration tables of the tablebase index functions: the built numbers are
// pinned by check values, and the fixed tables by their defining squares.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tablebases/tbenum.h"

namespace {

using namespace tb;

// Checks the enumeration tables that turn king pairs and the men beside them into index numbers.
// One build by the fixture fills global tables that the tests then read, so they share state and
// none may alter it. The tests go from how many squares a man may take beside a king, through the
// totals and bases, to the king pair numbers and the board transforms. Squares run from a1 = 0 to
// h8 = 63, so "e4" is 3 * 8 + 4 = 28.
int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

class TbEnumTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { VInitEnumerations(); }
};

// A count leaves out the king's own square and those from which the man would attack it next to
// the king or by a knight's jump. Beside e4 a knight keeps 64 - 1 - 8 = 55 and a bishop 64 - 1 - 4
// = 59, as sliders lose only the adjacent squares. Pawns start from the 48 squares of ranks 2-7:
// type 0 loses just e4 (47), type 1 also d3 and f3 (45).
TEST_F(TbEnumTest, SquareCountsBesideA1AndE4) {
  const int a1[] = {48, 48, 61, 62, 61, 60};
  const int e4[] = {47, 45, 55, 59, 59, 55};
  for (int t = 0; t < kTbManTypes; ++t) {
    EXPECT_EQ(SquareCounts[t][sq("a1")], a1[t]) << "type " << t;
    EXPECT_EQ(SquareCounts[t][sq("e4")], e4[t]) << "type " << t;
  }
}

TEST_F(TbEnumTest, SingleTotals) {
  const int64_t pawns[] = {84012, 81664, 102748, 106500, 105684, 100212};
  for (int t = 0; t < kTbManTypes; ++t) EXPECT_EQ(SingleTotalsPawns[t], pawns[t]) << t;
  // These begin at type 2, hence the t - 2 below: pawns have no pawnless table.
  const int64_t pawnless[] = {26282, 27243, 27036, 25635};
  for (int t = 2; t < kTbManTypes; ++t) EXPECT_EQ(SingleTotalsPawnless[t], pawnless[t - 2]) << t;
}

TEST_F(TbEnumTest, PairAndTripleTotals) {
  struct Case {
    const char* what;
    int64_t actual, expected;
  };
  const Case cases[] = {
      {"pawns 0 0", PairTotalsPawns[0][0], 1912372},
      {"pawns 1 1", PairTotalsPawns[1][1], 1806671},
      {"pawns 2 1", PairTotalsPawns[2][1], 4648581},
      {"pawns 2 2", PairTotalsPawns[2][2], 2874826},
      {"pawns 5 5", PairTotalsPawns[5][5], 2732826},
      {"pawnless 2 2", PairTotalsPawnless[2][2], 735304},
      {"pawnless 3 2", PairTotalsPawnless[3][2], 1550621},
      {"pawnless 5 5", PairTotalsPawnless[5][5], 699072},
      {"pawns 0 0 0", TripleTotalsPawns[0][0][0], 28388716},
      {"pawns 1 1 1", TripleTotalsPawns[1][1][1], 26061704},
      {"pawns 5 4 3", TripleTotalsPawns[5][4][3], 346191120},
      {"pawnless 2 2 2", TripleTotalsPawnless[2][2][2], 13486227},
      {"pawnless 5 5 5", TripleTotalsPawnless[5][5][5], 12489057},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// A base is the sum of the square counts of the king pairs before it. The first pairs have both
// kings on the first rank, where no pawn can attack, so each adds 48.
TEST_F(TbEnumTest, SingleBasesOfThePawnStartAsTheOrdinalsRun) {
  const int32_t first[] = {0, 48, 96, 144, 192};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SingleBasesPawns[1][i], first[i]);
}

TEST_F(TbEnumTest, OnlyListedCombinationsHaveBases) {
  int pairs = 0, pawnlessPairs = 0, triples = 0, pawnlessTriples = 0;
  for (int i = 0; i < kTbManTypes; ++i) {
    for (int j = 0; j < kTbManTypes; ++j) {
      pairs += PairBasesPawns[i][j] != nullptr;
      pawnlessPairs += PairBasesPawnless[i][j] != nullptr;
      for (int k = 0; k < kTbManTypes; ++k) {
        triples += TripleBasesPawns[i][j][k] != nullptr;
        pawnlessTriples += TripleBasesPawnless[i][j][k] != nullptr;
      }
    }
  }
  // Types 1 to 5 in descending order, repeats allowed, give 15 pairs, and 0 0 makes 16; triples
  // likewise give 35 + 1.
  EXPECT_EQ(pairs, 16);
  EXPECT_EQ(pawnlessPairs, 10);
  EXPECT_EQ(triples, 36);
  EXPECT_EQ(pawnlessTriples, 20);
  EXPECT_EQ(PairBasesPawns[2][0], nullptr);
  EXPECT_EQ(SingleBasesPawnless[1], nullptr);
}

TEST_F(TbEnumTest, KingPairNumbers) {
  struct Case {
    const KingPairTable& table;
    const char *row, *column;
    int expected;
  };
  // Cells stay empty for touching or equal squares and for rows outside files a-d with pawns, or
  // outside the triangle a1-d1-d4 without. The 207 is 33 + 3 * 58: a1 pairs only with squares on
  // or below its diagonal, then b1, c1 and d1 with 58 each.
  const Case cases[] = {
      {KingPairIndexPawns, "a1", "b2", kNoKingPair},
      {KingPairIndexPawns, "a1", "a1", kNoKingPair},
      {KingPairIndexPawns, "a1", "c1", 0},
      {KingPairIndexPawns, "a1", "d1", 1},
      {KingPairIndexPawns, "e1", "a1", kNoKingPair},
      {KingPairIndexPawnless, "b2", "a3", kNoKingPair},
      {KingPairIndexPawnless, "b2", "c1", kNoKingPair},
      {KingPairIndexPawnless, "b2", "d1", 207},
      {KingPairIndexPawnless, "a2", "d1", kNoKingPair},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table[sq(c.row)][sq(c.column)], c.expected) << c.row << " " << c.column;
  }
}

TEST_F(TbEnumTest, KingPairsAreNumberedWithoutGaps) {
  for (auto [table, count] : {std::pair{&KingPairIndexPawns, kKingPairsPawns},
                              std::pair{&KingPairIndexPawnless, kKingPairsPawnless}}) {
    std::vector<int> seen(count, 0);
    int last = -1;
    for (int r = 0; r < 64; ++r) {
      for (int k = 0; k < 64; ++k) {
        const int n = (*table)[r][k];
        if (n == kNoKingPair) continue;
        // Demanding exactly the next number rules out gaps, repeats and any other order in one
        // check.
        ASSERT_EQ(n, last + 1);
        last = n;
      }
    }
    EXPECT_EQ(last + 1, count);
  }
}

TEST_F(TbEnumTest, FixedTransforms) {
  EXPECT_EQ(MirrorMaskPawns[sq("d5")], 0);
  EXPECT_EQ(MirrorMaskPawns[sq("e2")], 7);
  EXPECT_EQ(MirrorMaskPawnless[sq("g7")], 63);
  EXPECT_EQ(MirrorMaskPawnless[sq("b6")], 56);
  // Masks are applied by exclusive or: 7 flips the files, 56 the ranks and 63 both, so g7 = 54
  // becomes 54 ^ 63 = 9, which is b2.
  EXPECT_EQ(sq("g7") ^ MirrorMaskPawnless[sq("g7")], sq("b2"));
  EXPECT_EQ(DiagonalReflect[sq("c1")], sq("a3"));
  EXPECT_EQ(InvertMask[1], 56u);
  int triangle = 0;
  for (int s = 0; s < 64; ++s) triangle += DiagonalTests[0][s];
  EXPECT_EQ(triangle, 10);
  EXPECT_EQ(DiagonalTests[1][sq("c3")], 0);
  EXPECT_EQ(DiagonalTests[2][sq("c1")], 1);
  EXPECT_EQ(DiagonalTests[2][sq("a3")], 0);
}

TEST_F(TbEnumTest, SquaresTakenFromAKingOnE4) {
  const int e4 = sq("e4");
  for (const char* s : {"d2", "f2", "c3", "g3", "c5", "g5", "d6", "f6"}) {
    EXPECT_EQ(SquareOrdinals[kTbKnight][e4][sq(s)], kNoOrdinal) << s;
  }
  EXPECT_NE(SquareOrdinals[kTbKnight][e4][sq("e2")], kNoOrdinal);
  EXPECT_EQ(SquareOrdinals[kTbPawn][e4][sq("d3")], kNoOrdinal);
  EXPECT_EQ(SquareOrdinals[kTbPawn][e4][sq("f3")], kNoOrdinal);
  EXPECT_NE(SquareOrdinals[kTbPawnNotToMove][e4][sq("d3")], kNoOrdinal);
  EXPECT_EQ(SquareOrdinals[kTbPawnNotToMove][e4][sq("e8")], kNoOrdinal);
  EXPECT_EQ(SquareOrdinals[kTbQueen][e4][e4], kNoOrdinal);
}

TEST_F(TbEnumTest, BuildingTwiceChangesNothing) {
  const int32_t* before = SingleBasesPawns[1];
  const int64_t total = TripleTotalsPawns[5][4][3];
  VInitEnumerations();
  // Comparing the pointer, not the contents, shows that the second call leaves the base table
  // where it was.
  EXPECT_EQ(SingleBasesPawns[1], before);
  EXPECT_EQ(TripleTotalsPawns[5][4][3], total);
}

}  // namespace
