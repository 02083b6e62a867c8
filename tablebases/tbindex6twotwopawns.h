#pragma once
// Index functions of the 65 six-men tables with pawns and a king and two men
// on each side ("kppkpp" to "kqqkqp"). X1 >= X2 are the first-named side's
// men, Y1 >= Y2 the second-named side's, as TbManTypes in the order of the
// name (a pawn kTbPawn, always a side's second man). Tables with a pawn on
// each side number the positions with an en-passant capture in a block after
// all others. The five symmetric tables take IndCalcBF as their B function.
// Referred to by the descriptor table.

#include "tablebases/tbindex.h"

namespace tb {

template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvPawnsIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert);
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvPawnsIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert);
// The W function with the lists exchanged and the board turned.
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvPawnsIndCalcBF(const TbSquareList& first, const TbSquareList& second, int epSquare,
                             int invert);

}  // namespace tb
