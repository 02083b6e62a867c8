// Bitmap operations and the attack tables.

#include <gtest/gtest.h>

#include <initializer_list>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "board/board.h"

namespace {

// Order and duplicates don't matter here, since setting a square twice leaves the same set.
// Squares are numbered from A8 = 0 along each rank down to H1 = 63, so E4 is 36.
Bitmap setOf(std::initializer_list<Square> squares) {
  Bitmap set;
  for (Square sq : squares) set.set(sq);
  return set;
}

// Rotated sets of an occupancy, built the slow way.
struct Occupancy {
  // Each square is entered in all four layouts, because a lookup along a file or diagonal reads
  // the layout in which that line's squares lie together. An empty list leaves four empty sets.
  explicit Occupancy(std::initializer_list<Square> squares) {
    for (Square sq : squares) {
      plain |= Bitmap::masks[sq][Bitmap::Plain];
      rot90 |= Bitmap::masks[sq][Bitmap::Rot90];
      a1h8 |= Bitmap::masks[sq][Bitmap::A1H8];
      a8h1 |= Bitmap::masks[sq][Bitmap::A8H1];
    }
  }
  Bitmap plain, rot90, a1h8, a8h1;
};

TEST(BitmapTest, SetOperations) {
  Bitmap b;
  EXPECT_TRUE(b.is_clear());
  b.set(E4);
  b.set(A8);
  EXPECT_EQ(b.is_set(E4), 1);
  EXPECT_EQ(b.is_set(E5), 0);
  EXPECT_EQ(b.bitCount(), 2);
  // first_one gives the lowest square number, not the first one set: A8 (0) comes before E4 (36)
  // although E4 was set earlier.
  EXPECT_EQ(b.first_one(), A8);
  b.clear(A8);
  EXPECT_EQ(b.first_one(), E4);
  EXPECT_EQ(Bitmap::square(H1).first_one(), 63);
  EXPECT_EQ(setOf({A8, H1}).first_one(), 0);
  EXPECT_TRUE(TEST_MASK(setOf({A1, B2}), setOf({B2})));
  EXPECT_FALSE(TEST_MASK(setOf({A1}), setOf({B2})));
  EXPECT_EQ(setOf({A1}).Or(setOf({B2})), setOf({A1, B2}));
  EXPECT_EQ(setOf({A1, C3}).And(setOf({C3, D4})), setOf({C3}));
  // rank_bits counts ranks from the top, so 1 is the seventh rank, and the a-file is bit 0. A7, C7
  // and H7 give 1 + 4 + 128 = 0x85.
  EXPECT_EQ(setOf({A7, C7, H7}).rank_bits(1), 0x85);
}

TEST(BitmapTest, IterateVisitsSquaresInOrder) {
  Bitmap b = setOf({H1, A8, E4});
  Square sq;
  Square seen[3];
  int n = 0;
  while (b.iterate(sq)) seen[n++] = sq;
  ASSERT_EQ(n, 3);
  EXPECT_EQ(seen[0], A8);
  EXPECT_EQ(seen[1], E4);
  EXPECT_EQ(seen[2], H1);
  // iterate takes each square out of the set as it hands it over, which is what ends the loop. A
  // caller who still needs the set has to iterate over a copy.
  EXPECT_TRUE(b.is_clear());
}

TEST(BitmapTest, MasksAreRotationsAndComplements) {
  for (Square sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(Bitmap::masks[sq][Bitmap::Plain], Bitmap::square(sq));
    EXPECT_EQ(Bitmap::masks[sq][Bitmap::Rot90], Bitmap::square(rotation::rot90_index(sq)));
    for (int kind = 0; kind < Bitmap::Complement; ++kind)
      EXPECT_EQ(Bitmap::masks[sq][kind + Bitmap::Complement], ~Bitmap::masks[sq][kind].value());
  }
  EXPECT_EQ(rotation::rot90_index(E4), 8 * (7 - 4) + 4);
  EXPECT_EQ(rotation::rot_a1h8_index(H1), 8 * ((7 + 7) % 8) + 7);
}

TEST(BearingTest, PatternTables) {
  // The same bits can stand under more than one pattern number: 2 is at 2 and 3, 4 at 4 and 5.
  const int first[] = {0, 1, 2, 2, 4, 4, 5, 8, 8, 9, 10, 16};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Bearing::pattern_bits[i], first[i]) << i;
  int lastPattern = 0;
  for (int slice = 0; slice < 256; ++slice)
    for (int n = 0; n < 8; ++n)
      lastPattern = std::max<int>(lastPattern, Bearing::pattern_of[slice][n]);
  EXPECT_EQ(lastPattern, Bearing::PatternCount - 1);
}

