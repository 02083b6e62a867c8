// The phased generator: hash move, winning captures, killers, quiet moves
// with their history marks, losing captures; evasions in check.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/history.h"
#include "board/movegen.h"
#include "tests/support/movegen_fixtures.h"

using namespace movegen_test;

namespace {

using Texts = std::vector<std::string>;

// Calls the generator until it returns the null move and keeps what it hands out, moves flagged
// Skip included, so the result can be longer than the list of distinct moves. inCheck must match
// the position, since it selects the evasion sequence instead of the normal one.
std::vector<Move> drain(Move_Generator& generator, bool inCheck = false) {
  std::vector<Move> moves;
  for (Move move = inCheck ? generator.NextEvasion() : generator.NextMove(); !IsNull(move);
       move = inCheck ? generator.NextEvasion() : generator.NextMove()) {
    moves.push_back(move);
  }
  return moves;
}

// The text of a move does not show its flags, so a move handed out twice looks like a duplicate
// here. With withSkipped false the repeats flagged Skip are dropped and one entry per move
// remains.
Texts texts(const std::vector<Move>& moves, bool withSkipped = true) {
  Texts result;
  for (Move move : moves) {
    if (withSkipped || !HasFlag(move, Skip)) result.push_back(uci(move));
  }
  return result;
}

// Takes the move from the legal list, so it carries the piece and capture data that a move built
// from text alone would lack. If nothing matches, the test is marked as failed and runs on with
// NullMove, which means no hash move.
Move findLegal(Board& board, const std::string& text) {
  for (Move move : legalMoves(board)) {
    if (uci(move) == text) return move;
  }
  ADD_FAILURE() << "no legal move " << text;
  return NullMove;
}

int countOf(const Texts& list, const std::string& text) {
  int n = 0;
  for (const std::string& t : list) n += t == text;
  return n;
}

// White has three captures: the d4 pawn takes the e5 knight, the a4 bishop takes the c6 knight,
// and the queen takes the b7 pawn guarded by the b8 rook. The last one loses the queen for a pawn,
// so it belongs at the very end, after the quiet moves.
constexpr const char* CaptureFen = "1r2k3/1p6/2n5/4n3/B2P4/8/1Q6/4K3 w - - 0 1";

TEST(PhasedGenerator, HashMoveComesFirstAndOnlyOnce) {
  Board board;
  setPosition(board, StartFen);
  const Move hash = findLegal(board, "e2e4");
  Move_Generator generator(board, nullptr, 0, hash);
  const std::vector<Move> moves = drain(generator);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(uci(moves[0]), "e2e4");
  const Texts handed = texts(moves, false);
  EXPECT_EQ(handed.size(), 20u);
  EXPECT_EQ(countOf(handed, "e2e4"), 1);
  // A quiet hash move is generated again in its normal place and flagged Skip there, hence two
  // entries with the repeats kept and one without.
  EXPECT_EQ(countOf(texts(moves), "e2e4"), 2);
}

TEST(PhasedGenerator, HashCaptureIsDroppedFromTheCaptures) {
  Board board;
  setPosition(board, CaptureFen);
  Move_Generator generator(board, nullptr, 0, findLegal(board, "a4c6"));
  const Texts handed = texts(drain(generator));
  EXPECT_EQ(handed[0], "a4c6");
  EXPECT_EQ(handed[1], "d4e5");
  // Repeats flagged Skip are kept in this list and the count is still 1: unlike a quiet hash move,
  // a hash capture does not come back at all.
  EXPECT_EQ(countOf(handed, "a4c6"), 1);
  EXPECT_EQ(handed.back(), "b2b7");
}

TEST(PhasedGenerator, WithoutHashMoveTheBestCaptureComesFirst) {
  Board board;
  setPosition(board, CaptureFen);
  Move_Generator generator(board, nullptr, 0, NullMove);
  const Texts handed = texts(drain(generator));
  EXPECT_EQ(handed[0], "d4e5");
  EXPECT_EQ(handed[1], "a4c6");
  EXPECT_EQ(handed.back(), "b2b7");
}

TEST(PhasedGenerator, HashMoveOfAnotherPositionIsNeverHandedOut) {
  Board board;
  setPosition(board, StartFen);
  // Each move fails for its own reason: a pawn cannot go from e2 to e5, f1 and g1 are occupied,
  // the e2 pawn blocks the queen, e7 holds a black pawn, b1 holds a knight and not a bishop, and
  // f3 has no pawn to take.
  const Move foreign[] = {
      CreateMove(E2, E5, InvalidPiece, Pawn, Empty, Normal),
      CreateMove(E1, G1, InvalidPiece, King, Empty, KCastle),
      CreateMove(D1, H5, InvalidPiece, Queen, Empty, Normal),
      CreateMove(E7, E5, InvalidPiece, Pawn, Empty, Normal),
      CreateMove(B1, C3, InvalidPiece, Bishop, Empty, Normal),
      CreateMove(G1, F3, InvalidPiece, Knight, Pawn, Normal),
  };
  for (Move hash : foreign) {
    Move_Generator generator(board, nullptr, 0, hash);
    const Texts handed = texts(drain(generator), false);
    ASSERT_EQ(handed.size(), 20u) << uci(hash);
    // b1a3 is the first quiet move in generated order, so the rejected hash move has left no trace
    // at the front.
    EXPECT_EQ(handed[0], "b1a3") << uci(hash);
  }
}

TEST(PhasedGenerator, SequenceStaysEndedAfterNullMove) {
  Board board;
  setPosition(board, "8/8/8/8/8/8/8/k6K w - - 0 1");
  Move_Generator generator(board, nullptr, 0, NullMove);
  // The king on h1 can go to g1, g2 and h2.
  EXPECT_EQ(drain(generator).size(), 3u);
  EXPECT_TRUE(IsNull(generator.NextMove()));
  EXPECT_TRUE(IsNull(generator.NextMove()));
}

// Killers: the moves handed out right after the winning captures.
class Killers : public ::testing::Test {
 protected:
  void SetUp() override { context = std::make_unique<SearchContext>(); }

