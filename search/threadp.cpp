#include "search/threadp.h"

ThreadInfo::ThreadInfo(int index, ThreadPool* pool, Search* work, Job job)
    : work(work), pool(pool), index(index), job_(job) {
  if (index != 0) thread_ = std::thread(&ThreadInfo::idle_loop, this);
}

ThreadInfo::~ThreadInfo() { stop(); }

void ThreadInfo::idle_loop() {
  std::unique_lock<std::mutex> guard(mutex_);
  for (;;) {
    // Only a start or an exit request ends the sleep: a worker that has
    // left its split point never runs again on a stale wake-up.
    wake_.wait(guard, [this] { return assigned_ || exitRequested_; });
    if (exitRequested_) return;
    assigned_ = false;
    guard.unlock();
    job_(this);
    guard.lock();
  }
}

void ThreadInfo::start() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    assigned_ = true;
  }
  wake_.notify_one();
}

void ThreadInfo::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    exitRequested_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void init_split_depths(int (&table)[kMaterialLevels]) {
  // Little material left: split only far from the leaves.
  constexpr int kEndgameLevels = 7, kLowLevels = 9;
  constexpr int kEndgameDepth = 126, kLowDepth = 90, kDepth = 72;
  for (int level = 0; level < kMaterialLevels; ++level)
    table[level] = level < kEndgameLevels ? kEndgameDepth : level < kLowLevels ? kLowDepth : kDepth;
}
