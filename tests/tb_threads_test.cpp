// Eight threads probing the generated tables at once agree with the answers
// of one thread, with a cache large enough for every block and with one so
// small that threads evict each other's blocks and read without it.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "board/tables.h"
#include "tablebases/tbprobe.h"
#include "tests/support/tbsolver.h"
#include "tests/support/tbtestfiles.h"

namespace {

constexpr int kThreads = 8;
constexpr int kPositions = 4000;

struct Answer {
  int found, score;
};

Answer probe(const Board& board) {
  Answer a{0, 0};
  a.found = probe_tb(board, &a.score, 0);
  return a;
}

class TbThreadsTest : public ::testing::TestWithParam<int> {};

TEST_P(TbThreadsTest, ThreadsAgreeWithOneThread) {
  init_board_tables();
  tbtest::TempDir dir;
  ASSERT_TRUE(tbtest::writeThreeMenTables(dir.path()));
  ASSERT_EQ(initTB(dir.path().c_str(), GetParam()), 3);
  const std::vector<Board> positions = tbtest::randomPositions(kPositions, 12345);
  std::vector<Answer> expected;
  for (const Board& board : positions) expected.push_back(probe(board));
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kPositions; ++i) {
          const int k = (i * (2 * t + 1) + round * 977) % kPositions;
          const Answer a = probe(positions[k]);
          if (a.found != expected[k].found || a.score != expected[k].score) ++wrong[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  for (const Answer& a : expected) ASSERT_EQ(a.found, 1);
}

// 1024 KiB holds every block of the five tables; 40 KiB holds four.
INSTANTIATE_TEST_SUITE_P(CacheSizes, TbThreadsTest, ::testing::Values(1024, 40));

}  // namespace
