#pragma once
// Test helpers of the board: a plain FEN loader, a slow reference list of
// legal moves built from geometry alone, and a field-by-field comparison of
// two boards. They let the board's tests run whole move trees without the
// engine's generators.

#include <string>
#include <vector>

#include "board/board.h"

namespace boardtest {

// Sets the board from the first four FEN fields; false on a malformed text.
bool loadFen(Board& board, const std::string& fen);

// Every legal move of the side to move, promotions to all four pieces.
std::vector<Move> legalMoves(const Board& board);

// Empty when every field of the two boards (repetition list length
// included) is equal, else the name of the first field that differs.
std::string firstDifference(const Board& a, const Board& b);

}  // namespace boardtest
