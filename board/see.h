#pragma once
// Move ordering by material: the static exchange estimate of a capture, the
// filter and order of a quiescence node's captures, and the one Shell sort of
// moves by integer keys that the generators, the root list and the opening
// book's repeatable order share (its exact comparisons fix the book's order).

#include "board/board.h"
#include "board/chess.h"

// The material the side making the capture (or promotion, or en-passant
// capture) can expect when both sides go on taking on the target square with
// their cheapest men, each free to stop. The board is the position before the
// move; x-rays through men on a line are seen.
int attack_estimate(const Board& board, const Move& move);

// Keeps the captures of a quiescence node that can bring the score up to
// alpha and do not lose material, sorted best first; returns how many. A king
// capture, when present, is returned alone.
int order_captures(const Board& board, Move* moves, int n, int alpha, int standPat);

// Sorts moves and their keys together, highest key first.
void sort_moves(Move* moves, int* scores, int n);
