#include "tablebases/tbindex5threeone.h"

#include <algorithm>

namespace tb {

namespace {

// Values of pieces counted over the squares the kings leave with the bare
// king to move: one piece over 62, a second over 61, a third over 60.
constexpr int kFreeOfTwo = 62;
constexpr int kFreeOfThree = 61;
constexpr int kFreeOfFour = 60;
constexpr int kFreePairs = kFreeOfThree * kFreeOfFour / 2;
constexpr int kFreeTriples = kFreeOfTwo * kFreeOfThree * kFreeOfFour / 6;

// The squares of the three men in the order X, Y, Z: the first slot of each
// type, and the next slots for men of one type.
template <int X, int Y, int Z>
std::array<int, 3> menSquares(const TbSquareList& list) {
  return {list[tbSlotOf(X)], list[tbSlotOf(Y) + (Y == X ? 1 : 0)],
          list[tbSlotOf(Z) + (Z == X ? 1 : 0) + (Z == Y ? 1 : 0)]};
}

void sortThree(int& a, int& b, int& c) {
  if (a > b) std::swap(a, b);
  if (b > c) std::swap(b, c);
  if (a > b) std::swap(a, b);
}

// The ordinals of the three men of the side to move as one value: the
// triple number of three men of one type; else the low digit is the single
// man beside a pair, whatever its type, or the lowest of three types.
template <int X, int Y, int Z>
TbIndex moverTripleValue(int columnKing, int rowKing, int x, int y, int z) {
  if constexpr (X == Z) {
    sortThree(x, y, z);
    return tripleNumber(ordinal(X, columnKing, rowKing, x), ordinal(X, columnKing, rowKing, y),
                        ordinal(X, columnKing, rowKing, z));
  } else if constexpr (Y == Z) {
    return ordinal(X, columnKing, rowKing, x) +
           TbIndex(room(X, columnKing, rowKing)) * twoMenValue<Y, Y>(columnKing, rowKing, y, z);
  } else {
    return ordinal(Z, columnKing, rowKing, z) +
           TbIndex(room(Z, columnKing, rowKing)) * twoMenValue<X, Y>(columnKing, rowKing, x, y);
  }
}

// The bare king to move without pawns: every man is counted over the squares
// the kings and, where the types differ, the men of higher digits leave.
template <int X, int Y, int Z>
TbIndex pawnlessB(const TbSquareList& first, const TbSquareList& second) {
  const PawnlessFrame frame(second[kTbKingSlot], first[kTbKingSlot]);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const TbIndex kp = kingPairPawnless(k2, k1);
  auto [x, y, z] = menSquares<X, Y, Z>(first);
  x = frame(x), y = frame(y), z = frame(z);
  if constexpr (X == Z) {
    sortThree(x, y, z);
    return kFreeTriples * kp +
           tripleNumber(freeValue(x, {k1, k2}), freeValue(y, {k1, k2}), freeValue(z, {k1, k2}));
  } else if constexpr (X == Y || Y == Z) {
    // The single man and the pair; the man of the higher type is the high
    // digit.
    const int single = X == Y ? z : x, a = X == Y ? x : y, b = X == Y ? y : z;
    const TbIndex w = freeValue(single, {k1, k2});
    const TbIndex u = pairNumber(freeValue(std::min(a, b), {k1, k2, single}),
                                 freeValue(std::max(a, b), {k1, k2, single}));
    const TbIndex v = X == Y ? kFreeOfTwo * u + w : kFreePairs * w + u;
    return TbIndex(kFreeOfTwo) * kFreePairs * kp + v;
  } else {
    const TbIndex v =
        kFreeOfFour * (kFreeOfThree * TbIndex(freeValue(x, {k1, k2})) + freeValue(y, {k1, k2, x})) +
        freeValue(z, {k1, k2, x, y});
    return TbIndex(kFreeOfTwo) * kFreeOfThree * kFreeOfFour * kp + v;
  }
}

// The bare king to move with pawns: the king pair and the pawns, as pawns not
// to move, on the turned board; the pieces counted over the free squares of
// the normalised one.
template <int X, int Y, int Z>
TbIndex pawnsB(const TbSquareList& first, const TbSquareList& second, int invert) {
  const Frame<true> frame(second[kTbKingSlot], first[kTbKingSlot], invert);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const int row = k2 ^ kTbTurnBoard, column = k1 ^ kTbTurnBoard;
  const int kp = kingPairPawns(row, column);
  auto [x, y, z] = menSquares<X, Y, Z>(first);
  x = frame(x), y = frame(y), z = frame(z);
  const auto pawnOrdinal = [&](int turned) {
    return ordinal(kTbPawnNotToMove, column, row, turned);
  };
  if constexpr (X == kTbPawn) {
    int a = x ^ kTbTurnBoard, b = y ^ kTbTurnBoard, c = z ^ kTbTurnBoard;
    sortThree(a, b, c);
    return TbIndex(TripleBasesPawns[kTbPawnNotToMove][kTbPawnNotToMove][kTbPawnNotToMove][kp]) +
           tripleNumber(pawnOrdinal(a), pawnOrdinal(b), pawnOrdinal(c));
  } else if constexpr (Y == kTbPawn) {
    const int a = y ^ kTbTurnBoard, b = z ^ kTbTurnBoard;
    const TbIndex s = PairBasesPawns[kTbPawnNotToMove][kTbPawnNotToMove][kp] +
                      pairNumber(pawnOrdinal(std::min(a, b)), pawnOrdinal(std::max(a, b)));
    return kFreeOfFour * s + freeValue(x, {k1, k2, y, z});
  } else {
    const TbIndex s = SingleBasesPawns[kTbPawnNotToMove][kp] + pawnOrdinal(z ^ kTbTurnBoard);
    if constexpr (X == Y) {
      return kFreePairs * s + pairNumber(freeValue(std::min(x, y), {k1, k2, z}),
                                         freeValue(std::max(x, y), {k1, k2, z}));
    } else {
      return TbIndex(kFreeOfThree) * kFreeOfFour * s + kFreeOfFour * freeValue(x, {k1, k2, z}) +
             freeValue(y, {k1, k2, z, x});
    }
  }
}

}  // namespace

template <int X, int Y, int Z>
TbIndex KxyzKIndCalcW(const TbSquareList& first, const TbSquareList& second, int, int invert) {
  constexpr bool pawns = Z == kTbPawn;
  const Frame<pawns> frame(first[kTbKingSlot], second[kTbKingSlot], invert);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const auto [x, y, z] = menSquares<X, Y, Z>(first);
  return tripleBases<pawns>(X, Y, Z)[kingPair<pawns>(k1, k2)] +
         moverTripleValue<X, Y, Z>(k2, k1, frame(x), frame(y), frame(z));
}

template <int X, int Y, int Z>
TbIndex KxyzKIndCalcB(const TbSquareList& first, const TbSquareList& second, int, int invert) {
  if constexpr (Z == kTbPawn) {
    return pawnsB<X, Y, Z>(first, second, invert);
  } else {
    return pawnlessB<X, Y, Z>(first, second);
  }
}

#define TB_KXYZK(X, Y, Z)                                                                      \
  template TbIndex KxyzKIndCalcW<X, Y, Z>(const TbSquareList&, const TbSquareList&, int, int); \
  template TbIndex KxyzKIndCalcB<X, Y, Z>(const TbSquareList&, const TbSquareList&, int, int);

TB_KXYZK(kTbPawn, kTbPawn, kTbPawn)
TB_KXYZK(kTbKnight, kTbPawn, kTbPawn)
TB_KXYZK(kTbKnight, kTbKnight, kTbPawn)
TB_KXYZK(kTbKnight, kTbKnight, kTbKnight)
TB_KXYZK(kTbBishop, kTbPawn, kTbPawn)
TB_KXYZK(kTbBishop, kTbKnight, kTbPawn)
TB_KXYZK(kTbBishop, kTbKnight, kTbKnight)
TB_KXYZK(kTbBishop, kTbBishop, kTbPawn)
TB_KXYZK(kTbBishop, kTbBishop, kTbKnight)
TB_KXYZK(kTbBishop, kTbBishop, kTbBishop)
TB_KXYZK(kTbRook, kTbPawn, kTbPawn)
TB_KXYZK(kTbRook, kTbKnight, kTbPawn)
TB_KXYZK(kTbRook, kTbKnight, kTbKnight)
TB_KXYZK(kTbRook, kTbBishop, kTbPawn)
TB_KXYZK(kTbRook, kTbBishop, kTbKnight)
TB_KXYZK(kTbRook, kTbBishop, kTbBishop)
TB_KXYZK(kTbRook, kTbRook, kTbPawn)
TB_KXYZK(kTbRook, kTbRook, kTbKnight)
TB_KXYZK(kTbRook, kTbRook, kTbBishop)
TB_KXYZK(kTbRook, kTbRook, kTbRook)
TB_KXYZK(kTbQueen, kTbPawn, kTbPawn)
TB_KXYZK(kTbQueen, kTbKnight, kTbPawn)
TB_KXYZK(kTbQueen, kTbKnight, kTbKnight)
TB_KXYZK(kTbQueen, kTbBishop, kTbPawn)
TB_KXYZK(kTbQueen, kTbBishop, kTbKnight)
TB_KXYZK(kTbQueen, kTbBishop, kTbBishop)
TB_KXYZK(kTbQueen, kTbRook, kTbPawn)
TB_KXYZK(kTbQueen, kTbRook, kTbKnight)
TB_KXYZK(kTbQueen, kTbRook, kTbBishop)
TB_KXYZK(kTbQueen, kTbRook, kTbRook)
TB_KXYZK(kTbQueen, kTbQueen, kTbPawn)
TB_KXYZK(kTbQueen, kTbQueen, kTbKnight)
TB_KXYZK(kTbQueen, kTbQueen, kTbBishop)
TB_KXYZK(kTbQueen, kTbQueen, kTbRook)
TB_KXYZK(kTbQueen, kTbQueen, kTbQueen)

#undef TB_KXYZK

}  // namespace tb
