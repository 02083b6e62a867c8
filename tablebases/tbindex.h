#pragma once
// What every tablebase index function shares: its arguments (two TbSquareLists,
// the en-passant square, the invert flag), its result, and the steps the
// families are built from (frames, king pairs, ordinals with compaction, free
// squares, pair and triple numbers). Each family of tables writes one template
// per side to move over these; the descriptor table (tbdescriptor) refers to
// its instances.
//
// Conventions:
// - The first list holds the men of the table's first-named side ("kqk": K+Q),
//   the second list those of the second-named side, whatever their colour.
//   IndCalcW numbers positions with the first-named side to move, IndCalcB
//   those with the second-named side to move.
// - Squares are in tablebase numbering (a1 = 0 ... h8 = 63) as the board
//   stands. With the invert flag 1 every square, the en-passant square
//   included, is first turned upside down (InvertMask[1]), so that the
//   first-named side's pawns move toward rank 8 even when they are Black's.
//   Pawnless functions ignore the invert flag and the en-passant square.
// - The en-passant square (kTbNoEnPassant for none) is the target of an
//   en-passant capture open to the side to move; only tables with pawns on
//   both sides read it.
// - The king of the side to move is the row king of the king-pair tables, the
//   other king the column king; men of the side to move take the ordinals of
//   their own type, which leave out squares where they would capture the king.
// - The caller hands over only positions inside the table's domain: kings
//   neither on one square nor adjacent, men on distinct squares, pawns on
//   ranks 2-7, the side not to move not in check. The functions check nothing.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "tablebases/tbenum.h"

namespace tb {

// One side's men: slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks,
// 12-14 queens, 15 the king; squares in tablebase numbering, absent men 0.
using TbSquareList = std::array<int32_t, 16>;
inline constexpr int kTbPawnSlot = 0;
inline constexpr int kTbKnightSlot = 3;
inline constexpr int kTbBishopSlot = 6;
inline constexpr int kTbRookSlot = 9;
inline constexpr int kTbQueenSlot = 12;
inline constexpr int kTbKingSlot = 15;
inline constexpr int kTbSlotsPerType = 3;
// First slot of a piece type numbered as the board does (pawn 1 ... queen 5).
inline constexpr int tbSlotOf(int pieceType) { return kTbSlotsPerType * (pieceType - 1); }

inline constexpr int kTbNoEnPassant = 127;
inline constexpr int kTbTurnBoard = 56;

using TbIndex = uint64_t;
using IndCalcFun = TbIndex (*)(const TbSquareList& first, const TbSquareList& second, int epSquare,
                               int invert);

// The frame of a table with pawns, taken from the king of the side to move
// before any transform.
inline int pawnsMask(int moverKing, int invert) {
  return MirrorMaskPawns[moverKing] ^ int(InvertMask[invert]);
}

// The frame of a pawnless table: the mover's king brought into a1-d4, then the
// board reflected in the long diagonal when that king lies above it, or on it
// while the other king lies above it.
class PawnlessFrame {
 public:
  PawnlessFrame(int moverKing, int otherKing) : mask_(MirrorMaskPawnless[moverKing]) {
    const int mover = moverKing ^ mask_, other = otherKing ^ mask_;
    reflect_ = !((DiagonalTests[1][mover] || DiagonalTests[2][other]) && DiagonalTests[0][mover]);
  }
  int operator()(int sq) const { return reflect_ ? DiagonalReflect[sq ^ mask_] : sq ^ mask_; }

 private:
  int mask_;
  bool reflect_ = false;
};

inline int kingPairPawns(int rowKing, int columnKing) {
  return KingPairIndexPawns[rowKing][columnKing];
}
inline int kingPairPawnless(int rowKing, int columnKing) {
  return KingPairIndexPawnless[rowKing][columnKing];
}

// Ordinal of a man of the type on s beside the column king, less 1 when the
// row king takes an allowed square below it.
inline int ordinal(int type, int columnKing, int rowKing, int s) {
  const uint8_t* ords = SquareOrdinals[type][columnKing];
  return ords[s] - (rowKing < s && ords[rowKing] != kNoOrdinal ? 1 : 0);
}

// The number of values ordinal() gives for that type and king pair.
inline int room(int type, int columnKing, int rowKing) { return avail(type, rowKing, columnKing); }

// A square counted directly: s less the number of the others below it.
inline int freeValue(int s, std::initializer_list<int> others) {
  int value = s;
  for (int o : others) value -= o < s ? 1 : 0;
  return value;
}

// Numbers of two or three distinct values given in increasing order.
inline TbIndex pairNumber(TbIndex u, TbIndex w) { return u + w * (w - 1) / 2; }
inline TbIndex tripleNumber(TbIndex u, TbIndex w, TbIndex z) {
  return u + w * (w - 1) / 2 + z * (z - 1) * (z - 2) / 6;
}

// The frame of the side to move's king in a table with or without pawns, so
// that one template serves both forms of a family.
template <bool Pawns>
class Frame;

template <>
class Frame<true> {
 public:
  Frame(int moverKing, int, int invert) : mask_(pawnsMask(moverKing, invert)) {}
  int operator()(int sq) const { return sq ^ mask_; }

