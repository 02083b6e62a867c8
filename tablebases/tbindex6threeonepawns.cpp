/*
 * Gives each position with pawns, a king and three men against a king and one man, its number in a
 * table, as a mixed-radix count in which a man is numbered over the squares left to it. Both index
 * functions bring the squares into a frame set by the king of the side to move, number that side's
 * men with the king pair through base tables, and append the other side's men as lower digits.
 * En-passant positions form a block behind the ordinary ones, so the radices that fix its start
 * must equal those the ordinary path multiplies by.
 */
#include "tablebases/tbindex6threeonepawns.h"

namespace tb {

namespace {

// Pawns stand on squares 8 to 55 only, which makes 48. A lone piece has the 64 squares less both
// kings and the three men, hence 59.
constexpr int kPawnSquares = 48;
constexpr int kFreeOfFive = 59;

// The first-named side's men: pieces first, pawns last.
template <int X1, int X2, int X3, int W>
struct ThreeMen {
  // Equal types must be neighbours and pawns must come last: appendThreeMen forms its groups from
  // neighbours and takes every entry from index pieces on for a pawn.
  static constexpr int types[3] = {X1, X2, X3};
  static constexpr int pawns = (X1 == kTbPawn) + (X2 == kTbPawn) + (X3 == kTbPawn);
  static constexpr int pieces = 3 - pawns;
  static constexpr bool lonePawn = W == kTbPawn;
  // A capture en passant needs a pawn on each side. In the other tables the branches that test
  // this are left out and epSquare has no effect.
  static constexpr bool enPassantBlock = lonePawn && pawns > 0;

