#pragma once
// Index functions of the 55 pawnless tables of six men with a king and two
// men on each side ("knnknn" to "kqrkqb"). X1 >= X2 are the first-named
// side's men, Y1 >= Y2 the second-named side's, as TbManTypes in the order of
// the name. Referred to by the descriptor table; in the symmetric members the
// B function equals the W function with the lists exchanged.

#include "tablebases/tbindex.h"

namespace tb {

template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                       int invert);
template <int X1, int X2, int Y1, int Y2>
TbIndex KxyKuvIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                       int invert);

}  // namespace tb
