#pragma once
// Index functions of the thirty-five five-men tables of a king and three men
// against the bare king ("kpppk" to "kqqqk"). One template per side to move;
// X >= Y >= Z are the men's TbManTypes in the order of the table's name (a
// pawn taking kTbPawn). Referred to by the descriptor table.

#include "tablebases/tbindex.h"

namespace tb {

template <int X, int Y, int Z>
TbIndex KxyzKIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                      int invert);
template <int X, int Y, int Z>
TbIndex KxyzKIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                      int invert);

}  // namespace tb
