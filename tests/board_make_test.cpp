// Make and unmake over whole move trees: every field restored, the
// incremental hash equal to the full one and to a rebuild, the incremental
// check test equal to the full one, wouldCheck consistent with the result.

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "tests/support/board_positions.h"

namespace {

using boardtest::firstDifference;
using boardtest::legalMoves;
using boardtest::loadFen;

struct Counts {
  uint64_t nodes = 0;
  uint64_t failures = 0;
};

// Runs after the move on the new position, with before as it stood earlier. Each check is combined
// into one flag, so a move counts as one failure however many checks it breaks.
void checkAfterMove(const Board& board, const Board& before, Move move, Counts& counts) {
  bool ok = board.HashCode() == board.hashCode();
  Board rebuilt = board;
  rebuilt.set_secondary_vars();
  ok = ok && firstDifference(rebuilt, board).empty();
  // Each test gets its own copy because CheckStatus can store its result in the board.
  Board incremental = board;
  Board full = board;
  const CheckStatusType status = incremental.CheckStatus(move);
  ok = ok && status == full.CheckStatus();
  const CheckStatusType predicted = before.wouldCheck(move);
  // Declining to predict is accepted; only a definite wrong answer fails.
  ok = ok && (predicted == CheckUnknown || predicted == status);
  if (!ok) {
    ++counts.failures;
    ADD_FAILURE() << "after move " << std::hex << move;
  }
}

// Counts the leaves at the given depth, not the positions on the way, while checking each move and
// its undo. The board must be back at its entry state before the next move is tried.
void perft(Board& board, int depth, Counts& counts) {
  if (depth == 0) {
    ++counts.nodes;
    return;
  }
  for (Move move : legalMoves(board)) {
    // Stops after the sixth failure to keep the output short. It returns before a move is made, so
    // the callers can still undo theirs.
    if (counts.failures > 5) return;
    const Board before = board;
    // UndoMove cannot derive the old state from the move, so it is copied before DoMove.
    const BoardState saved = board.state;
    board.DoMove(move);
    checkAfterMove(board, before, move, counts);
    perft(board, depth - 1, counts);
    board.UndoMove(move, saved);
    const std::string diff = firstDifference(before, board);
    if (!diff.empty()) {
      ++counts.failures;
      ADD_FAILURE() << "undo of " << std::hex << move << " differs in " << diff;
    }
  }
}

struct PerftCase {
  const char* fen;
  int depth;
  uint64_t nodes;
};

class BoardPerftTest : public ::testing::TestWithParam<PerftCase> {};

TEST_P(BoardPerftTest, TreeRestoresEveryField) {
  Board board;
  ASSERT_TRUE(loadFen(board, GetParam().fen));
  Counts counts;
  perft(board, GetParam().depth, counts);
  EXPECT_EQ(counts.nodes, GetParam().nodes);
  EXPECT_EQ(counts.failures, 0u);
}

// The node counts are the well-known perft results for these positions, which between them bring
// in castling, promotion and en passant. From the initial position, depth 4 gives 197281.
INSTANTIATE_TEST_SUITE_P(
    StandardPositions, BoardPerftTest,
    ::testing::Values(
        PerftCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
        PerftCase{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
        PerftCase{"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
        PerftCase{"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
        PerftCase{"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
        PerftCase{"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3,
                  89890}));

TEST(BoardMovesTest, AllMovesOfTheRichestPosition) {
  Board board;
  ASSERT_TRUE(loadFen(board, "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -"));
  // 218 is the largest number of legal moves known for a reachable position, so this also tries
  // the length of the move list.
  EXPECT_EQ(legalMoves(board).size(), 218u);
}

}  // namespace