TEST(BearingTest, RankAndFileBlockers) {
  const Occupancy rank({A1, C1, F1});
  // Only the nearest piece on each side counts, and the square itself never does: from A1, C1
  // hides F1. D1 is empty and still gets a blocker on both sides.
  EXPECT_EQ(Bearing::rank_blockers(rank.plain, A1), setOf({C1}));
  EXPECT_EQ(Bearing::rank_blockers(rank.plain, D1), setOf({C1, F1}));
  EXPECT_TRUE(Bearing::rank_blockers(Occupancy({A1}).plain, A1).is_clear());
  const Occupancy file({E4, E6, E7, E2});
  EXPECT_EQ(Bearing::file_blockers(file.rot90, E4), setOf({E6, E2}));
}

TEST(BearingTest, DiagonalBlockers) {
  const Occupancy diag({E4, B7, G2});
  EXPECT_EQ(Bearing::diag_a8h1_blockers(diag.a8h1, E4), setOf({B7, G2}));
  const Occupancy corner({A8, D5});
  EXPECT_EQ(Bearing::diag_a8h1_blockers(corner.a8h1, A8), setOf({D5}));
  // H1 is alone on its diagonal in this direction, so its slice is a single bit at position 0.
  // Whether H1 is occupied or not, there is nothing to block.
  const DiagInfo2& h1 = Bearing::diag_a1h8_info[H1];
  EXPECT_EQ(h1.mask, 1);
  EXPECT_EQ(h1.position, 0);
  EXPECT_TRUE(Bearing::diag_a1h8_blockers(Occupancy({H1}).a1h8, H1).is_clear());
  EXPECT_TRUE(Bearing::diag_a1h8_blockers(Occupancy({}).a1h8, H1).is_clear());
  const Occupancy anti({D4, B2, F6, H8});
  EXPECT_EQ(Bearing::diag_a1h8_blockers(anti.a1h8, D4), setOf({B2, F6}));
}

TEST(BearingTest, Directions) {
  EXPECT_EQ(Bearing::directions[A8][H1], 9);
  EXPECT_EQ(Bearing::directions[H1][A8], -9);
  EXPECT_EQ(Bearing::directions[H8][A1], 7);
  EXPECT_EQ(Bearing::directions[A8][A1], 8);
  EXPECT_EQ(Bearing::directions[A8][H8], 1);
  EXPECT_EQ(Bearing::directions[A8][B6], 0);
  EXPECT_EQ(Bearing::directions[E4][E4], 0);
  // H7 is 15 and A6 is 16, a difference of 1, yet they lie on different ranks. The entry must be
  // 0, or a walk would wrap around the board's edge.
  EXPECT_EQ(Bearing::directions[H7][A6], 0);
}

