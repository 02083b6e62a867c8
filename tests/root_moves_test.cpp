// The root move list: scores, order, the count of legal moves, the Forced
// mark, the reorder before each pass and the hand-out of the moves.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/history.h"
#include "board/notation.h"
#include "board/rootmove.h"
#include "tests/support/movegen_fixtures.h"

namespace {

using movegen_test::uci;

// The generator works on the fixture's board, context and move array. The tests read moves_
// directly to see the order that building or reordering left there.
class RootMoves : public ::testing::Test {
 protected:
  void SetUp() override { movegen_test::initTables(); }

  // A second call replaces the generator, so references returned earlier dangle. It also changes
  // board_, on which move() depends.
  Root_Move_Generator& build(const char* fen) {
    movegen_test::setPosition(board_, fen);
    generator_ = std::make_unique<Root_Move_Generator>(board_, &context_, moves_);
    return *generator_;
  }
  // The text is read against the current board_, so build() must come first. A failed lookup marks
  // the test as failed but still returns the null move.
  Move move(const char* text) {
    Move m = Notation::MoveValue(board_, text, board_.Side());
    EXPECT_FALSE(IsNull(m)) << text;
    return m;
  }
  // Uses up the generator: after it has run, another call returns nothing until reorder() rewinds
  // the list.
  std::vector<std::string> handedOut() {
    std::vector<std::string> texts;
    for (Move m = generator_->NextMove(); !IsNull(m); m = generator_->NextMove()) {
      texts.push_back(uci(m));
    }
    return texts;
  }

  Board board_;
  SearchContext context_;
  Move moves_[MaxMoves];
  // Declared last so that it's destroyed first, while the board, context and array it was given
  // still exist.
  std::unique_ptr<Root_Move_Generator> generator_;
};

TEST_F(RootMoves, StartingPositionPutsTheDoubleStepsFirst) {
  Root_Move_Generator& generator = build(movegen_test::StartFen);
  // The 20 moves are 8 double pawn steps, 8 single steps and 4 knight moves, which matches the
  // three score groups 6, 4 and 2 below.
  ASSERT_EQ(generator.moveCount(), 20);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(generator.score(moves_[i]), 6) << uci(moves_[i]);
  }
  for (int i = 8; i < 16; ++i) EXPECT_EQ(generator.score(moves_[i]), 4) << uci(moves_[i]);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(generator.score(moves_[i]), 2) << uci(moves_[i]);
}

// The cases cover quiet moves, a retreat, en passant, a rook check, castling and a promotion. In
// the last two, taking a queen guarded by the e6 pawn scores only 10, while taking an unguarded
// rook scores 320.
TEST_F(RootMoves, ScoresOfQuietMovesCapturesAndChecks) {
  struct Case {
    const char* fen;
    const char* move;
    int score;
  } cases[] = {
      {movegen_test::StartFen, "g1f3", 2},
      {movegen_test::StartFen, "e2e4", 6},
      {"4k3/8/8/8/8/8/2B5/4K3 w - - 0 1", "c2b1", -1},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 7},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 22},
      {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", "e1g1", 5},
      {"8/1P6/4k3/8/8/8/8/4K3 w - - 0 1", "b7b8q", 512},
      {"4k3/8/4p3/3q4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 10},
      {"4k3/8/8/3r4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 320},
  };
  for (const Case& c : cases) {
    // Building comes before move(), since the text must be read on this case's board.
    Root_Move_Generator& generator = build(c.fen);
    Move m = move(c.move);
    EXPECT_EQ(generator.score(m), c.score) << c.fen << " " << c.move;
  }
}

// The bishop on e2 shields its king from the rook on e8, so its diagonal moves are illegal. That
// leaves the king's four steps to d1, f1, d2 and f2. An illegal move can still be asked for its
// score and gives IllegalScore.
TEST_F(RootMoves, MoveLeavingTheKingAttackedIsDroppedFromTheCount) {
  Root_Move_Generator& generator = build("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
  Move pinned = CreateMove(board_, E2, D3, InvalidPiece);
  EXPECT_EQ(generator.score(pinned), Root_Move_Generator::IllegalScore);
  EXPECT_EQ(generator.moveCount(), 4);
  std::vector<std::string> legal = handedOut();
  ASSERT_EQ(legal.size(), 4u);
  for (const std::string& text : legal) EXPECT_EQ(text.substr(0, 2), "e1") << text;
}

// The queen on g2 covers g1 and h2 but is unguarded, so capturing it is the one legal reply. The
// mark is set while the list is built.
TEST_F(RootMoves, SingleReplyToACheckIsForced) {
  Root_Move_Generator& generator = build("7k/8/8/8/8/8/6q1/7K w - - 0 1");
  ASSERT_EQ(generator.moveCount(), 1);
  EXPECT_TRUE(HasFlag(moves_[0], Forced));
  EXPECT_EQ(uci(moves_[0]), "h1g2");
}

// Best goes first, then the killers with the latest one leading: g2g3 was set after b1c3 and comes
// before it. The count stays 20, so moves are shifted and not duplicated.
TEST_F(RootMoves, ReorderPutsBestThenTheKillersFirst) {
  Root_Move_Generator& generator = build(movegen_test::StartFen);
  context_.set_killer(move("b1c3"), 0);
  context_.set_killer(move("g2g3"), 0);
  generator.reorder(move("a2a3"));
  std::vector<std::string> order = handedOut();
  ASSERT_EQ(order.size(), 20u);
  EXPECT_EQ(order[0], "a2a3");
  EXPECT_EQ(order[1], "g2g3");
  EXPECT_EQ(order[2], "b1c3");
}

// No killer is set here and the best move is null, so the order must stay as it was. The Skip mark
// set by hand must be gone, since reorder() clears it for the next pass.
TEST_F(RootMoves, ReorderWithAnUnknownBestMovesOnlyTheKillers) {
  Root_Move_Generator& generator = build(movegen_test::StartFen);
  std::vector<Move> before(moves_, moves_ + 20);
  SetFlag(moves_[5], Skip);
  generator.reorder(NullMove);
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(HasFlag(moves_[i], Skip));
    EXPECT_TRUE(MovesEqual(moves_[i], before[i])) << i;
  }
}

TEST_F(RootMoves, ReorderOfASingleMoveOnlyRewinds) {
  Root_Move_Generator& generator = build("7k/8/8/8/8/8/6q1/7K w - - 0 1");
  EXPECT_EQ(handedOut().size(), 1u);
  generator.reorder(NullMove);
  EXPECT_EQ(handedOut().size(), 1u);
}

// The list exists once the generator is built, so GenerateAllMoves returns 20 before the hand-out
// and 0 after it. At the end, both ways of fetching a move give the null move.
TEST_F(RootMoves, HandOutEndsWithNullMove) {
  Root_Move_Generator& generator = build(movegen_test::StartFen);
  EXPECT_EQ(generator.GenerateAllMoves(nullptr, nullptr), 20);
  EXPECT_EQ(handedOut().size(), 20u);
  EXPECT_TRUE(IsNull(generator.NextMove()));
  EXPECT_TRUE(IsNull(generator.NextEvasionShared()));
  EXPECT_EQ(generator.GenerateAllMoves(nullptr, nullptr), 0);
  EXPECT_EQ(generator.more(), 0);
}

}  // namespace
