#pragma once
// Positions and moves that come from outside the engine: a FEN text checked
// before it replaces the game position, and move texts matched against the
// legal moves. Used by "setboard", the position file of the command line,
// UCI "position" and pondering. Also the texts of moves and scores that the
// front end writes.

#include <string>

#include "board/board.h"
#include "board/chess.h"

// The half-move clock and the move number of a FEN text (its fifth and
// sixth fields); 0 and 1 for a field that is missing or not a count in range.
struct FenCounters {
  int halfMoves = 0;
  int moveNumber = 1;
};
FenCounters fen_counters(const std::string& fen);

// Replaces board by the position of the FEN text, with its half-move clock,
// when it passes the position check; a rejected text leaves board as it was
// and returns false. The game log and the move list start again from the new
// position.
bool set_position_from_fen(const std::string& fen, Board& board);
// Whether the move is legal in the position.
bool is_legal_move(const Board& board, Move move);
// The legal move of a UCI text ("e2e4", "e7e8q"), or NullMove.
Move uci_text_to_move(const Board& board, const char* text);
// The coordinate text of a move for trace lines.
std::string MoveImage(Move move);
// The SAN text of a move of the side to move.
std::string san_image(const Board& board, Move move);
// The UCI text of a move.
std::string uci_image(Move move);
// A score in pawns or as "+Mate5", as print_score writes it.
std::string score_image(int score);
