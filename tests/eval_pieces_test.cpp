// Piece terms: placement, mobility, bishops and the attack on the enemy king.

#include <gtest/gtest.h>

#include "eval/pawnscore.h"
#include "eval/pieces.h"
#include "tests/support/eval_positions.h"

using evaltest::boardFromFen;

namespace {

// Runs the pawn scorer once per colour into a single record, so the piece terms see the pawn data
// that belongs to the board without going through the caches. Tests that need a special pawn
// situation change the returned copy by hand.
PawnHashEntry pawnsOf(const Board& board) {
  PawnHashEntry entry;
  pawn_structure_score(board, White, entry.white);
  pawn_structure_score(board, Black, entry.black);
  return entry;
}

// All four fields are zero, so the king cover adds no base value. That is why the expectations
// below can call kingSafetyBonus with 0 as its first argument.
const KingCoverHashEntry kQuietCover{0, 0, 0, 0};

int whiteScore(const std::string& fen, int phase) {
  Board board = boardFromFen(fen);
  return pieceScoreW(board, pawnsOf(board), kQuietCover, phase);
}

int blackScore(const std::string& fen, int phase) {
  Board board = boardFromFen(fen);
  return pieceScoreB(board, pawnsOf(board), kQuietCover, phase);
}

// The expected value is the score of the first position minus that of the second. The two differ
// only in the piece under test, so whatever the rest of the board contributes cancels out.
struct ContributionCase {
  const char* what;
  const char* with;
  const char* without;
  int phase;
  int expected;
};

TEST(PieceTerms, KnightOutpost) {
  // Undisturbed, the knight is worth 7 + 8. The outpost adds 10, or 20 when a pawn defends it, and
  // half of that in phase 1. A black pawn on c7 can go to c6 and hit d5, so there the outpost part
  // is missing. Without the rook on a1 the 7 is halved to 3 by integer division, while the 8 and
  // the outpost's 10 stay.
  const ContributionCase cases[] = {
      {"central knight and outpost", "7k/8/8/3N4/8/8/8/R3K3 w - -", "7k/8/8/8/8/8/8/R3K3 w - -", 0,
       15 + 10},
      {"outpost defended by a pawn", "7k/8/8/3N4/2P5/8/8/R3K3 w - -", "7k/8/8/8/2P5/8/8/R3K3 w - -",
       0, 15 + 20},
      {"outpost in the transition", "7k/8/8/3N4/8/8/8/R3K3 w - -", "7k/8/8/8/8/8/8/R3K3 w - -", 1,
       15 + 5},
      {"defended outpost in the transition", "7k/8/8/3N4/2P5/8/8/R3K3 w - -",
       "7k/8/8/8/2P5/8/8/R3K3 w - -", 1, 15 + 10},
      {"black pawn able to chase it", "7k/2p5/8/3N4/8/8/8/R3K3 w - -",
       "7k/2p5/8/8/8/8/8/R3K3 w - -", 0, 7 + 8},
      {"knight halved with little material", "7k/8/8/3N4/8/8/8/4K3 w - -",
       "7k/8/8/8/8/8/8/4K3 w - -", 0, 3 + 8 + 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whiteScore(c.with, c.phase) - whiteScore(c.without, c.phase), c.expected) << c.what;
  }
}

TEST(PieceTerms, BishopPairAndBadBishop) {
  Board pair = boardFromFen("4k3/8/8/8/8/8/8/2B1KB2 w - -");
  PawnHashEntry pawns = pawnsOf(pair);
  int open = pieceScoreW(pair, pawns, kQuietCover, 0);
  // Only the record changes, the board stays the same. Setting the flag cuts the bonus for the two
  // bishops from 20 to 10.
  pawns.white.blockedFlag = 1;
  EXPECT_EQ(open - pieceScoreW(pair, pawns, kQuietCover, 0), 20 - 10);

  Board single = boardFromFen("4k3/8/8/8/8/8/8/4KB2 w - -");
  PawnHashEntry none = pawnsOf(single);
  // The board has no pawns, so the counts are planted in the record. The f1 bishop stands on a
  // light square and five of the six pawns share its colour, which costs a net 8.
  PawnHashEntry badPawns = none;
  badPawns.white.lightSquarePawns = 5;
  badPawns.white.darkSquarePawns = 1;
  EXPECT_EQ(
      pieceScoreW(single, badPawns, kQuietCover, 0) - pieceScoreW(single, none, kQuietCover, 0),
      8 - 16);
  // The endgame scorer has to charge the same net 8.
  EXPECT_EQ(pieceScoreWEndgame(single, badPawns, nullptr, 2) -
                pieceScoreWEndgame(single, none, nullptr, 2),
            8 - 16);

  Board c1 = boardFromFen("4k3/8/8/8/8/8/8/2B1K3 w - -");
  Board f1 = boardFromFen("4k3/8/8/8/8/8/8/4KB2 w - -");
  Board neither = boardFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
  auto score = [&](const Board& b) { return pieceScoreW(b, pawnsOf(b), kQuietCover, 0); };
  // Subtracting both single-bishop scores takes the bishopless base away twice, so it is added
  // back once. What remains is the part that exists only when both bishops are present, the 20
  // points for the pair.
  EXPECT_EQ(score(pair) - score(c1) - score(f1) + score(neither), 20);
}

TEST(PieceTerms, KingSafetyBonus) {
  // The cases pin down the edges: with the second to fourth arguments at 0 the first comes back
  // unchanged, raising the second from 0 to 1 adds 8, and a last argument of 0 gives 0 even when
  // the fourth is -30.
  EXPECT_EQ(kingSafetyBonus(0, 2, 4, -6, 31), 46);
  EXPECT_EQ(kingSafetyBonus(0, 30, 30, 0, 31), 152);
  EXPECT_EQ(kingSafetyBonus(200, 30, 30, -100, 31), 224);
  EXPECT_EQ(kingSafetyBonus(16, 1, 0, 0, 31), 16 + 8);
  EXPECT_EQ(kingSafetyBonus(16, 0, 0, 0, 31), 16);
  EXPECT_EQ(kingSafetyBonus(0, 0, 0, -30, 0), 0);
}

TEST(PieceTerms, RooksOnTheOpenFileAttackTheKing) {
  int attacking = whiteScore("5k2/8/8/8/8/8/4R3/4R2K w - -", 0);
  int quiet = whiteScore("5k2/8/8/8/8/8/R7/R6K w - -", 0);
  // Each rook beside the king's file adds 1 to the second argument and 2 to the third, and 5 to
  // the last wherever it stands. The a-file is just as open as the e-file, so the other rook terms
  // cancel.
  EXPECT_EQ(attacking - quiet, kingSafetyBonus(0, 2, 4, 0, 10) - kingSafetyBonus(0, 0, 0, 0, 10));
  int single = whiteScore("5k2/8/8/8/8/8/8/4R2K w - -", 0);
  int singleQuiet = whiteScore("5k2/8/8/8/8/8/8/R6K w - -", 0);
  EXPECT_EQ(single - singleQuiet, kingSafetyBonus(0, 1, 2, 0, 5));
}

TEST(PieceTerms, QueenTerms) {
  // These are whole scores, not differences. From d5 the queen looks along the diagonal to g8 and
  // counts 3 where a rook counts 2. The extra 5 points for d5 are given in phase 0 and dropped in
  // phase 1.
  EXPECT_EQ(whiteScore("6k1/8/8/8/8/8/8/K2Q4 w - -", 0), -2);
  EXPECT_EQ(whiteScore("6k1/8/8/3Q4/8/8/8/K7 w - -", 0), 5 + kingSafetyBonus(0, 1, 3, 0, 9));
  EXPECT_EQ(whiteScore("6k1/8/8/3Q4/8/8/8/K7 w - -", 1), kingSafetyBonus(0, 1, 3, 0, 9));
}

TEST(PieceTerms, EndgameRookMobility) {
  const struct {
    const char* fen;
    // The pawn on a2 blocks the file, so the king's square decides how far the rook can move: no
    // square with the king on b1, one on c1, two on d1. Each square short of two costs 4 points.
    int expected;
  } cases[] = {{"7k/8/8/8/8/8/P7/RK6 w - -", -8},
               {"7k/8/8/8/8/8/P7/R1K5 w - -", -4},
               {"7k/8/8/8/8/8/P7/R2K4 w - -", 0}};
  for (const auto& c : cases) {
    Board board = boardFromFen(c.fen);
    EXPECT_EQ(pieceScoreWEndgame(board, pawnsOf(board), nullptr, 2), c.expected) << c.fen;
  }
}

TEST(PieceTerms, RookOnTheSeventh) {
  int seventh = whiteScore("6k1/R7/8/8/8/8/8/6K1 w - -", 0);
  int sixth = whiteScore("6k1/8/R7/8/8/8/8/6K1 w - -", 0);
  // On the seventh the rook also reaches the file next to the king.
  EXPECT_EQ(seventh - sixth, 25 + kingSafetyBonus(0, 1, 2, 0, 5));
  Board board = boardFromFen("6k1/R7/8/8/8/8/8/6K1 w - -");
  Board lower = boardFromFen("6k1/8/R7/8/8/8/8/6K1 w - -");
  // The endgame scorer gives 12 instead of 25 for the seventh rank and adds no king attack.
  EXPECT_EQ(pieceScoreWEndgame(board, pawnsOf(board), nullptr, 2) -
                pieceScoreWEndgame(lower, pawnsOf(lower), nullptr, 2),
            12);
}

TEST(PieceTerms, BlackMirrorsWhite) {
  // Each second position is the first with the ranks reversed and the colours swapped, while the
  // files stay as they are. Both scorers count from their own side, so the values must be equal,
  // not opposite.
  const char* positions[][2] = {
      {"7k/8/8/3N4/2P5/8/8/R3K3 w - -", "r3k3/8/8/2p5/3n4/8/8/7K b - -"},
      {"5k2/8/8/8/8/8/4R3/4R2K w - -", "4r2k/4r3/8/8/8/8/8/5K2 b - -"},
      {"6k1/8/8/3Q4/8/8/8/K7 w - -", "k7/8/8/8/3q4/8/8/6K1 b - -"},
      {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
       "r2qkb1r/pp1b1ppp/2n1pn2/2pp4/3P4/2N1PN2/PP2BPPP/R1BQ1RK1 b kq -"},
  };
  for (const auto& p : positions) {
    for (int phase = 0; phase < 2; ++phase) {
      EXPECT_EQ(whiteScore(p[0], phase), blackScore(p[1], phase)) << p[0];
    }
  }
}

}  // namespace