  // The radix of the three men with the lone man to move: each group of one
  // type over the squares its blocking men leave.
  static constexpr TbIndex loneSideRadix() {
    // The result must equal the product of the radices appendThreeMen uses for ordinary positions,
    // because it fixes where the en-passant block begins. Two knights and a pawn against a pawn:
    // four squares are blocked, so the knights give 60 * 59 / 2 = 1770 and the pawn 47, together
    // 83190.
    TbIndex radix = 1;
    int blocked = 2 + pawns + 1;  // the kings, every pawn, the lone man
    for (int i = 0; i < pieces;) {
      int j = i;
      while (j < pieces && types[j] == types[i]) ++j;
      radix *= binomial(64 - blocked, j - i);
      blocked += j - i;
      i = j;
    }
    return radix * binomial(kPawnSquares - (lonePawn ? 1 : 0), pawns);
  }
};

// The number of up to three distinct values in increasing order.
TbIndex combinationNumber(const int* v, int n) {
  // An empty group gives 0, and its radix is 1, so appendGroup leaves the value as it was when
  // there are no men to add.
  switch (n) {
    case 0:
      return 0;
    case 1:
      return v[0];
    case 2:
      return pairNumber(v[0], v[1]);
    default:
      return tripleNumber(v[0], v[1], v[2]);
  }
}

// Sorts in place, so appendGroup reorders its caller's array; none or one square needs no work.
void sortFew(int* squares, int n) {
  if (n == 3) {
    sortSquares(squares[0], squares[1], squares[2]);
  } else if (n == 2) {
    sortSquares(squares[0], squares[1]);
  }
}

// Appends the values of men of one type on the squares, counted over the
// cells (64, or the 48 of pawns from a2) that the blocked squares leave, as
// the next digit of value.
TbIndex appendGroup(TbIndex value, int* squares, int n, uint64_t blocked, int firstCell,
                    int cells) {
  // Men of one type are interchangeable, so they are sorted first and each order of the list leads
  // to the same number.
  sortFew(squares, n);
  int values[3];
  // Taking off the blocked squares below closes the gaps and keeps the order. A pawn on square 28
  // with square 11 blocked becomes 28 - 8 - 1 = 19, one of 47 values.
  for (int i = 0; i < n; ++i)
    values[i] = squares[i] - firstCell - squaresBelow(blocked, squares[i]);
  // The radix takes off every blocked square, so the blocked set must lie wholly within the cells.
  // For pawns it may hold no square of the first or last rank.
  return value * binomial(cells - std::popcount(blocked), n) + combinationNumber(values, n);
}

// The three men with the lone man to move: the piece groups, strongest first,
// each blocked by what pieceBlocked holds and the groups before it; then the
// pawns but the one on skippedPawn, blocked by pawnBlocked.
template <int X1, int X2, int X3, int W>
TbIndex appendThreeMen(TbIndex value, const int* x, uint64_t pieceBlocked, uint64_t pawnBlocked,
                       int skippedPawn) {
  using Men = ThreeMen<X1, X2, X3, W>;
  // Each pass takes one run of equal types, so a bishop and two knights give a digit for the
  // bishop and one joint digit for the knights.
  for (int i = 0; i < Men::pieces;) {
    int group[3], n = 0;
    for (int j = i; j < Men::pieces && Men::types[j] == Men::types[i]; ++j) group[n++] = x[j];
    value = appendGroup(value, group, n, pieceBlocked, 0, 64);
    // The next group is counted without these squares, just as loneSideRadix lets its blocked
    // count grow. The set is a by-value parameter, so the caller's copy does not change.
    for (int j = 0; j < n; ++j) pieceBlocked |= squareBit(group[j]);
    i += n;
  }
  // The pieces above were counted around all the pawns, so the pawns are counted without regard to
  // the pieces. Blocking both ways would leave no digit that could be read back first.
  int pawns[3], n = 0;
  for (int i = Men::pieces; i < 3; ++i) {
    // The pawn that has just made its double step gets no digit, because the capture's code stands
    // for it.
    if (x[i] != skippedPawn) pawns[n++] = x[i];
  }
  // With no pawns left to add this multiplies by 1 and adds 0.
  return appendGroup(value, pawns, n, pawnBlocked, 8, kPawnSquares);
}

// The first-named side to move with an en-passant capture: the pieces with
// the king pair, the pawns that do not capture, the capture's code.
template <int X1, int X2, int X3, int W>
TbIndex enPassantW(int k1, int k2, const int* x, int e) {
  using Men = ThreeMen<X1, X2, X3, W>;
  // A sorted copy makes the choice of capturer independent of the list's order: the lowest pawn
  // that can capture is taken. The code stays negative when none can, so an en-passant square may
  // be passed only where a capture exists.
  int pawns[3];
  for (int i = 0; i < Men::pawns; ++i) pawns[i] = x[Men::pieces + i];
  sortFew(pawns, Men::pawns);
  int capturer = 0, code = -1;
  for (int i = 0; i < Men::pawns && code < 0; ++i) {
    code = enPassantCode(pawns[i], e, 8);
    capturer = i;
  }
  // Kings and pieces are numbered together as in a table of their own, without the pawns. With
  // three pawns the king pair alone is the leading digit; three pieces cannot occur, since this
  // block needs a pawn.
  const int kp = kingPairPawns(k1, k2);
  TbIndex q = kp;
  if constexpr (Men::pieces == 1) {
    q = SingleBasesPawns[X1][kp] + ordinal(X1, k2, k1, x[0]);
  } else if constexpr (Men::pieces == 2) {
    q = PairBasesPawns[X1][X2][kp] + twoMenValue<X1, X2>(k2, k1, x[0], x[1]);
  }
  int rest[2], r = 0;
  for (int i = 0; i < Men::pawns; ++i) {
    if (i != capturer) rest[r++] = pawns[i];
  }
  // Four squares belong to the capture: the capturer's, the advanced pawn's on e - 8, the one it
  // crossed and the one it left. That leaves 44 for the other pawns, so two of them make 44 * 43 /
  // 2 = 946 pairs.
  const uint64_t capture =
      squareBit(pawns[capturer]) | squareBit(e - 8) | squareBit(e) | squareBit(e + 8);
  // The number of ordinary indexes. The factor is the lone pawn's radix in KxyzKwPawnsIndCalcW,
  // and the two must change together.
  const TbIndex start = TbIndex(TripleTotalsPawns[X1][X2][X3]) * (kPawnSquares - Men::pawns);
  // The code is the lowest digit and has to stay below kTbEnPassantCodes.
  return start + appendGroup(q, rest, r, capture, 8, kPawnSquares) * kTbEnPassantCodes + code;
}

}  // namespace

// The side with three men to move: its men and the king pair make the high part of the index, the
// lone man the lowest digit.
template <int X1, int X2, int X3, int W>
TbIndex KxyzKwPawnsIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert) {
  using Men = ThreeMen<X1, X2, X3, W>;
  constexpr auto slots = manSlots<X1, X2, X3>();
  // The one mask goes on every square, the en-passant square included, so the men keep their
  // places relative to each other.
  const int m = pawnsMask(first[kTbKingSlot], invert);
  const int k1 = first[kTbKingSlot] ^ m, k2 = second[kTbKingSlot] ^ m;
  const int x[3] = {first[slots[0]] ^ m, first[slots[1]] ^ m, first[slots[2]] ^ m};
  if constexpr (Men::enPassantBlock) {
    // The comparison comes before the mask, which could turn the marker for no capture into
    // something else. The lone pawn is not handed over, as its square is e - 8.
    if (epSquare != kTbNoEnPassant) return enPassantW<X1, X2, X3, W>(k1, k2, x, epSquare ^ m);
  }
  const int y = second[tbSlotOf(W)] ^ m;
  const TbIndex s = TripleBasesPawns[X1][X2][X3][kingPairPawns(k1, k2)] +
                    threeMenValue<X1, X2, X3>(k2, k1, x[0], x[1], x[2]);
  uint64_t pawns = 0, men = squareBit(k1) | squareBit(k2);
  for (int i = 0; i < 3; ++i) {
    men |= squareBit(x[i]);
    if (i >= Men::pieces) pawns |= squareBit(x[i]);
  }
  if constexpr (Men::lonePawn) {
    // Only pawns are taken off, so a square under a king or piece keeps its number. With pawns on
    // 12 and 20, a lone pawn on 36 gets 36 - 8 - 2 = 26 out of 46.
    return s * (kPawnSquares - Men::pawns) + (y - 8 - squaresBelow(pawns, y));
  } else {
    // A piece can stand on all 64 squares, so here both kings and all three men are taken off.
    return s * kFreeOfFive + (y - squaresBelow(men, y));
  }
}

