/*
 * Numbers the positions of the three-man tables. Each function moves the squares into the frame of
 * the king to move, which is the row of the king pair, and then adds the man's place to the start
 * of that pair's range. Where squares that attack the other king are left out, the range varies
 * with the kings, so its start comes from a base table instead of a product.
 */
#include "tablebases/tbindex3.h"

namespace tb {

TbIndex KpkIndCalcW(const TbSquareList& first, const TbSquareList& second, int, int invert) {
  const int m = pawnsMask(first[kTbKingSlot], invert);
  const int k1 = first[kTbKingSlot] ^ m, k2 = second[kTbKingSlot] ^ m;
  const int pawn = first[kTbPawnSlot] ^ m;
  return TbIndex(SingleBasesPawns[kTbPawn][kingPairPawns(k1, k2)]) + ordinal(kTbPawn, k2, k1, pawn);
}

TbIndex KpkIndCalcB(const TbSquareList& first, const TbSquareList& second, int, int invert) {
  // The extra turn makes the pawn come down the board: e2 (12) becomes e7 (52) when the mask is
  // otherwise 0. The bases and ordinals of kTbPawnNotToMove go with this view.
  const int m = pawnsMask(second[kTbKingSlot], invert) ^ kTbTurnBoard;
  const int k1 = first[kTbKingSlot] ^ m, k2 = second[kTbKingSlot] ^ m;
  const int pawn = first[kTbPawnSlot] ^ m;
  return TbIndex(SingleBasesPawns[kTbPawnNotToMove][kingPairPawns(k2, k1)]) +
         ordinal(kTbPawnNotToMove, k1, k2, pawn);
}

template <int Type>
TbIndex PieceKIndCalcW(const TbSquareList& first, const TbSquareList& second, int, int) {
  const PawnlessFrame frame(first[kTbKingSlot], second[kTbKingSlot]);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const int man = frame(first[tbSlotOf(Type)]);
  return TbIndex(SingleBasesPawnless[Type][kingPairPawnless(k1, k2)]) + ordinal(Type, k2, k1, man);
}

// The bare king's side to move: the piece is counted over the 62 squares the
// kings leave.
template <int Type>
TbIndex PieceKIndCalcB(const TbSquareList& first, const TbSquareList& second, int, int) {
  const PawnlessFrame frame(second[kTbKingSlot], first[kTbKingSlot]);
  const int k1 = frame(first[kTbKingSlot]), k2 = frame(second[kTbKingSlot]);
  const int man = frame(first[tbSlotOf(Type)]);
  // With kings on 0 and 18 and the man on 20, freeValue gives 18; king pair 3 then gives 62 * 3 +
  // 18 = 204.
  return TbIndex(62) * kingPairPawnless(k2, k1) + freeValue(man, {k1, k2});
}

// The template bodies are visible only here, so a type must be instantiated here to link.
template TbIndex PieceKIndCalcW<kTbKnight>(const TbSquareList&, const TbSquareList&, int, int);
template TbIndex PieceKIndCalcW<kTbBishop>(const TbSquareList&, const TbSquareList&, int, int);
template TbIndex PieceKIndCalcW<kTbRook>(const TbSquareList&, const TbSquareList&, int, int);
template TbIndex PieceKIndCalcW<kTbQueen>(const TbSquareList&, const TbSquareList&, int, int);
template TbIndex PieceKIndCalcB<kTbKnight>(const TbSquareList&, const TbSquareList&, int, int);
template TbIndex PieceKIndCalcB<kTbBishop>(const TbSquareList&, const TbSquareList&, int, int);
template TbIndex PieceKIndCalcB<kTbRook>(const TbSquareList&, const TbSquareList&, int, int);
template TbIndex PieceKIndCalcB<kTbQueen>(const TbSquareList&, const TbSquareList&, int, int);

}  // namespace tb
