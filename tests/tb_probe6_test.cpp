// probe_tb end to end on the six-men tables: files of the exact size (sparse)
// with a marker at the entry of a known position, registered at start-up and
// read through the index functions of each family, with 8- and 16-bit
// entries, split files, symmetric tables and the corrected kppkp entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/tables.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tbprobe.h"
#include "tests/support/board_positions.h"
#include "tests/support/tbplacements.h"
#include "tests/support/tbsolver.h"
#include "tests/support/tbtestfiles.h"

namespace {

using namespace tb;
using tbtest::tableNamed;
using tbtest::TempDir;

constexpr int kCacheKb = 1024;
constexpr int kWin = 32757, kLoss = -32754;  // win in 10, loss in 12

int scoreOf(int value) { return value > 0 ? 2 * value - 55534 : 2 * value + 55532; }

struct Marker {
  TbIndex index;
  int value;
};

// The bytes of an entry of that value: 8-bit entries hold wins and losses
// as distances above and below 32640.
std::vector<uint8_t> entryBytes(const TbDescriptor& d, int value) {
  if (d.wide()) return {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
  return {uint8_t(value > 0 ? value - 32640 : value + 32640)};
}

// Writes the table side's file, or for a split table every extent up to the
// last one holding a marker, each of its exact size.
bool stageTable(const TempDir& dir, int table, int side, const std::vector<Marker>& markers) {
  const TbDescriptor& d = tbDescriptors[table];
  const uint64_t width = d.wide() ? 2 : 1;
  const uint64_t perExtent = d.split() ? d.extentEntries() : d.sizes[side];
  uint64_t last = 0;
  for (const Marker& m : markers) last = std::max(last, m.index / perExtent);
  for (uint64_t e = 0; e <= last; ++e) {
    const bool final = int(e) == d.extentCount(side) - 1;
    const uint64_t entries = final && d.split() ? d.sizes[side] % perExtent : perExtent;
    std::vector<std::pair<uint64_t, uint8_t>> bytes;
    for (const Marker& m : markers) {
      if (m.index / perExtent != e) continue;
      const std::vector<uint8_t> b = entryBytes(d, m.value);
      for (size_t i = 0; i < b.size(); ++i)
        bytes.push_back({(m.index % perExtent) * width + i, b[i]});
    }
    if (!tbtest::writeSparse(tbExtentPath(dir.path(), table, side, int(e)), entries * width, bytes))
      return false;
  }
  return true;
}

class TbProbe6Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_board_tables();
    VInitEnumerations();
  }
};

Board position(const std::string& fen) {
  Board board;
  EXPECT_TRUE(boardtest::loadFen(board, fen)) << fen;
  return board;
}

// Positions whose entries the worked examples give, one or more per family,
// White holding the first-named men.
TEST_F(TbProbe6Test, KnownEntriesOfEachFamily) {
  struct Case {
    const char* table;
    int side;
    const char* fen;
    TbIndex index;
  };
  const Case cases[] = {
      {"kbnknn", 0, "8/1k6/6K1/n7/2B5/8/3n3N/8 w - - 0 1", 1641140211},
      {"kbnknn", 1, "8/1k6/6K1/n7/2B5/8/3n3N/8 b - - 0 1", 1235391079},
      {"kbpknp", 0, "8/2k5/3p1n2/1P6/4B3/6K1/8/8 w - - 0 1", 4136167309},
      {"kbpknp", 0, "8/2k5/7n/3pP3/4B3/6K1/8/8 w - d6 0 1", 13384195346},
      {"kqrnkb", 0, "Q7/8/2b5/5k2/8/4K3/1R6/7N w - - 0 1", 4394194312},
      {"kqrnkb", 1, "Q7/8/2b5/5k2/8/4K3/1R6/7N b - - 0 1", 5062687996},
      {"kbnpkp", 0, "8/8/6p1/7k/3BP3/2N2K2/8/8 w - - 0 1", 4231498768},
      // A symmetric table of 16-bit entries, its second side through the
      // first side's function: both positions are one entry of the one file.
      {"kppkpp", 0, "6k1/7p/8/2PpP3/8/8/8/1K6 w - d6 0 1", 1873003338},
      {"kppkpp", 1, "1k6/8/8/8/2pPp3/8/7P/6K1 b - d3 0 1", 1873003338},
  };
  for (const Case& c : cases) {
    const int table = tableNamed(c.table);
    ASSERT_NE(table, 0) << c.table;
    TempDir dir;
    const int fileSide = tbDescriptors[table].fileSide(c.side);
    ASSERT_TRUE(stageTable(dir, table, fileSide, {{c.index, kWin}, {c.index + 1, kLoss}}));
    ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 6) << c.table;
    int score = 0;
    EXPECT_EQ(probe_tb(position(c.fen), &score, 0), 1) << c.fen;
    EXPECT_EQ(score, scoreOf(kWin)) << c.fen;
  }
}