// The lone man's side to move: its king pair and man on the turned board when
// it is a pawn; the three men as the frame leaves them.
template <int X1, int X2, int X3, int W>
TbIndex KxyzKwPawnsIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert) {
  using Men = ThreeMen<X1, X2, X3, W>;
  constexpr auto slots = manSlots<X1, X2, X3>();
  // The second-named side moves, so its king sets the frame.
  const int m = pawnsMask(second[kTbKingSlot], invert);
  const int k1 = first[kTbKingSlot] ^ m, k2 = second[kTbKingSlot] ^ m;
  const int x[3] = {first[slots[0]] ^ m, first[slots[1]] ^ m, first[slots[2]] ^ m};
  const int y = second[tbSlotOf(W)] ^ m;
  uint64_t pieceBlocked = squareBit(k1) | squareBit(k2) | squareBit(y);
  // Every pawn blocks the pieces, the one that has just advanced too; the loop starts behind the
  // pieces, which block one another later in appendThreeMen.
  for (int i = Men::pieces; i < 3; ++i) pieceBlocked |= squareBit(x[i]);
  if constexpr (Men::enPassantBlock) {
    if (epSquare != kTbNoEnPassant) {
      const int e = epSquare ^ m;
      // The directions are the reverse of enPassantW: the advanced pawn stands on e + 8 and came
      // from e - 8, so the squares it left empty are e and e - 8.
      const uint64_t cleared = squareBit(e) | squareBit(e - 8);
      const TbIndex start = TbIndex(SingleTotalsPawns[kTbPawn]) * Men::loneSideRadix();
      // The king pair leads and the lone pawn has no digit, since the code covers it. In a table
      // with one pawn against the lone pawn, the first piece group has 64 - 6 = 58 squares: kings,
      // both pawns and the two cleared squares are out.
      const TbIndex v =
          appendThreeMen<X1, X2, X3, W>(kingPairPawns(k2, k1), x, pieceBlocked | cleared,
                                        cleared | squareBit(e + 8) | squareBit(y), e + 8);
      return start + v * kTbEnPassantCodes + enPassantCode(y, e, -8);
    }
  }
  // The lone pawn moves down in this frame, while its ordinals take pawns as moving up. Turning
  // just the kings and this pawn is enough, because the turn is fixed for the table and so loses
  // nothing; the three men are counted from unturned squares.
  constexpr int turn = Men::lonePawn ? kTbTurnBoard : 0;
  const int row = k2 ^ turn, column = k1 ^ turn;
  const TbIndex s =
      SingleBasesPawns[W][kingPairPawns(row, column)] + ordinal(W, column, row, y ^ turn);
  // A lone pawn leaves 47 squares to the pawns, a lone piece all 48, as in loneSideRadix. No
  // square is -1, so no pawn is skipped.
  return appendThreeMen<X1, X2, X3, W>(s, x, pieceBlocked, Men::lonePawn ? squareBit(y) : 0, -1);
}

