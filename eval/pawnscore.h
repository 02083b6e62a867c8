#pragma once
// Builders of the two pawn-dependent cache records: one side's pawn structure
// (PawnData) and the shelter and storm around one king (KingCoverHashEntry).
// Called by positional_score on a cache miss.

#include "board/board.h"
#include "eval/evalcache.h"

// Clears the record and fills every field but outsidePasser for the side.
void pawn_structure_score(const Board& board, int side, PawnData& record);

// Fills shield, storm and kingRank of the side's king on kingSquare; the
// caller stores the key.
void calc_cover(const Board& board, int kingSquare, int side, const PawnHashEntry& pawns,
                KingCoverHashEntry& cover);
