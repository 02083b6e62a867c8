/*
 * Numbers positions with pawns and a king and two men on each side. The squares go into a frame
 * set by the mover's king; the king pair and the mover's men form the high part of the index, and
 * the other side's men the low part. Positions with an en-passant capture take a separate path and
 * lie behind the product of the two ordinary parts. The radix and the value of the low part are
 * worked out by two functions that must agree case by case.
 */
#include "tablebases/tbindex6twotwopawns.h"

namespace tb {

namespace {

// Squares of a pawn of the other side beside n pawns of the side to move, and
// of a piece beside the four men of the side to move (and a fifth).
constexpr int kPawnSquares = 48;
constexpr int kFreeOfFour = 60;
constexpr int kFreeOfFive = 59;
// Values of a pawn that is not part of an en-passant capture, over the 44
// squares its four squares leave, and of the other side's piece there.
constexpr TbIndex kPawnsBesideCapture = 44;
// Seven of the 64 squares are out: both kings, the mover's two men, and the three squares of the
// double step, one of which holds the advanced pawn.
constexpr TbIndex kPieceBesideCapture = 57;

// The squares of one position in the frame of the side to move's king.
template <int M1, int M2, int O1, int O2>
struct TwoTwoSquares {
  // Types are in falling order with the pawn lowest, so M1 or O1 being a pawn means that side has
  // two pawns. The code below tests for this first.
  static constexpr int moverPawns = (M1 == kTbPawn) + (M2 == kTbPawn);
  static constexpr int otherPawns = (O1 == kTbPawn) + (O2 == kTbPawn);
  // twoAgainstTwoPawns fills these by position: the mover's king, the other king, the mover's men,
  // the other side's men. A change of order here has to be made there too.
  int a, z, x1, x2, y1, y2;
  // Empty when the mover has no pawn, in which case the other side's pawns are counted over all 48
  // squares.
  uint64_t moverPawnSet() const {
    return (M1 == kTbPawn ? squareBit(x1) : 0) | (M2 == kTbPawn ? squareBit(x2) : 0);
  }
};

// The other side's radix: pawns counted over the squares the side to move's
// pawns leave, pieces over those its king and men leave.
template <int M1, int M2, int O1, int O2>
constexpr TbIndex otherRadix() {
  // Kings and pieces do not shorten the pawns' range. One pawn of the mover leaves 47 squares, so
  // two opposing pawns make 47 * 46 / 2 = 1081 pairs, and a pawn with a piece 47 * 59 = 2773
  // values.
  constexpr TbIndex pawnSquares = kPawnSquares - TwoTwoSquares<M1, M2, O1, O2>::moverPawns;
  if constexpr (O1 == kTbPawn) return pawnSquares * (pawnSquares - 1) / 2;
  if constexpr (O2 == kTbPawn) return pawnSquares * kFreeOfFive;
  if constexpr (O1 == O2) return kFreeOfFour * kFreeOfFive / 2;
  return kFreeOfFour * kFreeOfFive;
}

// The other side's men; with two types the second man is the high digit.
template <int M1, int M2, int O1, int O2>
TbIndex otherValue(const TwoTwoSquares<M1, M2, O1, O2>& q) {
  const uint64_t pawns = q.moverPawnSet();
  // Subtracts only the mover's pawns, to match pawnSquares in otherRadix.
  const auto pawnValue = [pawns](int s) -> TbIndex { return s - 8 - squaresBelow(pawns, s); };
  const uint64_t taken = squareBit(q.a) | squareBit(q.z) | squareBit(q.x1) | squareBit(q.x2);
  int lo = q.y1, hi = q.y2;
  // The cases stand in the same order as in otherRadix, and each must give a value below the radix
  // returned there.
  if constexpr (O1 == kTbPawn) {
    sortSquares(lo, hi);
    return pairNumber(pawnValue(lo), pawnValue(hi));
  } else if constexpr (O2 == kTbPawn) {
    // The pawn leads and the piece is counted around it and the mover's four men. With a pawn of
    // the mover on 12, a pawn on 28 gives 28 - 8 - 1 = 19; a piece numbered 30 then makes 19 * 59
    // + 30 = 1151.
    return pawnValue(q.y2) * kFreeOfFive + (q.y1 - squaresBelow(taken | squareBit(q.y2), q.y1));
  } else if constexpr (O1 == O2) {
    sortSquares(lo, hi);
    return pairNumber(lo - squaresBelow(taken, lo), hi - squaresBelow(taken, hi));
  } else {
    // The second man is the high digit here, whereas the pawnless tables lead with the first. The
    // two forms give different numbers and cannot be exchanged.
    const TbIndex p = q.y2 - squaresBelow(taken, q.y2);
    return p * kFreeOfFive + (q.y1 - squaresBelow(taken | squareBit(q.y2), q.y1));
  }
}

// Positions with an en-passant capture, after all others. The side to move's
// pawns move by step; the advanced pawn stands on e - step and came from
// e + step; of two pawns the lower one captures when it can.
template <int M1, int M2, int O1, int O2>
TbIndex enPassantIndex(const TwoTwoSquares<M1, M2, O1, O2>& q, int e, int step) {
  // The number of ordinary indexes, built from the same radix the ordinary path multiplies by.
  const TbIndex e0 = TbIndex(PairTotalsPawns[M1][M2]) * otherRadix<M1, M2, O1, O2>();
  const int advanced = e - step, from = e + step;
  // Behind a double step the crossed square and the starting square are empty, so no other man can
  // stand on these three.
  const uint64_t cleared = squareBit(advanced) | squareBit(e) | squareBit(from);
  const int kp = kingPairPawns(q.a, q.z);
  // Two pawns of the mover: one captures and the other gets a digit of its own.
  if constexpr (M1 == kTbPawn) {
    int low = q.x1, high = q.x2;
    sortSquares(low, high);
    int code = enPassantCode(low, e, step), capturer = low, rest = high;
    // The higher pawn is tried only when the lower cannot capture, so a position where both can
    // still has one number. One of them has to be able to, or the code stays negative.
    if (code < 0) {
      code = enPassantCode(high, e, step);
      capturer = high;
      rest = low;
    }
    const uint64_t capture = cleared | squareBit(capturer);
    // The capturer and the three cleared squares are four different pawn squares, which leaves 44
    // for this pawn.
    const TbIndex u = rest - 8 - squaresBelow(capture, rest);
    if constexpr (O1 == kTbPawn) {
      // The advanced pawn is implied by the code, so only the other side's remaining pawn is
      // numbered, over 43 squares since the mover's idle pawn is out as well.
      const int other = q.y1 == advanced ? q.y2 : q.y1;
      const TbIndex v = other - 8 - squaresBelow(capture | squareBit(rest), other);
      // The digits run from king pair to code. King pair 2, v = 5 and u = 7 give (2 * 43 + 5) * 44
      // + 7 = 4011 before the code is appended.
      return e0 +
             ((kp * (kPawnsBesideCapture - 1) + v) * kPawnsBesideCapture + u) * kTbEnPassantCodes +
             code;
    } else {
      // The other side's pawn is the one that advanced and is already in the cleared set; with
      // both kings and both pawns of the mover, seven squares are blocked.
      const uint64_t blocked = cleared | squareBit(q.a) | squareBit(q.z) | q.moverPawnSet();
      const TbIndex piece = q.y1 - squaresBelow(blocked, q.y1);
      return e0 +
             ((kp * kPieceBesideCapture + piece) * kPawnsBesideCapture + u) * kTbEnPassantCodes +
             code;
    }
  } else {
    // One piece and one pawn: the piece is numbered with the king pair as in a table without other
    // men, and the pawn needs no digit because it must be the capturer.
    const TbIndex s1 = SingleBasesPawns[M1][kp] + ordinal(M1, q.z, q.a, q.x1);
    const int code = enPassantCode(q.x2, e, step);
    const uint64_t capture = cleared | squareBit(q.x2);
    if constexpr (O1 == kTbPawn) {
      const int other = q.y1 == advanced ? q.y2 : q.y1;
      // No idle pawn of the mover is in the way here, so this pawn has the full 44 squares.
      const TbIndex v = other - 8 - squaresBelow(capture, other);
      return e0 + (s1 * kPawnsBesideCapture + v) * kTbEnPassantCodes + code;
    } else {
      // The mover's piece takes the place of the idle pawn, so the count is again seven blocked
      // squares and 57 free.
      const uint64_t blocked = capture | squareBit(q.a) | squareBit(q.z) | squareBit(q.x1);
      const TbIndex piece = q.y1 - squaresBelow(blocked, q.y1);
      return e0 + (s1 * kPieceBesideCapture + piece) * kTbEnPassantCodes + code;
    }
  }
}

// The side to move has its king and men of types M1 >= M2 in mover, the other
// side O1 >= O2 in other. When the side to move is the second-named one and
// has a pawn, its king pair and men are seen on the turned board, so that its
// pawns move up as their ordinals take them.
template <int M1, int M2, int O1, int O2, bool SecondToMove>
TbIndex twoAgainstTwoPawns(const TbSquareList& mover, const TbSquareList& other, int epSquare,
                           int invert) {
  using Squares = TwoTwoSquares<M1, M2, O1, O2>;
  constexpr auto moverSlots = manSlots<M1, M2>();
  constexpr auto otherSlots = manSlots<O1, O2>();
  // The mover's king decides the mask, which then applies to all six squares and to the en-passant
  // square.
  const int m = pawnsMask(mover[kTbKingSlot], invert);
  const Squares q{mover[kTbKingSlot] ^ m,   other[kTbKingSlot] ^ m,   mover[moverSlots[0]] ^ m,
                  mover[moverSlots[1]] ^ m, other[otherSlots[0]] ^ m, other[otherSlots[1]] ^ m};
  if constexpr (Squares::moverPawns > 0 && Squares::otherPawns > 0) {
    // The square is compared before it is masked, so that the marker for no capture is still
    // recognizable. The second-named side's pawns move down in this frame, hence the step of -8;
    // this path uses the unturned squares.
    if (epSquare != kTbNoEnPassant) return enPassantIndex(q, epSquare ^ m, SecondToMove ? -8 : 8);
  }
  // The turn is needed only for pawns of the second-named side. It is constant within a table, so
  // it merely renumbers positions.
  constexpr int turn = SecondToMove && Squares::moverPawns > 0 ? kTbTurnBoard : 0;
  const int a = q.a ^ turn, z = q.z ^ turn;
  const TbIndex s = PairBasesPawns[M1][M2][kingPairPawns(a, z)] +
                    twoMenValue<M1, M2>(z, a, q.x1 ^ turn, q.x2 ^ turn);
  // The other side's men are counted from the unturned squares in q, and the blocked squares come
  // from q as well. Mixing turned and unturned squares here would subtract the wrong ones.
  return s * otherRadix<M1, M2, O1, O2>() + otherValue(q);
}

}  // namespace

// The first-named side moves; its pawns step by 8 and no turn is needed.
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvPawnsIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert) {
  return twoAgainstTwoPawns<X1, X2, Y1, Y2, false>(first, second, epSquare, invert);
}

