// Index functions of the six-men tables with pawns and three men against one:
// worked and largest indexes of the normal numbering and of both en-passant
// blocks, the full range and size of every member from its totals, and
// random positions of every table inside their files and alike when mirrored
// or turned with the colours.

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

class TbIndex6ThreeOnePawnsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { VInitEnumerations(); }
};

constexpr int d1 = 3, h8 = 63, b1 = 1, a3 = 16;

TEST_F(TbIndex6ThreeOnePawnsTest, WorkedAndLargestIndexes) {
  struct Case {
    const char* table;
    int side;
    std::initializer_list<const char*> first, second;
    const char* epSquare;
    TbIndex index;
  };
  const int kp = kingPairPawns(d1, h8);
  // The bishop and knight with the king pair, then the code of e5 taking d6.
  const TbIndex knightAndBishop = TbIndex(PairBasesPawns[kTbBishop][kTbKnight][kp]) +
                                  ordinal(kTbKnight, h8, d1, b1) +
                                  TbIndex(room(kTbKnight, h8, d1)) * ordinal(kTbBishop, h8, d1, a3);
  const Case cases[] = {
      {"kbnpkp", 0, {"f3", "d4", "c3", "e4"}, {"h5", "g6"}, nullptr, 4231498768},
      {"kbnpkp",
       0,
       {"d1", "a3", "b1", "e5"},
       {"h8", "d5"},
       "d6",
       TbIndex(274352986) * 47 + knightAndBishop * 14 + 3},
      // The lone pawn d4 takes e3 toward the h-file (code 10); the bishop h1
      // and the knight g1 count over what the kings, pawns, e3 and e2 leave.
      {"kbnpkp",
       1,
       {"c1", "h1", "g1", "e4"},
       {"a8", "d4"},
       "e3",
       TbIndex(81664) * 166380 + TbIndex(1574) * 46284 + 6 * 798 + 5 * 14 + 10},
      // Largest indexes of possible positions, both in the en-passant blocks.
      {"kpppkp", 0, {"d8", "f5", "f7", "h7"}, {"h8", "g5"}, "g6", 1196695342},
      {"kpppkp", 0, {"d8", "h7", "f5", "f7"}, {"h8", "g5"}, "g6", 1196695342},
      {"kpppkp", 1, {"h8", "h4", "g7", "h7"}, {"d8", "g4"}, "h3", 1348100423},
  };
  for (const Case& c : cases) {
    const int table = tableNamed(c.table);
    ASSERT_NE(table, 0) << c.table;
    EXPECT_EQ(indexOf(table, c.side, placementOf(table, c.first, c.second, c.epSquare)), c.index)
        << c.table << " side " << c.side;
  }
  EXPECT_EQ(tbDescriptors[tableNamed("kpppkp")].sizes[0], 1196695342u + 1);
  EXPECT_EQ(tbDescriptors[tableNamed("kpppkp")].sizes[1], 1348100423u + 1);
}

// With two pawns beside the advanced one the lower captures, toward the
// h-file.
TEST_F(TbIndex6ThreeOnePawnsTest, TheLowerOfTwoCapturingPawnsCaptures) {
  const int table = tableNamed("kpppkp");
  const auto p = placementOf(table, {"a1", "c5", "e5", "h2"}, {"h8", "d5"}, "d6");
  const auto q = placementOf(table, {"a1", "e5", "h2", "c5"}, {"h8", "d5"}, "d6");
  const TbIndex index = indexOf(table, 0, p);
  EXPECT_EQ(index, indexOf(table, 0, q));
  const TbIndex start = TbIndex(TripleTotalsPawns[kTbPawn][kTbPawn][kTbPawn]) * 45;
  EXPECT_EQ((index - start) % 14, 2u + 7);  // c5, file 2, toward the h-file
}

int typeOf(char c) { return std::strchr(" pnbrq", c) - " pnbrq"; }

