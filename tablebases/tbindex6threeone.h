#pragma once
// Index functions of the 80 pawnless six-men tables with a king and three men
// against a king and one man ("knnnkn" to "kqrbkq"). X1 >= X2 >= X3 are the
// first-named side's men and W the second-named side's man, as TbManTypes in
// the order of the name. Referred to by the descriptor table.

#include "tablebases/tbindex.h"

namespace tb {

template <int X1, int X2, int X3, int W>
TbIndex KxyzKwIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                       int invert);
template <int X1, int X2, int X3, int W>
TbIndex KxyzKwIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                       int invert);

}  // namespace tb
