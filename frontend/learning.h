#pragma once
// The front end's use of learning: the game log put behind the view learning
// reads, the options handed over, the learning run for each move the engine
// sends and for each saved game, and the making of the position book at the
// delayed start. Main thread.

#include "board/board.h"

class PositionBook;

// Position and score learning for the engine's move just logged and about to
// be made on board; repetitions counts the position's earlier occurrences.
void learn_from_move(const Board& board, int repetitions);
// Result learning from the result text of the game log ("1-0", "0-1",
// "1/2-1/2"; any other text teaches nothing).
void learn_from_result();
// The position book of the program's directory; its creation is noted in
// the game log.
PositionBook* make_position_book();
