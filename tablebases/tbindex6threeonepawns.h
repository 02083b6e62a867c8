#pragma once
// Index functions of the 95 six-men tables with pawns and a king and three
// men against a king and one man ("kpppkp" to "kqqpkq"). X1 >= X2 >= X3 are
// the first-named side's men and W the second-named side's man, as
// TbManTypes in the order of the name (pawns kTbPawn, named last). Tables
// whose lone man is a pawn facing a pawn number the positions with an
// en-passant capture in a block after all others. Referred to by the
// descriptor table.

#include "tablebases/tbindex.h"

namespace tb {

template <int X1, int X2, int X3, int W>
TbIndex KxyzKwPawnsIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert);
template <int X1, int X2, int X3, int W>
TbIndex KxyzKwPawnsIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                            int invert);

}  // namespace tb