// 16-bit entries, split files and a symmetric table: random positions of
// each, both sides, a marker at the entry the position locates.
TEST_F(TbProbe6Test, RandomPositionsReadTheirMarkers) {
  std::mt19937_64 rng(6006);
  for (const char* name : {"krnknn", "krnkbn", "krbkbn", "kbnpkp", "kbnkbn", "kqnkrb"}) {
    const int table = tableNamed(name);
    for (int side = 0; side < 2; ++side) {
      Board board;
      ASSERT_TRUE(tbtest::randomPosition(table, side, false, rng, board)) << name;
      int t = 0, s = 0;
      TbIndex index = 0;
      ASSERT_TRUE(tbtest::entryOf(board, t, s, index)) << name;
      const int value = side == 0 ? kWin : kLoss;
      TempDir dir;
      ASSERT_TRUE(stageTable(dir, table, tbDescriptors[table].fileSide(side), {{index, value}}));
      ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 6) << name;
      int score = 0;
      EXPECT_EQ(probe_tb(board, &score, 0), 1) << name << " side " << side;
      EXPECT_EQ(score, scoreOf(value)) << name << " side " << side << " index " << index;
    }
  }
}

TEST_F(TbProbe6Test, PositionsOutsideTheDomainFindNothing) {
  const int table = tableNamed("kqrnkb");
  TempDir dir;
  ASSERT_TRUE(stageTable(dir, table, 0, {{0, kWin}}));
  ASSERT_TRUE(stageTable(dir, table, 1, {{0, kWin}}));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 6);
  const char* fens[] = {
      "Q7/8/2b5/8/4k3/4K3/1R6/7N w - - 0 1",  // kings side by side
      "Q7/8/2b5/5k2/8/4K3/5R2/7N w - - 0 1",  // the side not to move in check
  };
  ::testing::internal::CaptureStdout();
  for (const char* fen : fens) {
    int score = 12345;
    EXPECT_EQ(probe_tb(position(fen), &score, 0), 0) << fen;
    EXPECT_EQ(score, 12345) << fen;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// A position of the table side whose entry is the index, White holding the
// first-named men: the kings and the second-named side's pawn fix a block of
// radix entries, the first-named side's two pawns the entry within it.
bool positionOfEntry(int table, int side, TbIndex target, TbIndex radix, Board& board) {
  const ColorType mover = side == 0 ? White : Black;
  auto entry = [&](Square k1, Square p1, Square p2, Square k2, Square p, TbIndex& index) {
    if (k1 == k2 || p1 == p2 || k1 == p1 || k1 == p2 || k2 == p1 || k2 == p2 || p == k1 ||
        p == k2 || p == p1 || p == p2) {
      return false;
    }
    tbtest::setPosition(
        board, {{WhiteKing, k1}, {WhitePawn, p1}, {WhitePawn, p2}, {BlackKing, k2}, {BlackPawn, p}},
        mover);
    int t = 0, s = 0;
    return tbtest::entryOf(board, t, s, index) && t == table && s == side;
  };
  for (Square k1 = 0; k1 < 64; ++k1) {
    for (Square k2 = 0; k2 < 64; ++k2) {
      for (Square p = 8; p < 56; ++p) {
        TbIndex index = 0;
        bool placed = false;
        for (Square p1 = 8; p1 < 56 && !placed; p1 += 9)
          placed = entry(k1, p1, p1 + 2, k2, p, index);
        if (!placed || index / radix != target / radix) continue;
        for (Square p1 = 8; p1 < 56; ++p1) {
          for (Square p2 = p1 + 1; p2 < 56; ++p2) {
            if (entry(k1, p1, p2, k2, p, index) && index == target) return true;
          }
        }
      }
    }
  }
  return false;
}

// The seven entries of kppkp with the single pawn's side to move that the
// file holds wrongly read as losses in 127 moves, whatever the file holds.
TEST_F(TbProbe6Test, KppkpCorrectionsThroughItsFunction) {
  const int table = tableNamed("kppkp");
  const TbIndex corrected = 56802428;
  Board board;
  ASSERT_TRUE(positionOfEntry(table, 1, corrected, 1081, board));
  TempDir dir;
  ASSERT_TRUE(stageTable(dir, table, 1, {{corrected, kWin}, {corrected + 1, kWin}}));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 5);
  int score = 0;
  EXPECT_EQ(probe_tb(board, &score, 0), 1);
  EXPECT_EQ(score, scoreOf(-32639));
}

}  // namespace
