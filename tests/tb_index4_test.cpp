// Index functions of the four-men tables, without files: worked indexes, and
// for every table and side over all legal placements: each inside its file,
// distinct placements on distinct entries, symmetric placements, exchanged
// equal men and (with pawns) the turned board with the invert flag on the
// same entry. The en-passant block of "kpkp" gets the same checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tablebases/tbdescriptor.h"
#include "tablebases/tbindex4.h"
#include "tests/support/tbplacements.h"

namespace {

using namespace tb;

int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

constexpr int kNone = -1;

// A table of four men as its name reads: the first-named side's men X and Y
// (Y on the second side in tables of one man each).
struct Shape {
  int table, x, y;
  bool twoMen;  // "kxyk": both men on the first-named side
  bool pawns() const { return y == kTbPawn; }
  bool equalMen() const { return twoMen && x == y; }
};

int typeOfLetter(char c) { return int(std::string(" pnbrq").find(c)); }

Shape shapeOf(int table) {
  const std::string name = tbDescriptors[table].name;
  const bool twoMen = name[2] != 'k';
  return {table, typeOfLetter(name[1]), typeOfLetter(twoMen ? name[2] : name[3]), twoMen};
}

// Kings k1 and k2 of the first and second list; a the first-named side's X,
// b its Y or the second side's man.
struct Placement {
  int k1, a, k2, b;
  int ep = kTbNoEnPassant;
};

TbIndex indexOf(const Shape& s, int side, const Placement& p, int invert = 0,
                bool swapEqual = false) {
  TbSquareList first{}, second{};
  first[kTbKingSlot] = p.k1;
  second[kTbKingSlot] = p.k2;
  first[tbSlotOf(s.x)] = swapEqual ? p.b : p.a;
  if (s.equalMen()) {
    first[tbSlotOf(s.x) + 1] = swapEqual ? p.a : p.b;
  } else {
    (s.twoMen ? first : second)[tbSlotOf(s.y)] = p.b;
  }
  return PfnIndCalcFun(s.table, side)(first, second, p.ep, invert);
}

// Whether a man of the type on from attacks to, the blockers standing in the
// way of sliders; pawns of the first-named side move up, the others down.
bool attacks(int type, bool up, int from, int to, std::initializer_list<int> blockers) {
  const int df = tbFile(to) - tbFile(from), dr = tbRank(to) - tbRank(from);
  if (type == kTbPawn) return dr == (up ? 1 : -1) && std::abs(df) == 1;
  if (type == kTbKnight) return std::abs(df * dr) == 2;
  const bool straight = df == 0 || dr == 0, diagonal = std::abs(df) == std::abs(dr);
  if ((type == kTbBishop && !diagonal) || (type == kTbRook && !straight)) return false;
  if (!straight && !diagonal) return false;
  const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
  for (int s = from + step; s != to; s += step) {
    for (int b : blockers) {
      if (s == b) return false;
    }
  }
  return true;
}

bool onPawnRanks(int s) { return s >= 8 && s < 56; }

// Inside the functions' domain: kings apart, men on distinct squares, pawns
// on ranks 2-7, the side not to move not in check.
bool legal(const Shape& s, int side, const Placement& p) {
  const int sqs[] = {p.k1, p.a, p.k2, p.b};
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      if (sqs[i] == sqs[j]) return false;
    }
  }
  if (tbAdjacent(p.k1, p.k2)) return false;
  if ((s.x == kTbPawn && !onPawnRanks(p.a)) || (s.y == kTbPawn && !onPawnRanks(p.b))) return false;
  if (side == 0) {
    if (attacks(s.x, true, p.a, p.k2, {p.k1, p.b})) return false;
    return !s.twoMen || !attacks(s.y, true, p.b, p.k2, {p.k1, p.a});
  }
  return s.twoMen || !attacks(s.y, false, p.b, p.k1, {p.k2, p.a});
}

Placement apply(const Placement& p, int g) {
  const int ep = p.ep == kTbNoEnPassant ? p.ep : tbtest::transformedSquare(p.ep, g);
  return {tbtest::transformedSquare(p.k1, g), tbtest::transformedSquare(p.a, g),
          tbtest::transformedSquare(p.k2, g), tbtest::transformedSquare(p.b, g), ep};
}

// The colours exchanged: every square turned over, read with the invert flag.
Placement turned(const Placement& p) {
  const int ep = p.ep == kTbNoEnPassant ? p.ep : p.ep ^ kTbTurnBoard;
  return {p.k1 ^ kTbTurnBoard, p.a ^ kTbTurnBoard, p.k2 ^ kTbTurnBoard, p.b ^ kTbTurnBoard, ep};
}

bool onOneLongDiagonal(int a, int b) {
  const bool main = tbFile(a) == tbRank(a) && tbFile(b) == tbRank(b);
  const bool anti = tbFile(a) + tbRank(a) == 7 && tbFile(b) + tbRank(b) == 7;
  return main || anti;
}

