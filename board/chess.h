#pragma once
// Core chess vocabulary shared by every module: squares, sides, pieces, the
// 64-bit move word and the short texts of squares, pieces and moves.
// Everything here is a constant or a free function without state.

#include <cstdint>
#include <ostream>

class Board;

// Squares run from a8 (0) to h1 (63), rank by rank from the eighth.
using Square = int;
inline constexpr Square InvalidSquare = 127;

// clang-format off
enum SquareName : int {
  A8, B8, C8, D8, E8, F8, G8, H8,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A1, B1, C1, D1, E1, F1, G1, H1
};
// clang-format on

// Two-entry arrays indexed by side are ordered Black, White.
enum ColorType : int { Black = 0, White = 1 };

enum PieceType : int {
  Empty = 0,
  Pawn = 1,
  Knight = 2,
  Bishop = 3,
  Rook = 4,
  Queen = 5,
  King = 6,
  InvalidPiece = 7
};

// The content of a square: the type for Black, the type plus 8 for White.
using Piece = int;
inline constexpr Piece EmptyPiece = 0;
inline constexpr Piece BlackPawn = 1;
inline constexpr Piece BlackKnight = 2;
inline constexpr Piece BlackBishop = 3;
inline constexpr Piece BlackRook = 4;
inline constexpr Piece BlackQueen = 5;
inline constexpr Piece BlackKing = 6;
inline constexpr Piece WhitePawn = 9;
inline constexpr Piece WhiteKnight = 10;
inline constexpr Piece WhiteBishop = 11;
inline constexpr Piece WhiteRook = 12;
inline constexpr Piece WhiteQueen = 13;
inline constexpr Piece WhiteKing = 14;

// Piece values in score units (a pawn is 64).
inline constexpr int PAWN_VALUE = 64;
inline constexpr int KNIGHT_VALUE = 192;
inline constexpr int BISHOP_VALUE = 200;
inline constexpr int ROOK_VALUE = 320;
inline constexpr int QUEEN_VALUE = 576;
inline constexpr int KING_VALUE = 2000;
inline constexpr int PieceValues[8] = {0,          PAWN_VALUE,  KNIGHT_VALUE, BISHOP_VALUE,
                                       ROOK_VALUE, QUEEN_VALUE, KING_VALUE,   0};

// The bounds of the score scale. A mate on the board scores kMateScore for
// the side that mates, less a point per ply to it; scores at or beyond
// kMateThreshold (either sign) are such mates. kNoScore lies below every
// score a position can get.
inline constexpr int kMateScore = 10000;
inline constexpr int kMateThreshold = 9800;
inline constexpr int kNoScore = -kMateScore;
inline constexpr int PieceValue(int type) { return PieceValues[type & 7]; }

// Every move list (generators, root, split points) holds this many moves:
// 218 legal moves exist, plus room for repeated moves marked Skip.
inline constexpr int MaxMoves = 256;

// The move word, one byte each: start, destination, moving type, promotion
// type (0 or 7 for none), captured type, move type, flags, spare (0).
using Move = uint64_t;
inline constexpr Move NullMove = 0x07077F7FULL;

enum MoveType : int { Normal = 0, KCastle = 1, QCastle = 2, EnPassant = 3, Promotion = 4 };

// Bits of the flag byte (byte 6).
enum MoveFlag : int { Skip = 1, Losing = 2, VeryLowHistory = 4, LowHistory = 8, Forced = 16 };

// Byte view of a move word.
union MoveUnion {
  Move move;
  uint8_t bytes[8];
};

inline constexpr int MoveByte(Move m, int index) { return int((m >> (8 * index)) & 0xff); }
inline constexpr Square StartSquare(Move m) { return MoveByte(m, 0); }
inline constexpr Square DestSquare(Move m) { return MoveByte(m, 1); }
inline constexpr PieceType PieceMoved(Move m) { return PieceType(MoveByte(m, 2)); }
inline constexpr PieceType PromoteTo(Move m) { return PieceType(MoveByte(m, 3)); }
inline constexpr PieceType Capture(Move m) { return PieceType(MoveByte(m, 4)); }
inline constexpr MoveType TypeOfMove(Move m) { return MoveType(MoveByte(m, 5)); }
inline constexpr int MoveFlags(Move m) { return MoveByte(m, 6); }

