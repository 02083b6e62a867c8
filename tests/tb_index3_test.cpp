// Index functions of the three-men tables, without files: worked indexes,
// every legal placement inside its file, distinct placements on distinct
// entries and symmetric placements on the same entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "tablebases/tbdescriptor.h"
#include "tablebases/tbindex3.h"
#include "tests/support/tbplacements.h"

namespace {

using namespace tb;

int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

class TbIndex3Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { VInitEnumerations(); }
};

struct Placement {
  int k1, man, k2;  // the first-named side's king and man, the bare king
};

TbIndex indexOf(int table, int side, const Placement& p, int invert = 0) {
  TbSquareList first{}, second{};
  first[kTbKingSlot] = p.k1;
  first[tbSlotOf(table == 1 ? 1 : table)] = p.man;
  second[kTbKingSlot] = p.k2;
  return PfnIndCalcFun(table, side)(first, second, kTbNoEnPassant, invert);
}

// Whether a man of the piece type (pawn 1 ... queen 5, a White pawn) on from
// attacks to, the square block standing in the way of sliders.
bool attacks(int type, int from, int to, int block) {
  const int df = tbFile(to) - tbFile(from), dr = tbRank(to) - tbRank(from);
  if (type == 1) return dr == 1 && std::abs(df) == 1;
  if (type == 2) return std::abs(df * dr) == 2;
  const bool straight = df == 0 || dr == 0, diagonal = std::abs(df) == std::abs(dr);
  if (from == to || (type == 3 && !diagonal) || (type == 4 && !straight)) return false;
  if (!straight && !diagonal) return false;
  const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
  for (int s = from + step; s != to; s += step) {
    if (s == block) return false;
  }
  return true;
}

bool legal(int table, int side, const Placement& p) {
  if (p.k1 == p.k2 || tbAdjacent(p.k1, p.k2) || p.man == p.k1 || p.man == p.k2) return false;
  if (table == 1 && (p.man < 8 || p.man > 55)) return false;
  return side == 1 || !attacks(table, p.man, p.k2, p.k1);
}

bool onOneLongDiagonal(int a, int b) {
  const bool main = tbFile(a) == tbRank(a) && tbFile(b) == tbRank(b);
  const bool anti = tbFile(a) + tbRank(a) == 7 && tbFile(b) + tbRank(b) == 7;
  return main || anti;
}

// The transforms that leave a table's positions alike: all eight without
// pawns, the mirror of the files with them.
int symmetries(int table) { return table == 1 ? 2 : 8; }

Placement apply(const Placement& p, int g) {
  return {tbtest::transformedSquare(p.k1, g), tbtest::transformedSquare(p.man, g),
          tbtest::transformedSquare(p.k2, g)};
}

int code(const Placement& p) { return p.k1 * 4096 + p.k2 * 64 + p.man; }

int canonical(int table, const Placement& p) {
  int best = code(p);
  for (int g = 1; g < symmetries(table); ++g) best = std::min(best, code(apply(p, g)));
  return best;
}

TEST_F(TbIndex3Test, WorkedIndexes) {
  EXPECT_EQ(indexOf(1, 0, {sq("a1"), sq("a2"), sq("c1")}), 0u);
  EXPECT_EQ(indexOf(5, 0, {sq("d4"), sq("a8"), sq("h8")}), 25629u);
  EXPECT_EQ(indexOf(4, 0, {sq("d4"), sq("f8"), sq("h8")}), 27035u);
}

TEST_F(TbIndex3Test, KnightTableMirrorsAndReflectsFromG7) {
  const PawnlessFrame frame(sq("g7"), sq("g4"));
  EXPECT_EQ(frame(sq("g7")), sq("b2"));
  EXPECT_EQ(frame(sq("g4")), sq("e2"));  // b5 after the mirror, above the diagonal
  const PawnlessFrame below(sq("g7"), sq("c7"));
  EXPECT_EQ(below(sq("c7")), sq("f2"));
}

TEST_F(TbIndex3Test, ColoursExchangedGiveTheTurnedBoardsIndex) {
  for (int side = 0; side < 2; ++side) {
    for (int k1 = 0; k1 < 64; ++k1) {
      for (int k2 = 0; k2 < 64; ++k2) {
        for (int pawn = 8; pawn < 56; ++pawn) {
          const Placement p{k1, pawn, k2};
          if (!legal(1, side, p)) continue;
          const Placement turned{k1 ^ 56, pawn ^ 56, k2 ^ 56};
          ASSERT_EQ(indexOf(1, side, turned, 1), indexOf(1, side, p)) << side << " " << code(p);
        }
      }
    }
  }
}

struct Survey {
  TbIndex largest = 0;
  int collisions = 0;
  int asymmetric = 0;
};

Survey survey(int table, int side) {
  Survey result;
  std::unordered_map<TbIndex, int> owner;
  for (int k1 = 0; k1 < 64; ++k1) {
    for (int k2 = 0; k2 < 64; ++k2) {
      for (int man = 0; man < 64; ++man) {
        const Placement p{k1, man, k2};
        if (!legal(table, side, p)) continue;
        const TbIndex index = indexOf(table, side, p);
        result.largest = std::max(result.largest, index);
        const auto [it, fresh] = owner.emplace(index, canonical(table, p));
        if (!fresh && it->second != canonical(table, p)) ++result.collisions;
        if (onOneLongDiagonal(k1, k2) && table != 1) continue;
        for (int g = 1; g < symmetries(table); ++g) {
          if (indexOf(table, side, apply(p, g)) != index) ++result.asymmetric;
        }
      }
    }
  }
  return result;
}

TEST_F(TbIndex3Test, LegalPlacementsFillTheirFilesExactly) {
  for (int table = 1; table <= 5; ++table) {
    for (int side = 0; side < 2; ++side) {
      const Survey s = survey(table, side);
      const TbDescriptor& d = tbDescriptors[table];
      EXPECT_EQ(s.largest + 1, d.sizes[side]) << d.name << " side " << side;
      EXPECT_EQ(s.collisions, 0) << d.name << " side " << side;
      EXPECT_EQ(s.asymmetric, 0) << d.name << " side " << side;
    }
  }
}

// Pawnless placements with both kings on one long diagonal keep their
// reflections apart: the functions do not fold them.
TEST_F(TbIndex3Test, KingsOnTheDiagonalKeepReflectionsApart) {
  const Placement p{sq("b2"), sq("b5"), sq("f6")};
  const Placement reflected{sq("b2"), sq("e2"), sq("f6")};
  EXPECT_NE(indexOf(5, 0, p), indexOf(5, 0, reflected));
  EXPECT_NE(indexOf(5, 1, p), indexOf(5, 1, reflected));
}

}  // namespace