// Without pawns all eight transforms of the board, with them the mirror of
// the files.
int symmetries(const Shape& s) { return s.pawns() ? 2 : 8; }

uint32_t code(const Shape& s, const Placement& p) {
  int a = p.a, b = p.b;
  if (s.equalMen() && b < a) std::swap(a, b);
  return uint32_t(((p.k1 * 64 + p.k2) * 64 + a) * 64 + b);
}

uint32_t canonical(const Shape& s, const Placement& p) {
  uint32_t best = code(s, p);
  for (int g = 1; g < symmetries(s); ++g) best = std::min(best, code(s, apply(p, g)));
  return best;
}

// The mover's king on one square of each class: files a-d with pawns, the
// triangle a1-d1-d4 without; every placement is a transform of one of these.
bool representativeKing(const Shape& s, int king) {
  return s.pawns() ? tbFile(king) <= 3 : DiagonalTests[0][king] != 0;
}

struct Survey {
  uint64_t placements = 0;
  TbIndex largest = 0;
  int outside = 0, collisions = 0, asymmetric = 0, swapped = 0, inverted = 0;
};

class Checker {
 public:
  Checker(const Shape& shape, int side) : s_(shape), side_(side), size_(sizeOf()) {
    owner_.assign(size_, kNoOwner);
  }

  void check(const Placement& p) {
    const TbIndex index = indexOf(s_, side_, p);
    ++result_.placements;
    result_.largest = std::max(result_.largest, index);
    if (index >= size_) {
      ++result_.outside;
      return;
    }
    const uint32_t c = canonical(s_, p);
    if (owner_[index] == kNoOwner) owner_[index] = c;
    if (owner_[index] != c) ++result_.collisions;
    if (s_.equalMen() && indexOf(s_, side_, p, 0, true) != index) ++result_.swapped;
    if (s_.pawns() || p.ep != kTbNoEnPassant) {
      if (indexOf(s_, side_, turned(p), 1) != index) ++result_.inverted;
    } else if (indexOf(s_, side_, {p.k1, p.a, p.k2, p.b, sq("e3")}, 1) != index) {
      ++result_.inverted;  // the pawnless ignore both
    }
    if (!s_.pawns() && onOneLongDiagonal(p.k1, p.k2)) return;
    for (int g = 1; g < symmetries(s_); ++g) {
      if (indexOf(s_, side_, apply(p, g)) != index) ++result_.asymmetric;
    }
  }

  const Survey& result() const { return result_; }

 private:
  static constexpr uint32_t kNoOwner = ~0u;
  uint64_t sizeOf() const { return tbDescriptors[s_.table].sizes[side_]; }

  const Shape s_;
  const int side_;
  const uint64_t size_;
  std::vector<uint32_t> owner_;
  Survey result_;
};

Survey surveyOrdinary(const Shape& s, int side) {
  Checker checker(s, side);
  for (int mover = 0; mover < 64; ++mover) {
    if (!representativeKing(s, mover)) continue;
    for (int other = 0; other < 64; ++other) {
      if (other == mover || tbAdjacent(mover, other)) continue;
      for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
          const Placement p =
              side == 0 ? Placement{mover, a, other, b} : Placement{other, a, mover, b};
          if (legal(s, side, p)) checker.check(p);
        }
      }
    }
  }
  return checker.result();
}

// "kpkp" positions with a capture en passant open to the side to move: its
// pawn on the fifth rank as it moves, the enemy pawn beside it after a double
// step over two empty squares.
Survey surveyEnPassant(const Shape& s, int side) {
  Checker checker(s, side);
  const int forward = side == 0 ? 8 : -8;
  for (int capturer = 8; capturer < 56; ++capturer) {
    if (tbRank(capturer) != (side == 0 ? 4 : 3)) continue;
    for (int direction : {-1, 1}) {
      const int file = tbFile(capturer) + direction;
      if (file < 0 || file > 7) continue;
      const int captured = capturer + direction, target = captured + forward;
      for (int k1 = 0; k1 < 64; ++k1) {
        for (int k2 = 0; k2 < 64; ++k2) {
          if (k1 == target || k2 == target || k1 == target + forward || k2 == target + forward)
            continue;
          Placement p = side == 0 ? Placement{k1, capturer, k2, captured}
                                  : Placement{k1, captured, k2, capturer};
          if (!legal(s, side, p)) continue;
          p.ep = target;
          checker.check(p);
        }
      }
    }
  }
  return checker.result();
}

class TbIndex4Test : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { VInitEnumerations(); }
};