// The full range of each side from the totals and radices, and the sizes:
// the range itself, or where it is larger, one past the last possible index.
TEST_F(TbIndex6ThreeOnePawnsTest, RangesAndSizesFollowFromTheTotals) {
  struct Larger {
    const char* table;
    int side;
    uint64_t range;
  };
  const Larger larger[] = {
      {"kpppkp", 0, 1196695344},  {"knppkp", 0, 4796630714},  {"kbppkp", 0, 4969303176},
      {"kbnpkp", 0, 12979462318}, {"kbnnkp", 0, 8146120512},  {"kbbnkp", 0, 8441899200},
      {"krppkp", 0, 4930000072},  {"krnnkp", 0, 8079921408},  {"krbnkp", 0, 17036640000},
      {"krbbkp", 0, 8677177920},  {"krrpkp", 0, 6504900876},  {"krrrkp", 0, 2749444992},
      {"kqppkp", 0, 4677702804},  {"kqnnkp", 0, 7670559744},  {"kqbnkp", 0, 16170070848},
      {"kqbbkp", 0, 8234170560},  {"kqrpkp", 0, 12557227128}, {"kqrnkp", 0, 16038467136},
      {"kqrbkp", 0, 16617173760}, {"kqrrkp", 0, 8101429056},  {"kqqpkp", 0, 5851889972},
      {"kqqrkp", 0, 7681217472},  {"kqqqkp", 0, 2343456000},  {"kbnpkn", 0, 16186826174},
      {"kqrpkn", 0, 15660233592}, {"kbnpkb", 0, 16186826174}, {"kqrpkb", 0, 15660233592},
      {"kpppkr", 1, 1827910464},  {"kbnpkr", 0, 16186826174}, {"kqrpkr", 0, 15660233592},
      {"kpppkq", 1, 1733266752},  {"kbnpkq", 0, 16186826174}, {"kqrpkq", 0, 15660233592},
  };
  for (int j = 346; j <= 440; ++j) {
    const TbDescriptor& d = tbDescriptors[j];
    const std::string name = d.name;
    const int t[3] = {typeOf(name[1]), typeOf(name[2]), typeOf(name[3])}, w = typeOf(name[5]);
    const int pawns = (t[0] == 1) + (t[1] == 1) + (t[2] == 1), pieces = 3 - pawns;
    const bool block = w == 1 && pawns > 0;
    // First-named side to move.
    uint64_t range = uint64_t(TripleTotalsPawns[t[0]][t[1]][t[2]]) * (w == 1 ? 48 - pawns : 59);
    if (block) {
      const uint64_t q = pieces == 0   ? 1806
                         : pieces == 1 ? SingleTotalsPawns[t[0]]
                                       : PairTotalsPawns[t[0]][t[1]];
      range += q * 14 * binomial(44, pawns - 1);
    }
    // Second-named side to move: the groups over the squares they leave.
    uint64_t radix = 1, unit = 1;
    int blocked = 2 + pawns + 1;
    for (int i = 0; i < pieces;) {
      int n = 1;
      while (i + n < pieces && t[i + n] == t[i]) ++n;
      radix *= binomial(64 - blocked, n);
      unit *= binomial(64 - blocked - 2, n);
      blocked += n;
      i += n;
    }
    radix *= binomial(w == 1 ? 47 : 48, pawns);
    if (block) unit *= binomial(44, pawns - 1);
    uint64_t rangeB = uint64_t(SingleTotalsPawns[w]) * radix + (block ? 1806 * 14 * unit : 0);
    uint64_t ranges[2] = {range, rangeB};
    for (int side = 0; side < 2; ++side) {
      uint64_t expected = d.sizes[side];
      for (const Larger& l : larger) {
        if (name == l.table && side == l.side) expected = l.range;
      }
      EXPECT_EQ(ranges[side], expected) << name << " side " << side;
    }
  }
}

TEST_F(TbIndex6ThreeOnePawnsTest, TablesWithoutABlockIgnoreTheEnPassantSquare) {
  for (const char* name : {"knnnkp", "kbnnkp", "kqppkn"}) {
    const int table = tableNamed(name);
    auto p = placementOf(table, {"d1", "a3", "b1", "c4"}, {"h8", "e6"});
    for (int side = 0; side < 2; ++side) {
      const TbIndex plain = indexOf(table, side, p);
      p.epSquare = side == 0 ? 44 : 20;
      EXPECT_EQ(indexOf(table, side, p), plain) << name << " side " << side;
      p.epSquare = kTbNoEnPassant;
    }
  }
}

TEST_F(TbIndex6ThreeOnePawnsTest, RandomPositionsOfEveryTable) {
  std::mt19937_64 rng(6114);
  for (int j = 346; j <= 440; ++j) {
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(tbtest::surveyRandomPositions(j, side, 40, rng), "");
    }
  }
}

}  // namespace
