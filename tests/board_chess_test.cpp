// Core types, the move word, CreateMove and the square, piece and move texts.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "board/board.h"
#include "board/chess.h"

namespace {

std::string image(Move move) {
  std::ostringstream out;
  MoveImage(move, out);
  return out.str();
}

TEST(SquareValueTest, ReadsFileAndDigit) {
  struct Case {
    const char* text;
    Square expected;
  };
  // The value is (8 - digit) * 8 plus the file counted from 0, so e4 gives 32 + 4 = 36. Text after
  // the second character is ignored, upper-case files are rejected, and a text that is too short
  // gives InvalidSquare.
  const Case cases[] = {{"a8", 0},
                        {"h1", 63},
                        {"e4", 36},
                        {"e4xyz", 36},
                        {"i1", InvalidSquare},
                        {"a9", InvalidSquare},
                        {"A1", InvalidSquare},
                        {"a0", InvalidSquare},
                        {"a", InvalidSquare},
                        {"", InvalidSquare}};
  for (const Case& c : cases) EXPECT_EQ(SquareValue(c.text), c.expected) << c.text;
}

// Letters are upper case only. Image and value do not round-trip for InvalidPiece: it prints as
// '?', which reads back as Empty.
TEST(PieceTextTest, CharValueAndImage) {
  EXPECT_EQ(PieceCharValue('Q'), Queen);
  EXPECT_EQ(PieceCharValue('P'), Pawn);
  EXPECT_EQ(PieceCharValue('K'), King);
  EXPECT_EQ(PieceCharValue('q'), InvalidPiece);
  EXPECT_EQ(PieceCharValue('?'), Empty);
  EXPECT_EQ(PieceCharValue('\0'), InvalidPiece);
  EXPECT_EQ(PieceImage(Knight), 'N');
  EXPECT_EQ(PieceImage(Empty), '?');
  EXPECT_EQ(PieceImage(InvalidPiece), '?');
}

// Files and ranks count from 1. Rank is seen from the given colour's side, so e2 is 2 for White
// and 7 for Black, while RankImage prints the digit on White's side of the board.
TEST(SquareTest, Coordinates) {
  EXPECT_EQ(File(A8), 1);
  EXPECT_EQ(File(H1), 8);
  EXPECT_EQ(Rank(E2, White), 2);
  EXPECT_EQ(Rank(E2, Black), 7);
  EXPECT_EQ(Rank(A8, White), 8);
  EXPECT_EQ(FileImage(E4), 'e');
  EXPECT_EQ(RankImage(E4), '4');
  EXPECT_EQ(RankImage(A8), '8');
}

// White adds 8 to the piece type, as 7 against 15 shows. Empty is the exception and stays
// EmptyPiece for either colour. PieceColor then calls it Black, so code must test for an empty
// square before trusting the colour.
TEST(PieceTest, CodesAndColours) {
  EXPECT_EQ(MakePiece(Empty, White), EmptyPiece);
  EXPECT_EQ(MakePiece(Pawn, Black), BlackPawn);
  EXPECT_EQ(MakePiece(Pawn, White), WhitePawn);
  EXPECT_EQ(MakePiece(InvalidPiece, Black), 7);
  EXPECT_EQ(MakePiece(InvalidPiece, White), 15);
  EXPECT_EQ(TypeOfPiece(WhiteQueen), Queen);
  EXPECT_EQ(PieceColor(WhiteKing), White);
  EXPECT_EQ(PieceColor(BlackKing), Black);
  EXPECT_EQ(PieceColor(EmptyPiece), Black);
  EXPECT_EQ(OppositeColor(White), Black);
}

TEST(MoveWordTest, FieldsAndComparison) {
  const Move move = CreateMove(E7, E8, Queen, Pawn, Rook, Promotion);
  EXPECT_EQ(StartSquare(move), E7);
  EXPECT_EQ(DestSquare(move), E8);
  EXPECT_EQ(PieceMoved(move), Pawn);
  EXPECT_EQ(PromoteTo(move), Queen);
  EXPECT_EQ(Capture(move), Rook);
  EXPECT_EQ(TypeOfMove(move), Promotion);
  EXPECT_EQ(MoveFlags(move), 0);
  MoveUnion bytes;
  bytes.move = move;
  EXPECT_EQ(bytes.bytes[0], E7);
  EXPECT_EQ(bytes.bytes[3], Queen);
  Move flagged = move;
  SetFlag(flagged, Skip | Forced);
  SetCapture(flagged, Empty);
  // Plain comparison sees the flags and the captured piece, whereas MovesEqual ignores both. Use
  // the latter to match moves from different sources.
  EXPECT_NE(flagged, move);
  EXPECT_TRUE(MovesEqual(flagged, move));
  EXPECT_TRUE(HasFlag(flagged, Forced));
  ClearFlag(flagged, Forced);
  EXPECT_FALSE(HasFlag(flagged, Forced));
  EXPECT_TRUE(HasFlag(flagged, Skip));
  EXPECT_TRUE(IsNull(NullMove));
  // Both squares are InvalidSquare, 0x7F, and both the moved and the promotion piece are
  // InvalidPiece, 7.
  EXPECT_EQ(NullMove, 0x07077F7FULL);
}

TEST(CreateMoveTest, FromPosition) {
  Board board;
  EXPECT_EQ(CreateMove(board, InvalidSquare, E4, InvalidPiece), NullMove);
  EXPECT_EQ(CreateMove(board, E2, InvalidSquare, InvalidPiece), NullMove);

  board[F1] = board[G1] = EmptyPiece;
  // Writing squares directly leaves the bitmaps, king squares and hash stale, so every edited
  // board is rebuilt before it is used.
  board.set_secondary_vars();
  // Only the start and destination are given; the king's two-square step makes it castling.
  const Move castle = CreateMove(board, E1, G1, InvalidPiece);
  EXPECT_EQ(TypeOfMove(castle), KCastle);
  EXPECT_EQ(PieceMoved(castle), King);

  Board black;
  black[B8] = black[C8] = black[D8] = EmptyPiece;
  black.setSide(Black);
  black.set_secondary_vars();
  EXPECT_EQ(TypeOfMove(CreateMove(black, E8, C8, InvalidPiece)), QCastle);

  Board pawns;
  pawns[E5] = WhitePawn;
  pawns[E7] = pawns[D7] = EmptyPiece;
  pawns.set_secondary_vars();
  // No double step was played, so the diagonal pawn move to an empty square alone marks it as en
  // passant. The captured pawn is recorded although d6 is empty.
  const Move ep = CreateMove(pawns, E5, D6, InvalidPiece);
  EXPECT_EQ(TypeOfMove(ep), EnPassant);
  EXPECT_EQ(Capture(ep), Pawn);
  EXPECT_EQ(TypeOfMove(CreateMove(pawns, E5, E6, InvalidPiece)), Normal);

  Board promote;
  promote[E8] = EmptyPiece;
  promote[E7] = WhitePawn;
  promote.set_secondary_vars();
  EXPECT_EQ(TypeOfMove(CreateMove(promote, E7, E8, InvalidPiece)), Promotion);
  // Reaching the last rank decides the move type, even when the caller names no promotion piece.
  // The piece field then stays InvalidPiece and must be filled in before the move is played as a
  // real promotion.
  EXPECT_EQ(PromoteTo(CreateMove(promote, E7, E8, InvalidPiece)), InvalidPiece);
  EXPECT_EQ(Capture(CreateMove(promote, E7, D8, Queen)), Queen);

  Board blackPromote;
  blackPromote[E1] = EmptyPiece;
  blackPromote[E2] = BlackPawn;
  blackPromote.setSide(Black);
  blackPromote.set_secondary_vars();
  EXPECT_EQ(TypeOfMove(CreateMove(blackPromote, E2, E1, InvalidPiece)), Promotion);
}

// The 'x' comes from the capture field and the "=Q" from the promotion field, so no board is
// needed. Castling prints as the king's own step, and Empty as promotion piece prints nothing,
// just like InvalidPiece.
TEST(MoveImageTest, CoordinateText) {
  EXPECT_EQ(image(NullMove), "(null)");
  EXPECT_EQ(image(CreateMove(E2, E4, InvalidPiece, Pawn)), "e2-e4");
  EXPECT_EQ(image(CreateMove(E5, D6, InvalidPiece, Pawn, Pawn, EnPassant)), "e5xd6");
  EXPECT_EQ(image(CreateMove(E7, E8, Queen, Pawn, Empty, Promotion)), "e7-e8=Q");
  EXPECT_EQ(image(CreateMove(E1, G1, InvalidPiece, King, Empty, KCastle)), "e1-g1");
  EXPECT_EQ(image(CreateMove(E2, E4, Empty, Pawn)), "e2-e4");
}

}  // namespace
