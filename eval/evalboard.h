#pragma once
// The evaluation's view of a Board: its square sets, pawn attack sets, and
// side-relative geometry, so every term reads the position the same
// way. Only the evaluation modules include this.

#include <bit>
#include <cstdint>

#include "board/bearing.h"
#include "board/board.h"
#include "eval/evaltables.h"

namespace evalboard {

constexpr int kMirror = 56;

inline int count(Bitmap set) { return set.bitCount(); }
inline int lowest(Bitmap set) { return set.first_one(); }
inline bool isLight(int square) { return (file0(square) + row0(square)) % 2 == 0; }
inline Bitmap fileSet(int file) { return FileASquares << file; }
// The files holding a square of the set, file a in bit 0.
inline int filesOf(Bitmap set) {
  uint64_t v = set;
  v |= v >> 32;
  v |= v >> 16;
  v |= v >> 8;
  return static_cast<int>(v & 0xff);
}

// The nearest square of a non-empty set along a ray: the highest where the
// ray's square numbers fall (toward rank 8 or the a-file), else the lowest.
inline int nearestSquare(uint64_t hits, bool falling) {
  return falling ? 63 - std::countl_zero(hits) : std::countr_zero(hits);
}

// Whether the square numbers fall along a direction of Bearing::rays.
constexpr bool fallingLine(int dir) {
  return dir == Bearing::TowardRank8 || dir == Bearing::TowardAFile;
}

// Whether the square numbers fall along a direction of Bearing::BishopRay.
constexpr bool fallingDiagonal(int dir) {
  return dir == Bearing::TowardH8 || dir == Bearing::TowardA8;
}

// The nearest square of a set from a square along a direction of
// Bearing::BishopRay, or -1.
inline int nearestOnDiagonal(Bitmap set, int square, int dir) {
  uint64_t hits = Bearing::diagonal_rays[dir][square] & set;
  return hits == 0 ? -1 : nearestSquare(hits, fallingDiagonal(dir));
}

// The nearest square of a set from a square along a direction of
// Bearing::rays, or -1.
inline int nearestOnLine(Bitmap set, int square, int dir) {
  uint64_t hits = Bearing::rays[dir][square] & set;
  return hits == 0 ? -1 : nearestSquare(hits, fallingLine(dir));
}

// Relative rank 1 to 8 counted from the side's own back rank.
template <int Side>
int relativeRank(int square) {
  return Side == White ? Rank(square, White) : 9 - Rank(square, White);
}

// The square one step toward the side's promotion rank.
template <int Side>
int forward(int square) {
  return Side == White ? square - 8 : square + 8;
}

// Squares attacked by the given pawns of a side.
template <int Side>
Bitmap pawnAttacks(Bitmap pawns) {
  if (Side == White) return ((pawns & ~FileASquares) >> 9) | ((pawns & ~FileHSquares) >> 7);
  return ((pawns & ~FileASquares) << 7) | ((pawns & ~FileHSquares) << 9);
}

// Squares from which a pawn of the side attacks the square.
template <int Side>
Bitmap pawnAttackersOf(int square) {
  return pawnAttacks<1 - Side>(Bitmap::square(square));
}

inline Bitmap pawns(const Board& b, int side) { return b.pawn_bits[side]; }
inline Bitmap knights(const Board& b, int side) { return b.knight_bits[side]; }
inline Bitmap bishops(const Board& b, int side) { return b.bishop_bits[side]; }
inline Bitmap rooks(const Board& b, int side) { return b.rook_bits[side]; }
inline Bitmap queens(const Board& b, int side) { return b.queen_bits[side]; }
inline Bitmap rooksQueens(const Board& b, int side) { return b.rooksqueens[side]; }
inline Bitmap occupiedBy(const Board& b, int side) { return b.occupied[side]; }
inline Bitmap occupiedAll(const Board& b) { return b.allOccupied; }
inline Bitmap allPawns(const Board& b) { return pawns(b, White) | pawns(b, Black); }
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
  int f = file0(square) + df;
  int r = Rank(square, White) + dr;
  if (f < 0 || f > 7 || r < 1 || r > 8) return -1;
  return f + 8 * (8 - r);
}

constexpr int kWhitePieceOffset = 8;

inline int typeOf(int piece) { return piece & 7; }
// The piece code of a type for a side.
inline int pieceOf(int type, int side) { return side == White ? type + kWhitePieceOffset : type; }
inline bool isSide(int piece, int side) {
  return piece != 0 && (side == White ? piece > kWhitePieceOffset : piece < kWhitePieceOffset);
}

}  // namespace evalboard
