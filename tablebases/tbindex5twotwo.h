#pragma once
// Index functions of the seventy-five five-men tables of a king and two men
// against a king and one man ("kppkp" to "kqqkq"). One template per side to
// move; X >= Y are the first-named side's men and Z the second-named side's,
// as TbManTypes in the order of the table's name (a pawn taking kTbPawn).
// Tables with a pawn on each side number their en-passant positions in a
// block after all others. Referred to by the descriptor table.

#include "tablebases/tbindex.h"

namespace tb {

template <int X, int Y, int Z>
TbIndex KxyKzIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                      int invert);
template <int X, int Y, int Z>
TbIndex KxyKzIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                      int invert);

}  // namespace tb
