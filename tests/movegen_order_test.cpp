// Order and content of the whole-list generators: captures, quiet moves, the
// repeatable order, evasions, checks and the capture ordering.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "tests/support/movegen_fixtures.h"

using namespace movegen_test;

namespace {

using Texts = std::vector<std::string>;

// Exposes the batch and losers lists to the capture ordering tests.
class OpenGenerator : public Move_Generator {
 public:
  using Move_Generator::Move_Generator;
  // Writable, because the tests let GenerateCaptures fill this list themselves before
  // OrderWinningCaptures sorts it in place.
  Move* batchList() { return batch; }
  const Move* loserList() const { return losers; }
  int losersCount() const { return loserCount; }
};

enum class List { Captures, NonCaptures, Repeatable, Evasions, Checks };

// Builds a new board and generator for each call and returns the moves as UCI texts in the order
// they were generated, so comparing two lists checks order as well as content. The ply matters for
// promotions: at 0 all four pieces are generated in the capture list.
Texts generate(const char* fen, List list, int ply = 0) {
  Board board;
  setPosition(board, fen);
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, ply, NullMove);
  int count = 0;
  switch (list) {
    case List::Captures:
      count = generator.GenerateCaptures(moves);
      break;
    case List::NonCaptures:
      count = generator.GenerateNonCaptures(moves);
      break;
    case List::Repeatable:
      // The second argument selects the repeatable order here and is not a capacity, unlike the
      // second argument of the other generators.
      count = generator.GenerateAllMoves(moves, 1);
      break;
    case List::Evasions:
      count = generator.GenerateEvasions(moves);
      break;
    case List::Checks:
      count = generator.GenerateChecks(moves);
      break;
  }
  Texts texts;
  for (int i = 0; i < count; ++i) texts.push_back(uci(moves[i]));
  return texts;
}

bool contains(const Texts& texts, const std::string& text) {
  for (const std::string& t : texts) {
    if (t == text) return true;
  }
  return false;
}

