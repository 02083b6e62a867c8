/*
 * Runs a plain iterative-deepening loop at the root and leaves everything below it to the node and
 * quiescence search. searchToDepth first fills the RootSearch fields that the search relies on,
 * then plays, searches and takes back each legal move, once per iteration. The best move and score
 * of the last iteration become the result. The tables must be built before a position is searched.
 */
#include "tests/support/search_rootloop.h"

#include <algorithm>
#include <climits>

#include "board/movegen.h"
#include "board/tables.h"
#include "eval/scoring.h"
#include "search/calctime.h"
#include "search/rootsearch.h"
#include "search/stats.h"

namespace searchtest {

void initTables() {
  static const bool built = [] {
    init_board_tables();
    Scoring::init();
    return true;
  }();
  (void)built;
}

std::vector<Move> legalMoves(const Board& position) {
  Board board = position;
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateAllMoves(moves, 0);
  std::vector<Move> legal;
  // One saved state serves every move, because each undo returns to the same root position.
  const BoardState saved = board.state;
  const ColorType mover = board.Side();
  for (int i = 0; i < count; ++i) {
    board.DoMove(moves[i]);
    if (!board.any_attacks(board.KingPos(mover), board.Side())) legal.push_back(moves[i]);
    board.UndoMove(moves[i], saved);
  }
  return legal;
}

RootLoopResult searchToDepth(RootSearch& search, Statistics& stats, const Board& position,
                             int plies) {
  search.board = position;
  search.stats = &stats;
  search.rootSide = position.Side();
  search.nullMoveReduction = kPly * search.searchOptions.null_depth_reduction;
  search.terminated = 0;
  search.nodeCounter = 0;
  // No time check: the loop runs to its depth.
  timeCheckInterval = INT_MAX;

  std::vector<Move> moves = legalMoves(position);
  NodeInfo& rootNode = search.nodeStack[0];
  search.node = &rootNode;
  Board& board = search.board;
  const BoardState saved = board.state;
  RootLoopResult result;
  // With no legal move the loop is skipped, and best and score keep their defaults.
  for (int iteration = 0; iteration < plies && !moves.empty(); ++iteration) {
    search.iteration = iteration;
    const int depth = iteration * kPly;
    int alpha = -kMateScore;
    const int beta = kMateScore;
    rootNode.alpha = alpha;
    rootNode.beta = beta;
    rootNode.score = alpha;
    rootNode.ply = 0;
    rootNode.depth = depth;
    rootNode.flags = 0;
    rootNode.cutoff = 0;
    rootNode.pvLength = 0;
    rootNode.best = NullMove;
    size_t bestIndex = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
      rootNode.current = moves[i];
      board.DoMove(moves[i]);
      // Scores are from the side to move, so the window is swapped and negated and the value
      // negated back. Iteration 0 has depth 0 and goes straight to quiescence; iteration 1 calls
      // search with a remaining depth of 0.
      const int value = depth >= kPly ? -search.search(-beta, -alpha, 1, depth - kPly, 0)
                                      : -search.quiesce(-beta, -alpha, 1, 0);
      board.UndoMove(moves[i], saved);
      // The strict comparison keeps the earlier move on a tie, which favours the best move of the
      // previous iteration.
      if (value > alpha) {
        alpha = value;
        rootNode.alpha = value;
        rootNode.score = value;
        rootNode.best = moves[i];
        search.update_pv(board, moves[i], 0);
        bestIndex = i;
      }
    }
    // Moves the best to the front and keeps the order of the others: with index 2, a b c d becomes
    // c a b d. Index 0 changes nothing.
    std::rotate(moves.begin(), moves.begin() + bestIndex, moves.begin() + bestIndex + 1);
    result.best = rootNode.best;
    result.score = alpha;
  }
  result.pv.assign(rootNode.pv, rootNode.pv + rootNode.pvLength);
  // This is the caller's running total, which is not cleared here.
  result.nodes = stats.nodes;
  return result;
}

}  // namespace searchtest