// The second-named side moves, with types and lists exchanged together and the flag set that
// selects the turn and the step of -8.
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvPawnsIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert) {
  return twoAgainstTwoPawns<Y1, Y2, X1, X2, true>(second, first, epSquare, invert);
}

// For tables with the same men on both sides: the second-named side is treated as the first.
// Exchanging the lists is right only because the types match, and invert has to be 0 or 1 for the
// subtraction to flip it. The en-passant square goes through unchanged, as the W function masks it
// with the rest.
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvPawnsIndCalcBF(const TbSquareList& first, const TbSquareList& second, int epSquare,
                             int invert) {
  return KxyKuvPawnsIndCalcW<X1, X2, Y1, Y2>(second, first, epSquare, 1 - invert);
}

// For tables whose sides differ: each side to move has its own numbering, so W and B are both
// instantiated.
#define TB_TWO_AGAINST_TWO_PAWNS(X1, X2, Y1, Y2)                                                 \
  template TbIndex KxyKuvPawnsIndCalcW<X1, X2, Y1, Y2>(const TbSquareList&, const TbSquareList&, \
                                                       int, int);                                \
  template TbIndex KxyKuvPawnsIndCalcB<X1, X2, Y1, Y2>(const TbSquareList&, const TbSquareList&, \
                                                       int, int);
