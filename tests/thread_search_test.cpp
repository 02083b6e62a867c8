// Searches with several threads: legal moves and lines, the same mates as
// one thread, no hang under many short searches and under controllers built
// and destroyed again and again.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/chess.h"
#include "eval/bitprobe.h"
#include "eval/evalcache.h"
#include "frontend/options.h"
#include "search/rootsearch.h"
#include "search/search.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "search/threadp.h"
#include "tests/support/movegen_fixtures.h"

namespace {

using movegen_test::legalMoves;
using movegen_test::setPosition;

// Builds the tables and loads the bitbases once per test program.
void initEngine() {
  static const bool ready = [] {
    movegen_test::initTables();
    return loadBitbases(TOVREL_BUILD_DIR "/kpk-w.bit", TOVREL_BUILD_DIR "/kpk-b.bit") == 1;
  }();
  ASSERT_TRUE(ready) << "bitbases missing in " << TOVREL_BUILD_DIR;
}

// A SearchController built with search.ncpus = threads; the option is put
// back when the rig goes. Its searches are silent.
class SearchRig {
 public:
  explicit SearchRig(int threads) : savedThreads_(options.search.ncpus) {
    initEngine();
    options.search.ncpus = threads;
    controller_ = std::make_unique<SearchController>(options.search);
  }
  ~SearchRig() {
    controller_.reset();
    options.search.ncpus = savedThreads_;
  }
  SearchRig(const SearchRig&) = delete;
  SearchRig& operator=(const SearchRig&) = delete;

  SearchController& controller() { return *controller_; }
  // Empties the caches and the transposition table, which a controller
  // shares with every other: the next search starts from nothing.
  void forget() { controller_->clearHashTables(); }
  Move toDepth(const char* fen, int plies, Statistics& stats) {
    return run(fen, SearchController::FixedDepth, 0, plies, stats);
  }
  Move forTime(const char* fen, int centiseconds, Statistics& stats) {
    return run(fen, SearchController::FixedTime, centiseconds, 0, stats);
  }

 private:
  Move run(const char* fen, int type, int centiseconds, int plies, Statistics& stats) {
    Board board;
    setPosition(board, fen);
    return controller_->find_best_move(board, type, centiseconds, 0, plies, 0, 0, stats, 0);
  }

  int savedThreads_;
  std::unique_ptr<SearchController> controller_;
};

bool isLegalIn(Board& board, Move move) {
  for (Move legal : legalMoves(board))
    if (MovesEqual(legal, move)) return true;
  return false;
}

// The best move and every move of the line are legal in turn.
void expectLegalLine(const char* fen, Move best, const Statistics& stats) {
  Board board;
  setPosition(board, fen);
  ASSERT_TRUE(isLegalIn(board, best)) << fen;
  ASSERT_TRUE(MovesEqual(stats.bestLine[0], best)) << fen;
  for (int ply = 0; ply < Statistics::MaxLine && !IsNull(stats.bestLine[ply]); ++ply) {
    ASSERT_TRUE(isLegalIn(board, stats.bestLine[ply])) << fen << " ply " << ply;
    board.DoMove(stats.bestLine[ply]);
  }
}

const char* const kMiddleGames[] = {
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 14",
};

class ThreadSearchTest : public ::testing::TestWithParam<int> {};

TEST_P(ThreadSearchTest, MovesAndLinesAreLegal) {
  SearchRig rig(GetParam());
  uint64_t splits = 0;
  for (const char* fen : kMiddleGames) {
    rig.forget();
    Statistics stats;
    Move best = rig.toDepth(fen, 8, stats);
    expectLegalLine(fen, best, stats);
    splits += stats.splits;
  }
  EXPECT_GT(splits, 0u) << "the workers took part";
}

struct Mate {
  const char* fen;
  int plies;
  int score;  // for the side to move
};
const Mate kMates[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, 9999},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 6, 9997},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 8, 9995},
};

