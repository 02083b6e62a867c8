#pragma once
// Endgame terms: the cached king/pawn record (king placement, king proximity
// to the pawns, passers that win against the bare king by the bitbase, king
// support of far-advanced passers), one side's endgame score with the
// recognisers of a few elementary endings, and the race of the two sides'
// best passers when only kings and pawns are left. Used by positional_score
// in the transition and endgame phases.

#include "board/board.h"
#include "eval/evalcache.h"

// Fills every field of the entry but the key.
void calc_endgame(const Board& board, const PawnData& white, const PawnData& black,
                  KingPawnHashEntry& entry);

// The endgame score of side (positive is good for side).
int score_endgame(const Board& board, int side, const PawnData& record,
                  const KingPawnHashEntry& entry);

// +128 when White wins the race, -128 when Black does, 0 when unclear.
int score_pawn_race(const Board& board, const PawnHashEntry& pawns);

// The race result as it counts: a side winning the race with fewer passers
// than the other gets only 48.
int race_term(int raceResult, int whitePassers, int blackPassers);
