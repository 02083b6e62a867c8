// Fixed-depth searches through the node and quiescence search: short mates
// are found with their exact distance, every move and line returned is
// legal, and one thread gives the same node count on every run.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "board/notation.h"
#include "search/hash.h"
#include "search/rootsearch.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "tests/support/search_rootloop.h"

namespace {

using searchtest::RootLoopResult;

// Initializes the tables on each call, so a test does not depend on another having run first. A
// rejected FEN is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
Board positionOf(const char* fen) {
  searchtest::initTables();
  Board board;
  EXPECT_EQ(read_checked_fen(board, fen), PositionStatus::Accepted) << fen;
  return board;
}

// A fresh controller and an empty table, so that runs do not share history.
RootLoopResult searchFresh(const char* fen, int plies) {
  // The hash table is global and outlives the controller, so a new controller alone would still
  // see entries of the previous search.
  clearHash();
  // Default options are used and not the global ones, so settings changed by other tests have no
  // influence here.
  const SearchOptions defaults;
  SearchController controller(defaults);
  Statistics stats;
  const Board position = positionOf(fen);
  return searchtest::searchToDepth(*controller.getRootSearch(), stats, position, plies);
}

// Plays the line on a copy and checks each move against the legal moves of the position reached so
// far. An empty line counts as legal, so callers that need a line must check for that separately.
bool isLegalLine(const Board& position, const std::vector<Move>& line) {
  Board board = position;
  for (Move move : line) {
    const std::vector<Move> legal = searchtest::legalMoves(board);
    if (std::none_of(legal.begin(), legal.end(), [&](Move m) { return MovesEqual(m, move); }))
      return false;
    board.DoMove(move);
  }
  return true;
}

// Gives the move as start and destination square, such as "h1h8", which is how the expected moves
// are written.
std::string coordinates(Move move) {
  char text[Notation::UciSize];
  Notation::UCIMoveImage(move, text);
  return text;
}

// A mate n plies away scores 10000 - n for the side that gives it. Mate in one is 1 ply, so 9999;
// mate in two is 3 plies, so 9997; being mated after one's own move and the reply is 2 plies, so
// -9998. Each search depth is at least one ply more than the distance to the mate.
TEST(FixedDepthSearch, FindsShortMatesWithTheirDistance) {
  struct Case {
    const char* fen;
    int plies;
    int score;
    const char* firstMove;  // empty: any move
  };
  const Case cases[] = {
      {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 2, 9999, "h1h8"},      // mate in one
      {"7r/8/8/8/8/1k6/8/K7 b - - 0 1", 2, 9999, "h8h1"},      // the same for Black
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 4, 9997, ""},          // mate in two
      {"7r/8/8/8/8/Pk6/8/K7 w - - 0 1", 3, -9998, ""},         // mated next move
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 9999, "a1a8"},  // back rank
  };
  for (const Case& c : cases) {
    const RootLoopResult result = searchFresh(c.fen, c.plies);
    EXPECT_EQ(result.score, c.score) << c.fen;
    if (*c.firstMove != '\0') {
      EXPECT_EQ(coordinates(result.best), c.firstMove) << c.fen;
    }
    EXPECT_TRUE(isLegalLine(positionOf(c.fen), result.pv)) << c.fen;
    // Must come before the next check, because front() on an empty vector is undefined.
    ASSERT_FALSE(result.pv.empty()) << c.fen;
    EXPECT_TRUE(MovesEqual(result.pv.front(), result.best)) << c.fen;
  }
}

TEST(FixedDepthSearch, MateInTwoLineEndsInMate) {
  const char* fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
  const RootLoopResult result = searchFresh(fen, 4);
  // Mate in two takes White's move, the reply and the mating move, so the line has three moves
  // although the search went to depth 4.
  ASSERT_EQ(result.pv.size(), 3u);
  Board board = positionOf(fen);
  for (Move move : result.pv) board.DoMove(move);
  // Check and the lack of legal moves are both needed: without check the same final position would
  // be stalemate.
  EXPECT_EQ(board.CheckStatus(), InCheck);
  EXPECT_TRUE(searchtest::legalMoves(board).empty());
}

// The positions include castling rights, pieces facing a king along a rank and an en passant
// square, where a move can look right and still be illegal. No particular move is expected, so the
// evaluation can change without breaking this test.
TEST(FixedDepthSearch, ReturnsLegalMovesAndLines) {
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
  };
  for (const char* fen : fens) {
    const RootLoopResult result = searchFresh(fen, 5);
    const std::vector<Move> legal = searchtest::legalMoves(positionOf(fen));
    EXPECT_TRUE(std::any_of(legal.begin(), legal.end(), [&](Move m) {
      return MovesEqual(m, result.best);
    })) << fen;
    EXPECT_TRUE(isLegalLine(positionOf(fen), result.pv)) << fen;
    EXPECT_GT(result.nodes, 0u);
  }
}

// Both runs start from a cleared table and a new controller. State that survived from the first
// run would change the order of moves or the cutoffs in the second, and the node count shows this
// even when score and move stay the same.
TEST(FixedDepthSearch, SameNodeCountOnEveryRun) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const RootLoopResult first = searchFresh(fen, 5);
  const RootLoopResult second = searchFresh(fen, 5);
  EXPECT_EQ(first.nodes, second.nodes);
  EXPECT_EQ(first.score, second.score);
  EXPECT_TRUE(MovesEqual(first.best, second.best));
}

}  // namespace
