#pragma once
// The game-side services behind xboard commands: the answer to a draw offer,
// taking moves back, the board editor, the hint, the "option" pairs and the
// help text. The dispatcher calls them between searches; accept_draw, doHint
// and do_options also run inside the command callback during a search.

#include "board/board.h"

namespace platform {
class Input;
}

// True when the engine accepts the opponent's draw offer.
bool accept_draw(const Board& board);
// Takes back the last half-move in the board, the log and the move list.
void undo(Board& board);
// Reads xboard edit-mode words from input up to "." and sets up the board.
// A position that fails the position check is refused ("tellusererror
// Illegal position") and the old one kept. An accepted position starts the
// game record afresh: undo stops there and the PGN starts from it.
bool edit_board(platform::Input& input, Board& board);
// Writes a hint for the side to move on the game board. Only when
// searchAllowed is set (between searches) may it run a short search.
void doHint(bool searchAllowed);
// Applies the name=value pairs of the "option" command.
void do_options(const char* text);
// Writes the command list.
void do_help();
