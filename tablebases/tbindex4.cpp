/*
 * Numbers the positions of the four-man tables, with one man on each side (KxKy) or both beside
 * the first king (KxyK). Squares first pass through the frame of the king to move. Men of the side
 * to move are numbered by ordinals on top of a base for the king pair, while the others are mostly
 * counted directly as a low digit of fixed size. Pawn tables with the second side to move also
 * turn the board for some of the squares, so it matters which view each square is in.
 */
#include "tablebases/tbindex4.h"

#include <algorithm>

namespace tb {

namespace {

// Values of a man counted over the squares the other three men leave, of a
// pawn over ranks 2-7, and of the second pawn of "kpkp" besides the first.
constexpr int kFreeOfThree = 61;
constexpr int kPawnSquares = 48;
constexpr int kPawnSquaresBesideAPawn = 47;
// Unordered and ordered placements of two men over the 62 squares the kings
// leave.
constexpr int kFreePairs = 62 * 61 / 2;
constexpr int kFreeOrderedPairs = 62 * 61;

}  // namespace

template <int X, int Y>
TbIndex KxKyIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                     int invert) {
  // The instantiated pairs never have X below Y, so a table with any pawn has one as Y and this
  // test is enough.
  constexpr bool pawns = Y == kTbPawn;
  const Frame<pawns> frame(first[kTbKingSlot], second[kTbKingSlot], invert);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const int x = frame(first[tbSlotOf(X)]);
  if constexpr (X == kTbPawn) {
    if (epSquare != kTbNoEnPassant) {
      // A pawn on e5 (36) capturing on d6 (43 = 36 + 7) goes toward the a-file and gets code 3;
      // capturing on f6 gives 11. The other pawn needs no number, as the en-passant square fixes
      // its place.
      const TbIndex code = enPassantCode(x, frame(epSquare) == x + 7);
      return kKpkpEnPassantBase + TbIndex(kTbEnPassantCodes) * kingPairPawns(k1, k2) + code;
    }
  }
  const int y = frame(second[tbSlotOf(Y)]);
  const TbIndex s = singleBases<pawns>(X)[kingPair<pawns>(k1, k2)] + ordinal(X, k2, k1, x);
  if constexpr (Y != kTbPawn) {
    // The opposing man may stand on any square left over, so s is the high digit and y one of 61
    // values.
    return kFreeOfThree * s + freeValue(y, {k1, k2, x});
  } else if constexpr (X != kTbPawn) {
    return kPawnSquares * s + (y - 8);  // the pawn is not compacted
  } else {
    // Leaving out the first pawn's square keeps y in 0 to 46: with x = 12 and y = 20 the digit is
    // 20 - 8 - 1 = 11.
    return kPawnSquaresBesideAPawn * s + (y - 8) - (x < y ? 1 : 0);
  }
}

// With pawns the king pair and the side to move's man are seen with the board
// turned (so that its pawn moves up), the other man as the frame leaves it.
template <int X, int Y>
TbIndex KxKyIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                     int invert) {
  constexpr bool pawns = Y == kTbPawn;
  const Frame<pawns> frame(second[kTbKingSlot], first[kTbKingSlot], invert);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const int y = frame(second[tbSlotOf(Y)]);
  if constexpr (X == kTbPawn) {
    if (epSquare != kTbNoEnPassant) {
      // In this frame the second side's pawn moves down, so a capture toward the a-file lands 9
      // lower: e4 (28) takes on d3 (19) with code 3. The king pair below is likewise taken from
      // the unturned board, unlike the ordinary positions further down.
      const TbIndex code = enPassantCode(y, y == frame(epSquare) + 9);
      return kKpkpEnPassantBase + TbIndex(kTbEnPassantCodes) * kingPairPawns(k2, k1) + code;
    }
  }
  const int turn = pawns ? kTbTurnBoard : 0;
  const int row = k2 ^ turn, column = k1 ^ turn;
  const int x = frame(first[tbSlotOf(X)]);
  // Only this high digit uses the turned squares; the other man's digit below compares x with the
  // kings and y in the unturned view, and the two views must not be mixed.
  const TbIndex s =
      singleBases<pawns>(Y)[kingPair<pawns>(row, column)] + ordinal(Y, column, row, y ^ turn);
  if constexpr (X != kTbPawn) {
    return kFreeOfThree * s + freeValue(x, {k1, k2, y});
  } else {
    return kPawnSquaresBesideAPawn * s + (x - 8) - (y < x ? 1 : 0);
  }
}

template <int X, int Y>
TbIndex KxyKIndCalcW(const TbSquareList& first, const TbSquareList& second, int, int invert) {
  constexpr bool pawns = Y == kTbPawn;
  const Frame<pawns> frame(first[kTbKingSlot], second[kTbKingSlot], invert);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const TbIndex base = pairBases<pawns>(X, Y)[kingPair<pawns>(k1, k2)];
  if constexpr (X == Y) {
    const int a = frame(first[tbSlotOf(X)]), b = frame(first[tbSlotOf(X) + 1]);
    // Swapping two like men gives the same position, so the lower square goes first: ordinals 3
    // and 7 give 3 + 7 * 6 / 2 = 24 either way round.
    return base +
           pairNumber(ordinal(X, k2, k1, std::min(a, b)), ordinal(X, k2, k1, std::max(a, b)));
  } else {
    const int x = frame(first[tbSlotOf(X)]), y = frame(first[tbSlotOf(Y)]);
    // X is the high digit and Y the low one: with room 20, ordinals 3 for X and 5 for Y add 65 to
    // the base. The square of X is not taken out of Y's count.
    return base + ordinal(Y, k2, k1, y) + TbIndex(room(Y, k2, k1)) * ordinal(X, k2, k1, x);
  }
}

