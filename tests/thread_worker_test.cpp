// The sleep and wake-up machinery of the search threads, without a search:
// workers start idle, run once per start, never lose a start, exit when
// asked, and a master sleeping at a split point wakes when its last worker
// leaves.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/threadp.h"

namespace {

// What the jobs of one test share; reached through a global because a job
// is a plain function pointer, as in the pool.
struct Tally {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<int> runs{0};
  int finished = 0;
  int target = 0;
};
Tally* tally = nullptr;

void countRun(ThreadInfo*) {
  tally->runs.fetch_add(1);
  std::lock_guard<std::mutex> guard(tally->mutex);
  ++tally->finished;
  tally->changed.notify_all();
}

void waitFinished(int count) {
  std::unique_lock<std::mutex> guard(tally->mutex);
  tally->changed.wait(guard, [count] { return tally->finished >= count; });
}

class ThreadInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { tally = &shared; }
  void TearDown() override { tally = nullptr; }
  Tally shared;
};

TEST_F(ThreadInfoTest, NewWorkerIsIdleAndRunsNothingUntilStarted) {
  ThreadInfo worker(1, nullptr, nullptr, countRun);
  EXPECT_EQ(worker.state.load(), ThreadInfo::Idle);
  EXPECT_EQ(worker.index, 1);
  worker.stop();
  EXPECT_EQ(shared.runs.load(), 0);
}

TEST_F(ThreadInfoTest, MainThreadRecordHasNoThreadToStop) {
  ThreadInfo main(0, nullptr, nullptr, countRun);
  main.stop();
  EXPECT_EQ(shared.runs.load(), 0);
}

TEST_F(ThreadInfoTest, EveryStartRunsTheJobExactlyOnce) {
  constexpr int kWorkers = 4, kRounds = 500;
  std::vector<std::unique_ptr<ThreadInfo>> workers;
  for (int i = 1; i <= kWorkers; ++i)
    workers.push_back(std::make_unique<ThreadInfo>(i, nullptr, nullptr, countRun));
  for (int round = 1; round <= kRounds; ++round) {
    for (auto& worker : workers) worker->start();
    waitFinished(round * kWorkers);
  }
  for (auto& worker : workers) worker->stop();
  EXPECT_EQ(shared.runs.load(), kRounds * kWorkers);
}

// The job starts its own worker again before it returns: the start arrives
// while the worker is not asleep yet and must not be lost.
void restartSelf(ThreadInfo* self) {
  if (tally->runs.fetch_add(1) + 1 < tally->target) {
    self->start();
    return;
  }
  std::lock_guard<std::mutex> guard(tally->mutex);
  ++tally->finished;
  tally->changed.notify_all();
}

TEST_F(ThreadInfoTest, StartBeforeTheWorkerSleepsAgainIsKept) {
  shared.target = 20000;
  ThreadInfo worker(1, nullptr, nullptr, restartSelf);
  worker.start();
  waitFinished(1);
  worker.stop();
  EXPECT_EQ(shared.runs.load(), shared.target);
}

// Blocks until the test lets it go, so an exit can be requested while the
// worker is busy.
std::atomic<bool> released{false};
std::atomic<bool> entered{false};
void blockUntilReleased(ThreadInfo*) {
  entered = true;
  while (!released) std::this_thread::yield();
  tally->runs.fetch_add(1);
}

TEST_F(ThreadInfoTest, ExitRequestedWhileBusyEndsTheWorkerAfterItsJob) {
  released = false;
  entered = false;
  ThreadInfo worker(1, nullptr, nullptr, blockUntilReleased);
  worker.start();
  while (!entered) std::this_thread::yield();
  std::thread stopper([&worker] { worker.stop(); });
  released = true;
  stopper.join();
  EXPECT_EQ(shared.runs.load(), 1);
}

TEST_F(ThreadInfoTest, WorkersBuiltStartedAndStoppedAtOnceNeverHang) {
  constexpr int kRepeats = 300;
  for (int i = 0; i < kRepeats; ++i) {
    ThreadInfo worker(1 + i % 7, nullptr, nullptr, countRun);
    if (i % 2) worker.start();
  }
  EXPECT_LE(shared.runs.load(), kRepeats / 2);
}

// A split point in miniature: workers leave under the node lock, the last
// one wakes the master, which sleeps in waitUntil.
struct MiniSplit {
  std::mutex nodeLock;
  int workers = 0;
  ThreadInfo* master = nullptr;
};
MiniSplit* split = nullptr;

void leaveSplit(ThreadInfo*) {
  std::lock_guard<std::mutex> guard(split->nodeLock);
  if (--split->workers == 0) split->master->wakeUp();
}

TEST_F(ThreadInfoTest, MasterWakesWhenTheLastWorkerLeaves) {
  constexpr int kWorkers = 7, kRounds = 2000;
  MiniSplit point;
  split = &point;
  ThreadInfo master(0, nullptr, nullptr, nullptr);
  master.state = ThreadInfo::Busy;
  point.master = &master;
  std::vector<std::unique_ptr<ThreadInfo>> workers;
  for (int i = 1; i <= kWorkers; ++i)
    workers.push_back(std::make_unique<ThreadInfo>(i, nullptr, nullptr, leaveSplit));
  for (int round = 0; round < kRounds; ++round) {
    int joined = 1 + round % kWorkers;
    {
      std::lock_guard<std::mutex> guard(point.nodeLock);
      point.workers = joined;
    }
    for (int i = 0; i < joined; ++i) workers[i]->start();
    std::unique_lock<std::mutex> guard(point.nodeLock);
    master.waitUntil(guard, [&point] { return point.workers == 0; });
    ASSERT_EQ(point.workers, 0);
    ASSERT_EQ(master.state.load(), ThreadInfo::Busy);
  }
  workers.clear();
  split = nullptr;
}

}  // namespace
