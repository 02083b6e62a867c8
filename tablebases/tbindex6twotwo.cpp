/*
 * Numbers pawnless positions with a king and two men on each side. One shared function does the
 * work for whichever side moves: the kings and the mover's two men give the high part through a
 * base table, and the other side's two men give the low part, counted over the 60 squares the
 * first four leave. The two public functions differ only in which side they hand over as the
 * mover, so types and lists must be exchanged together.
 */
#include "tablebases/tbindex6twotwo.h"

namespace tb {

namespace {

// Pairs of one type and ordered pairs over the 60 squares the side to move's
// king and men leave.
constexpr TbIndex kFreePairs = 60 * 59 / 2;
// The first man has 60 squares and the second 59, which makes 3540 ordered pairs; two men of one
// type need half of that, 1770.
constexpr TbIndex kFreeOrderedPairs = 60 * 59;

// The side to move has its king and men of types M1 >= M2 in mover, the other
// side O1 >= O2 in other. The other side's men are counted over the free
// squares, the first man as the high digit.
template <int M1, int M2, int O1, int O2>
TbIndex twoAgainstTwo(const TbSquareList& mover, const TbSquareList& other) {
  constexpr auto moverSlots = manSlots<M1, M2>();
  constexpr auto otherSlots = manSlots<O1, O2>();
  // The frame is built from both kings, the mover's first, and then applied to all six squares. A
  // square left outside it would no longer fit the king pair's number.
  const PawnlessFrame frame(mover[kTbKingSlot], other[kTbKingSlot]);
  const int a = frame(mover[kTbKingSlot]), z = frame(other[kTbKingSlot]);
  const int x1 = frame(mover[moverSlots[0]]), x2 = frame(mover[moverSlots[1]]);
  int y1 = frame(other[otherSlots[0]]), y2 = frame(other[otherSlots[1]]);
  const TbIndex s =
      PairBasesPawnless[M1][M2][kingPairPawnless(a, z)] + twoMenValue<M1, M2>(z, a, x1, x2);
  // These are always four different squares, which is what the radices of 60 and 59 rest on.
  const uint64_t taken = squareBit(a) | squareBit(z) | squareBit(x1) | squareBit(x2);
  if constexpr (O1 == O2) {
    // Like men may come in either order, so they are sorted before pairing. With 3 and 7 taken,
    // men on 10 and 5 become 4 and 8.
    sortSquares(y1, y2);
    return s * kFreePairs + pairNumber(y1 - squaresBelow(taken, y1), y2 - squaresBelow(taken, y2));
  } else {
    const TbIndex p = y1 - squaresBelow(taken, y1);
    // The second man must also skip the first one's square. With 0, 3, 20 and 40 taken, men on 10
    // and 30 give 8 and 30 - 3 - 1 = 26, so the low part is 8 * 59 + 26 = 498. The largest, 59 *
    // 59 + 58 = 3539, is just below the radix.
    const TbIndex q = y2 - squaresBelow(taken | squareBit(y1), y2);
    return s * kFreeOrderedPairs + p * 59 + q;
  }
}

}  // namespace

// The first-named side moves. Without pawns there is no en-passant capture and no direction of
// play, so the last two arguments are unused.
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvIndCalcW(const TbSquareList& first, const TbSquareList& second, int, int) {
  return twoAgainstTwo<X1, X2, Y1, Y2>(first, second);
}

// The second-named side moves: its types and its list take the mover's place, and the first-named
// side's men become the low part.
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvIndCalcB(const TbSquareList& first, const TbSquareList& second, int, int) {
  return twoAgainstTwo<Y1, Y2, X1, X2>(second, first);
}

// Makes both functions of one table available to other sources, which cannot instantiate them from
// the declarations in the header.
#define TB_TWO_AGAINST_TWO(X1, X2, Y1, Y2)                                                       \
  template TbIndex KxyKuvIndCalcW<X1, X2, Y1, Y2>(const TbSquareList&, const TbSquareList&, int, \
                                                  int);                                          \
  template TbIndex KxyKuvIndCalcB<X1, X2, Y1, Y2>(const TbSquareList&, const TbSquareList&, int, \
                                                  int);

// Each pairing appears in one order of the sides only. The first 34 lines have two like men on at
// least one side, the next six have the same mixed pair on both, and the last 15 have two
// different mixed pairs.
TB_TWO_AGAINST_TWO(kTbKnight, kTbKnight, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbBishop, kTbKnight, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbBishop, kTbBishop, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbBishop, kTbBishop, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbBishop, kTbBishop, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbRook, kTbKnight, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbKnight, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbRook, kTbBishop, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbBishop, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbRook, kTbRook, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbRook, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbRook, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbRook, kTbRook, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbRook, kTbRook, kTbBishop)
TB_TWO_AGAINST_TWO(kTbRook, kTbRook, kTbRook, kTbRook)
TB_TWO_AGAINST_TWO(kTbQueen, kTbKnight, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbKnight, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbKnight, kTbRook, kTbRook)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbRook, kTbRook)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbRook, kTbRook)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbRook, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbRook, kTbRook)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbQueen, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbQueen, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbQueen, kTbRook)
TB_TWO_AGAINST_TWO(kTbQueen, kTbQueen, kTbQueen, kTbQueen)
TB_TWO_AGAINST_TWO(kTbBishop, kTbKnight, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbKnight, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbBishop, kTbRook, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbKnight, kTbQueen, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbQueen, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbQueen, kTbRook)
TB_TWO_AGAINST_TWO(kTbRook, kTbKnight, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbBishop, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbRook, kTbBishop, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbKnight, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbKnight, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbKnight, kTbRook, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbRook, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbBishop, kTbQueen, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbRook, kTbBishop)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbQueen, kTbKnight)
TB_TWO_AGAINST_TWO(kTbQueen, kTbRook, kTbQueen, kTbBishop)

#undef TB_TWO_AGAINST_TWO

}  // namespace tb