TEST_P(ThreadSearchTest, FindsTheSameMatesAsOneThread) {
  SearchRig alone(1), shared(GetParam());
  for (const Mate& mate : kMates) {
    Statistics single, parallel;
    alone.forget();
    Move first = alone.toDepth(mate.fen, mate.plies, single);
    shared.forget();
    Move best = shared.toDepth(mate.fen, mate.plies, parallel);
    EXPECT_EQ(single.value, mate.score) << mate.fen;
    EXPECT_EQ(parallel.value, single.value) << mate.fen;
    expectLegalLine(mate.fen, first, single);
    expectLegalLine(mate.fen, best, parallel);
  }
}

TEST_P(ThreadSearchTest, TimedSearchesStopWithALegalMove) {
  SearchRig rig(GetParam());
  for (const char* fen : kMiddleGames) {
    Statistics stats;
    Move best = rig.forTime(fen, 20, stats);
    expectLegalLine(fen, best, stats);
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadSearchTest, ::testing::Values(2, 4, 8));

TEST(ThreadSearchStressTest, HundredsOfShortSearchesNeverHang) {
  constexpr int kSearches = 400;
  SearchRig rig(4);
  for (int i = 0; i < kSearches; ++i) {
    const char* fen = kMiddleGames[i % std::size(kMiddleGames)];
    Statistics stats;
    Move best = i % 2 ? rig.toDepth(fen, 5 + i % 4, stats) : rig.forTime(fen, 1 + i % 4, stats);
    expectLegalLine(fen, best, stats);
  }
}

TEST(ThreadSearchStressTest, ControllersBuiltAndDestroyedRepeatedly) {
  constexpr int kRounds = 60;
  for (int i = 0; i < kRounds; ++i) {
    SearchRig rig(2 + i % 7);
    const char* fen = kMiddleGames[i % std::size(kMiddleGames)];
    Statistics stats;
    Move best = rig.toDepth(fen, 7, stats);
    expectLegalLine(fen, best, stats);
  }
}

TEST(ThreadPoolTest, BuildsTheThreadCountWithinItsLimits) {
  struct Case {
    int asked, built;
  };
  for (Case c : {Case{1, 1}, Case{4, 4}, Case{0, 1}, Case{-3, 1}, Case{1000, kMaxSearchThreads}}) {
    SearchRig rig(c.asked);
    ThreadPool* pool = rig.controller().getThreadPool();
    ASSERT_EQ(pool->count(), c.built) << c.asked;
    EXPECT_EQ(pool->busyCount(), 1) << "only the main thread is busy between searches";
    EXPECT_EQ(pool->checkAvailable(), c.built > 1 ? 1 : 0);
    EXPECT_EQ(pool->thread(0)->work, static_cast<Search*>(rig.controller().getRootSearch()));
  }
}

// Runs in a child process: the address space is capped a little above what
// the root search needs, so the first worker's evaluation caches cannot be
// had. Exits 0 when the pool kept the main thread alone.
[[noreturn, maybe_unused]] void buildPoolWithoutRoomForWorkers() {
  initEngine();
  options.search.ncpus = 4;
  options.search.hash_table_size = 0;
  constexpr size_t kCacheBytes = ScoringCaches::kPawnEntries * sizeof(PawnHashEntry) +
                                 ScoringCaches::kKingCoverEntries * sizeof(KingCoverHashEntry) +
                                 ScoringCaches::kKingPawnEntries * sizeof(KingPawnHashEntry) +
                                 ScoringCaches::kEvalEntries * sizeof(EvalCacheEntry);
  unsigned long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(2);
  std::fclose(statm);
  const size_t used = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{used + sizeof(RootSearch) + sizeof(Search) + kCacheBytes * 3 / 2,
                     RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  SearchController controller(options.search);
  const bool alone =
      controller.getThreadPool()->count() == 1 && controller.getRootSearch()->ready();
  std::_Exit(alone ? 0 : 1);
}

TEST(ThreadPoolTest, WorkerWithoutCachesIsNeverBuilt) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit breaks the sanitizers";
#else
  // A fresh process: memory freed by earlier tests would be reused in a
  // forked child and defeat the cap.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(buildPoolWithoutRoomForWorkers(), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
