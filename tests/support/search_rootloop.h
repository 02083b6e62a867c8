#pragma once
// A fixed-depth root loop over the node search for the search tests: every
// legal root move searched with the full window at each iteration, the best
// one first in the next. It drives the RootSearch's node and quiescence
// search directly, without time control, aspiration windows or threads.

#include <cstdint>
#include <vector>

#include "board/board.h"

class RootSearch;
struct Statistics;

namespace searchtest {

struct RootLoopResult {
  Move best = NullMove;
  int score = 0;
  std::vector<Move> pv;
  uint64_t nodes = 0;
};

// Builds the attack and evaluation tables once; every search test runs it
// before it reads a position.
void initTables();

// The legal moves of the side to move.
std::vector<Move> legalMoves(const Board& position);

// Searches position to the given number of plies (iterations 0 to plies - 1).
RootLoopResult searchToDepth(RootSearch& search, Statistics& stats, const Board& position,
                             int plies);

}  // namespace searchtest
