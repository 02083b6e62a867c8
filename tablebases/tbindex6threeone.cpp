/*
 * Turns a position of a king and three pieces against a king and one piece into a single table
 * index, with one template for each side to move. Both first map all squares through a frame set
 * up from the two kings, the side to move's king given first, then look up a base for the king
 * pair and add the value of the side to move's own men. That sum is the high part of a mixed-radix
 * number; the other side's men, counted over the squares still free, are the low part. The radix
 * must equal the number of values the low part can take, or indexes would collide or leave gaps.
 * There are no pawns here, so the en-passant square and the invert flag go unused.
 */
#include "tablebases/tbindex6threeone.h"

namespace tb {

namespace {

// Squares left to the lone man by the other five men, and to three men by the
// kings and the lone man.
constexpr TbIndex kFreeOfFive = 59;
// Also the radix of a man counted first among the three; each man placed after it has one square
// less, 60 and then 59.
constexpr int kFreeOfThree = 61;
// 61 * 60 * 59 / 6 = 35990 unordered triples of like men.
constexpr TbIndex kFreeTriples = binomial(kFreeOfThree, 3);
// A pair is counted after the single man beside it has taken a square, so over 60 squares: 60 * 59
// / 2 = 1770.
constexpr TbIndex kFreePairs = binomial(kFreeOfThree - 1, 2);

}  // namespace

// The three men's side to move: their value is the high part and the lone man the low digit, 0 to
// 58.
template <int X1, int X2, int X3, int W>
TbIndex KxyzKwIndCalcW(const TbSquareList& first, const TbSquareList& second, int, int) {
  constexpr auto slots = manSlots<X1, X2, X3>();
  const PawnlessFrame frame(first[kTbKingSlot], second[kTbKingSlot]);
  const int a = frame(first[kTbKingSlot]), z = frame(second[kTbKingSlot]);
  const int x1 = frame(first[slots[0]]), x2 = frame(first[slots[1]]), x3 = frame(first[slots[2]]);
  const int y = frame(second[tbSlotOf(W)]);
  // The king pair takes the side to move's king first, while the men's value takes the other king
  // first; the two argument orders are not interchangeable.
  const TbIndex s = TripleBasesPawnless[X1][X2][X3][kingPairPawnless(a, z)] +
                    threeMenValue<X1, X2, X3>(z, a, x1, x2, x3);
  // The lone man's digit is its square less the taken squares below it: with two of the five below
  // square 10 it is 8. This closes the gaps, so 59 possible squares give 59 consecutive values.
  const uint64_t taken =
      squareBit(a) | squareBit(z) | squareBit(x1) | squareBit(x2) | squareBit(x3);
  return s * kFreeOfFive + (y - squaresBelow(taken, y));
}

// The lone man's side to move: the three men are counted over the free
// squares, the first-named the high digit; the single man of a pair is placed
// before the pair.
template <int X1, int X2, int X3, int W>
TbIndex KxyzKwIndCalcB(const TbSquareList& first, const TbSquareList& second, int, int) {
  constexpr auto slots = manSlots<X1, X2, X3>();
  const PawnlessFrame frame(second[kTbKingSlot], first[kTbKingSlot]);
  // The names follow the move, not the list: a is again the side to move's king, here the second
  // list's, and z the other.
  const int a = frame(second[kTbKingSlot]), z = frame(first[kTbKingSlot]);
  const int y = frame(second[tbSlotOf(W)]);
  int x1 = frame(first[slots[0]]), x2 = frame(first[slots[1]]), x3 = frame(first[slots[2]]);
  // Only the lone man is counted by its ordinal here, since its side is to move; the three men go
  // by free squares below.
  const TbIndex s = SingleBasesPawnless[W][kingPairPawnless(a, z)] + ordinal(W, z, a, y);
  const uint64_t taken = squareBit(a) | squareBit(z) | squareBit(y);
  // The square must not be in the set itself. Returning TbIndex keeps the products below in that
  // type.
  const auto freeSquare = [](uint64_t set, int sq) -> TbIndex {
    return sq - squaresBelow(set, sq);
  };
  // Like men are interchangeable, so they are sorted to give one index whatever their order in the
  // list. Leaving out taken squares keeps that order, so the three values still ascend.
  if constexpr (X1 == X2 && X2 == X3) {
    sortSquares(x1, x2, x3);
    return s * kFreeTriples +
           tripleNumber(freeSquare(taken, x1), freeSquare(taken, x2), freeSquare(taken, x3));
  } else if constexpr (X1 == X2) {
    // The pair leaves out the single man's square, but the single man does not leave out the
    // pair's. The order of placing is thus the reverse of the digits: the pair is high, the single
    // man low. The largest value is 1769 * 61 + 60 = 107969, one below the radix 1770 * 61.
    const uint64_t withSingle = taken | squareBit(x3);
    sortSquares(x1, x2);
    return s * (kFreePairs * kFreeOfThree) +
           pairNumber(freeSquare(withSingle, x1), freeSquare(withSingle, x2)) * kFreeOfThree +
           freeSquare(taken, x3);
  } else if constexpr (X2 == X3) {
    // Here the single man is both placed first and the high digit, reaching 60 * 1770 + 1769 =
    // 107969 at most.
    const uint64_t withSingle = taken | squareBit(x1);
    sortSquares(x2, x3);
    return s * (kFreeOfThree * kFreePairs) + freeSquare(taken, x1) * kFreePairs +
           pairNumber(freeSquare(withSingle, x2), freeSquare(withSingle, x3));
  } else {
    // Three different types need no sorting, as the type tells the men apart. Each man leaves out
    // those before it, giving digits of 61, 60 and 59 values and at most (60 * 60 + 59) * 59 + 58
    // = 215939.
    const uint64_t withFirst = taken | squareBit(x1);
    return s * (kFreeOfThree * (kFreeOfThree - 1) * kFreeOfFive) +
           (freeSquare(taken, x1) * (kFreeOfThree - 1) + freeSquare(withFirst, x2)) * kFreeOfFive +
           freeSquare(withFirst | squareBit(x2), x3);
  }
}

// The templates are defined in this source file, so other files can link only to the combinations
// instantiated here, each for both sides to move.
#define TB_THREE_AGAINST_ONE(X1, X2, X3, W)                                                     \
  template TbIndex KxyzKwIndCalcW<X1, X2, X3, W>(const TbSquareList&, const TbSquareList&, int, \
                                                 int);                                          \
  template TbIndex KxyzKwIndCalcB<X1, X2, X3, W>(const TbSquareList&, const TbSquareList&, int, \
                                                 int);

// Like types must stand next to each other: the branches above compare only neighbours, so a
// triple with equal first and last types would be numbered as three different men. The sixteen
// triples with a repeated type come first, once for each lone man, then the four of three
// different types.
TB_THREE_AGAINST_ONE(kTbKnight, kTbKnight, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbBishop, kTbKnight, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbBishop, kTbKnight)
TB_THREE_AGAINST_ONE(kTbRook, kTbKnight, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbBishop, kTbKnight)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbBishop, kTbKnight)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbRook, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbKnight, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbBishop, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbRook, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbBishop, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbRook, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbQueen, kTbKnight)
TB_THREE_AGAINST_ONE(kTbKnight, kTbKnight, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbBishop, kTbKnight, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbBishop, kTbBishop)
TB_THREE_AGAINST_ONE(kTbRook, kTbKnight, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbBishop, kTbBishop)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbBishop, kTbBishop)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbRook, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbKnight, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbBishop, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbRook, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbBishop, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbRook, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbQueen, kTbBishop)
TB_THREE_AGAINST_ONE(kTbKnight, kTbKnight, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbBishop, kTbKnight, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbBishop, kTbRook)
TB_THREE_AGAINST_ONE(kTbRook, kTbKnight, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbBishop, kTbRook)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbBishop, kTbRook)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbRook, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbKnight, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbBishop, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbRook, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbBishop, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbRook, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbQueen, kTbRook)
TB_THREE_AGAINST_ONE(kTbKnight, kTbKnight, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbBishop, kTbKnight, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbBishop, kTbBishop, kTbBishop, kTbQueen)
TB_THREE_AGAINST_ONE(kTbRook, kTbKnight, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbBishop, kTbQueen)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbBishop, kTbQueen)
TB_THREE_AGAINST_ONE(kTbRook, kTbRook, kTbRook, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbKnight, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbBishop, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbRook, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbBishop, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbRook, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbQueen, kTbQueen, kTbQueen)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbKnight, kTbKnight)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbBishop, kTbKnight)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbKnight, kTbBishop)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbBishop, kTbBishop)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbKnight, kTbRook)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbBishop, kTbRook)
TB_THREE_AGAINST_ONE(kTbRook, kTbBishop, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbBishop, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbKnight, kTbQueen)
TB_THREE_AGAINST_ONE(kTbQueen, kTbRook, kTbBishop, kTbQueen)

#undef TB_THREE_AGAINST_ONE

}  // namespace tb
