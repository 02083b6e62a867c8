#pragma once
// Index functions of the thirty tables of four men: a king and one man on each
// side ("kpkp" to "kqkq"), and a king and two men against the bare king
// ("kppk" to "kqqk"). One template per family and side to move; X and Y are
// the men's TbManTypes in the order of the table's name (X never below Y), a
// pawn taking kTbPawn. Referred to by the descriptor table.

#include "tablebases/tbindex.h"

namespace tb {

// "kpkp" numbers the positions in which the side to move can capture en
// passant after all others, 14 for each king pair.
inline constexpr TbIndex kKpkpEnPassantBase = 3838208;  // 47 x the kpk W total

// King and X (first list) against king and Y (second list).
template <int X, int Y>
TbIndex KxKyIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                     int invert);
template <int X, int Y>
TbIndex KxKyIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                     int invert);

// King, X and Y (first list) against the bare king.
template <int X, int Y>
TbIndex KxyKIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                     int invert);
template <int X, int Y>
TbIndex KxyKIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                     int invert);

}  // namespace tb
