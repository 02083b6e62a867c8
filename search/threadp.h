#pragma once
// The threads of the parallel search. Every search thread has a ThreadInfo;
// the ThreadPool, built by the SearchController, owns them and the workers'
// Search objects. Workers wait (polling briefly, then asleep) until a
// searching thread (the master) hands them the remaining moves of a node, a
// split point, and go back to waiting when it is done. The split protocol
// itself (Search::maybe_split and the other Search members that share a
// node) lives in threadp.cpp.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/memory.h"
#include "platform/spin.h"
#include "search/relaxed.h"
#include "search/searchoptions.h"

class Search;
class SearchController;
class ThreadPool;
struct NodeInfo;

// One search thread. Thread 0 is the thread that runs the root search and
// has no thread of its own; every other index runs idle_loop on its own
// std::thread. Used by the ThreadPool and by the split protocol. A record
// starts a cache line: a waiting worker polls it.
class alignas(platform::kCacheLine) ThreadInfo {
 public:
  enum State : int { Idle = 0, Busy = 1, Waiting = 2, ExitRequested = 3 };
  // What a woken worker runs for each piece of work it is handed.
  using Job = void (*)(ThreadInfo*);

  // Index 0 stays on the calling thread; any other index starts a worker.
  ThreadInfo(int index, ThreadPool* pool, Search* work, Job job);
  ThreadInfo(const ThreadInfo&) = delete;
  ThreadInfo& operator=(const ThreadInfo&) = delete;
  // Ends the worker (see stop) if that has not happened yet.
  virtual ~ThreadInfo();

  // The worker's loop: waits (polling a while, then asleep) until it is
  // started or asked to exit, and runs its job once for every start.
  void idle_loop();
  // Hands the prepared work to the worker. A start given while the worker is
  // still on its way back to sleep is kept, not lost.
  void start();
  // Asks the worker to exit, under its mutex, and joins its thread. An exit
  // request is never undone; a worker busy with its job exits after it.
  void stop();

  // The master's first wait at its split point: polls ready(), read without
  // a lock, for a while before waitUntil. Workers mostly finish within the
  // poll, and waking a sleeper takes a good part of it.
  template <typename Ready>
  void pollUntil(Ready ready) {
    state.store(Waiting, std::memory_order_relaxed);
    platform::spinUntil(kSpinBudget, ready);
    state.store(Busy, std::memory_order_relaxed);
  }
  // The master's sleep at its split point: waits with the split point's
  // node lock held (released while asleep) until done() is true. done is
  // read only under that lock, so the last worker's wakeUp is never lost.
  template <typename Done>
  void waitUntil(std::unique_lock<std::mutex>& nodeLock, Done done) {
    state.store(Waiting, std::memory_order_relaxed);
    workersLeft_.wait(nodeLock, done);
    state.store(Busy, std::memory_order_relaxed);
  }
  // Wakes this thread from waitUntil; the caller holds the node lock and has
  // just made done() true.
  void wakeUp() { workersLeft_.notify_one(); }

  // Read by other threads without a lock (idle test, thread usage). Idle
  // and busy change under the pool lock; a master marks its own wait.
  std::atomic<int> state{Idle};
  // Time the thread spent waiting, for the thread benchmark: for work (a
  // worker in idle_loop) and for its workers (a master at its split point).
  // Written by the thread itself, read by others when it is done.
  Relaxed<int64_t> idleMicroseconds = 0;
  Relaxed<int64_t> waitMicroseconds = 0;
  Search* work;                   // the RootSearch for thread 0
  NodeInfo* splitNode = nullptr;  // node of the split point it works at
  ThreadPool* const pool;
  const int index;

 private:
  // How long a thread polls for work or for its workers before it sleeps.
  static constexpr std::chrono::microseconds kSpinBudget{5000};

  Job job_;
  std::mutex mutex_;                     // the worker's sleep
  std::condition_variable wake_;         // work assigned or exit requested
  std::condition_variable workersLeft_;  // the master's wait for its workers
  // Set under mutex_ (so a sleeper cannot miss them), polled without it.
  std::atomic<bool> assigned_{false};
  std::atomic<bool> exitRequested_{false};
  std::thread thread_;
};

// The search threads of one SearchController: thread 0 (the caller's, with
// the RootSearch) and count - 1 workers with a Search each. The count is
// fixed when the pool is built. Used by the controller, the split protocol
// and the time check's thread-usage sample.
class ThreadPool {
 public:
  // Builds count threads (clamped to 1..kMaxSearchThreads; fewer when a
  // worker's search cannot get its caches). Creates the
  // RootSearch for thread 0 first, then a Search for every worker.
  ThreadPool(SearchController* controller, int count);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  virtual ~ThreadPool();

  ThreadInfo* mainThread() const { return threads_[0]; }
  int count() const { return count_; }
  ThreadInfo* thread(int index) const { return threads_[index]; }
  // Threads whose state is busy, thread 0 included.
  int busyCount() const;

  // 1 when some thread is idle (a hint; checkOut decides under the lock).
  int checkAvailable() const;
  // Takes the first idle thread other than the master's own and registers
  // it at the node's split point; null when none is idle or the split was
  // refused.
  ThreadInfo* checkOut(Search* master, NodeInfo* node, int ply, int depth);
  // A worker leaves its split point; the last one wakes the master.
  void checkIn(ThreadInfo* thread);
  // Asks every worker to exit and joins it, then deletes the workers'
  // searches and all records. The RootSearch belongs to the controller.
  void shutDown();

  // Held while threads join or leave split points and while a stop walks
  // the tree of workers, so that tree stands still meanwhile.
  std::mutex& poolLock() { return lock_; }

 private:
  // The job of every worker: search at its split point, then leave it.
  static void searchAtSplitPoint(ThreadInfo* thread);

  // On a line of its own: the threads read threads_ at every split offer.
  alignas(platform::kCacheLine) std::mutex lock_;
  alignas(platform::kCacheLine) ThreadInfo* threads_[kMaxSearchThreads] = {};
  int count_;
};
