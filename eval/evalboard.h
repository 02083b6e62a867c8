#pragma once
// The evaluation's view of a Board: square sets as plain words, pawn attack
// sets, and side-relative geometry, so every term reads the position the same
// way. Only the evaluation modules include this.

#include <bit>
#include <cstdint>

#include "board/bearing.h"
#include "board/board.h"
#include "eval/evaltables.h"

namespace evalboard {

using evaltables::SquareSet;

constexpr SquareSet kFileA = 0x0101010101010101ULL;
constexpr SquareSet kFileH = kFileA << 7;
constexpr int kMirror = 56;

inline SquareSet bit(int square) { return SquareSet{1} << square; }
inline int count(SquareSet set) { return std::popcount(set); }
inline int lowest(SquareSet set) { return std::countr_zero(set); }
inline int fileOf(int square) { return square % 8; }
inline int rankOf(int square) { return 8 - square / 8; }
inline int rowOf(int square) { return square / 8; }
inline bool isLight(int square) { return (fileOf(square) + rowOf(square)) % 2 == 0; }
inline SquareSet fileSet(int file) { return kFileA << file; }

// Relative rank 1 to 8 counted from the side's own back rank.
template <int Side>
int relativeRank(int square) {
  return Side == White ? rankOf(square) : 9 - rankOf(square);
}

// The square one step toward the side's promotion rank.
template <int Side>
int forward(int square) {
  return Side == White ? square - 8 : square + 8;
}

// Squares attacked by the given pawns of a side.
template <int Side>
SquareSet pawnAttacks(SquareSet pawns) {
  if (Side == White) return ((pawns & ~kFileA) >> 9) | ((pawns & ~kFileH) >> 7);
  return ((pawns & ~kFileA) << 7) | ((pawns & ~kFileH) << 9);
}

// Squares from which a pawn of the side attacks the square.
template <int Side>
SquareSet pawnAttackersOf(int square) {
  return pawnAttacks<1 - Side>(bit(square));
}

inline SquareSet word(const Bitmap& set) { return set.value(); }

inline SquareSet pawns(const Board& b, int side) { return word(b.pawn_bits[side]); }
inline SquareSet knights(const Board& b, int side) { return word(b.knight_bits[side]); }
inline SquareSet bishops(const Board& b, int side) { return word(b.bishop_bits[side]); }
inline SquareSet rooks(const Board& b, int side) { return word(b.rook_bits[side]); }
inline SquareSet queens(const Board& b, int side) { return word(b.queen_bits[side]); }
inline SquareSet rooksQueens(const Board& b, int side) { return word(b.rooksqueens[side]); }
inline SquareSet occupiedBy(const Board& b, int side) { return word(b.occupied[side]); }
inline SquareSet allPawns(const Board& b) { return pawns(b, White) | pawns(b, Black); }
inline int pieceAt(const Board& b, int square) { return b.contents[square]; }
inline int kingSquare(const Board& b, int side) { return b.kingPos[side]; }
inline const Material& materialOf(const Board& b, int side) { return b.material[side]; }
inline int level(const Board& b, int side) { return materialOf(b, side).material_level(); }
inline int sideToMove(const Board& b) { return b.side; }
inline uint64_t pawnKey(const Board& b) { return b.pawnHashCodes[0] ^ b.pawnHashCodes[1]; }
inline uint64_t kingCode(const Board& b, int side) {
  return hash_codes[kingSquare(b, side)][MakePiece(King, static_cast<ColorType>(side))];
}

// The square df files and dr ranks away (dr > 0 toward rank 8), or -1 off
// the board.
inline int stepFrom(int square, int df, int dr) {
  int f = fileOf(square) + df;
  int r = rankOf(square) + dr;
  if (f < 0 || f > 7 || r < 1 || r > 8) return -1;
  return f + 8 * (8 - r);
}

// One rank toward the side's promotion rank, in the dr of stepFrom.
template <int Side>
constexpr int up() {
  return Side == White ? 1 : -1;
}

constexpr int kWhitePieceOffset = 8;

inline int typeOf(int piece) { return piece & 7; }
// The piece code of a type for a side.
inline int pieceOf(int type, int side) { return side == White ? type + kWhitePieceOffset : type; }
inline bool isSide(int piece, int side) {
  return piece != 0 && (side == White ? piece > kWhitePieceOffset : piece < kWhitePieceOffset);
}

}  // namespace evalboard
