#pragma once
// The "eval" command of both protocols: the static score of a position read
// from a file. Called by the dispatcher on the main thread.

#include "board/board.h"

// "eval FILE": reads the position into the game board and prints its score.
void eval_command(const char* command, Board& board);
