// Invariants checked at every node of perft trees: the incremental check
// test, the evasions, the checking moves and the phased generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "board/board.h"
#include "board/history.h"
#include "board/movegen.h"
#include "tests/support/movegen_fixtures.h"

using namespace movegen_test;

namespace {

// Two moves count as the same when their low 32 bits agree; whatever a move carries above them is
// ignored.
uint32_t low(Move move) { return static_cast<uint32_t>(move); }

// Takes copies, so sorting leaves the callers' lists in order. Duplicates count: a move present
// twice on one side makes the sizes differ.
bool sameMoves(std::vector<Move> a, std::vector<Move> b) {
  const auto byLow = [](Move x, Move y) { return low(x) < low(y); };
  std::sort(a.begin(), a.end(), byLow);
  std::sort(b.begin(), b.end(), byLow);
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](Move x, Move y) { return low(x) == low(y); });
}

// The legal moves among those handed out without Skip, each legal move
// expected exactly once.
void expectEachLegalOnce(Board& board, const std::vector<Move>& handedOut,
                         const std::vector<Move>& expected, const char* what) {
  std::vector<Move> legal;
  for (Move move : handedOut) {
    // A move flagged Skip has been handed out before, and the sequence may hold illegal moves, so
    // both kinds are left out before the comparison.
    if (!HasFlag(move, Skip) && isLegal(board, move)) legal.push_back(move);
  }
  EXPECT_TRUE(sameMoves(legal, expected)) << what << " at " << board.Side();
}

// Runs the node checks along one game or over a whole tree. walk undoes its moves and leaves the
// board as it was, while playout leaves it at the last position. The killers and the node count
// carry over from node to node, and the board must outlive the walker.
class TreeWalker {
 public:
  explicit TreeWalker(Board& board) : board_(board) {}

  // Plays a fixed pseudo-random game, checking every position on the way.
  void playout(uint64_t seed, int plies) {
    for (int ply = 0; ply < plies; ++ply) {
      const std::vector<Move> legal = legalMoves(board_);
      // The ply given to the generator cycles through 0, 1 and 2, so both ply 0, with its full set
      // of promotions, and deeper plies get tested.
      checkNode(legal, ply % 3);
      if (legal.empty()) return;
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      // The low bits of such a generator repeat after short periods, so the top 31 bits are used.
      // The return above keeps the divisor from being zero.
      const Move move = legal[(seed >> 33) % legal.size()];
      board_.DoMove(move);
      checkIncrementalCheck(move);
    }
  }

  void walk(int depth, int ply) {
    const std::vector<Move> legal = legalMoves(board_);
    checkNode(legal, ply);
    if (depth == 0) return;
    for (Move move : legal) {
      const BoardState saved = board_.state;
      board_.DoMove(move);
      checkIncrementalCheck(move);
      walk(depth - 1, ply + 1);
      board_.UndoMove(move, saved);
    }
  }

 private:
  // Must run directly after DoMove, while move is the last one played. It compares the check
  // status derived from that move with one worked out from the whole position.
  void checkIncrementalCheck(Move move) {
    const int incremental = board_.CheckStatus(move);
    // Clears the stored result; otherwise the second call could just return the first answer and
    // the comparison would prove nothing.
    board_.state.checkStatus = CheckUnknown;
    const int full = board_.CheckStatus();
    ASSERT_EQ(incremental, full) << "after " << uci(move);
  }

  void checkNode(const std::vector<Move>& legal, int ply) {
    const bool inCheck = board_.CheckStatus() == InCheck;
    if (inCheck) {
      Move moves[MaxMoves];
      Move_Generator generator(board_, nullptr, 0, NullMove);
      const int count = generator.GenerateEvasions(moves);
      // Evasions are compared without a legality filter, so GenerateEvasions has to produce
      // exactly the legal moves.
      EXPECT_TRUE(sameMoves(std::vector<Move>(moves, moves + count), legal)) << "evasions";
    } else {
      checkChecks();
    }
    checkPhased(legal, inCheck, ply);
  }

  void checkChecks() {
    Move moves[MaxMoves];
    Move_Generator generator(board_, nullptr, 0, NullMove);
    const int count = generator.GenerateChecks(moves);
    for (int i = 0; i < count; ++i) {
      const BoardState saved = board_.state;
      board_.DoMove(moves[i]);
      EXPECT_EQ(board_.CheckStatus(), InCheck) << "check " << uci(moves[i]);
      board_.UndoMove(moves[i], saved);
    }
  }