// Each W file ends just after its last legal position's entry, each B file
// holds the function's whole range.
TEST_P(TbIndex4Test, LegalPlacementsFillTheirFiles) {
  const Shape s = shapeOf(GetParam());
  const TbDescriptor& d = tbDescriptors[s.table];
  for (int side = 0; side < 2; ++side) {
    const Survey r = surveyOrdinary(s, side);
    const std::string what = std::string(d.name) + " side " + std::to_string(side);
    EXPECT_GT(r.placements, 0u) << what;
    EXPECT_EQ(r.outside, 0) << what;
    EXPECT_EQ(r.collisions, 0) << what;
    EXPECT_EQ(r.asymmetric, 0) << what;
    EXPECT_EQ(r.swapped, 0) << what;
    EXPECT_EQ(r.inverted, 0) << what;
    if (s.table != 6) {
      if (side == 0) {
        EXPECT_EQ(r.largest + 1, d.sizes[0]) << what;
      } else {
        EXPECT_LE(r.largest + 1, d.sizes[1]) << what;
      }
    } else {
      EXPECT_LT(r.largest, kKpkpEnPassantBase) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FourMen, TbIndex4Test, ::testing::Range(6, 36), [](const auto& testCase) {
  return std::string(tbDescriptors[testCase.param].name);
});

TEST(TbIndex4EnPassantTest, TheBlockFollowsEveryOtherPositionOfKpkp) {
  VInitEnumerations();
  const Shape s = shapeOf(6);
  for (int side = 0; side < 2; ++side) {
    const Survey r = surveyEnPassant(s, side);
    EXPECT_GT(r.placements, 0u) << side;
    EXPECT_EQ(r.outside, 0) << side;
    EXPECT_EQ(r.collisions, 0) << side;
    EXPECT_EQ(r.asymmetric, 0) << side;
    EXPECT_EQ(r.inverted, 0) << side;
    EXPECT_EQ(r.largest + 1, tbDescriptors[6].sizes[side]) << side;
  }
}

// Only the kings and the capturing pawn's file and direction count.
TEST(TbIndex4EnPassantTest, TheCapturedPawnsSquareDoesNotCount) {
  VInitEnumerations();
  const Shape s = shapeOf(6);
  const Placement e5d5{sq("a1"), sq("e5"), sq("h8"), sq("d5"), sq("d6")};
  const Placement e5d5KingsElsewhere{sq("a1"), sq("e5"), sq("h7"), sq("d5"), sq("d6")};
  const Placement e5f5{sq("a1"), sq("e5"), sq("h8"), sq("f5"), sq("f6")};
  EXPECT_NE(indexOf(s, 0, e5d5), indexOf(s, 0, e5d5KingsElsewhere));
  EXPECT_EQ(indexOf(s, 0, e5f5), indexOf(s, 0, e5d5) + 8);
}

TEST(TbIndex4WorkedTest, IndexesOfTheWorkedPositions) {
  VInitEnumerations();
  struct Case {
    int table, side;
    const char *k1, *a, *k2, *b, *ep;
    TbIndex index;
  };
  const Case cases[] = {
      {25, 0, "c3", "f1", "h8", "b6", nullptr, 1259377},
      {25, 1, "c3", "f1", "h8", "b6", nullptr, 105551},
      {12, 1, "b2", "d7", "g6", "g3", nullptr, 1547558},
      {12, 0, "b2", "d7", "g6", "g3", nullptr, 925502},
      {6, 0, "a1", "e5", "h8", "d5", "d6", 3839037},
      {6, 0, "a1", "e5", "h8", "d5", nullptr, 128384},
      {6, 1, "a1", "e4", "h8", "d4", "e3", 3860317},
  };
  for (const Case& c : cases) {
    const Placement p{sq(c.k1), sq(c.a), sq(c.k2), sq(c.b), c.ep ? sq(c.ep) : kTbNoEnPassant};
    EXPECT_EQ(indexOf(shapeOf(c.table), c.side, p), c.index)
        << tbDescriptors[c.table].name << " side " << c.side;
  }
}

// The last values of some W ranges belong to no legal position: the files
// end before them.
TEST(TbIndex4WorkedTest, RangesOfTheFilesThatEndShort) {
  VInitEnumerations();
  struct Case {
    int table;
    int64_t range;
    uint64_t shortBy;
  };
  const Case cases[] = {
      {12, 105684 * 48, 96}, {16, 100212 * 48, 96}, {25, 1550621, 1},   {27, 4779624, 94},
      {30, 777639, 339},     {31, 4533584, 94},     {34, 1500642, 366}, {35, 699072, 333},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tbDescriptors[c.table].sizes[0] + c.shortBy, uint64_t(c.range))
        << tbDescriptors[c.table].name;
  }
  // "kbnk": the last number puts both men on g8 beside the kings d4 and h8.
  const Placement last{sq("d4"), sq("g8"), sq("h8"), sq("g8")};
  EXPECT_EQ(indexOf(shapeOf(25), 0, last), 1550620u);
}

}  // namespace