  // Drains two generators over the same position, one with the context and one without, and reads
  // the killers off the point where they part. Collecting stops at a move that occurs only once,
  // or at the second appearance of a killer already collected.
  Texts killerStage(const char* fen, int ply) {
    Board board;
    setPosition(board, fen);
    Move_Generator generator(board, context.get(), ply, NullMove);
    Move_Generator plain(board, nullptr, ply, NullMove);
    const Texts withoutKillers = texts(drain(plain));
    const Texts withKillers = texts(drain(generator));
    // The killer stages sit between the captures and the quiet moves, and
    // each killer comes again later with Skip: the run of such moves where
    // the two sequences part are the killers.
    Texts killers;
    // Skips the common start, which is the captures; in the start position there are none, so i
    // stays 0.
    size_t i = 0;
    while (i < withKillers.size() && i < withoutKillers.size() &&
           withKillers[i] == withoutKillers[i]) {
      ++i;
    }
    for (; i < withKillers.size() && countOf(killers, withKillers[i]) == 0; ++i) {
      const std::string& move = withKillers[i];
      if (countOf(withKillers, move) < 2) break;
      killers.push_back(move);
    }
    return killers;
  }

  std::unique_ptr<SearchContext> context;
};

// Builds a move that takes nothing, without asking a board whether it fits. That lets the tests
// store killers that are impossible in the position.
Move quiet(Square start, Square dest, PieceType piece, MoveType type = Normal) {
  return CreateMove(start, dest, InvalidPiece, piece, Empty, type);
}

TEST_F(Killers, FittingKillersComeAfterTheCaptures) {
  context->set_killer(quiet(G1, F3, Knight), 3);
  context->set_killer(quiet(E2, E4, Pawn), 3);
  context->set_killer(quiet(D2, D4, Pawn), 1);
  // At ply 3 the killer stored last, e2e4, leads. The one from two plies earlier, d2d4, comes
  // before the older killer of ply 3, g1f3.
  EXPECT_EQ(killerStage(StartFen, 3), (Texts{"e2e4", "d2d4", "g1f3"}));
}

// Plies 0 and 1 have no ply two before them, so just their own killers may appear: e2e4 from ply 3
// must not show at ply 1, nor g1f3 from ply 1 at ply 0.
TEST_F(Killers, OnlyTheSamePlyBelowPlyTwo) {
  context->set_killer(quiet(G1, F3, Knight), 1);
  context->set_killer(quiet(E2, E4, Pawn), 3);
  EXPECT_EQ(killerStage(StartFen, 1), (Texts{"g1f3"}));
  context->set_killer(quiet(D2, D4, Pawn), 0);
  EXPECT_EQ(killerStage(StartFen, 0), (Texts{"d2d4"}));
}

TEST_F(Killers, CaptureBlockedAndImpossibleKillersAreNotHandedOut) {
  // b2-b7 now captures; a4-d7 is blocked by c6; e1-e3 is no king move.
  context->set_killer(quiet(B2, B7, Queen), 2);
  context->set_killer(quiet(A4, D7, Bishop), 2);
  context->set_killer(quiet(E1, E3, King), 0);
  context->set_killer(quiet(E1, D2, King), 0);
  // The survivor e1d2 was stored at ply 0 and is asked for at ply 2.
  EXPECT_EQ(killerStage(CaptureFen, 2), (Texts{"e1d2"}));
}

// d3-d4 is illegal with the black king on d5, yet the killer stage hands it out. King safety is
// not tested there, so a caller has to check legality itself.
TEST_F(Killers, KingMoveNextToTheOtherKingIsHandedOut) {
  context->set_killer(quiet(D3, D4, King), 4);
  Board board;
  setPosition(board, "8/8/8/3k4/8/3K4/8/8 w - - 0 1");
  Move_Generator generator(board, context.get(), 4, NullMove);
  EXPECT_EQ(uci(generator.NextMove()), "d3d4");
}

TEST_F(Killers, CastlingKillerOnlyWhenCastlingIsPossible) {
  context->set_killer(quiet(E1, G1, King, KCastle), 2);
  const char* open = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  // The black rook on g2 attacks g1, the square the king would land on.
  const char* attacked = "4k3/8/8/8/8/8/6r1/4K2R w K - 0 1";
  const char* lost = "4k3/8/8/8/8/8/8/4K2R w - - 0 1";
  for (const char* fen : {open, attacked, lost}) {
    Board board;
    setPosition(board, fen);
    Move_Generator generator(board, context.get(), 2, NullMove);
    const Texts handed = texts(drain(generator));
    const bool first = !handed.empty() && handed[0] == "e1g1";
    EXPECT_EQ(first, fen == open) << fen;
    EXPECT_LE(countOf(texts(drain(generator), false), "e1g1"), 1);
  }
}

// The quiet stage.
Texts quietFlags(const std::vector<Move>& moves) {
  Texts result;
  for (Move move : moves) {
    std::string text = uci(move);
    if (HasFlag(move, LowHistory)) text += "L";
    // A very low move carries both flags, so its text ends in LV and not in V alone.
    if (HasFlag(move, VeryLowHistory)) text += "V";
    result.push_back(text);
  }
  return result;
}

TEST(QuietStage, WithoutContextGeneratedOrderAndNoMarks) {
  Board board;
  setPosition(board, StartFen);
  Move_Generator generator(board, nullptr, 0, NullMove);
  EXPECT_EQ(
      quietFlags(drain(generator)),
      (Texts{"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
             "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
}

// With all counters equal, the best move found is the last one, and it changes places with the
// front. h2h4 swaps with b1a3, then h2h3 with b1c3, which puts those two knight moves at places 19
// and 18 while g1f3 stays at 2.
TEST(QuietStage, EqualCountersBringTheLastTwoForward) {
  auto context = std::make_unique<SearchContext>();
  Board board;
  setPosition(board, StartFen);
  Move_Generator generator(board, context.get(), 0, NullMove);
  const Texts order = quietFlags(drain(generator));
  ASSERT_EQ(order.size(), 20u);
  EXPECT_EQ(order[0], "h2h4");
  EXPECT_EQ(order[1], "h2h3");
  EXPECT_EQ(order[2], "g1f3");
  EXPECT_EQ(order[18], "b1c3");
  EXPECT_EQ(order[19], "b1a3");
}

// The pairs are successes and tries, both starting at 1. One try without success gives a2-a3 a
// ratio of 0.5, which is marked low; four give b2-b3 0.2, which is very low.
TEST(QuietStage, HistoryMarksFollowTheSuccessRatio) {
  auto context = std::make_unique<SearchContext>();
  const Move best = quiet(H2, H4, Pawn);
  const Move a3 = quiet(A2, A3, Pawn);  // (1, 2): low
  const Move b3 = quiet(B2, B3, Pawn);  // (1, 5): very low
  const Move c3 = quiet(C2, C3, Pawn);  // (3, 5): no mark
  context->update_history(&a3, 1, best, 0, White);
  for (int i = 0; i < 4; ++i) {
    context->update_history(&b3, 1, best, 0, White);
    context->update_history(&c3, 1, best, 0, White);
  }
  // add_success raises the successes alone: c2-c3 goes from (1, 5) to (3, 5), and 0.6 is enough to
  // stay unmarked.
  context->add_success(White, C2, C3);
  context->add_success(White, C2, C3);
  Board board;
  setPosition(board, StartFen);
  Move_Generator generator(board, context.get(), 0, NullMove);
  const Texts order = quietFlags(drain(generator));
  EXPECT_EQ(countOf(order, "a2a3L"), 1);
  EXPECT_EQ(countOf(order, "b2b3LV"), 1);
  EXPECT_EQ(countOf(order, "c2c3"), 1);
}

TEST(QuietStage, HighestCounterFirstThenRunnerUp) {
  auto context = std::make_unique<SearchContext>();
  const Move knight = quiet(B1, A3, Knight);
  const Move pawn = quiet(E2, E4, Pawn);
  const Move low = quiet(E2, E4, Pawn);
  context->update_history(&knight, 1, knight, 1, White);
  for (int i = 0; i < 2; ++i) context->update_history(&pawn, 1, pawn, 1, White);
  // e2-e4 has tries above its successes now and is still first, unmarked.
  for (int i = 0; i < 6; ++i) context->update_history(&low, 1, knight, 0, White);
  Board board;
  setPosition(board, StartFen);
  Move_Generator generator(board, context.get(), 0, NullMove);
  const Texts order = quietFlags(drain(generator));
  // The order goes by successes, not by ratio: e2-e4 has two recorded against one for b1-a3. A
  // mark would turn the text into e2e4L and fail this comparison.
  EXPECT_EQ(order[0], "e2e4");
  EXPECT_EQ(order[1], "b1a3");
}

// In check.
TEST(EvasionSequence, MateHasNoReplies) {
  Board board;
  setPosition(board, "7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1");
  Move_Generator generator(board, nullptr, 0, NullMove);
  EXPECT_TRUE(drain(generator, true).empty());
}

// Without the h2 pawn the king has one way out. f1 and h1 stay on the line of the a1 rook, h1
// because the king no longer shields it once it has moved.
TEST(EvasionSequence, SingleKingMoveIsForced) {
  Board board;
  setPosition(board, "7k/8/8/8/8/8/5PP1/r5K1 w - - 0 1");
  Move_Generator single(board, nullptr, 0, NullMove);
  const std::vector<Move> reply = drain(single, true);
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(uci(reply[0]), "g1h2");
  EXPECT_TRUE(HasFlag(reply[0], Forced));
}

TEST(EvasionSequence, TwoRepliesAreNotForced) {
  Board board;
  setPosition(board, "7k/8/8/8/8/8/5P2/r5K1 w - - 0 1");
  Move_Generator generator(board, nullptr, 0, NullMove);
  const std::vector<Move> moves = drain(generator, true);
  ASSERT_EQ(moves.size(), 2u);
  for (Move move : moves) EXPECT_FALSE(HasFlag(move, Forced)) << uci(move);
}

TEST(EvasionSequence, HashReplyComesFirstAndIsSkippedLater) {
  Board board;
  setPosition(board, "7k/8/8/8/8/8/5P2/r5K1 w - - 0 1");
  Move_Generator generator(board, nullptr, 0, findLegal(board, "g1h2"));
  const std::vector<Move> moves = drain(generator, true);
  // Two replies exist, g1h2 and g1g2; the third entry is g1h2 again, flagged Skip.
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(uci(moves[0]), "g1h2");
  EXPECT_EQ(texts(moves, false), (Texts{"g1h2", "g1g2"}));
}

}  // namespace