// The bare king to move: pawnless men are counted over the squares the kings
// leave; pawns take the ordinals of pawns not to move on the turned board.
template <int X, int Y>
TbIndex KxyKIndCalcB(const TbSquareList& first, const TbSquareList& second, int, int invert) {
  if constexpr (Y != kTbPawn) {
    const PawnlessFrame frame(second[kTbKingSlot], first[kTbKingSlot]);
    const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
    const TbIndex kp = kingPairPawnless(k2, k1);
    const int x = frame(first[tbSlotOf(X)]);
    if constexpr (X == Y) {
      const int x2 = frame(first[tbSlotOf(X) + 1]);
      const TbIndex lo = freeValue(std::min(x, x2), {k1, k2});
      const TbIndex hi = freeValue(std::max(x, x2), {k1, k2});
      // The highest pair, 60 and 61, gives 60 + 61 * 60 / 2 = 1890, one less than kFreePairs, so
      // king pairs do not overlap.
      return kFreePairs * kp + pairNumber(lo, hi);
    } else {
      const int y = frame(first[tbSlotOf(Y)]);
      // Here x runs from 0 to 61 and y from 0 to 60, so the largest sum is 61 * 61 + 60 = 3781,
      // just below kFreeOrderedPairs.
      return kFreeOrderedPairs * kp + kFreeOfThree * freeValue(x, {k1, k2}) +
             freeValue(y, {k1, k2, x});
    }
  } else {
    const Frame<true> frame(second[kTbKingSlot], first[kTbKingSlot], invert);
    const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
    const int row = k2 ^ kTbTurnBoard, column = k1 ^ kTbTurnBoard;
    const int kp = kingPairPawns(row, column);
    const int y = frame(first[kTbPawnSlot]);
    if constexpr (X == kTbPawn) {
      // Both pawns are turned before they are put in order, because turning reverses the ranks: 12
      // and 20 become 52 and 44.
      const int a = y ^ kTbTurnBoard, b = frame(first[kTbPawnSlot + 1]) ^ kTbTurnBoard;
      return TbIndex(PairBasesPawns[kTbPawnNotToMove][kTbPawnNotToMove][kp]) +
             pairNumber(ordinal(kTbPawnNotToMove, column, row, std::min(a, b)),
                        ordinal(kTbPawnNotToMove, column, row, std::max(a, b)));
    } else {
      // The pawn takes the high digit although X is named first, and the piece is then counted
      // over the 61 squares left, in the unturned view.
      const TbIndex s = SingleBasesPawns[kTbPawnNotToMove][kp] +
                        ordinal(kTbPawnNotToMove, column, row, y ^ kTbTurnBoard);
      const int x = frame(first[tbSlotOf(X)]);
      return kFreeOfThree * s + freeValue(x, {k1, k2, y});
    }
  }
}

// Instantiates both sides to move for one pair of types; a pair that is not listed below does not
// link, and each must name the higher type first.
#define TB_FOUR_MEN(Family, X, Y)                                                              \
  template TbIndex Family##IndCalcW<X, Y>(const TbSquareList&, const TbSquareList&, int, int); \
  template TbIndex Family##IndCalcB<X, Y>(const TbSquareList&, const TbSquareList&, int, int);

TB_FOUR_MEN(KxKy, kTbPawn, kTbPawn)
TB_FOUR_MEN(KxKy, kTbKnight, kTbPawn)
TB_FOUR_MEN(KxKy, kTbKnight, kTbKnight)
TB_FOUR_MEN(KxKy, kTbBishop, kTbPawn)
TB_FOUR_MEN(KxKy, kTbBishop, kTbKnight)
TB_FOUR_MEN(KxKy, kTbBishop, kTbBishop)
TB_FOUR_MEN(KxKy, kTbRook, kTbPawn)
TB_FOUR_MEN(KxKy, kTbRook, kTbKnight)
TB_FOUR_MEN(KxKy, kTbRook, kTbBishop)
TB_FOUR_MEN(KxKy, kTbRook, kTbRook)
TB_FOUR_MEN(KxKy, kTbQueen, kTbPawn)
TB_FOUR_MEN(KxKy, kTbQueen, kTbKnight)
TB_FOUR_MEN(KxKy, kTbQueen, kTbBishop)
TB_FOUR_MEN(KxKy, kTbQueen, kTbRook)
TB_FOUR_MEN(KxKy, kTbQueen, kTbQueen)
TB_FOUR_MEN(KxyK, kTbPawn, kTbPawn)
TB_FOUR_MEN(KxyK, kTbKnight, kTbPawn)
TB_FOUR_MEN(KxyK, kTbKnight, kTbKnight)
TB_FOUR_MEN(KxyK, kTbBishop, kTbPawn)
TB_FOUR_MEN(KxyK, kTbBishop, kTbKnight)
TB_FOUR_MEN(KxyK, kTbBishop, kTbBishop)
TB_FOUR_MEN(KxyK, kTbRook, kTbPawn)
TB_FOUR_MEN(KxyK, kTbRook, kTbKnight)
TB_FOUR_MEN(KxyK, kTbRook, kTbBishop)
TB_FOUR_MEN(KxyK, kTbRook, kTbRook)
TB_FOUR_MEN(KxyK, kTbQueen, kTbPawn)
TB_FOUR_MEN(KxyK, kTbQueen, kTbKnight)
TB_FOUR_MEN(KxyK, kTbQueen, kTbBishop)
TB_FOUR_MEN(KxyK, kTbQueen, kTbRook)
TB_FOUR_MEN(KxyK, kTbQueen, kTbQueen)

#undef TB_FOUR_MEN

}  // namespace tb
