// Square and piece texts, the coordinate text of a move, and CreateMove from
// a position.

#include "board/chess.h"

#include <cstring>

#include "board/board.h"

namespace {
constexpr const char* PieceLetters = "?PNBRQK?";
constexpr int CastleDistance = 2;
}  // namespace

Move CreateMove(const Board& board, Square start, Square dest, PieceType promotion) {
  // Tested before any lookup, since 127 lies outside the board's 64 squares.
  if (start == InvalidSquare || dest == InvalidSquare) return NullMove;
  const PieceType piece = TypeOfPiece(board[start]);
  PieceType capture = TypeOfPiece(board[dest]);
  MoveType type = Normal;
  if (piece == Pawn) {
    if (Rank(dest, board.Side()) == 8) {
      type = Promotion;
    } else if (board[dest] == EmptyPiece && File(dest) != File(start)) {
      // A pawn that changes file onto an empty square can only be taking en passant. Its victim
      // does not stand on dest, so the captured type is set by hand.
      type = EnPassant;
      capture = Pawn;
    }
  } else if (piece == King) {
    // From e1 (60) the king reaches g1 (62) or c1 (58): two squares up is king side, two down is
    // queen side.
    if (dest - start == CastleDistance) type = KCastle;
    if (start - dest == CastleDistance) type = QCastle;
  }
  return CreateMove(start, dest, promotion, piece, capture, type);
}

char PieceImage(PieceType type) { return PieceLetters[type & 7]; }

PieceType PieceCharValue(char c) {
  // strchr also matches the terminating zero, which would give index 8, outside the piece types.
  if (c == '\0') return InvalidPiece;
  const char* found = std::strchr(PieceLetters, c);
  return found ? PieceType(found - PieceLetters) : InvalidPiece;
}

Square SquareValue(const char* text) {
  if (text == nullptr || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
    return InvalidSquare;
  // For "e4" this is 4 + 8 * 4 = 36.
  return (text[0] - 'a') + 8 * ('8' - text[1]);
}

void MoveImage(Move move, std::ostream& out) {
  if (IsNull(move)) {
    out << "(null)";
    return;
  }
  const Square start = StartSquare(move);
  const Square dest = DestSquare(move);
  out << FileImage(start) << RankImage(start) << (Capture(move) ? 'x' : '-') << FileImage(dest)
      << RankImage(dest);
  const PieceType promotion = PromoteTo(move);
  if (promotion != Empty && promotion != InvalidPiece) out << '=' << PieceImage(promotion);
}