TEST(BearingTest, PieceAttacks) {
  // The table is indexed by the attacked square and gives the squares a pawn of that colour
  // attacks it from. White pawns hit E4 from D3 and F3; no black pawn can stand above A8.
  EXPECT_EQ(Bearing::pawn_attacks[E4][White], setOf({D3, F3}));
  EXPECT_EQ(Bearing::pawn_attacks[E4][Black], setOf({D5, F5}));
  EXPECT_TRUE(Bearing::pawn_attacks[A8][Black].is_clear());
  EXPECT_EQ(Bearing::pawn_attacks[A8][White], setOf({B7}));
  EXPECT_EQ(Bearing::knight_attacks[A8], setOf({B6, C7}));
  EXPECT_EQ(Bearing::knight_attacks[E4].bitCount(), 8);
  EXPECT_EQ(Bearing::king_attacks[H1], setOf({G1, G2, H2}));
  EXPECT_EQ(Bearing::ep_mask[0][White], setOf({B4}));
  EXPECT_EQ(Bearing::ep_mask[7][Black], setOf({G5}));
  EXPECT_EQ(Bearing::ep_mask[4][White], setOf({D4, F4}));
}

TEST(BearingTest, MasksRaysAndColours) {
  EXPECT_EQ(Bearing::file_mask[0].bitCount(), 8);
  EXPECT_TRUE(Bearing::file_mask[0].is_set(A1));
  EXPECT_TRUE(Bearing::rank_mask[7].is_set(H1));
  EXPECT_EQ(Bearing::diag_a8h1_mask[E4].bitCount(), 8);
  EXPECT_EQ(Bearing::diag_a1h8_mask[E4], setOf({B1, C2, D3, E4, F5, G6, H7}));
  EXPECT_EQ(Bearing::rays[Bearing::TowardRank1][E4], setOf({E3, E2, E1}));
  EXPECT_EQ(Bearing::rays[Bearing::TowardAFile][C3], setOf({B3, A3}));
  EXPECT_EQ(Bearing::light_squares.bitCount(), 32);
  EXPECT_TRUE(Bearing::light_squares.is_set(A8));
  EXPECT_TRUE(Bearing::dark_squares.is_set(A1));
  EXPECT_EQ(Bearing::square_color[H1], 1);
  EXPECT_EQ(Bearing::bishop_rays[C1][Bearing::TowardH8][0], D2);
  // A ray is a list of squares closed by RayEnd. C1 is already on the edge towards H1, so that
  // list is empty, while A1 upwards has seven squares and its end mark at index 7.
  EXPECT_EQ(Bearing::bishop_rays[C1][Bearing::TowardH1][0], Bearing::RayEnd);
  EXPECT_EQ(Bearing::rook_rays[A1][Bearing::RookUp][6], A8);
  EXPECT_EQ(Bearing::rook_rays[A1][Bearing::RookUp][7], Bearing::RayEnd);
}

// Every blocker lookup equals a walk along the line, for many occupancies.
TEST(BearingTest, BlockersMatchRayWalks) {
  uint64_t seed = 0x9e3779b97f4a7c15ULL;
  const int steps[8] = {-9, -8, -7, -1, 1, 7, 8, 9};
  for (int round = 0; round < 300; ++round) {
    // A xorshift step from a fixed nonzero seed: the boards are the same in every run, and the
    // state can't fall to zero, where it would stay.
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    Board board;
    for (Square sq = 0; sq < 64; ++sq) board[sq] = ((seed >> sq) & 1) ? WhitePawn : EmptyPiece;
    board.set_secondary_vars();
    for (Square sq = 0; sq < 64; ++sq) {
      for (int step : steps) {
        Bitmap expected;
        for (Square to = 0; to < 64; ++to) {
          // Squares off this line are skipped. This also guarantees that the walk below arrives at
          // its target instead of leaving the board.
          if (Bearing::directions[sq][to] != step) continue;
          bool first = board[to] != EmptyPiece;
          // A square is the blocker if it is occupied and everything between is empty, so at most
          // one is set for each step.
          for (Square between = sq + step; between != to && first; between += step)
            if (board[between] != EmptyPiece) first = false;
          if (first) expected.set(to);
        }
        EXPECT_EQ(Bearing::nearest_blocker(board, sq, step), expected) << sq << " " << step;
      }
    }
  }
}

}  // namespace