 private:
  int mask_;
};

template <>
class Frame<false> : public PawnlessFrame {
 public:
  Frame(int moverKing, int otherKing, int) : PawnlessFrame(moverKing, otherKing) {}
};

template <bool Pawns>
int kingPair(int rowKing, int columnKing) {
  return Pawns ? kingPairPawns(rowKing, columnKing) : kingPairPawnless(rowKing, columnKing);
}

template <bool Pawns>
const int32_t* singleBases(int type) {
  return Pawns ? SingleBasesPawns[type] : SingleBasesPawnless[type];
}

template <bool Pawns>
const int32_t* pairBases(int high, int low) {
  return Pawns ? PairBasesPawns[high][low] : PairBasesPawnless[high][low];
}

template <bool Pawns>
const int32_t* tripleBases(int high, int middle, int low) {
  return Pawns ? TripleBasesPawns[high][middle][low] : TripleBasesPawnless[high][middle][low];
}

// En-passant blocks number each capture by the capturing pawn's file and
// direction: 0-6 toward the a-file, 7-13 toward the h-file.
inline int enPassantCode(int capturer, bool towardA) {
  return towardA ? tbFile(capturer) - 1 : tbFile(capturer) + 7;
}

// Slots of a side's men named by their types in name order (falling): men of
// one type take that type's slots one after the other.
template <int... Types>
constexpr std::array<int, sizeof...(Types)> manSlots() {
  constexpr int types[] = {Types...};
  std::array<int, sizeof...(Types)> slots{};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots[i] = i > 0 && types[i - 1] == types[i] ? slots[i - 1] + 1 : tbSlotOf(types[i]);
  }
  return slots;
}

// Squares as a set, and how many of a set lie below a square.
inline constexpr uint64_t squareBit(int s) { return uint64_t(1) << s; }
inline int squaresBelow(uint64_t set, int s) { return std::popcount(set & (squareBit(s) - 1)); }

inline void sortSquares(int& a, int& b) {
  if (b < a) std::swap(a, b);
}
inline void sortSquares(int& a, int& b, int& c) {
  sortSquares(a, b);
  sortSquares(b, c);
  sortSquares(a, b);
}

// Sets of k among n values.
constexpr TbIndex binomial(int n, int k) {
  TbIndex r = 1;
  for (int i = 0; i < k; ++i) r = r * TbIndex(n - i) / TbIndex(i + 1);
  return r;
}

// The code of a pawn on p capturing en passant onto e while moving by step (8
// up the board, -8 down): its file less 1 toward the a-file, its file plus 7
// toward the h-file; -1 when it cannot (the files must not wrap).
inline int enPassantCode(int p, int e, int step) {
  if (tbFile(e) != 7 && p == e - step + 1) return enPassantCode(p, true);
  if (tbFile(e) != 0 && p == e - step - 1) return enPassantCode(p, false);
  return -1;
}
inline constexpr int kTbEnPassantCodes = 14;

// Two men of the side to move (types falling) beside the column king: one
// type numbers the pair of ordinals, two types make the first man the high
// digit.
template <int T1, int T2>
TbIndex twoMenValue(int columnKing, int rowKing, int x1, int x2) {
  if constexpr (T1 == T2) {
    sortSquares(x1, x2);
    return pairNumber(ordinal(T1, columnKing, rowKing, x1), ordinal(T1, columnKing, rowKing, x2));
  } else {
    return TbIndex(ordinal(T1, columnKing, rowKing, x1)) * room(T2, columnKing, rowKing) +
           ordinal(T2, columnKing, rowKing, x2);
  }
}

// Three men (types falling): one type numbers the triple of ordinals; a pair
// and a single man make the single man the low digit; three types make the
// last-named man the lowest digit.
template <int T1, int T2, int T3>
TbIndex threeMenValue(int columnKing, int rowKing, int x1, int x2, int x3) {
  if constexpr (T1 == T2 && T2 == T3) {
    sortSquares(x1, x2, x3);
    return tripleNumber(ordinal(T1, columnKing, rowKing, x1), ordinal(T1, columnKing, rowKing, x2),
                        ordinal(T1, columnKing, rowKing, x3));
  } else if constexpr (T1 == T2) {
    return ordinal(T3, columnKing, rowKing, x3) +
           TbIndex(room(T3, columnKing, rowKing)) *
               twoMenValue<T1, T1>(columnKing, rowKing, x1, x2);
  } else if constexpr (T2 == T3) {
    return ordinal(T1, columnKing, rowKing, x1) +
           TbIndex(room(T1, columnKing, rowKing)) *
               twoMenValue<T2, T2>(columnKing, rowKing, x2, x3);
  } else {
    return ordinal(T3, columnKing, rowKing, x3) +
           TbIndex(room(T3, columnKing, rowKing)) *
               twoMenValue<T1, T2>(columnKing, rowKing, x1, x2);
  }
}

}  // namespace tb