// Knight moves come first, then the pawns from the a-file to the h-file, each with its single step
// before its double step.
TEST(GenerateOrder, StartPositionQuietMovesInGeneratedOrder) {
  EXPECT_TRUE(generate(StartFen, List::Captures).empty());
  EXPECT_EQ(
      generate(StartFen, List::NonCaptures),
      (Texts{"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
             "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
}

// The same 20 moves as in the plain quiet list, but in another order: moves to the third rank from
// h to a, then the double steps from h to a.
TEST(GenerateOrder, StartPositionRepeatableOrder) {
  EXPECT_EQ(
      generate(StartFen, List::Repeatable),
      (Texts{"g1h3", "h2h3", "g2g3", "g1f3", "f2f3", "e2e3", "d2d3", "b1c3", "c2c3", "b2b3",
             "b1a3", "a2a3", "h2h4", "g2g4", "f2f4", "e2e4", "d2d4", "c2c4", "b2b4", "a2a4"}));
}

TEST(GenerateOrder, PromotionsOfTheRepeatableOrder) {
  const char* fen = "8/4P3/8/8/8/8/8/k6K w - - 0 1";
  Board board;
  setPosition(board, fen);
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  int count = generator.GenerateCaptures(moves);
  // The quiet moves are appended behind the captures, with the capacity reduced by the slots
  // already used. Promotion pushes belong to the capture list although they take nothing, so the
  // total is 4 + 3 = 7.
  count += generator.GenerateNonCaptures(moves + count, MaxMoves - count);
  Texts generated;
  for (int i = 0; i < count; ++i) generated.push_back(uci(moves[i]));
  EXPECT_EQ(generated, (Texts{"e7e8q", "e7e8n", "e7e8r", "e7e8b", "h1g2", "h1h2", "h1g1"}));
  EXPECT_EQ(generate(fen, List::Repeatable),
            (Texts{"h1g1", "h1h2", "h1g2", "e7e8n", "e7e8q", "e7e8r", "e7e8b"}));
}

TEST(GenerateOrder, BlackPromotionsOfTheRepeatableOrder) {
  // A black queen promotion keys 4096, rook and bishop promotions 0.
  EXPECT_EQ(generate("k7/8/8/8/8/8/4p3/K7 b - - 0 1", List::Repeatable),
            (Texts{"e2e1n", "e2e1q", "a8b7", "a8a7", "a8b8", "e2e1r", "e2e1b"}));
}

// In check, only the moves that answer the check are listed. The first position gives the same ten
// moves as the evasion list, four captures on d8, four blocks on e8 and two king moves, sorted
// differently.
TEST(GenerateOrder, RepeatableOrderInCheckUsesTheEvasionOrder) {
  EXPECT_EQ(generate("3r3K/4P3/8/8/8/8/8/k7 w - - 0 1", List::Repeatable),
            (Texts{"h8h7", "h8g7", "e7e8n", "e7d8n", "e7d8q", "e7e8r", "e7d8r", "e7e8b", "e7d8b",
                   "e7e8q"}));
  EXPECT_EQ(generate("K7/8/8/8/8/8/3p4/2R4k b - - 0 1", List::Repeatable),
            (Texts{"d2d1n", "d2c1n", "h1h2", "h1g2", "d2c1q", "d2d1q", "d2c1r", "d2d1r", "d2c1b",
                   "d2d1b"}));
}

TEST(GenerateOrder, EvasionPromotionsComeQueenRookKnightBishop) {
  // The rook on d8 checks along the eighth rank; exd8 takes it, e7-e8 blocks.
  EXPECT_EQ(generate("3r3K/4P3/8/8/8/8/8/k7 w - - 0 1", List::Evasions),
            (Texts{"e7d8q", "e7d8r", "e7d8n", "e7d8b", "e7e8q", "e7e8r", "e7e8n", "e7e8b", "h8g7",
                   "h8h7"}));
}

TEST(GenerateOrder, UnderpromotionsOnlyAtPlyZero) {
  const char* fen = "8/4P3/8/8/8/8/8/k6K w - - 0 1";
  EXPECT_EQ(generate(fen, List::Captures, 0), (Texts{"e7e8q", "e7e8n", "e7e8r", "e7e8b"}));
  // Away from ply 0 the rook and bishop promotions are left out, while the knight stays because it
  // can do what a queen cannot.
  EXPECT_EQ(generate(fen, List::Captures, 1), (Texts{"e7e8q", "e7e8n"}));
  EXPECT_EQ(generate("3r4/4P3/8/8/8/8/8/k6K w - - 0 1", List::Captures, 3),
            (Texts{"e7d8q", "e7d8n", "e7e8q", "e7e8n"}));
}

// East first holds for both colours: the f-pawn comes before the d-pawn whether White or Black
// captures. In the last position the field names d6 but no pawn stands on d5, so nothing is
// generated.
TEST(GenerateOrder, EnPassantFromTheEastFirst) {
  EXPECT_EQ(generate("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1", List::Captures),
            (Texts{"f5e6", "d5e6"}));
  EXPECT_EQ(generate("4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1", List::Captures),
            (Texts{"f4e3", "d4e3"}));
  EXPECT_TRUE(generate("4k3/8/8/4pP2/8/8/8/4K3 w - d6 0 1", List::Captures).empty());
}

struct CastlingCase {
  const char* fen;
  bool kingSide;
  bool queenSide;
};

class Castling : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, OnlyWhenFreeSafeAndAllowed) {
  const Texts moves = generate(GetParam().fen, List::NonCaptures);
  EXPECT_EQ(contains(moves, "e1g1"), GetParam().kingSide) << GetParam().fen;
  EXPECT_EQ(contains(moves, "e1c1"), GetParam().queenSide) << GetParam().fen;
}

// A rook on e2 gives check and rules out both sides. On g2 it covers g1 and on d2 it covers d1,
// which stops one side each. On b2 it covers only b1, a square the castling rook passes but the
// king does not, so both sides remain. In the last position the knights on b1 and g1 are in the
// way.
INSTANTIATE_TEST_SUITE_P(
    Positions, Castling,
    ::testing::Values(CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
                      CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", true, false},
                      CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
                      CastlingCase{"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", false, false},
                      CastlingCase{"4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", false, true},
                      CastlingCase{"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", true, false},
                      CastlingCase{"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", true, true},
                      CastlingCase{"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false}));

// The king on d5 covers c4, d4 and e4, which leaves five of the eight squares. In the second
// position the knight on d4 is guarded by its king, so it cannot be taken.
TEST(GenerateOrder, KingNeverNextToTheOtherKing) {
  EXPECT_EQ(generate("8/8/8/3k4/8/3K4/8/8 w - - 0 1", List::NonCaptures),
            (Texts{"d3c3", "d3e3", "d3c2", "d3d2", "d3e2"}));
  EXPECT_TRUE(generate("8/8/8/2k5/3n4/4K3/8/8 w - - 0 1", List::Captures).empty());
}

TEST(GenerateOrder, ListsStopAtTheirCapacity) {
  Board board;
  setPosition(board, MostMoves);
  constexpr Move Sentinel = 0x5A5A5A5A5A5A5A5AULL;
  // The extra slot past MaxMoves is never offered to a generator, so a changed value there means
  // that a list ran past its end.
  Move moves[MaxMoves + 1];
  for (Move& move : moves) move = Sentinel;
  Move_Generator generator(board, nullptr, 0, NullMove);
  EXPECT_EQ(generator.GenerateNonCaptures(moves, 5), 5);
  // This has to be checked before the later calls, which reuse the same array and may write to
  // this slot.
  EXPECT_EQ(moves[5], Sentinel);
  EXPECT_EQ(generator.GenerateCaptures(moves, 3), 3);
  EXPECT_EQ(generator.GenerateChecks(moves, 0), 0);
  // The 0 is the order selector and not a capacity, so the full list of 218 moves is produced.
  EXPECT_EQ(generator.GenerateAllMoves(moves, 0), 218);
  EXPECT_EQ(moves[MaxMoves], Sentinel);
}

TEST(GenerateOrder, SideWithoutKingGetsNoCastlingEvasionsOrChecks) {
  Board board;
  setPosition(board, "8/8/8/8/8/8/8/R3K2R b KQ - 0 1");
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  EXPECT_EQ(generator.GenerateEvasions(moves), 0);
  EXPECT_EQ(generator.GenerateAllMoves(moves, 1), 0);
  setPosition(board, "8/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  // A second generator is built because the position under the first one has been replaced.
  Move_Generator white(board, nullptr, 0, NullMove);
  EXPECT_EQ(white.GenerateChecks(moves), 0);
  // The a1 rook has 10 moves, the h1 rook 9 and the king 5, and the two castling moves make 26.
  // The missing black king does not hold back ordinary moves, only the search for checks.
  EXPECT_EQ(white.GenerateAllMoves(moves, 0), 26);
}

TEST(Evasions, NoneWhenNotInCheck) {
  Board board;
  setPosition(board, StartFen);
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  EXPECT_EQ(generator.GenerateEvasionsCaptures(moves), 0);
}

// A capture or a block can answer one checking piece at a time, so against two of them only king
// moves remain. Castling is not an answer either, although the second position still has both
// rights.
TEST(Evasions, DoubleCheckOnlyKingMoves) {
  // Knight d3 and bishop b4 check the king on e1.
  EXPECT_EQ(generate("4k3/8/8/8/1b6/3n4/8/R3K3 w - - 0 1", List::Evasions),
            (Texts{"e1e2", "e1d1", "e1f1"}));
  // Rook e2 and bishop h4: the king may take the undefended rook.
  EXPECT_EQ(generate("4k3/8/8/8/7b/8/4r3/R3K2R w KQ - 0 1", List::Evasions),
            (Texts{"e1e2", "e1d1", "e1f1"}));
}

TEST(Evasions, KingDoesNotStepBackAlongTheCheckingLine) {
  const Texts moves = generate("4r2k/8/8/8/8/8/4K3/8 w - - 0 1", List::Evasions);
  // The king itself hides e1 from the rook on e8. The square has to be judged as if the king had
  // already left e2, or the step back would look possible.
  EXPECT_FALSE(contains(moves, "e2e1"));
  EXPECT_TRUE(contains(moves, "e2d1"));
  EXPECT_TRUE(contains(moves, "e2f3"));
}

TEST(Evasions, AdjacentQueenIsTakenNotBlocked) {
  // There is no square between the queen and the king, so taking her is the only answer. The king
  // can do it because nothing guards e2.
  EXPECT_EQ(generate("7k/8/8/8/8/8/4q3/4K3 w - - 0 1", List::Evasions), (Texts{"e1e2"}));
  // Defended by the bishop on d3: mate.
  EXPECT_TRUE(generate("7k/8/8/8/8/3b4/4q3/4K3 w - - 0 1", List::Evasions).empty());
}

// The knight could reach e4 and close the e-file, but leaving d2 would open the line from b4 to
// e1. Only king moves off the e-file remain.
TEST(Evasions, PinnedKnightNeitherTakesNorBlocks) {
  // The knight on d2 is pinned by the bishop on b4; the rook on e8 checks.
  EXPECT_EQ(generate("4r2k/8/8/8/1b6/8/3N4/4K3 w - - 0 1", List::Evasions),
            (Texts{"e1f2", "e1d1", "e1f1"}));
}

// The pawn on c7 has two answers, taking the rook on b8 or blocking on c8, and each comes with
// four promotions. The squares d8 and f8 are missing from the king moves because they lie on the
// rook's line.
TEST(Evasions, BlockOnTheLastRankGivesFourPromotions) {
  EXPECT_EQ(generate("1r2K3/2P5/8/8/8/8/8/7k w - - 0 1", List::Evasions),
            (Texts{"c7b8q", "c7b8r", "c7b8n", "c7b8b", "c7c8q", "c7c8r", "c7c8n", "c7c8b", "e8d7",
                   "e8e7", "e8f7"}));
}

// The en passant capture lands on d6, not on the square of the checking pawn, so looking only for
// moves to d5 would miss it.
TEST(Evasions, EnPassantTakesTheCheckingPawnFromBothSides) {
  // d7-d5 checks the king on e4; both pawns beside d5 may take, east first.
  EXPECT_EQ(generate("7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 1", List::Evasions),
            (Texts{"e4d5", "e5d6", "c5d6", "e4f5", "e4d4", "e4f4", "e4d3", "e4e3", "e4f3"}));
}

TEST(Evasions, EnPassantThatUncoversTheKingIsRefused) {
  // The pawn on e5 stands between the king on e4 and the rook on e8.
  const Texts moves = generate("4r2k/8/8/2PpP3/4K3/8/8/8 w - d6 0 1", List::Evasions);
  EXPECT_FALSE(contains(moves, "e5d6"));
  // This capture takes the pawn from d5 and leaves the one on e5 in place, so the king stays
  // covered.
  EXPECT_TRUE(contains(moves, "c5d6"));
}

// A black pawn on d5 attacks both c4 and e4, so the last two positions test the double step
// against a king on either side. The single step to d6 attacks neither square and is not listed.
TEST(Checks, KnightRookAndPawnChecks) {
  EXPECT_EQ(generate("4k3/8/8/8/6N1/8/8/R3K3 w - - 0 1", List::Checks), (Texts{"g4f6", "a1a8"}));
  EXPECT_EQ(generate("4k3/8/5P2/4P3/8/8/8/4K3 w - - 0 1", List::Checks), (Texts{"f6f7"}));
  EXPECT_EQ(generate("k7/3p4/8/8/4K3/8/8/8 b - - 0 1", List::Checks), (Texts{"d7d5"}));
  EXPECT_EQ(generate("k7/3p4/8/8/2K5/8/8/8 b - - 0 1", List::Checks), (Texts{"d7d5"}));
}

// The list holds only checks given by the piece that moves. From e2 the knight has no square that
// attacks e8, so the list is empty even though its moves open the e-file.
TEST(Checks, NoDiscoveredChecks) {
  // Moving the knight on e2 would uncover the rook on e1.
  EXPECT_TRUE(generate("4k3/8/8/8/8/8/4N3/K3R3 w - - 0 1", List::Checks).empty());
}

TEST(Checks, SlidersCheckAlongOpenLinesOnly) {
  // The bishop reaches h5 (open to e8) and b5 (blocked by the pawn on d7).
  EXPECT_EQ(generate("4k3/3p4/8/8/8/8/4B3/K7 w - - 0 1", List::Checks), (Texts{"e2h5"}));
}

// Capture ordering of the phased generator's winning-capture stage. Pawn
// d4 takes the knight e5 (gain 128); the bishop takes the knight c6 that a
// pawn defends (gain -8, judged by the estimate: -8); the queen takes the
// pawn b7 that the rook defends (estimate -512, a loser).
constexpr const char* CaptureFen = "1r2k3/1p6/2n5/4n3/B2P4/8/1Q6/4K3 w - - 0 1";

// Reads only the first kept entries, because the slots behind them no longer belong to the
// winners.
Texts winners(OpenGenerator& generator, int kept) {
  Texts texts;
  for (int i = 0; i < kept; ++i) texts.push_back(uci(generator.batchList()[i]));
  return texts;
}

TEST(OrderWinningCaptures, KeepsWinnersBestFirstAndSendsLosersAway) {
  Board board;
  setPosition(board, CaptureFen);
  OpenGenerator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateCaptures(generator.batchList());
  ASSERT_EQ(count, 3);
  // The three captures split into two winners and one loser. The pawn's capture comes first with
  // the larger gain, and the bishop's stays among the winners in spite of its slightly negative
  // score.
  const int kept = generator.OrderWinningCaptures(count, NullMove);
  EXPECT_EQ(winners(generator, kept), (Texts{"d4e5", "a4c6"}));
  ASSERT_EQ(generator.losersCount(), 1);
  EXPECT_EQ(uci(generator.loserList()[0]), "b2b7");
}

TEST(OrderWinningCaptures, HashMoveIsMarkedAndLeftOut) {
  Board board;
  setPosition(board, CaptureFen);
  OpenGenerator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateCaptures(generator.batchList());
  // The move is copied out before sorting, since the order of the list may change and slot 0 may
  // then hold another move.
  const Move hash = generator.batchList()[0];
  ASSERT_EQ(uci(hash), "d4e5");
  const int kept = generator.OrderWinningCaptures(count, hash);
  EXPECT_EQ(winners(generator, kept), (Texts{"a4c6"}));
  EXPECT_EQ(generator.losersCount(), 1);
  bool marked = false;
  // One winner and one loser account for two of the three captures, and the hash move is the
  // third. It stays in the batch outside the kept part, so all the original slots are searched for
  // its Skip flag.
  for (int i = 0; i < count; ++i) {
    const Move move = generator.batchList()[i];
    if (MovesEqual(move, hash)) marked = HasFlag(move, Skip);
  }
  EXPECT_TRUE(marked);
}

TEST(OrderWinningCaptures, PromotionPushesScoreTheirGain) {
  Board board;
  setPosition(board, "7k/P7/8/8/8/8/8/K7 w - - 0 1");
  OpenGenerator generator(board, nullptr, 1, NullMove);
  const int count = generator.GenerateCaptures(generator.batchList());
  // The ordering runs as an argument, before the body of winners reads the batch. At ply 1 there
  // are only two promotions; neither captures anything, yet both are kept, the queen ahead of the
  // knight for its larger gain.
  EXPECT_EQ(winners(generator, generator.OrderWinningCaptures(count, NullMove)),
            (Texts{"a7a8q", "a7a8n"}));
}

}  // namespace