  // Killers come from the moves of earlier nodes, so some fit and some don't.
  void checkPhased(const std::vector<Move>& legal, bool inCheck, int ply) {
    const Move hash = legal.empty() ? NullMove : legal[nodes_ % legal.size()];
    for (int i = 0; i < 3 && !legal.empty(); ++i) {
      // With i = 0, 1, 2 this takes the moves at nodes_ + 1, + 4 and + 7, wrapped to the list
      // size, and stores them at ply, ply + 2 and ply. The middle one waits for nodes two plies
      // further down.
      context_.set_killer(legal[(nodes_ + 3 * i + 1) % legal.size()], ply + 2 * (i % 2));
    }
    ++nodes_;
    // Deeper than ply 0 the quiet sequence leaves out rook and bishop promotions.
    std::vector<Move> expected;
    for (Move move : legal) {
      const bool under =
          TypeOfMove(move) == Promotion && (PromoteTo(move) == Rook || PromoteTo(move) == Bishop);
      // Evasions leave no promotion out, and the hash move is handed out first even if it is a
      // rook or bishop promotion.
      if (inCheck || ply == 0 || !under || low(move) == low(hash)) expected.push_back(move);
    }
    Move_Generator generator(board_, &context_, ply, hash);
    std::vector<Move> handedOut;
    // Takes zero to three moves one by one before the split, so GenerateAllMoves also has to take
    // over in the middle of a sequence.
    const int beforeSplit = static_cast<int>(nodes_ % 4);
    for (int i = 0; i < beforeSplit; ++i) {
      const Move move = inCheck ? generator.NextEvasion() : generator.NextMove();
      if (IsNull(move)) break;
      handedOut.push_back(move);
    }
    Move split[MaxMoves];
    std::mutex nodeLock;
    // Collects just the moves not yet handed out. The shared calls below must then return the same
    // moves in the same order.
    const int count = generator.GenerateAllMoves(split, &nodeLock);
    for (int i = 0; i < count; ++i) {
      const Move move = inCheck ? generator.NextEvasionShared() : generator.NextMoveShared();
      ASSERT_EQ(low(move), low(split[i]));
      handedOut.push_back(move);
    }
    EXPECT_TRUE(IsNull(inCheck ? generator.NextEvasion() : generator.NextMove()));
    EXPECT_EQ(generator.more(), 0);
    expectEachLegalOnce(board_, handedOut, expected, "phased");
  }

  Board& board_;
  SearchContext context_;
  // Also picks the hash move, the killers and the split point, so a failing run repeats exactly.
  uint64_t nodes_ = 0;
};

struct TreeCase {
  const char* name;
  const char* fen;
  int depth;
};

class PerftTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(PerftTree, InvariantsHoldAtEveryNode) {
  Board board;
  setPosition(board, GetParam().fen);
  TreeWalker walker(board);
  walker.walk(GetParam().depth, 0);
}

// In en_passant_checks, b5 takes c6 would clear both pawns from the fifth rank and open the a5
// king to the h5 rook. In pinned_knight_in_check the b4 bishop pins the knight that could
// otherwise block the rook's check. In double_check only king moves can help.
const TreeCase Trees[] = {
    {"start", StartFen, 3},
    {"kiwipete", Kiwipete, 2},
    {"endgame_pins", EndgamePins, 4},
    {"promotion_tangle", PromotionTangle, 3},
    {"bishops_and_checks", BishopsAndChecks, 2},
    {"middle_game", MiddleGame, 2},
    {"en_passant_checks", "8/8/3p4/KPp4r/1R2Pp1k/8/6P1/8 w - c6 0 2", 3},
    {"pinned_knight_in_check", "4k3/8/8/8/1b6/8/3N4/r3K2R w K - 0 1", 3},
    {"double_check", "4k3/8/8/8/7b/8/4r3/R3K2R w KQ - 0 1", 3},
};

INSTANTIATE_TEST_SUITE_P(Positions, PerftTree, ::testing::ValuesIn(Trees),
                         [](const ::testing::TestParamInfo<TreeCase>& testCase) {
                           return std::string(testCase.param.name);
                         });

TEST(RandomGames, InvariantsHoldAlongTheGame) {
  for (const char* fen : {StartFen, Kiwipete, PromotionTangle, EndgamePins}) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      // playout does not take its moves back, so each of the 48 games needs a new board and
      // walker.
      Board board;
      setPosition(board, fen);
      TreeWalker walker(board);
      walker.playout(seed, 160);
    }
  }
}

}  // namespace
