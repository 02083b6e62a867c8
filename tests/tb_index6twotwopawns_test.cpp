// Index functions of the six-men tables with pawns and two men on each side:
// worked indexes of the normal numbering and of every en-passant form, the
// sizes of every member from its totals, and random positions of every table
// inside their files and alike when mirrored or turned with the colours.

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

class TbIndex6TwoTwoPawnsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { VInitEnumerations(); }
};

struct Worked {
  const char* table;
  int side;
  std::initializer_list<const char*> first, second;
  const char* epSquare;
  TbIndex index;
};

TEST_F(TbIndex6TwoTwoPawnsTest, WorkedIndexes) {
  const Worked cases[] = {
      {"kbpknp", 0, {"g3", "e4", "b5"}, {"c7", "f6", "d6"}, nullptr, 4136167309},
      {"kbpknp", 0, {"g3", "e4", "e5"}, {"c7", "h6", "d5"}, "d6", 13384195346},  // form 3
      {"kbpknp", 1, {"c2", "f1", "g4"}, {"e6", "b5", "a5"}, nullptr, 4769613692},
      {"kbpknp", 1, {"f2", "h3", "b4"}, {"e6", "d5", "c4"}, "b3", 12949792357},  // form 5
      // Both pawns beside the advanced one: the lower captures (form 1).
      {"kppkpp", 0, {"b1", "c5", "e5"}, {"g8", "d5", "h7"}, "d6", 1873003338},
      {"kppkpp", 0, {"b1", "e5", "c5"}, {"g8", "h7", "d5"}, "d6", 1873003338},
  };
  for (const Worked& c : cases) {
    const int table = tableNamed(c.table);
    ASSERT_NE(table, 0) << c.table;
    EXPECT_EQ(indexOf(table, c.side, placementOf(table, c.first, c.second, c.epSquare)), c.index)
        << c.table << " side " << c.side;
  }
}

// The forms of the block the worked member leaves out: the knight and its
// king pair with the other side's idle pawn, and the king pair alone with
// the other side's piece and the side to move's idle pawn.
TEST_F(TbIndex6TwoTwoPawnsTest, EnPassantFormsOfTwoPawnsAgainstAPieceAndAPawn) {
  const int table = tableNamed("knpkpp");
  const TbIndex a1 = 0, b1 = 1, h8 = 63;
  // e5 takes d6 toward the a-file (code 3); a7 counts over the squares e5,
  // d5, d6 and d7 leave: 48 - 8 - 3.
  const TbIndex s1 =
      SingleBasesPawns[kTbKnight][kingPairPawns(a1, h8)] + ordinal(kTbKnight, h8, a1, b1);
  const TbIndex w = TbIndex(4648581) * 1081 + s1 * 616 + 37 * 14 + 3;
  EXPECT_EQ(indexOf(table, 0, placementOf(table, {"a1", "b1", "e5"}, {"h8", "d5", "a7"}, "d6")), w);
  // d4 takes e3 toward the h-file (code 10); the knight b1 has nothing below
  // it; h7 counts over what d4, e4, e3 and e2 leave: 55 - 8 - 4.
  const TbIndex b = TbIndex(1806671) * 2714 + TbIndex(1579) * 35112 + 1 * 616 + 43 * 14 + 10;
  EXPECT_EQ(indexOf(table, 1, placementOf(table, {"h1", "b1", "e4"}, {"a8", "h7", "d4"}, "e3")), b);
}

