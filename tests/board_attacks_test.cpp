// Attack, check and pin queries.

#include <gtest/gtest.h>

#include "board/bearing.h"
#include "board/board.h"
#include "tests/support/board_positions.h"

namespace {

using boardtest::loadFen;

// A bad FEN is reported with its text but does not stop the test, since a fatal assertion cannot
// be used in a function that returns a value.
Board position(const char* fen) {
  Board board;
  EXPECT_TRUE(loadFen(board, fen)) << fen;
  return board;
}

Bitmap setOf(std::initializer_list<Square> squares) {
  Bitmap set;
  for (Square sq : squares) set.set(sq);
  return set;
}

// Checks predicted before the move and found after it, discovered ones too.
TEST(CheckTest, PredictedAndIncrementalChecksAgree) {
  const struct {
    const char* what;
    const char* fen;
    Square start, dest;
  } cases[] = {
      {"rook leaves the file for a queen check", "4k3/8/8/8/4R3/8/8/K3Q3 w - -", E4, D4},
      {"bishop uncovers the long diagonal", "k7/8/2B5/8/8/8/8/4K2Q w - -", C6, E8},
      {"double check by knight and rook", "4k3/8/8/8/4N3/8/8/K3R3 w - -", E4, F6},
  };
  for (const auto& c : cases) {
    Board board = position(c.fen);
    const Move move = CreateMove(board, c.start, c.dest, InvalidPiece);
    EXPECT_EQ(board.wouldCheck(move), InCheck) << c.what;
    board.DoMove(move);
    // Copied before the incremental test, which leaves its answer in state.checkStatus, so the
    // full test cannot pick up that stored result.
    Board full = board;
    EXPECT_EQ(board.CheckStatus(move), InCheck) << c.what;
    EXPECT_EQ(full.CheckStatus(), InCheck) << c.what;
    EXPECT_EQ(board.state.checkStatus, InCheck) << c.what;
  }
}

// On e3 the rook still looks up the open file at e8, so leaving a square on the checking line is
// not enough to lose the check. On d4 it no longer does.
TEST(CheckTest, RookRetreatingAlongTheFileStillChecks) {
  Board board = position("4k3/8/8/8/4R3/8/8/K7 w - -");
  EXPECT_EQ(board.wouldCheck(CreateMove(board, E4, E3, InvalidPiece)), InCheck);
  EXPECT_EQ(board.wouldCheck(CreateMove(board, E4, D4, InvalidPiece)), NotInCheck);
}

// Here more than the moved piece changes: a promotion alters its kind, castling moves a rook too,
// and en passant empties a third square. The prediction may then decline to answer, and callers
// must handle CheckUnknown.
TEST(CheckTest, UnknownForPromotionsAndCastling) {
  Board promote = position("8/4P3/8/8/8/8/8/k3K3 w - -");
  EXPECT_EQ(promote.wouldCheck(CreateMove(promote, E7, E8, Queen)), CheckUnknown);
  Board castle = position("4k3/8/8/8/8/8/8/4K2R w K -");
  EXPECT_EQ(castle.wouldCheck(CreateMove(castle, E1, G1, InvalidPiece)), CheckUnknown);
  Board ep = position("7k/8/8/3pP3/8/8/8/4K3 w - d6");
  // The recorded square is that of the pawn that made the double step, d5, not the target d6 given
  // in the FEN.
  ASSERT_EQ(ep.EnPassantSq(), D5);
  EXPECT_EQ(ep.wouldCheck(CreateMove(ep, E5, D6, InvalidPiece)), CheckUnknown);
  Board epCheck = position("8/2k5/8/3pP3/8/8/8/4K3 w - d6");
  // A pawn on d6 attacks c7 directly, so this en-passant capture gets a definite answer.
  EXPECT_EQ(epCheck.wouldCheck(CreateMove(epCheck, E5, D6, InvalidPiece)), InCheck);
}

// Both forms of CheckStatus must cope with a missing king, the one that is told the last move as
// well as the full one.
TEST(CheckTest, SideWithoutKingIsNotInCheck) {
  Board board = position("4k3/8/8/8/8/8/8/4R3 w - -");
  EXPECT_EQ(board.CheckStatus(), NotInCheck);
  EXPECT_EQ(board.CheckStatus(CreateMove(E2, E1, InvalidPiece, Rook)), NotInCheck);
  // The opponent's king is missing: nothing can check it.
  Board noBlackKing = position("8/8/8/8/8/8/8/4KR2 w - -");
  EXPECT_EQ(noBlackKing.wouldCheck(CreateMove(noBlackKing, F1, F8, InvalidPiece)), NotInCheck);
  EXPECT_EQ(Bearing::is_pinned(noBlackKing, Black, WhiteRook, F1, F8), 0);
}

// A missing king is reported as InvalidSquare, so the attack queries receive it in practice and
// must answer "none" rather than index a table with 127.
TEST(AttackTest, NoAttackOnSquare127) {
  Board board;
  EXPECT_EQ(board.any_attacks(InvalidSquare, White), 0);
  EXPECT_TRUE(board.calc_attacks(InvalidSquare, Black).is_clear());
}

TEST(AttackTest, DirectAttackersOnly) {
  Board board = position("4k3/8/8/8/8/4P3/3Q4/3RK3 w - -");
  const Bitmap attackers = board.calc_attacks(D4, White);
  // The rook on d1 stands behind the queen on the same file and is left out; only men with a clear
  // line count.
  EXPECT_EQ(attackers, setOf({D2, E3}));
  EXPECT_EQ(board.min_attacker(attackers, White), setOf({E3}));
  EXPECT_EQ(board.any_attacks(D4, White), 1);
  EXPECT_EQ(board.any_attacks(D4, Black), 0);
  EXPECT_EQ(board.any_attacks(D7, Black), 1);
}

TEST(AttackTest, CheapestAttacker) {
  Board board = position("4k3/8/8/8/8/8/3K4/8 w - -");
  // The king counts as an attacker too and is returned when it is the only one.
  EXPECT_EQ(board.min_attacker(setOf({D2}), White), setOf({D2}));
  EXPECT_TRUE(board.min_attacker(Bitmap(), White).is_clear());
  Board several = position("4k3/8/8/8/2N1N3/8/3R4/4K3 w - -");
  const Bitmap attackers = several.calc_attacks(D6, White);
  EXPECT_EQ(attackers, setOf({C4, E4, D2}));
  // Both knights come back: the result is every attacker of the cheapest kind present, not one
  // chosen square.
  EXPECT_EQ(several.min_attacker(attackers, White), setOf({C4, E4}));
}

TEST(AttackTest, EveryPieceKindFromTheTables) {
  Board board = position("k7/8/8/3q4/8/2n5/2p5/4K3 b - -");
  // The pawn on c2, the knight on c3 and the queen down the d-file all reach d1, so one query
  // covers three ways of attacking.
  EXPECT_EQ(board.calc_attacks(D1, Black), setOf({C2, C3, D5}));
  EXPECT_EQ(board.calc_attacks(A5, Black), setOf({D5}));
  EXPECT_EQ(board.calc_attacks(B7, Black), setOf({A8, D5}));
  EXPECT_EQ(board.calc_attacks(D2, White), setOf({E1}));
}

// A man is pinned for a given destination, not in general. A knight can never stay on the line to
// its king, so each of its moves from e2 counts as pinned.
TEST(PinTest, KnightAndRookInFrontOfTheKing) {
  Board board = position("4r3/8/8/8/8/8/4N3/4K3 w - -");
  for (Square to : {C1, C3, D4, F4, G3, G1})
    EXPECT_EQ(Bearing::is_pinned(board, White, WhiteKnight, E2, to), 1) << to;
  Board rook = position("4r3/8/8/8/8/8/4R3/4K3 w - -");
  // e5 lies on the same file between the king and the enemy rook, so the move keeps the line
  // closed; d2 opens it.
  EXPECT_EQ(Bearing::is_pinned(rook, White, CreateMove(rook, E2, E5, InvalidPiece)), 0);
  EXPECT_EQ(Bearing::is_pinned(rook, White, CreateMove(rook, E2, D2, InvalidPiece)), 1);
  // The king itself is never pinned, and an empty start square gives 0 as well.
  EXPECT_EQ(Bearing::is_pinned(rook, White, WhiteKing, E1, D1), 0);
  EXPECT_EQ(Bearing::is_pinned(rook, White, EmptyPiece, E3, D3), 0);
}

TEST(PinTest, NotPinnedWithAnotherPieceBetween) {
  Board board = position("4r3/8/8/4p3/8/8/4N3/4K3 w - -");
  // The pawn on e5 already blocks the rook, so the knight may leave the file.
  EXPECT_EQ(Bearing::is_pinned(board, White, WhiteKnight, E2, C3), 0);
  Board bishop = position("7k/8/8/8/8/2b5/3B4/4K3 w - -");
  // Capturing the pinning bishop on c3 stays on the diagonal and is allowed; e3 leaves it and
  // exposes the king.
  EXPECT_EQ(Bearing::is_pinned(bishop, White, WhiteBishop, D2, C3), 0);
  EXPECT_EQ(Bearing::is_pinned(bishop, White, WhiteBishop, D2, E3), 1);
  // A rook behind a diagonal pin does not pin.
  Board wrongKind = position("7k/8/8/8/8/2r5/3B4/4K3 w - -");
  EXPECT_EQ(Bearing::is_pinned(wrongKind, White, WhiteBishop, D2, E3), 0);
}

}  // namespace
