#pragma once
// The search driver: runs the engine's search for the side to move with the
// limits of the active protocol, commits and announces the chosen move,
// detects the end of the game, and appends finished games to the games file.
// Used by the dispatcher, the UCI handlers and pondering (main thread).

#include "board/board.h"
#include "board/chess.h"
#include "search/stats.h"

class SearchController;

// The engine's move for the side to move, or NullMove when it has none.
Move search(SearchController* ctl, Board& board, Statistics& stats);
// Logs, makes and announces the engine's move, then detects the game's end.
void send_move(Board& board, Move move, const Statistics& stats);
// Appends the current game to the games file.
void save_game();
// The extra time a search on the clock may take once, in centiseconds.
int calc_extra_time();
// calc_extra_time in full while the clock holds 15 seconds and more than ten
// targets (six with increment); otherwise cut so that target and extra time
// together stay within the move's share of the moves still due in the control.
int capped_extra_time(int target);
// The time target of a search on the clock for the active protocol.
int clock_time_target();
// The last move of the game's move list; NullMove when none was played.
Move last_game_move();
// The display value logged with the engine's previous move (two entries
// before the current one) when that move was searched, not taken from the
// book; false otherwise.
bool previous_searched_score(int& score);