// The templates are defined in this source file, so other sources can link only to what is
// instantiated here. One line makes both functions of a table.
#define TB_THREE_AGAINST_ONE_PAWNS(X1, X2, X3, W)                                               \
  template TbIndex KxyzKwPawnsIndCalcW<X1, X2, X3, W>(const TbSquareList&, const TbSquareList&, \
                                                      int, int);                                \
  template TbIndex KxyzKwPawnsIndCalcB<X1, X2, X3, W>(const TbSquareList&, const TbSquareList&, \
                                                      int, int);

// The first 35 lines pair each choice of three men with a lone pawn. The other 60 have a lone
// piece and therefore a pawn among the three, which the order of types puts at X3.
TB_THREE_AGAINST_ONE_PAWNS(kTbPawn, kTbPawn, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbPawn, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbKnight, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbKnight, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbPawn, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbKnight, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbKnight, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbBishop, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbBishop, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbBishop, kTbBishop, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbPawn, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbKnight, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbKnight, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbBishop, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbBishop, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbBishop, kTbBishop, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbBishop, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbRook, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbPawn, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbKnight, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbKnight, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbBishop, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbBishop, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbBishop, kTbBishop, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbBishop, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbRook, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbPawn, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbKnight, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbBishop, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbRook, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbQueen, kTbPawn)
TB_THREE_AGAINST_ONE_PAWNS(kTbPawn, kTbPawn, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbPawn, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbKnight, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbPawn, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbKnight, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbBishop, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbPawn, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbKnight, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbBishop, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbPawn, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbKnight, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbBishop, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbPawn, kTbKnight)
TB_THREE_AGAINST_ONE_PAWNS(kTbPawn, kTbPawn, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbPawn, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbKnight, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbPawn, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbKnight, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbBishop, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbPawn, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbKnight, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbBishop, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbPawn, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbKnight, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbBishop, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbPawn, kTbBishop)
TB_THREE_AGAINST_ONE_PAWNS(kTbPawn, kTbPawn, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbPawn, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbKnight, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbPawn, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbKnight, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbBishop, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbPawn, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbKnight, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbBishop, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbPawn, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbKnight, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbBishop, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbPawn, kTbRook)
TB_THREE_AGAINST_ONE_PAWNS(kTbPawn, kTbPawn, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbPawn, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbKnight, kTbKnight, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbPawn, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbKnight, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbBishop, kTbBishop, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbPawn, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbKnight, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbBishop, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbRook, kTbRook, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbPawn, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbKnight, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbBishop, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbRook, kTbPawn, kTbQueen)
TB_THREE_AGAINST_ONE_PAWNS(kTbQueen, kTbQueen, kTbPawn, kTbQueen)

#undef TB_THREE_AGAINST_ONE_PAWNS

}  // namespace tb
