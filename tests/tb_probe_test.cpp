// probe_tb end to end on the generated three-men tables: every position's
// score agrees with the solver, positions outside the tables' domain find
// nothing, and the value scale maps to scores with the ply.

#include <gtest/gtest.h>

#include <string>

#include "board/tables.h"
#include "tablebases/tbcounttree.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tblocate.h"
#include "tablebases/tbprobe.h"
#include "tests/support/board_positions.h"
#include "tests/support/tbsolver.h"
#include "tests/support/tbtestfiles.h"

namespace {

using tbtest::TempDir;

// 1024 KiB is large enough to hold every block of the five three-men tables, so these tests do not
// depend on eviction.
constexpr int kCacheKb = 1024;

// Expected score for a table value, kept separate from the code under test. One step in value is
// two plies in score, hence the doubling. The best win, 32766, gives 65532 - 55534 = 9998 at ply
// 0. Being mated, -32766, gives -65532 + 55532 = -10000. The ply moves both towards zero, so
// nearer mates score higher.
int scoreOf(int value, int ply) {
  if (value > 0) return 2 * value - 55534 - ply;
  if (value < 0) return 2 * value + 55532 + ply;
  return 0;
}

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns a Board.
Board position(const std::string& fen) {
  Board board;
  EXPECT_TRUE(boardtest::loadFen(board, fen)) << fen;
  return board;
}

class TbProbeTest : public ::testing::Test {
 protected:
  // Solving and writing the tables is done once for the suite, and every test then reads the same
  // directory. The board tables are set up first.
  static void SetUpTestSuite() {
    init_board_tables();
    dir_ = new TempDir;
    ASSERT_TRUE(tbtest::writeThreeMenTables(dir_->path()));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Runs before each test, so no test depends on the directory or cache another one left behind.
  // The 3 is the number of men in the largest table found, not a count of files: one kqk file
  // alone also gives 3, and kppkp gives 5.
  void SetUp() override { ASSERT_EQ(initTB(dir_->path().c_str(), kCacheKb), 3); }

  static TempDir* dir_;
};

TempDir* TbProbeTest::dir_ = nullptr;

// Must run before anything in the process calls initTB, which gtest's default definition order
// gives within this file. The position is a legal kqk mate that a later test finds, so the 0 comes
// from the missing start alone. The score must keep its old content.
TEST(TbProbeStartTest, AProbeBeforeTheStartFindsNothing) {
  init_board_tables();
  Board board = position("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  int score = 12345;
  EXPECT_EQ(probe_tb(board, &score, 0), 0);
  EXPECT_EQ(score, 12345);
}

TEST_F(TbProbeTest, TheGeneratedTablesAreTheirOwnBestPlay) {
  EXPECT_EQ(tbtest::inconsistentPositions(), 0);
  // Indexed by table number minus 1, as table numbers start at 1. The zeros stand for tables
  // without any mate: a lone knight or bishop cannot force or even reach one.
  const int longest[] = {28, 0, 0, 16, 10};  // kpk, knk, kbk, krk, kqk
  for (const tbtest::SolvedTable& t : tbtest::threeMenTables()) {
    EXPECT_EQ(t.longestMate, longest[t.table - 1]) << tb::tbDescriptors[t.table].name;
  }
}

// Both colourings of every placement, through the files and the cache.
TEST_F(TbProbeTest, EveryPositionScoresAsSolved) {
  Board board;
  int wrong = 0, probes = 0;
  // The table number doubles as the piece type of the strong side's extra man, so 1 to 5 runs from
  // pawn to queen.
  for (int table = 1; table <= 5; ++table) {
    for (ColorType strong : {White, Black}) {
      const Piece man = MakePiece(PieceType(table), strong);
      const Piece strongKing = MakePiece(King, strong),
                  loneKing = MakePiece(King, OppositeColor(strong));
      for (ColorType side : {White, Black}) {
        for (Square a = 0; a < 64; ++a) {
          for (Square x = 0; x < 64; ++x) {
            for (Square b = 0; b < 64; ++b) {
              if (a == x || x == b || a == b) continue;
              tbtest::setPosition(board, {{strongKing, a}, {man, x}, {loneKing, b}}, side);
              const int expected = tbtest::solvedValue(board);
              // 32767 is the solver's mark for a placement without a result, so it is skipped
              // before it counts as a probe.
              if (expected == 32767) continue;
              int score = 0;
              ++probes;
              // A failed probe counts as wrong by itself; the score is compared only when the
              // probe found something.
              if (!probe_tb(board, &score, 0) || score != scoreOf(expected, 0)) ++wrong;
              // Checks knk and kbk against a fixed draw as well, so an error shared by solver and
              // tables would still show.
              if (table == 2 || table == 3) wrong += score != 0;
            }
          }
        }
      }
    }
  }
  // Guards against a loop that skips nearly everything and passes with no work done. There are 20
  // * 64 * 63 * 62 = 4999680 placements on distinct squares before the skipped ones are taken off.
  EXPECT_GT(probes, 1000000);
  EXPECT_EQ(wrong, 0);
}

TEST_F(TbProbeTest, ScoresOfKnownPositions) {
  struct Case {
    const char* fen;
    int ply;
    int score;
  };
  const Case cases[] = {
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 0, -10000},  // mated
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 5, -9995},
      {"K7/1q6/1k6/8/8/8/8/8 w - - 0 1", 0, -10000},  // colours exchanged
      {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 0, 9998},    // mate in one
      {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3, 9995},
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0, 0},  // stalemate
      {"8/8/8/3k4/8/8/2B5/4K3 w - - 0 1", 0, 0},
      {"8/8/8/3k4/8/8/2N5/4K3 b - - 0 1", 0, 0},
  };
  for (const Case& c : cases) {
    Board board = position(c.fen);
    // Starts from a value no case expects, so a draw passes only if the probe really writes 0.
    int score = 77777;
    EXPECT_EQ(probe_tb(board, &score, c.ply), 1) << c.fen;
    EXPECT_EQ(score, c.score) << c.fen << " ply " << c.ply;
  }
}

