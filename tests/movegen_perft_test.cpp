// Perft counts of the published test positions, with the engine's own
// generators, make and unmake.

#include <gtest/gtest.h>

#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"
#include "tests/support/movegen_fixtures.h"

using namespace movegen_test;

namespace {

// Counts the leaf positions exactly depth plies below the board. The generator's list can hold
// illegal moves, so each one goes through isLegal before it counts. At depth 1 the legal moves are
// counted without being played: from the start position, depth 2 plays 20 moves and finds 20
// replies to each, 400 in all. depth must be at least 1, because the recursion stops only at that
// value.
uint64_t perft(Board& board, int depth) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateAllMoves(moves, 0);
  uint64_t nodes = 0;
  for (int i = 0; i < count; ++i) {
    if (!isLegal(board, moves[i])) continue;
    if (depth == 1) {
      ++nodes;
      continue;
    }
    // UndoMove needs the state from before the move, so it is copied ahead of DoMove; each pass of
    // the loop then starts from the same position.
    const BoardState saved = board.state;
    board.DoMove(moves[i]);
    nodes += perft(board, depth - 1);
    board.UndoMove(moves[i], saved);
  }
  return nodes;
}

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

class PublishedPerft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PublishedPerft, CountsMatch) {
  const PerftCase& c = GetParam();
  Board board;
  setPosition(board, c.fen);
  EXPECT_EQ(perft(board, c.depth), c.nodes) << c.name << " depth " << c.depth;
}

const PerftCase Cases[] = {
    {"start", StartFen, 1, 20},
    {"start", StartFen, 2, 400},
    {"start", StartFen, 3, 8902},
    {"start", StartFen, 4, 197281},
    {"kiwipete", Kiwipete, 1, 48},
    {"kiwipete", Kiwipete, 2, 2039},
    {"kiwipete", Kiwipete, 3, 97862},
    {"endgame_pins", EndgamePins, 1, 14},
    {"endgame_pins", EndgamePins, 2, 191},
    {"endgame_pins", EndgamePins, 3, 2812},
    {"endgame_pins", EndgamePins, 4, 43238},
    {"endgame_pins", EndgamePins, 5, 674624},
    {"promotion_tangle", PromotionTangle, 1, 6},
    {"promotion_tangle", PromotionTangle, 2, 264},
    {"promotion_tangle", PromotionTangle, 3, 9467},
    {"promotion_tangle_mirrored",
     "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
    {"bishops_and_checks", BishopsAndChecks, 1, 44},
    {"bishops_and_checks", BishopsAndChecks, 2, 1486},
    {"bishops_and_checks", BishopsAndChecks, 3, 62379},
    {"middle_game", MiddleGame, 1, 46},
    {"middle_game", MiddleGame, 2, 2079},
    {"middle_game", MiddleGame, 3, 89890},
    {"most_moves", MostMoves, 1, 218},
};

INSTANTIATE_TEST_SUITE_P(Positions, PublishedPerft, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<PerftCase>& testCase) {
                           // Position names repeat in the table and gtest wants unique test names,
                           // so the depth is added: start_depth1, start_depth2.
                           return std::string(testCase.param.name) + "_depth" +
                                  std::to_string(testCase.param.depth);
                         });

TEST(MostMovesPosition, GeneratesAll218WithoutLoss) {
  Board board;
  setPosition(board, MostMoves);
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  // The raw list already has 218 entries, as many as the legal list below, so the legality filter
  // has nothing to remove here.
  EXPECT_EQ(generator.GenerateAllMoves(moves, 1), 218);
  EXPECT_EQ(legalMoves(board).size(), 218u);
}

}  // namespace
