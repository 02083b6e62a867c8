// Index functions of the pawnless six-men tables with two men on each side:
// worked and largest indexes, the sizes of every member from its totals, and
// random positions of every table inside their files and alike under the
// board's symmetries.

#include <gtest/gtest.h>

#include <random>

#include "tablebases/tbdescriptor.h"
#include "tests/support/tbplacements.h"

namespace {

using namespace tb;
using tbtest::indexOf;
using tbtest::placementOf;
using tbtest::tableNamed;

class TbIndex6TwoTwoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { VInitEnumerations(); }
};

struct Worked {
  const char* table;
  int side;
  std::initializer_list<const char*> first, second;
  TbIndex index;
};

TEST_F(TbIndex6TwoTwoTest, WorkedAndLargestIndexes) {
  const Worked cases[] = {
      {"kbnknn", 0, {"g6", "c4", "h2"}, {"b7", "d2", "a5"}, 1641140211},
      {"kbnknn", 1, {"g6", "c4", "h2"}, {"b7", "d2", "a5"}, 1235391079},
      {"kbnknn", 1, {"g6", "c4", "h2"}, {"b7", "a5", "d2"}, 1235391079},
      {"kbnknn", 0, {"d4", "g8", "f8"}, {"h8", "d8", "e8"}, 2744597399},
      {"krbkrb", 0, {"d4", "f8", "g8"}, {"h8", "e8", "d8"}, 5644742399},
      {"knnknn",
       0,
       {"c1", "a8", "h8"},
       {"d3", "e6", "f6"},
       294472305},  // c1 a knight's move from d3
  };
  for (const Worked& c : cases) {
    const int table = tableNamed(c.table);
    ASSERT_NE(table, 0) << c.table;
    EXPECT_EQ(indexOf(table, c.side, placementOf(table, c.first, c.second)), c.index)
        << c.table << " side " << c.side;
  }
  EXPECT_EQ(tbDescriptors[tableNamed("kbnknn")].sizes[0], 2744597399u + 1);
  EXPECT_EQ(tbDescriptors[tableNamed("krbkrb")].sizes[0], 5644742399u + 1);
}

// Every size is the side to move's pair total, less the last king pair's
// block where two men of different types would share a square, times the
// other side's radix.
TEST_F(TbIndex6TwoTwoTest, SizesFollowFromThePairTotals) {
  auto typeOf = [](char c) { return c == 'n' ? 2 : c == 'b' ? 3 : c == 'r' ? 4 : 5; };
  for (int j = 146; j <= 200; ++j) {
    const char* name = tbDescriptors[j].name;
    const int x1 = typeOf(name[1]), x2 = typeOf(name[2]), y1 = typeOf(name[4]),
              y2 = typeOf(name[5]);
    const auto size = [](int m1, int m2, int o1, int o2) {
      const bool shared = (m1 == 3 && m2 == 2) || (m1 == 5 && m2 == 4);
      return uint64_t(PairTotalsPawnless[m1][m2] - (shared ? 1 : 0)) * (o1 == o2 ? 1770 : 3540);
    };
    EXPECT_EQ(tbDescriptors[j].sizes[0], size(x1, x2, y1, y2)) << name;
    EXPECT_EQ(tbDescriptors[j].sizes[1], size(y1, y2, x1, x2)) << name;
  }
}

TEST_F(TbIndex6TwoTwoTest, EnPassantSquareAndInvertFlagChangeNothing) {
  const int table = tableNamed("kqrkqb");
  tbtest::TbPlacement p = placementOf(table, {"e3", "a8", "b2"}, {"f5", "c6", "h1"});
  for (int side = 0; side < 2; ++side) {
    const TbIndex plain = indexOf(table, side, p);
    tbtest::TbPlacement q = p;
    q.epSquare = 43;
    q.invert = 1;
    EXPECT_EQ(indexOf(table, side, q), plain) << side;
  }
}

TEST_F(TbIndex6TwoTwoTest, RandomPositionsOfEveryTable) {
  std::mt19937_64 rng(6111);
  for (int j = 146; j <= 200; ++j) {
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(tbtest::surveyRandomPositions(j, side, 40, rng), "");
    }
  }
}

}  // namespace