// Outside the domain of the index functions the probe finds nothing and
// computes no index.
TEST_F(TbProbeTest, PositionsOutsideTheTablesFindNothing) {
  const char* fens[] = {
      "8/8/8/8/8/8/Kk6/Q7 w - - 0 1",     // kings side by side
      "k7/8/8/8/8/1K6/8/Q7 w - - 0 1",    // the side not to move in check
      "P7/8/8/8/8/8/8/K1k5 w - - 0 1",    // a pawn on the last rank
      "8/8/8/8/8/8/8/K1k4P b - - 0 1",    // and on the first
      "8/8/8/8/8/8/8/K1k5 w - - 0 1",     // kings only
      "k7/8/8/8/8/8/8/KQQ5 w - - 0 1",    // no file of the table
      "k7/8/8/8/8/8/8/KQQQQ3 w - - 0 1",  // no table
  };
  ::testing::internal::CaptureStdout();
  for (const char* fen : fens) {
    Board board = position(fen);
    int score = 12345;
    EXPECT_EQ(probe_tb(board, &score, 0), 0) << fen;
    EXPECT_EQ(score, 12345) << fen;
  }
  // Reading an illegal entry prints "tb probe: illegal position", as the 0x7F case further down
  // shows. Empty output means none of these positions got that far.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(TbProbeTest, AnEnPassantSquareWithoutItsPawnsIsOutside) {
  Board board = position("8/8/8/8/4P3/8/8/K1k5 b - - 0 1");
  int score = 0;
  EXPECT_EQ(probe_tb(board, &score, 0), 1);
  // The first probe succeeds on the same placement, so this square is the only reason for the
  // second to fail. Black has no pawn that could capture on it.
  board.state.epSquare = E4;
  EXPECT_EQ(probe_tb(board, &score, 0), 0);
}

