// The generated four-men tables through the probe's own path: they start as
// 4-man tablebases, every sampled position's entry is the best of its moves'
// entries (positions with a capture en passant open included), and the
// search plays KQKR wins and KRKP defences move by move as the tables say.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "board/notation.h"
#include "frontend/options.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "tablebases/tbcache.h"
#include "tablebases/tbindex4.h"
#include "tablebases/tblocate.h"
#include "tablebases/tbprobe.h"
#include "tests/support/eval_positions.h"
#include "tests/support/search_rootloop.h"
#include "tests/support/tbfourmen.h"
#include "tests/support/tbsolver.h"

namespace {

using namespace tbtest;

constexpr int kCacheKb = 32768;

// The generator's position of the longest win of a table.
std::string longestWin(const std::string& dir, const std::string& name) {
  std::ifstream report(dir + "/tables.txt");
  const std::string head = name + ": longest mate ";
  for (std::string line; std::getline(report, line);) {
    if (line.rfind(head, 0) != 0) continue;
    const size_t from = line.find(" from "), end = line.find(", ");
    if (from != std::string::npos && end != std::string::npos)
      return line.substr(from + 6, end - from - 6);
  }
  return "";
}

Board position(const std::string& fen) {
  Board board;
  EXPECT_EQ(read_checked_fen(board, fen.c_str()), PositionStatus::Accepted) << fen;
  return board;
}

// The entry of the position read as a probe reads it; 0 with the kings alone.
int tableValue(const Board& board) {
  if (men(board) == 2) return 0;
  tb::TbLocation at;
  if (tb::locate(board, tb::tbCountTree, true, at) != tb::TbLocateResult::Found) return kIllegal;
  const tb::TbEntry entry = tb::L_TbtProbeTable(at.table, at.side, at.index);
  return entry.status == tb::TbEntryStatus::Value ? entry.value : kIllegal;
}

// The best value the side to move has among its moves; kIllegal when a move
// leads where no table is.
int bestOfMoves(Board& board) {
  int best = INT_MIN;
  bool missing = false;
  forEachLegalMove(board, [&](Board& child) {
    const int v = tableValue(child);
    missing = missing || v == kIllegal;
    best = std::max(best, backedUp(v));
  });
  if (missing) return kIllegal;
  if (best == INT_MIN) return board.CheckStatus() == InCheck ? lossIn(0) : 0;
  return best;
}

class TbFourMenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    searchtest::initTables();
    evaltest::loadBuildBitbases();
    dir_ = new std::string(fourMenTablesDirectory());
    men_ = dir_->empty() ? 0 : initTB(dir_->c_str(), kCacheKb);
    tablebaseMen = men_;
  }
  static void TearDownTestSuite() {
    tablebaseMen = 0;
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(men_, 4) << "no four-men tables in " << *dir_; }

  static std::string* dir_;
  static int men_;
};

std::string* TbFourMenTest::dir_ = nullptr;
int TbFourMenTest::men_ = 0;