// For equal sides BF takes the place of B, and both sides to move share the numbering of the W
// function.
#define TB_SYMMETRIC_TWO_AGAINST_TWO_PAWNS(X1, X2, Y1, Y2)                                        \
  template TbIndex KxyKuvPawnsIndCalcW<X1, X2, Y1, Y2>(const TbSquareList&, const TbSquareList&,  \
                                                       int, int);                                 \
  template TbIndex KxyKuvPawnsIndCalcBF<X1, X2, Y1, Y2>(const TbSquareList&, const TbSquareList&, \
                                                        int, int);

// Only the five lines with the same men on both sides use the symmetric macro. Of the 65 tables,
// 15 have pawns on both sides and so an en-passant block; the other 50 ignore epSquare.
TB_SYMMETRIC_TWO_AGAINST_TWO_PAWNS(kTbPawn, kTbPawn, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbKnight, kTbPawn, kTbPawn, kTbPawn)
TB_SYMMETRIC_TWO_AGAINST_TWO_PAWNS(kTbKnight, kTbPawn, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbKnight, kTbKnight, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbKnight, kTbKnight, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbPawn, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbPawn, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbPawn, kTbKnight, kTbKnight)
TB_SYMMETRIC_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbPawn, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbKnight, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbKnight, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbKnight, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbBishop, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbBishop, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbBishop, kTbBishop, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbPawn, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbPawn, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbPawn, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbPawn, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbPawn, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbPawn, kTbBishop, kTbBishop)
TB_SYMMETRIC_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbPawn, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbKnight, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbKnight, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbKnight, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbKnight, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbBishop, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbBishop, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbBishop, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbBishop, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbRook, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbRook, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbRook, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbRook, kTbRook, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbKnight, kTbKnight)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbBishop, kTbKnight)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbBishop, kTbBishop)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbRook, kTbKnight)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbRook, kTbBishop)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbRook, kTbRook)
TB_SYMMETRIC_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbPawn, kTbQueen, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbKnight, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbKnight, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbKnight, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbKnight, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbKnight, kTbQueen, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbBishop, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbBishop, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbBishop, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbBishop, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbBishop, kTbQueen, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbRook, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbRook, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbRook, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbRook, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbRook, kTbQueen, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbQueen, kTbPawn, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbQueen, kTbKnight, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbQueen, kTbBishop, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbQueen, kTbRook, kTbPawn)
TB_TWO_AGAINST_TWO_PAWNS(kTbQueen, kTbQueen, kTbQueen, kTbPawn)

#undef TB_TWO_AGAINST_TWO_PAWNS
#undef TB_SYMMETRIC_TWO_AGAINST_TWO_PAWNS

}  // namespace tb