inline constexpr bool IsNull(Move m) { return StartSquare(m) == InvalidSquare; }
// Moves are the same move when start, destination, piece and promotion agree.
inline constexpr bool MovesEqual(Move a, Move b) { return uint32_t(a) == uint32_t(b); }
inline constexpr bool IsPromotion(Move m) { return TypeOfMove(m) == Promotion; }
inline constexpr bool IsCastling(Move m) {
  return TypeOfMove(m) == KCastle || TypeOfMove(m) == QCastle;
}

inline constexpr bool HasFlag(Move m, int flag) { return (MoveFlags(m) & flag) != 0; }
inline constexpr void SetFlag(Move& m, int flag) { m |= Move(flag & 0xff) << 48; }
inline constexpr void ClearFlag(Move& m, int flag) { m &= ~(Move(flag & 0xff) << 48); }
inline constexpr void ClearFlags(Move& m) { m &= ~(Move(0xff) << 48); }
inline constexpr void SetPromotion(Move& m, PieceType type) {
  m = (m & ~(Move(0xff) << 24)) | (Move(type) << 24);
}
inline constexpr void SetCapture(Move& m, PieceType type) {
  m = (m & ~(Move(0xff) << 32)) | (Move(type) << 32);
}

// Builds a move from all its fields (note: promotion comes before piece).
inline constexpr Move CreateMove(Square start, Square dest, PieceType promotion, PieceType piece,
                                 PieceType capture = Empty, MoveType type = Normal) {
  return Move(start & 0xff) | (Move(dest & 0xff) << 8) | (Move(piece & 0xff) << 16) |
         (Move(promotion & 0xff) << 24) | (Move(capture & 0xff) << 32) | (Move(type & 0xff) << 40);
}

// Builds the move from start to dest in the board's position, deriving the
// moving and captured pieces and the move type. NullMove when either square
// is 127.
Move CreateMove(const Board& board, Square start, Square dest, PieceType promotion);

// Coordinates: file0 0..7 for a..h and row0 0..7 from the eighth rank; File
// and Row count the same from 1.
inline constexpr int file0(Square sq) { return sq & 7; }
inline constexpr int row0(Square sq) { return sq >> 3; }
inline constexpr int File(Square sq) { return file0(sq) + 1; }
inline constexpr int Row(Square sq) { return row0(sq) + 1; }
// The rank as a side sees it (8 = its promotion rank).
inline constexpr int Rank(Square sq, ColorType side) {
  return side == White ? 9 - Row(sq) : Row(sq);
}
inline constexpr bool OnBoard(Square sq) { return sq >= 0 && sq < 64; }

inline constexpr ColorType OppositeColor(ColorType side) { return ColorType(1 - side); }
inline constexpr Piece MakePiece(PieceType type, ColorType side) {
  return (type == Empty) ? EmptyPiece : Piece(type + (side == White ? 8 : 0));
}
inline constexpr PieceType TypeOfPiece(Piece piece) { return PieceType(piece & 7); }
// An empty square reads as Black: callers test for Empty first.
inline constexpr ColorType PieceColor(Piece piece) { return piece > 8 ? White : Black; }

// Texts.
char PieceImage(PieceType type);
// 1..6 for "PNBRQK", 0 for '?', 7 for anything else.
PieceType PieceCharValue(char c);
// The square named by the first two characters ("e4"), or 127.
Square SquareValue(const char* text);
inline constexpr char FileImage(Square sq) { return char('a' - 1 + File(sq)); }
inline constexpr char RankImage(Square sq) { return char('9' - Row(sq)); }
// Coordinate text: e2-e4, e5xd6, e7-e8=Q, or "(null)".
void MoveImage(Move move, std::ostream& out);
