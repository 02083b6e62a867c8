#pragma once
// Placement, mobility and king-attack terms of one side's knights, bishops,
// rooks and queens. positional_score adds White's minus Black's. Each result
// is for its own side (positive is good for that side).

#include "board/board.h"
#include "eval/evalcache.h"

// The attack bonus against the enemy king: storm and shelter ks of that
// king, the number of attacking pieces and their weight, and the attacking
// side's material level.
int kingSafetyBonus(int storm, int attackers, int weight, int ks, int ownLevel);

// Phases 0 and 1; cover is the enemy king's cover entry.
int pieceScoreW(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry& cover,
                int phase);
int pieceScoreB(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry& cover,
                int phase);

// Phase 2; no cover entry is read.
int pieceScoreWEndgame(const Board& board, const PawnHashEntry& pawns,
                       const KingCoverHashEntry* cover, int phase);
int pieceScoreBEndgame(const Board& board, const PawnHashEntry& pawns,
                       const KingCoverHashEntry* cover, int phase);
