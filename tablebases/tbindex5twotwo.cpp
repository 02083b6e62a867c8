#include "tablebases/tbindex5twotwo.h"

#include <algorithm>

namespace tb {

namespace {

// Values of the other side's man with the first-named side to move: a piece
// over the squares the four men leave, a pawn over ranks 2-7 less the side to
// move's pawns.
constexpr int kFreeOfFour = 60;
constexpr int kPawnSquares = 48;
// Values of the first-named side's two men with the second-named side to
// move, by whether that side's man is a pawn.
constexpr int kPawnPairs = 48 * 47 / 2;
constexpr int kPawnPairsBesideAPawn = 47 * 46 / 2;
constexpr int kFreePairs = 61 * 60 / 2;
constexpr int kFreeOrderedPairs = 61 * 60;
// Values of the man that does not capture in an en-passant block: a pawn over
// the ranks 2-7 left by the four pawns and squares of the capture, a piece
// over the squares those and the kings leave.
constexpr int kPawnsBesideTheCapture = 44;
constexpr int kPiecesBesideTheCapture = 58;

// The first-named side's two squares: the first slot of each type, or the
// first two slots of one type.
template <int X, int Y>
int secondManSlot() {
  return tbSlotOf(Y) + (X == Y ? 1 : 0);
}

// Both sides have a pawn: positions with an en-passant capture open follow
// all others.
template <int Y, int Z>
inline constexpr bool kEnPassantBlock = (Y == kTbPawn) && (Z == kTbPawn);

// The radix of the other side's part with the first-named side to move.
template <int X, int Y, int Z>
inline constexpr TbIndex kRadixW = Z == kTbPawn ? kPawnSquares - (X == kTbPawn) - (Y == kTbPawn)
                                                : kFreeOfFour;

// The radix of the first-named side's part with the second-named to move.
template <int Z>
inline constexpr TbIndex kPawnRoomB = Z == kTbPawn ? kPawnSquares - 1 : kPawnSquares;
template <int X, int Y, int Z>
inline constexpr TbIndex kRadixB = X == kTbPawn
                                       ? (Z == kTbPawn ? kPawnPairsBesideAPawn : kPawnPairs)
                                   : Y == kTbPawn ? kPawnRoomB<Z>* kFreeOfFour
                                   : X == Y       ? kFreePairs
                                                  : kFreeOrderedPairs;

// "kppkp" with the first-named side to move: the lower pawn captures when it
// can, else the higher one.
TbIndex twoPawnsEnPassantW(int kp, int lo, int hi, int other, int e) {
  int capturer = hi, code = enPassantCode(hi, e == hi + 7 && tbFile(hi) != 0);
  if (e == lo + 7 && tbFile(lo) != 0) {
    capturer = lo, code = enPassantCode(lo, true);
  } else if (e == lo + 9 && tbFile(lo) != 7) {
    capturer = lo, code = enPassantCode(lo, false);
  }
  const int rest = capturer == lo ? hi : lo;
  const TbIndex n = freeValue(rest, {capturer, other, e, e + 8}) - 8;
  return TbIndex(kPawnsBesideTheCapture * kTbEnPassantCodes) * kp + kTbEnPassantCodes * n + code;
}

// The en-passant block with the first-named side to move; its pawn (y, or
// the one of x and y that captures) takes the pawn beside it on e - 8.
template <int X>
TbIndex enPassantW(int kp, int k1, int k2, int x, int y, int z, int e) {
  if constexpr (X == kTbPawn) {
    return twoPawnsEnPassantW(kp, std::min(x, y), std::max(x, y), z, e);
  } else {
    const TbIndex s = SingleBasesPawns[X][kp] + ordinal(X, k2, k1, x);
    return kTbEnPassantCodes * s + enPassantCode(y, e == y + 7);
  }
}

// The en-passant block with the second-named side to move: its pawn z takes
// the first-named pawn on e + 8 that has just come from e - 8. The king pair
// is that of the normalised, unturned board.
template <int X>
TbIndex enPassantB(int k1, int k2, int x, int y, int z, int e) {
  const TbIndex kpe = kingPairPawns(k2, k1);
  const int code = enPassantCode(z, z == e + 9);
  if constexpr (X == kTbPawn) {
    const int lo = std::min(x, y), hi = std::max(x, y);
    const int advanced = lo == e + 8 ? lo : hi, rest = advanced == lo ? hi : lo;
    const TbIndex n = freeValue(rest, {advanced, z, e, e - 8}) - 8;
    return TbIndex(kPawnsBesideTheCapture * kTbEnPassantCodes) * kpe + kTbEnPassantCodes * n + code;
  } else {
    const TbIndex n = freeValue(x, {k1, k2, y, z, e, e - 8});
    return TbIndex(kPiecesBesideTheCapture * kTbEnPassantCodes) * kpe + kTbEnPassantCodes * n +
           code;
  }
}

// The second-named side's man with the first-named side to move: a pawn is
// counted over ranks 2-7 less the first-named pawns, a piece over the
// squares the four other men leave.
template <int X, int Y, int Z>
TbIndex otherManW(int k1, int k2, int x, int y, int z) {
  if constexpr (Z == kTbPawn) {
    return z - 8 - (X == kTbPawn && x < z ? 1 : 0) - (Y == kTbPawn && y < z ? 1 : 0);
  } else {
    return freeValue(z, {k1, k2, x, y});
  }
}

// The first-named side's two men with the second-named side to move: pawns
// leave out only the side to move's pawn; pieces leave out the kings, the
// side to move's man, the pawn beside them and, for the lower of two types,
// the higher piece. Of a piece and a pawn the pawn is the low digit.
template <int X, int Y, int Z>
TbIndex firstMenB(int k1, int k2, int x, int y, int z) {
  const auto pawnValue = [z](int s) -> TbIndex { return s - 8 - (Z == kTbPawn && z < s ? 1 : 0); };
  if constexpr (X == kTbPawn) {
    return pairNumber(pawnValue(std::min(x, y)), pawnValue(std::max(x, y)));
  } else if constexpr (Y == kTbPawn) {
    return pawnValue(y) + kPawnRoomB<Z> * freeValue(x, {k1, k2, z, y});
  } else if constexpr (X == Y) {
    return pairNumber(freeValue(std::min(x, y), {k1, k2, z}),
                      freeValue(std::max(x, y), {k1, k2, z}));
  } else {
    return freeValue(y, {k1, k2, z, x}) + kFreeOfFour * TbIndex(freeValue(x, {k1, k2, z}));
  }
}

}  // namespace

template <int X, int Y, int Z>
TbIndex KxyKzIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                      int invert) {
  constexpr bool pawns = Y == kTbPawn || Z == kTbPawn;
  const Frame<pawns> frame(first[kTbKingSlot], second[kTbKingSlot], invert);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const int x = frame(first[tbSlotOf(X)]), y = frame(first[secondManSlot<X, Y>()]);
  const int z = frame(second[tbSlotOf(Z)]);
  const int kp = kingPair<pawns>(k1, k2);
  if constexpr (kEnPassantBlock<Y, Z>) {
    if (epSquare != kTbNoEnPassant) {
      return TbIndex(PairTotalsPawns[X][Y]) * kRadixW<X, Y, Z> +
             enPassantW<X>(kp, k1, k2, x, y, z, frame(epSquare));
    }
  }
  const TbIndex s = pairBases<pawns>(X, Y)[kp] + twoMenValue<X, Y>(k2, k1, x, y);
  return s * kRadixW<X, Y, Z> + otherManW<X, Y, Z>(k1, k2, x, y, z);
}

