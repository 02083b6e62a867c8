// Time to depth of the parallel search: the same positions searched to the
// same depth with 1, 2, 4 and 8 threads, each search from empty tables, and
// the speed-up of every thread count over one thread. For every thread it
// also tells the share of the searches' time spent waiting: for work (a
// worker with nothing to do) and for its workers (a master at a split point).
//
// Usage: tovrel-threadbench [plies [thread count ...]]
//   default: 11 plies, thread counts 1 2 4 8

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "board/tables.h"
#include "eval/bitprobe.h"
#include "frontend/options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "search/threadp.h"

namespace {

constexpr int kDefaultPlies = 11;
constexpr int kDefaultCounts[] = {1, 2, 4, 8};

// Middle-game positions of varied character: open and closed, with and
// without queens, castled both sides.
const char* const kPositions[] = {
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 14",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPB2PP1/RNBQR1K1 w - - 0 13",
    "2rq1rk1/pp1bppbp/3p1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 12",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 0 10",
    "8/5pk1/3p2p1/1p1P3p/1P3P1P/2q3P1/5QK1/8 w - - 0 40",
};
constexpr int kPositionCount = int(std::size(kPositions));

struct Run {
  int threads = 0;
  int64_t milliseconds[kPositionCount] = {};
  uint64_t nodes = 0;
  int64_t total = 0;
  int64_t idleMicroseconds[kMaxSearchThreads] = {};
  int64_t waitMicroseconds[kMaxSearchThreads] = {};
};

// Adds the waits of the pool's threads since the last call to run.
void addWaits(const ThreadPool& pool, Run& run, Run& last) {
  for (int t = 0; t < pool.count(); ++t) {
    const ThreadInfo& thread = *pool.thread(t);
    run.idleMicroseconds[t] += thread.idleMicroseconds - last.idleMicroseconds[t];
    run.waitMicroseconds[t] += thread.waitMicroseconds - last.waitMicroseconds[t];
    last.idleMicroseconds[t] = thread.idleMicroseconds;
    last.waitMicroseconds[t] = thread.waitMicroseconds;
  }
}

Run timeToDepth(int threads, int plies) {
  Run run;
  run.threads = threads;
  options.search.ncpus = threads;
  SearchController controller(options.search);
  const ThreadPool& pool = *controller.getThreadPool();
  Run last;
  for (int i = 0; i < kPositionCount; ++i) {
    Board board;
    if (!read_fen(board, kPositions[i])) {
      console::ErrorLine() << "threadbench: bad position " << kPositions[i];
      std::exit(1);
    }
    controller.clearHashTables();
    Run ignored;
    addWaits(pool, ignored, last);
    Statistics stats;
    const int64_t start = platform::milliseconds();
    controller.find_best_move(board, SearchController::FixedDepth, 0, 0, plies, 0, 0, stats, 0);
    run.milliseconds[i] = platform::milliseconds() - start;
    addWaits(pool, run, last);
    run.total += run.milliseconds[i];
    run.nodes += stats.nodes;
  }
  return run;
}

// One share of the run's time per thread from first on.
void printShares(const char* label, const int64_t* microseconds, int first, const Run& run) {
  console::Line line;
  line << label;
  for (int t = first; t < run.threads; ++t) {
    char share[16];
    std::snprintf(share, sizeof share, " %5.1f",
                  run.total ? 0.1 * double(microseconds[t]) / double(run.total) : 0.0);
    line << share;
  }
}

// Speed-up of run over base: total time, and the geometric mean of the
// positions' ratios (so one long position does not decide it alone).
void report(const Run& base, const Run& run) {
  double logSum = 0;
  for (int i = 0; i < kPositionCount; ++i)
    logSum += std::log(double(std::max<int64_t>(base.milliseconds[i], 1)) /
                       double(std::max<int64_t>(run.milliseconds[i], 1)));
  char line[160];
  std::snprintf(
      line, sizeof line,
      "%2d threads: %8lld ms %12llu nodes %9.0f knps  speed-up %.2f (geometric mean %.2f)",
      run.threads, (long long)run.total, (unsigned long long)run.nodes,
      run.total ? double(run.nodes) / double(run.total) : 0.0,
      run.total ? double(base.total) / double(run.total) : 0.0, std::exp(logSum / kPositionCount));
  console::writeLine(line);
  if (run.threads == 1) return;
  printShares("    waiting for work (%), threads 1-:   ", run.idleMicroseconds, 1, run);
  printShares("    waiting for workers (%), threads 0-:", run.waitMicroseconds, 0, run);
}

}  // namespace

int main(int argc, char** argv) {
  const int plies = argc > 1 ? std::atoi(argv[1]) : kDefaultPlies;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts.assign(std::begin(kDefaultCounts), std::end(kDefaultCounts));
  if (plies < 1 || counts.front() < 1) {
    console::writeError("usage: tovrel-threadbench [plies [thread count ...]]");
    return 1;
  }
  init_board_tables();
  if (!initBitbase()) {
    console::writeError("threadbench: bitbase files missing next to the program");
    return 1;
  }
  console::Line() << "time to depth " << plies << " on " << kPositionCount << " positions";
  std::vector<Run> runs;
  for (int threads : counts) {
    runs.push_back(timeToDepth(threads, plies));
    report(runs.front(), runs.back());
  }
  console::writeLine("per position (ms):");
  for (int i = 0; i < kPositionCount; ++i) {
    console::Line line;
    line << "  " << i + 1 << ":";
    for (const Run& run : runs) line << " " << run.milliseconds[i];
  }
  return 0;
}