// Tests the lookup alone: all descriptors are registered in a local tree, so no table files or
// initTB are needed. In the rook and queen cases side 0 means that the stronger side is to move,
// whatever its colour. Squares count from a1 = 0, so e3 is 2 * 8 + 4 = 20 and d6 is 5 * 8 + 3 =
// 43; 127 means no en passant square.
TEST(TbLocateTest, ListsSidesAndEnPassantSquares) {
  init_board_tables();
  tb::VInitEnumerations();
  tb::TbCountTree tree;
  tree.build();
  for (int j = 1; j <= tb::kTbTables; ++j) tree.registerTable(tb::tbDescriptors[j]);
  struct Case {
    const char* fen;
    tb::TbLocateResult result;
    int table, side, epSquare;
  };
  const Case cases[] = {
      {"8/8/8/3k4/8/8/8/4K2R b - - 0 1", tb::TbLocateResult::Found, 4, 1, 127},
      {"8/8/8/3k4/8/8/7r/4K3 w - - 0 1", tb::TbLocateResult::Found, 4, 1, 127},
      {"8/8/8/3k4/8/8/7r/4K3 b - - 0 1", tb::TbLocateResult::Found, 4, 0, 127},
      {"8/2q5/8/3k4/8/8/8/4K2R b - - 0 1", tb::TbLocateResult::Found, 19, 0, 127},
      {"8/8/8/3k4/3pP3/8/8/4K3 b - e3 0 1", tb::TbLocateResult::Found, 6, 0, 20},
      {"8/8/8/3pP3/8/8/8/K5k1 w - d6 0 1", tb::TbLocateResult::Found, 6, 1, 43},
  };
  for (const Case& c : cases) {
    Board board = position(c.fen);
    tb::TbLocation at;
    EXPECT_EQ(tb::locate(board, tree, false, at), c.result) << c.fen;
    EXPECT_EQ(tb::tbEnPassantSquare(board), c.epSquare) << c.fen;
    if (c.result == tb::TbLocateResult::Found) {
      EXPECT_EQ(at.table, c.table) << c.fen;
      EXPECT_EQ(at.side, c.side) << c.fen;
    }
  }
}

// Every entry a crafted file holds, on the score scale.
TEST(TbProbeValuesTest, EntryBytesBecomeScores) {
  init_board_tables();
  struct Case {
    uint8_t byte;
    int ply;
    int found, score;
  };
  const Case cases[] = {
      {0x01, 3, 1, 9745}, {0x82, 5, 1, -9995}, {0x00, 0, 1, 0},
      {0x7E, 0, 1, 9998}, {0x80, 2, 1, 9744},  {0x7F, 0, 0, 0},
  };
  Board board = position("8/8/8/3k4/8/8/7Q/4K3 w - - 0 1");
  for (const Case& c : cases) {
    TempDir dir;
    const std::vector<std::pair<uint64_t, uint8_t>> none;
    std::vector<std::pair<uint64_t, uint8_t>> all;
    // Every index gets the same byte, so the test need not know which index the position maps to.
    for (uint64_t i = 0; i < tb::tbDescriptors[5].sizes[0]; ++i) all.push_back({i, c.byte});
    ASSERT_TRUE(tbtest::writeSparse(tb::tbExtentPath(dir.path(), 5, 0, 0),
                                    tb::tbDescriptors[5].sizes[0], all));
    // Each case has its own directory but reads the same table and side, so the start must also
    // drop the blocks cached from the previous case. Byte 0x01 is value 32641, which scores 65282
    // - 55534 - 3 = 9745 at ply 3.
    ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3);
    int score = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(probe_tb(board, &score, c.ply), c.found) << int(c.byte);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (c.found) {
      EXPECT_EQ(score, c.score) << int(c.byte);
    } else {
      EXPECT_EQ(out, "tb probe: illegal position\n");
    }
  }
}

}  // namespace
