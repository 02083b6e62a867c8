#pragma once
// Index functions of the five tables of three men: king and pawn, knight,
// bishop, rook or queen against the bare king. The W functions number
// positions with the man's side to move, the B functions those with the bare
// king to move. Referred to by the descriptor table.

#include "tablebases/tbindex.h"

namespace tb {

TbIndex KpkIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                    int invert);
TbIndex KpkIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                    int invert);

// Type is the piece's TbManType (kTbKnight ... kTbQueen).
template <int Type>
TbIndex PieceKIndCalcW(const TbSquareList& first, const TbSquareList& second, int epSquare,
                       int invert);
template <int Type>
TbIndex PieceKIndCalcB(const TbSquareList& first, const TbSquareList& second, int epSquare,
                       int invert);

}  // namespace tb