// A pawn on the h-file four ranks below an en-passant square on the a-file is
// no capturer, though the square numbers differ by 9: the pawn beside the
// advanced one captures, and the other is numbered as the remaining pawn.
TEST_F(TbIndex6TwoTwoPawnsTest, CaptureFilesDoNotWrap) {
  const int table = tableNamed("kppkpp");
  const TbIndex e0 = TbIndex(PairTotalsPawns[kTbPawn][kTbPawn]) * 1035;
  const TbIndex kp = kingPairPawns(3, 63);  // d1, h8
  // b5 captures toward the a-file (code 0); h4 gives 31 - 8, v for h7 = 42.
  const TbIndex expected = e0 + ((kp * 43 + 42) * 44 + 23) * 14 + 0;
  const auto p = placementOf(table, {"d1", "h4", "b5"}, {"h8", "a5", "h7"}, "a6");
  EXPECT_EQ(indexOf(table, 0, p), expected);
  EXPECT_LT(indexOf(table, 0, p), tbDescriptors[table].sizes[0]);
  // The same on the h-file, and with Black's pawns (down the board).
  const auto q = placementOf(table, {"d1", "a4", "g5"}, {"h8", "h5", "a7"}, "h6");
  EXPECT_LT(indexOf(table, 0, q), tbDescriptors[table].sizes[0]);
  const int knpkpp = tableNamed("knpkpp");
  const auto r = placementOf(knpkpp, {"e1", "c1", "b4"}, {"e8", "a4", "h5"}, "a3");
  EXPECT_LT(indexOf(knpkpp, 1, r), tbDescriptors[knpkpp].sizes[1]);
}

int typeOf(char c) { return std::strchr(" pnbrq", c) - " pnbrq"; }

// The range of one side: the side to move's pair total times the other
// side's radix, and the en-passant block of tables with a pawn on each side.
uint64_t rangeOf(const std::string& mover, const std::string& other, bool moverFirst) {
  const int m1 = typeOf(mover[0]), m2 = typeOf(mover[1]);
  const int o1 = typeOf(other[0]), o2 = typeOf(other[1]);
  const int n = (m1 == 1) + (m2 == 1);
  uint64_t r = o1 == 1 ? (48 - n) * (47 - n) / 2 : o2 == 1 ? (48 - n) * 59 : o1 == o2 ? 1770 : 3540;
  uint64_t range = uint64_t(PairTotalsPawns[m1][m2]) * r;
  if (n == 0 || (o2 != 1)) return range;
  if (m1 == 1) return range + (moverFirst ? 1806 * 26488 : 1806 * 35112);
  return range + uint64_t(SingleTotalsPawns[m1]) * (o1 == 1 ? 616 : 798);
}

TEST_F(TbIndex6TwoTwoPawnsTest, SizesFollowFromTheTotals) {
  struct Short {
    const char* table;
    int side;
    uint64_t by;
  };
  const Short shorter[] = {
      {"kppkpp", 0, 1},      {"kbnkpp", 0, 1128},   {"kbnknp", 0, 2832}, {"kbnkbp", 0, 2832},
      {"krpkpp", 0, 1232},   {"krrkpp", 0, 131976}, {"kqpkpp", 0, 1232}, {"kqrkpp", 0, 138744},
      {"kqrknp", 0, 2832},   {"kqrkbp", 0, 2832},   {"kqrkrp", 0, 2832}, {"kqrkqp", 0, 2832},
      {"kqqkpp", 0, 129720}, {"krpkbn", 1, 2832},   {"kqpkbn", 1, 2832}, {"krnkrp", 1, 54},
      {"krbkrp", 1, 54},     {"krrkrp", 1, 54},     {"kqnkrp", 1, 54},   {"kqnkqp", 1, 54},
      {"kqbkrp", 1, 54},     {"kqbkqp", 1, 54},     {"kqrkrp", 1, 54},   {"kqrkqp", 1, 54},
      {"kqqkrp", 1, 54},     {"kqqkqp", 1, 54},
  };
  for (int j = 201; j <= 265; ++j) {
    const TbDescriptor& d = tbDescriptors[j];
    const std::string name = d.name;
    const std::string first = name.substr(1, 2), second = name.substr(4, 2);
    for (int side = 0; side < 2; ++side) {
      const int fileSide = d.fileSide(side);  // symmetric tables share side 0's file
      uint64_t by = 0;
      for (const Short& s : shorter) by += name == s.table && fileSide == s.side ? s.by : 0;
      const uint64_t range =
          d.symmetric() || side == 0 ? rangeOf(first, second, true) : rangeOf(second, first, false);
      EXPECT_EQ(d.sizes[side], range - by) << name << " side " << side;
    }
  }
}

TEST_F(TbIndex6TwoTwoPawnsTest, RandomPositionsOfEveryTable) {
  std::mt19937_64 rng(6112);
  for (int j = 201; j <= 265; ++j) {
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(tbtest::surveyRandomPositions(j, side, 60, rng), "");
    }
  }
}

}  // namespace
