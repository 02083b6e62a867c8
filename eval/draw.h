#pragma once
// Draw rules and the king-and-pawn-against-king score, pure functions of a
// Board: insufficient material, the recognised drawn endings (rook pawn,
// wrong bishop, two knights) and the score of KPK from the bitbases. Used by
// evalu8, the root and node searches, quiescence and the front end.

#include "board/board.h"

// Material values, kings included, of a king with a bishop and of a king with
// two knights: the bounds of the material draw tests.
inline constexpr int kKingAndMinorValue = KING_VALUE + BISHOP_VALUE;
inline constexpr int kKingAndTwoKnightsValue = KING_VALUE + 2 * KNIGHT_VALUE;

// 1 when neither side can win by material, else 0.
int material_draw(const Board& board);
// 1 for the recognised drawn endings, else 0.
int is_theoretical_draw(const Board& board);
// 1 for a third repetition, insufficient material or a recognised draw.
int is_draw(const Board& board);
// King, bishop and rook pawn against the bare king: 1 when the bishop does
// not control the corner the defending king holds. The caller tests the
// material.
int KBPDrawW(const Board& board);
int KBPDrawB(const Board& board);
// King and pawn against king, for the side to move; kNoScore for other material.
int tryBitbase(const Board& board);
