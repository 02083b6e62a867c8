#pragma once
// The material balance of a position (the board's Material records with the
// drawish reductions, trade-down and imbalance terms) and the score texts
// printed by the front end, the log and the UCI output.

#include "board/chess.h"

// Material balance for side.
int MaterialScore(const Board& board, ColorType side);
// MaterialScore for the side to move.
int material_score(const Board& board);

// Buffer sizes of the score texts, terminator included.
inline constexpr int ScoreTextSize = 9;
inline constexpr int UciScoreTextSize = 10;

// "+Mate3", "-Mate1" or "%+6.2f" pawns ("+153.11", " -1.00").
void print_score(int score, char* buffer);
// "mate 3", "mate -1" or "cp 100".
void print_score_uci(int score, char* buffer);
