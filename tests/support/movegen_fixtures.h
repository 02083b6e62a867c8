#pragma once
// Helpers of the move generation tests: table set-up, positions from FEN,
// the legal moves of a position found by making every pseudo-legal move, and
// move texts for messages.

#include <string>
#include <vector>

#include "board/board.h"
#include "board/chess.h"

namespace movegen_test {

// Builds the attack tables once per test program.
void initTables();

// Sets the board to the FEN text; the text must be readable.
void setPosition(Board& board, const char* fen);

// The legal moves of the side to move, in generated order, ply-0 generator.
std::vector<Move> legalMoves(Board& board);

// True when the move, made on the board, leaves the mover's king safe.
bool isLegal(Board& board, Move move);

// UCI text of a move.
std::string uci(Move move);

// The published start position and the well-known perft positions.
extern const char* const StartFen;
extern const char* const Kiwipete;
extern const char* const EndgamePins;
extern const char* const PromotionTangle;
extern const char* const BishopsAndChecks;
extern const char* const MiddleGame;
extern const char* const MostMoves;

}  // namespace movegen_test
