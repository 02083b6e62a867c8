// Index functions of the pawnless six-men tables with three men against one:
// the check values of every variant, the sizes of every member from its
// totals, and random positions of every table inside their files and alike
// under the board's symmetries.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tablebases/tbdescriptor.h"
#include "tests/support/tbplacements.h"

namespace {

using namespace tb;
using tbtest::indexOf;
using tbtest::placementOf;
using tbtest::tableNamed;

class TbIndex6ThreeOneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { VInitEnumerations(); }
};

TEST_F(TbIndex6ThreeOneTest, CheckValuesOfEachVariant) {
  struct Case {
    const char* table;
    std::initializer_list<const char*> first, second;
    TbIndex w, b;
  };
  const Case cases[] = {
      {"kbbbkn", {"c3", "f1", "d6", "h8"}, {"b7", "e8"}, 685452242, 448027916},
      {"kbbbkn", {"c3", "h8", "f1", "d6"}, {"b7", "e8"}, 685452242, 448027916},
      {"krrnkq", {"h2", "a3", "c7", "e1"}, {"e6", "g4"}, 318255332, 2493952299},
      {"krrnkq", {"h2", "c7", "a3", "e1"}, {"e6", "g4"}, 318255332, 2493952299},
      {"kbnnkr", {"c2", "f3", "a5", "g7"}, {"h8", "d4"}, 1606355147, 180346793},
      {"kbnnkr", {"c2", "f3", "g7", "a5"}, {"h8", "d4"}, 1606355147, 180346793},
      {"kqrnkb", {"e3", "a8", "b2", "h1"}, {"f5", "c6"}, 4394194312, 5062687996},
  };
  for (const Case& c : cases) {
    const int table = tableNamed(c.table);
    ASSERT_NE(table, 0) << c.table;
    const auto p = placementOf(table, c.first, c.second);
    EXPECT_EQ(indexOf(table, 0, p), c.w) << c.table;
    EXPECT_EQ(indexOf(table, 1, p), c.b) << c.table;
  }
}

int typeOf(char c) { return std::strchr(" pnbrq", c) - " pnbrq"; }

// W: the triple total, less the values of men of different types on one
// square in the last king pair, times 59; B: the lone man's total times the
// radix of the three men over the 61 free squares.
TEST_F(TbIndex6ThreeOneTest, SizesFollowFromTheTotals) {
  struct Short {
    const char* men;
    int d;
  };
  const Short shorter[] = {{"bnn", 2}, {"bbn", 2}, {"rnn", 1},  {"rbb", 1},
                           {"qnn", 1}, {"qbb", 1}, {"qrr", 2},  {"qqr", 2},
                           {"rbn", 2}, {"qbn", 2}, {"qrn", 60}, {"qrb", 61}};
  for (int j = 266; j <= 345; ++j) {
    const TbDescriptor& d = tbDescriptors[j];
    const std::string name = d.name, men = name.substr(1, 3);
    const int x1 = typeOf(men[0]), x2 = typeOf(men[1]), x3 = typeOf(men[2]), w = typeOf(name[5]);
    int64_t lost = 0;
    for (const Short& s : shorter) lost += men == s.men ? s.d : 0;
    const uint64_t radix = x1 == x2 && x2 == x3 ? 35990 : x1 == x2 || x2 == x3 ? 107970 : 215940;
    EXPECT_EQ(d.sizes[0], uint64_t(TripleTotalsPawnless[x1][x2][x3] - lost) * 59) << name;
    EXPECT_EQ(d.sizes[1], uint64_t(SingleTotalsPawnless[w]) * radix) << name;
  }
}

TEST_F(TbIndex6ThreeOneTest, EnPassantSquareAndInvertFlagChangeNothing) {
  const int table = tableNamed("kqrnkb");
  auto p = placementOf(table, {"e3", "a8", "b2", "h1"}, {"f5", "c6"});
  p.first[1] = p.second[4] = 17;  // slots no man of the table uses
  p.epSquare = 44;
  p.invert = 1;
  EXPECT_EQ(indexOf(table, 0, p), 4394194312u);
  EXPECT_EQ(indexOf(table, 1, p), 5062687996u);
}

TEST_F(TbIndex6ThreeOneTest, RandomPositionsOfEveryTable) {
  std::mt19937_64 rng(6113);
  for (int j = 266; j <= 345; ++j) {
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(tbtest::surveyRandomPositions(j, side, 40, rng), "");
    }
  }
}

}  // namespace