// The side to move's man and the king pair are seen with the board turned
// when that man is a pawn (so that it moves up); the first-named side's men
// and the en-passant block always on the normalised board.
template <int X, int Y, int Z>
TbIndex KxyKzIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                      int invert) {
  constexpr bool pawns = Y == kTbPawn || Z == kTbPawn;
  const Frame<pawns> frame(second[kTbKingSlot], first[kTbKingSlot], invert);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const int x = frame(first[tbSlotOf(X)]), y = frame(first[secondManSlot<X, Y>()]);
  const int z = frame(second[tbSlotOf(Z)]);
  if constexpr (kEnPassantBlock<Y, Z>) {
    if (epSquare != kTbNoEnPassant) {
      return TbIndex(SingleTotalsPawns[Z]) * kRadixB<X, Y, Z> +
             enPassantB<X>(k1, k2, x, y, z, frame(epSquare));
    }
  }
  constexpr int turn = Z == kTbPawn ? kTbTurnBoard : 0;
  const int row = k2 ^ turn, column = k1 ^ turn;
  const TbIndex s =
      singleBases<pawns>(Z)[kingPair<pawns>(row, column)] + ordinal(Z, column, row, z ^ turn);
  return s * kRadixB<X, Y, Z> + firstMenB<X, Y, Z>(k1, k2, x, y, z);
}

#define TB_KXYKZ(X, Y, Z)                                                                      \
  template TbIndex KxyKzIndCalcW<X, Y, Z>(const TbSquareList&, const TbSquareList&, int, int); \
  template TbIndex KxyKzIndCalcB<X, Y, Z>(const TbSquareList&, const TbSquareList&, int, int);
#define TB_KXYKZ_ALL(X, Y)  \
  TB_KXYKZ(X, Y, kTbPawn)   \
  TB_KXYKZ(X, Y, kTbKnight) \
  TB_KXYKZ(X, Y, kTbBishop) \
  TB_KXYKZ(X, Y, kTbRook)   \
  TB_KXYKZ(X, Y, kTbQueen)

TB_KXYKZ_ALL(kTbPawn, kTbPawn)
TB_KXYKZ_ALL(kTbKnight, kTbPawn)
TB_KXYKZ_ALL(kTbKnight, kTbKnight)
TB_KXYKZ_ALL(kTbBishop, kTbPawn)
TB_KXYKZ_ALL(kTbBishop, kTbKnight)
TB_KXYKZ_ALL(kTbBishop, kTbBishop)
TB_KXYKZ_ALL(kTbRook, kTbPawn)
TB_KXYKZ_ALL(kTbRook, kTbKnight)
TB_KXYKZ_ALL(kTbRook, kTbBishop)
TB_KXYKZ_ALL(kTbRook, kTbRook)
TB_KXYKZ_ALL(kTbQueen, kTbPawn)
TB_KXYKZ_ALL(kTbQueen, kTbKnight)
TB_KXYKZ_ALL(kTbQueen, kTbBishop)
TB_KXYKZ_ALL(kTbQueen, kTbRook)
TB_KXYKZ_ALL(kTbQueen, kTbQueen)

#undef TB_KXYKZ_ALL
#undef TB_KXYKZ

}  // namespace tb
