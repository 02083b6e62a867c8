// Killers and history of the SearchContext.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "board/chess.h"
#include "board/history.h"

namespace {

// Exercises the killer slots and history counters of a fresh context by feeding it moves and
// reading the counters back. Each test builds its own context on the heap, so no counts carry over
// from one test to the next. Calls to update_history raise tries, successes and piece-to-square
// counts, and history_ratio combines the first two. Squares count from a8 = 0 along the ranks down
// to h1 = 63, so e2 is 8 * 6 + 4 = 52.
constexpr int e2 = 52, e4 = 36, g1 = 62, f3 = 45, d2 = 51, d4 = 35;

Move quiet(int start, int dest, PieceType piece) {
  return CreateMove(start, dest, InvalidPiece, piece, Empty, Normal);
}

// Successes and tries start at 1, not 0, so the ratio of an unseen move has a nonzero divisor and
// comes out as 1 * 32768 / 1 = 32768. The piece-to-square counts start at 0.
TEST(SearchContext, StartsCleared) {
  auto context = std::make_unique<SearchContext>();
  for (int ply = 0; ply < SearchContext::MaxPly; ++ply) {
    EXPECT_EQ(context->first_killer(ply), NullMove);
    EXPECT_EQ(context->second_killer(ply), NullMove);
  }
  for (ColorType side : {Black, White}) {
    for (int start = 0; start < 64; ++start) {
      for (int dest = 0; dest < 64; ++dest) {
        ASSERT_EQ(context->success(side, start, dest), 1);
        ASSERT_EQ(context->tries(side, start, dest), 1);
      }
    }
  }
  for (int piece = 0; piece < 16; ++piece) {
    for (int dest = 0; dest < 64; ++dest) ASSERT_EQ(context->piece_to_square(piece, dest), 0);
  }
}

TEST(SearchContext, KillersKeepTwoDifferentMoves) {
  auto context = std::make_unique<SearchContext>();
  const Move a = quiet(e2, e4, Pawn);
  const Move b = quiet(g1, f3, Knight);
  context->set_killer(a, 5);
  context->set_killer(b, 5);
  // Storing the same move twice must not shift it into the second slot, or move a would be lost
  // and both slots would hold b.
  context->set_killer(b, 5);
  EXPECT_EQ(context->first_killer(5), b);
  EXPECT_EQ(context->second_killer(5), a);
  EXPECT_EQ(context->first_killer(4), NullMove);
}

TEST(SearchContext, KillersOutsideTheNodeStackAreIgnored) {
  auto context = std::make_unique<SearchContext>();
  context->set_killer(quiet(e2, e4, Pawn), SearchContext::MaxPly);
  context->set_killer(quiet(e2, e4, Pawn), -1);
  EXPECT_EQ(context->first_killer(SearchContext::MaxPly), NullMove);
  // The last valid ply stays empty, so the index past the end is dropped and not clamped to its
  // neighbour.
  EXPECT_EQ(context->first_killer(SearchContext::MaxPly - 1), NullMove);
}

TEST(SearchContext, BestMoveWithoutCutoffGainsSuccessAndTryOnly) {
  auto context = std::make_unique<SearchContext>();
  const Move best = quiet(g1, f3, Knight);
  const Move other = quiet(e2, e4, Pawn);
  const Move done[] = {other, best};
  context->update_history(done, 2, best, 0, White);
  EXPECT_EQ(context->success(White, g1, f3), 2);
  EXPECT_EQ(context->tries(White, g1, f3), 2);
  EXPECT_EQ(context->success(White, e2, e4), 1);
  EXPECT_EQ(context->tries(White, e2, e4), 2);
  EXPECT_EQ(context->piece_to_square(MakePiece(Knight, White), f3), 0);
  // The fourth argument switches the piece-to-square count on: with 0 above it stayed at 0, and
  // the same list with 1 raises it.
  context->update_history(done, 2, best, 1, White);
  EXPECT_EQ(context->piece_to_square(MakePiece(Knight, White), f3), 1);
}

TEST(SearchContext, CapturesAndSpecialMovesAreLeftAlone) {
  auto context = std::make_unique<SearchContext>();
  const Move done[] = {
      CreateMove(d2, d4, InvalidPiece, Queen, Rook, Normal),
      CreateMove(60, 62, InvalidPiece, King, Empty, KCastle),
      CreateMove(e4, 43, InvalidPiece, Pawn, Pawn, EnPassant),
      CreateMove(12, 4, Queen, Pawn, Empty, Promotion),
  };
  // Each of the four moves fails to be quiet for a different reason. The first is also the best
  // move with the switch set to 1, so the filter has to cover the best move as well as the tried
  // ones.
  context->update_history(done, 4, done[0], 1, White);
  EXPECT_EQ(context->tries(White, d2, d4), 1);
  EXPECT_EQ(context->tries(White, 60, 62), 1);
  EXPECT_EQ(context->tries(White, e4, 43), 1);
  EXPECT_EQ(context->tries(White, 12, 4), 1);
  EXPECT_EQ(context->piece_to_square(MakePiece(Queen, White), d4), 0);
}

TEST(SearchContext, TriesAreHalvedPast32768) {
  auto context = std::make_unique<SearchContext>();
  const Move move = quiet(e2, e4, Pawn);
  const Move best = quiet(g1, f3, Knight);
  for (int i = 0; i < 99; ++i) context->add_success(White, e2, e4);
  for (int i = 0; i < 32767; ++i) context->update_history(&move, 1, best, 0, White);
  ASSERT_EQ(context->tries(White, e2, e4), 32768);
  ASSERT_EQ(context->success(White, e2, e4), 100);
  // This try takes the count to 32769, one past the limit, and both counters shrink together. The
  // results fit x / 2 + 1: 100 gives 51 and 32769 gives 16385, so the ratio stays close to what it
  // was.
  context->update_history(&move, 1, best, 0, White);
  EXPECT_EQ(context->success(White, e2, e4), 51);
  EXPECT_EQ(context->tries(White, e2, e4), 16385);
}

TEST(SearchContext, CountersAreHalvedPast32768) {
  auto context = std::make_unique<SearchContext>();
  const Move best = quiet(g1, f3, Knight);
  const Move other = quiet(e2, e4, Pawn);
  const int knight = MakePiece(Knight, White);
  const int pawn = MakePiece(Pawn, White);
  context->update_history(&other, 1, other, 1, White);
  context->update_history(&other, 1, other, 1, White);
  context->update_history(&other, 1, other, 1, White);
  for (int i = 0; i < 32767; ++i) context->update_history(&best, 1, best, 1, White);
  EXPECT_EQ(context->piece_to_square(knight, f3), 32767);
  context->update_history(&best, 1, best, 1, White);
  EXPECT_EQ(context->piece_to_square(knight, f3), 32768);
  // One pair passing 32768 halves the whole table, rounding down: 32769 gives 16384, and the
  // pawn's 3 gives 1.
  context->update_history(&best, 1, best, 1, White);
  EXPECT_EQ(context->piece_to_square(knight, f3), 16384);
  EXPECT_EQ(context->piece_to_square(pawn, e4), 1);
}

TEST(SearchContext, RatioIsComputedWithoutOverflow) {
  auto context = std::make_unique<SearchContext>();
  const Move move = quiet(e2, e4, Pawn);
  const Move best = quiet(g1, f3, Knight);
  for (int i = 0; i < 70000; ++i) context->add_success(White, e2, e4);
  // The product 70001 * 32768 is 2293792768, above the 32-bit signed maximum of 2147483647, so the
  // expected value is built in int64_t. It also shows that add_success leaves tries at 1 and does
  // not halve.
  EXPECT_EQ(context->history_ratio(White, e2, e4), int64_t{70001} * 32768);
  context->update_history(&move, 1, best, 0, White);
  EXPECT_EQ(context->history_ratio(White, e2, e4), int64_t{70001} * 32768 / 2);
}

TEST(SearchContext, RatiosOfTheGeneratorThresholds) {
  auto context = std::make_unique<SearchContext>();
  const Move move = quiet(e2, e4, Pawn);
  const Move best = quiet(g1, f3, Knight);
  context->update_history(&move, 1, best, 0, White);
  EXPECT_EQ(context->history_ratio(White, e2, e4), 16384);
  // Tries are now 5, so the ratio is 32768 / 5, cut to 6553. Two more successes make it 3 * 32768
  // / 5 = 19660.
  for (int i = 0; i < 3; ++i) context->update_history(&move, 1, best, 0, White);
  EXPECT_EQ(context->history_ratio(White, e2, e4), 6553);
  context->add_success(White, e2, e4);
  context->add_success(White, e2, e4);
  EXPECT_EQ(context->history_ratio(White, e2, e4), 19660);
}

}  // namespace
