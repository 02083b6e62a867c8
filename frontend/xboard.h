#pragma once
// The command dispatcher: one input line of either protocol, or of the
// engine's own commands, carried out on the main thread. Called by the main
// loop and by the replay of commands queued during a search. Also the move
// texts of both sides and the xboard thinking line (the post callback).

#include <cstddef>
#include <string>

#include "board/board.h"
#include "board/chess.h"
#include "search/stats.h"

// Longest text that can still be a move ("exd8=Q+" and a little room).
inline constexpr std::size_t kMaxMoveText = 12;

// Carries out one command; false for "quit" and "end".
bool do_command(const char* command, Board& board);

// The xboard "level" arguments: moves, base time as MIN or MIN:SEC, and
// increment (0 when missing). False when moves or base cannot be read.
bool read_level(const char* text, int& moves, int& baseSeconds, int& inc);

// A move text with a leading move number ("12.Nf3", "1... e5") removed; the
// word up to the next blank.
std::string strip_move_number(const char* text);

// The legal move that the text denotes for the side to move, or NullMove.
Move text_to_move(const Board& board, const char* text);
// Plays the opponent's move on the game board, the log and the move list.
void execute_move(Board& board, Move move);
// The engine's move in the protocol's form: UCI text, or e2e4 / o-o / e7e8q.
std::string move_image(const Board& board, Move move, bool uci);
// The opponent's move road from the end-of-game test on: echo, execution
// and the engine's reply; true when pondering should follow (reply is set).
bool opponent_reply(Board& board, const char* text, Move& reply);
// The same, then pondering.
void opponent_move(Board& board, const char* text);
// The commands that change settings only, the same between and during
// searches (a hint may search only between them); false when the command is
// none of them.
bool settings_command(const char* command, Board& board, bool searchAllowed);

// The xboard thinking line of a search result.
std::string thinking_line(const Statistics& stats);
// The post callback of the search controller.
void post_output(const Statistics& stats);

// "new": a fresh game.
void new_game(Board& board);
