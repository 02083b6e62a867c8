#pragma once
// Positions for the evaluation tests: a board from FEN, and the colour flip
// of a position.

#include <string>

#include "board/board.h"

namespace evaltest {

// The attack tables and the evaluation tables, built once.
void initTables();

// The board of a FEN text; fails the running test on bad text.
Board boardFromFen(const std::string& fen);

// Ranks mirrored, colours, side to move and castling rights exchanged.
Board colourFlipped(const Board& board);

// Bitbase files of the build folder loaded once per test program.
void loadBuildBitbases();

}  // namespace evaltest