// Random legal positions of the table's men, either colour holding either
// side, each checked against its moves.
TEST_F(TbFourMenTest, SampledEntriesAreTheBestOfTheirMoves) {
  struct Case {
    const char* name;
    Piece men[2];  // beside the kings: White's, Black's
  };
  const Case cases[] = {{"kqkr", {WhiteQueen, BlackRook}}, {"krkq", {WhiteRook, BlackQueen}},
                        {"krkp", {WhiteRook, BlackPawn}},  {"kpkr", {WhitePawn, BlackRook}},
                        {"kpkp", {WhitePawn, BlackPawn}},  {"krkr", {WhiteRook, BlackRook}},
                        {"kqkq", {WhiteQueen, BlackQueen}}};
  std::mt19937 random(17);
  for (const Case& c : cases) {
    int checked = 0, wrong = 0;
    while (checked < 2000) {
      Square sqs[4];
      for (Square& s : sqs) s = Square(random() % 64);
      Board board;
      setPosition(
          board, {{WhiteKing, sqs[0]}, {BlackKing, sqs[1]}, {c.men[0], sqs[2]}, {c.men[1], sqs[3]}},
          random() % 2 ? White : Black);
      if (men(board) != 4 || tableValue(board) == kIllegal) continue;
      ++checked;
      if (bestOfMoves(board) != tableValue(board)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

// The side to move can take en passant: the entry of the block holds the
// best of all moves, the capture included, which may differ from the entry
// of the same men without the capture.
TEST_F(TbFourMenTest, EnPassantPositionsHaveEntriesOfTheirOwn) {
  struct Case {
    const char* fen;
    bool differs;  // from the entry of the same men without the capture
  };
  const Case cases[] = {
      {"8/8/7k/8/3pP3/8/8/K7 b - e3 0 1", true},    // a win, a draw without
      {"k7/8/8/8/5Pp1/8/8/6K1 b - f3 0 1", true},   // a draw, a loss without
      {"K7/8/8/8/Pp6/8/8/2k5 b - a3 0 1", true},    // on the edge file
      {"8/8/8/3pP3/8/8/8/k1K5 w - d6 0 1", true},   // a shorter win
      {"8/8/8/k2pP3/8/8/8/5K2 w - d6 0 1", false},  // the same win
      {"8/8/8/2kpP3/8/8/8/7K w - d6 0 1", false},   // a draw either way
  };
  for (const Case& c : cases) {
    Board board = position(c.fen);
    tb::TbLocation at;
    ASSERT_EQ(tb::locate(board, tb::tbCountTree, true, at), tb::TbLocateResult::Found) << c.fen;
    EXPECT_GE(at.index, tb::kKpkpEnPassantBase) << c.fen;
    EXPECT_EQ(tableValue(board), bestOfMoves(board)) << c.fen;
    Board without = board;
    without.state.epSquare = InvalidSquare;
    EXPECT_EQ(tableValue(without), bestOfMoves(without)) << c.fen;
    EXPECT_EQ(tableValue(board) != tableValue(without), c.differs) << c.fen;
  }
}

// Positions the index functions are not defined for never reach them.
TEST_F(TbFourMenTest, PositionsOutsideTheDomainComputeNoIndex) {
  struct Case {
    const char* what;
    std::vector<std::pair<Piece, Square>> men;
    ColorType side;
  };
  const Case cases[] = {
      {"checked by the queen",
       {{WhiteKing, A1}, {WhiteQueen, D2}, {BlackKing, D5}, {BlackRook, D1}},
       White},
      {"kings side by side",
       {{WhiteKing, A1}, {WhiteQueen, H1}, {BlackKing, B2}, {BlackRook, D1}},
       White},
      {"checked by the rook",
       {{WhiteKing, A1}, {WhiteRook, D2}, {BlackKing, D5}, {BlackQueen, D1}},
       White},
      {"checked by a pawn",
       {{WhiteKing, A1}, {WhitePawn, D2}, {BlackKing, C3}, {BlackRook, G2}},
       White},
      {"a pawn on the last rank",
       {{WhiteKing, A1}, {WhitePawn, D8}, {BlackKing, H3}, {BlackPawn, G6}},
       White},
  };
  for (const Case& c : cases) {
    Board board;
    setPosition(board, c.men, c.side);
    tb::TbLocation at;
    EXPECT_EQ(tb::locate(board, tb::tbCountTree, true, at), tb::TbLocateResult::OutsideDomain)
        << c.what;
  }
  // A capture en passant recorded without the squares of a double step.
  Board board = position("8/3K4/8/3pP3/8/8/8/6k1 w - - 0 1");
  board.state.epSquare = D5;
  tb::TbLocation at;
  EXPECT_EQ(tb::locate(board, tb::tbCountTree, true, at), tb::TbLocateResult::OutsideDomain);
}

struct PlayOut {
  int plies = 0;
  int worse = 0;  // moves whose value is below the best the position offers
  bool mated = false;
};

// The search plays both sides for at most the plies (3 plies deep each).
PlayOut playOut(const std::string& fen, int maxPlies) {
  PlayOut result;
  Board board = position(fen);
  SearchController controller(options.search);
  Statistics stats;
  for (; result.plies < maxPlies; ++result.plies) {
    if (searchtest::legalMoves(board).empty()) {
      result.mated = board.CheckStatus() == InCheck;
      break;
    }
    const int value = tableValue(board);
    const Move move = searchtest::searchToDepth(*controller.getRootSearch(), stats, board, 3).best;
    board.DoMove(move);
    if (backedUp(tableValue(board)) != value) ++result.worse;
  }
  return result;
}

TEST_F(TbFourMenTest, TheSearchWinsKqkrFromTheLongestWin) {
  const std::string fen = longestWin(*dir_, "kqkr");
  ASSERT_FALSE(fen.empty());
  const int n = movesOf(tableValue(position(fen)));
  ASSERT_EQ(n, 35);
  const PlayOut game = playOut(fen, 2 * n);
  EXPECT_EQ(game.worse, 0);
  EXPECT_TRUE(game.mated);
  EXPECT_EQ(game.plies, 2 * n - 1);
}

// The pawn's side loses as late as it can and keeps its draws where a move
// would lose.
TEST_F(TbFourMenTest, TheSearchDefendsKrkpAsTheTablesSay) {
  const std::string longest = longestWin(*dir_, "krkp");
  ASSERT_FALSE(longest.empty());
  // Draws with the pawn's side to move and moves that would lose.
  const char* drawn[] = {"8/1p6/R7/8/6K1/8/6k1/8 b - - 0 1", "8/6K1/8/3k1R2/1p6/8/8/8 b - - 0 1",
                         "8/1K6/p7/8/6k1/7R/8/8 b - - 0 1"};
  struct Case {
    std::string fen;
    int plies;
  };
  std::vector<Case> cases = {{longest, 30}};
  for (const char* fen : drawn) cases.push_back({fen, 16});
  for (const Case& c : cases) {
    const PlayOut game = playOut(c.fen, c.plies);
    EXPECT_EQ(game.worse, 0) << c.fen;
  }
  for (const char* fen : drawn) EXPECT_EQ(tableValue(position(fen)), 0) << fen;
}

}  // namespace
