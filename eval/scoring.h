#pragma once
// The static evaluation. evalu8 is the whole score of a position for the side
// to move; positional_score is everything but the material balance, computed
// with the caches of the caller (pawn structure, king cover, king and
// pawn endgame terms, and the per-position eval cache of quiescence). Called
// by the searches, root move ordering and the front end's "eval" command.

#include "board/board.h"
#include "eval/evalcache.h"

// The scoring module's one-time start-up.
class Scoring {
 public:
  // Builds the evaluation tables once per process; later calls do nothing.
  static void init();
  static void dump_stats() {}
  static void cleanup() {}
};

// Game phase by the smaller of the two material levels.
enum GamePhase { Middlegame = 0, Transition = 1, Endgame = 2 };
int game_phase(const Board& board);

// -100 for each White bishop shut in on a7 or h7 by a Black pawn on b6 or
// g6 that Black defends, +100 for each such Black bishop on a2 or h2.
int trapped_bishops(const Board& board);

// A score from White's view truncated toward zero to a multiple of 4 and
// turned to the view of side.
int rounded_score(int whiteScore, int side);

// Positional score for the side to move, a multiple of 4 except after a lazy
// exit outside [alpha, beta]; entry, when given, is the eval-cache slot of
// the position and receives the score.
int positional_score(const Board& board, ScoringCaches& caches, int alpha, int beta,
                     EvalCacheEntry* entry);

// Static score of the position for the side to move.
int evalu8(const Board& board, ScoringCaches& caches);
