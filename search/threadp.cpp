#include "search/threadp.h"

#include <algorithm>

#include "board/movegen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/rootsearch.h"
#include "search/search.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "tablebases/tbprobe.h"

ThreadInfo::ThreadInfo(int threadIndex, ThreadPool* owner, Search* search, Job job)
    : work(search), pool(owner), index(threadIndex), job_(job) {
  if (threadIndex != 0) thread_ = std::thread(&ThreadInfo::idle_loop, this);
}

ThreadInfo::~ThreadInfo() { stop(); }

void ThreadInfo::idle_loop() {
  const auto called = [this] {
    return assigned_.load(std::memory_order_acquire) ||
           exitRequested_.load(std::memory_order_acquire);
  };
  for (;;) {
    const int64_t start = platform::microseconds();
    // Only a start or an exit request ends the wait: a worker that has
    // left its split point never runs again on a stale wake-up.
    if (!platform::spinUntil(kSpinBudget, called)) {
      std::unique_lock<std::mutex> guard(mutex_);
      wake_.wait(guard, called);
    }
    idleMicroseconds += platform::microseconds() - start;
    if (exitRequested_.load(std::memory_order_acquire)) return;
    assigned_.store(false, std::memory_order_relaxed);
    job_(this);
  }
}

void ThreadInfo::start() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    assigned_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
}

void ThreadInfo::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    exitRequested_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
  thread_.join();
}

ThreadPool::ThreadPool(SearchController* controller, int count)
    : count_(std::clamp(count, kMinSearchThreads, kMaxSearchThreads)) {
  // The RootSearch first: every other Search takes it as its root.
  RootSearch* rootSearch = new RootSearch(controller);
  threads_[0] = new ThreadInfo(0, this, rootSearch, nullptr);
  rootSearch->thread = threads_[0];
  // Thread 0 has no idle loop, so it must never be checked out.
  threads_[0]->state = ThreadInfo::Busy;
  for (int i = 1; i < count_; ++i) {
    Search* search = new Search(controller);
    // A search without its caches (it has said so) must never be handed a
    // split point: the pool keeps only the threads built before it.
    if (!search->ready()) {
      delete search;
      count_ = i;
      break;
    }
    threads_[i] = new ThreadInfo(i, this, search, searchAtSplitPoint);
    search->thread = threads_[i];
  }
}

ThreadPool::~ThreadPool() { shutDown(); }

void ThreadPool::searchAtSplitPoint(ThreadInfo* thread) {
  thread->work->searchSMP(thread);
  thread->pool->checkIn(thread);
}

int ThreadPool::busyCount() const {
  int busy = 0;
  for (int i = 0; i < count_; ++i)
    if (threads_[i]->state.load(std::memory_order_relaxed) == ThreadInfo::Busy) ++busy;
  return busy;
}

int ThreadPool::checkAvailable() const {
  for (int i = 1; i < count_; ++i)
    if (threads_[i]->state.load(std::memory_order_relaxed) == ThreadInfo::Idle) return 1;
  return 0;
}

ThreadInfo* ThreadPool::checkOut(Search* master, NodeInfo* node, int ply, int depth) {
  std::lock_guard<std::mutex> guard(lock_);
  for (int i = 0; i < count_; ++i) {
    ThreadInfo* candidate = threads_[i];
    if (candidate == master->thread ||
        candidate->state.load(std::memory_order_relaxed) != ThreadInfo::Idle)
      continue;
    return master->split(node, candidate, ply, depth) ? candidate : nullptr;
  }
  return nullptr;
}

void ThreadPool::checkIn(ThreadInfo* thread) {
  std::lock_guard<std::mutex> guard(lock_);
  thread->work->master->join(thread->splitNode, thread);
  thread->splitNode = nullptr;
  // A shut-down that has begun keeps its exit mark.
  if (thread->state.load(std::memory_order_relaxed) != ThreadInfo::ExitRequested)
    thread->state.store(ThreadInfo::Idle, std::memory_order_relaxed);
}

void ThreadPool::shutDown() {
  if (!threads_[0]) return;
  {
    // No worker can be checked out from here on.
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 1; i < count_; ++i)
      threads_[i]->state.store(ThreadInfo::ExitRequested, std::memory_order_relaxed);
  }
  for (int i = 1; i < count_; ++i) {
    threads_[i]->stop();
    delete threads_[i]->work;
    delete threads_[i];
    threads_[i] = nullptr;
  }
  delete threads_[0];
  threads_[0] = nullptr;
}

// ------------------------------------------------------------ split points

int NodeInfo::hasSplit() const {
  if (!splitPoint) return 0;
  std::lock_guard<std::mutex> guard(splitPoint->nodeLock);
  return splitPoint->workers.size() > 0;
}

int Search::maybe_split(const Board& position, NodeInfo* splitNode, int ply, int depth) {
  if (terminated || !splitNode->moveGenerator->more()) return 0;
  if (searchOptions.use_tablebases &&
      position.getMaterial(White).men() + position.getMaterial(Black).men() <= tablebaseMen)
    return 0;
  ThreadPool* pool = thread->pool;
  if (!pool->checkAvailable()) return 0;
  ThreadInfo* worker = pool->checkOut(this, splitNode, ply, depth);
  if (!worker) return 0;
  split_t* point = splitNode->splitPoint;
  int moves = splitNode->moveGenerator->GenerateAllMoves(point->moves, &point->nodeLock);
  // At most one worker less than there are moves: the master searches too.
  ThreadInfo* workers[kMaxSearchThreads];
  int started = 0;
  for (;;) {
    ++root->stats->splits;
    workers[started++] = worker;
    worker->work->init(position, this, splitNode, worker, ply, depth);
    if (--moves <= 1) break;
    worker = pool->checkOut(this, splitNode, ply, depth);
    if (!worker) break;
  }
  for (int i = 0; i < started; ++i) workers[i]->start();
  idle_loop(splitNode);
  return started;
}

split_t* Search::split(NodeInfo* splitNode, ThreadInfo* worker, int ply, int depth) {
  std::lock_guard<std::mutex> guard(splitLock);
  if (!splitNode->splitPoint) {
    if (splitTop == splitStack + kMaxSplitPoints) return nullptr;
    splitNode->splitPoint = splitTop++;
  }
  split_t* point = splitNode->splitPoint;
  std::lock_guard<std::mutex> nodeGuard(point->nodeLock);
  point->ply = ply;
  point->depth = depth;
  // The pool never has more workers than a split point holds.
  point->workers.add(worker);
  point->active.fetch_add(1, std::memory_order_relaxed);
  ++splitNode->workerCount;
  worker->state.store(ThreadInfo::Busy, std::memory_order_relaxed);
  worker->splitNode = splitNode;
  return point;
}

void Search::init(const Board& position, Search* masterSearch, NodeInfo* splitNode,
                  ThreadInfo* worker, int ply, int depth) {
  master = masterSearch;
  board = position;
  {
    // A stop walking the tree of workers may read the stack meanwhile.
    std::lock_guard<std::mutex> guard(splitLock);
    splitTop = splitStack;
  }
  thread = worker;
  terminated = masterSearch->terminated.load();
  root = masterSearch->root;
  NodeInfo* n = &nodeStack[ply];
  n->ply = ply;
  n->depth = depth;
  n->alpha = splitNode->alpha.load();
  n->nextBeta = splitNode->nextBeta;
  n->beta = splitNode->beta;
  n->splitPoint = nullptr;
  n->workerCount = 0;
  if (ply > 0) {
    const NodeInfo& parent = masterSearch->nodeStack[ply - 1];
    nodeStack[ply - 1].current = parent.current;
    nodeStack[ply - 1].extensionFlags = parent.extensionFlags;
  }
  n->splitNode = splitNode;
  node = n;
}

void Search::idle_loop(NodeInfo* splitNode) {
  splitNode->splitNode = splitNode;
  node = splitNode;
  searchSMP(thread);
}

void Search::searchSMP(ThreadInfo*) {
  NodeInfo* n = node;
  NodeInfo* s = n->splitNode;
  const int ply = n->ply;
  const bool inCheck = board.CheckStatus() == InCheck;
  const BoardState saved = board.state;
  Move_Generator* generator = s->moveGenerator;
  PendingCounters& stats = pending_;
  while (s->cutoff == 0 && !terminated) {
    // The generator takes the node lock itself.
    Move move = inCheck ? generator->NextEvasionShared() : generator->NextMoveShared();
    if (IsNull(move)) return;
    if (HasFlag(move, Skip)) continue;
    n->current = move;
    const CheckStatusType givesCheck = board.wouldCheck(move);
    int extension = 0;
    if (ply > 0) {
      extension = calc_extensions(board, n, s, givesCheck, ply, n->depth, move);
      if (extension == kPruneMove) {
        std::lock_guard<std::mutex> guard(s->splitPoint->nodeLock);
        ++s->prunedCount;
        continue;
      }
    }
    board.DoMove(move);
    if (ply > 0 && givesCheck == CheckUnknown && extension == 0 && board.CheckStatus() == InCheck) {
      n->extensionFlags |= NodeInfo::CHECK;
      ++stats.checkExtensions;
      extension = search_rules::lateCheckExtension(ply, root->iteration);
    }
    const int depth = n->depth + extension;
    // Another thread may have raised alpha since this thread's last move:
    // the null window follows it, so it can never turn empty or inverted.
    const int alpha = s->alpha;
    n->nextBeta = alpha + 1;
    // A worker's own record gives the child its parent's window.
    if (n != s) n->alpha = alpha;
    int value = searchChild(alpha, n->nextBeta, ply, depth);
    if (value == -kIllegalScore || terminated || s->cutoff) {
      board.UndoMove(move, saved);
      if (value == -kIllegalScore) continue;
      return;
    }
    if (value > s->alpha && value < n->beta && !(nodeStack[ply + 1].flags & NodeInfo::EXACT))
      value = searchChild(value - 1, n->beta, ply, depth);
    if ((n->extensionFlags & NodeInfo::REDUCED) && !terminated && !s->cutoff && value >= n->beta)
      value = searchChild(s->alpha, n->beta, ply, n->depth);
    board.UndoMove(move, saved);
    if (terminated || s->cutoff) return;

    std::lock_guard<std::mutex> guard(s->splitPoint->nodeLock);
    s->movesDone[s->movesTried] = move;
    ++s->movesTried;
    if (value > s->alpha) {
      if (ply == 0)
        master->update_root_move(board, s, n, move, value);
      else
        master->update_move(board, s, n, move, value, ply, n->depth);
    }
    if (isMateBound(value, ply)) {
      ++s->cutoff;
      return;
    }
    n->nextBeta = s->alpha + 1;
  }
}

int Search::join(NodeInfo* splitNode, ThreadInfo* worker) {
  std::lock_guard<std::mutex> guard(splitNode->splitPoint->nodeLock);
  split_t* point = splitNode->splitPoint;
  point->workers.remove(worker);
  point->active.fetch_sub(1, std::memory_order_release);
  const int left = point->workers.size();
  // Under the node lock, so the master cannot miss it (see waitUntil).
  if (left == 0) thread->wakeUp();
  return left;
}

void Search::maybe_wait(NodeInfo* splitNode) {
  if (splitNode->workerCount == 0) return;
  if (splitNode->hasSplit()) {
    if (splitNode->cutoff || terminated) stopAllThreads(splitNode);
    waitForThreadCompletion(splitNode);
  }
  std::lock_guard<std::mutex> guard(splitLock);
  splitNode->splitPoint = nullptr;
  --splitTop;
}

void Search::waitForThreadCompletion(NodeInfo* splitNode) {
  split_t* point = splitNode->splitPoint;
  const int64_t start = platform::microseconds();
  thread->pollUntil([point] { return point->active.load(std::memory_order_acquire) == 0; });
  std::unique_lock<std::mutex> guard(point->nodeLock);
  thread->waitUntil(guard, [point] { return point->workers.size() == 0; });
  thread->waitMicroseconds += platform::microseconds() - start;
}

// Stops the searches working at the split points of search from the top of
// its stack down to bottom, and everything working for them. The caller
// holds the pool lock: no thread joins or leaves a split point meanwhile, so
// every search reached still works for this one. The locks are taken one
// at a time, never nested, so masters and workers may swap roles freely.
static void stopWorkers(Search& search, const split_t* bottom) {
  split_t* top;
  {
    std::lock_guard<std::mutex> guard(search.splitLock);
    top = search.splitTop;
  }
  while (top != bottom) {
    split_t* point = --top;
    ThreadInfo* workers[kMaxSplitWorkers];
    int count;
    {
      std::lock_guard<std::mutex> guard(point->nodeLock);
      count = point->workers.size();
      for (int i = 0; i < count; ++i) workers[i] = point->workers[i];
    }
    for (int i = 0; i < count; ++i) {
      workers[i]->work->terminated = 1;
      stopWorkers(*workers[i]->work, workers[i]->work->splitStack);
    }
  }
}

void Search::stopAllThreads() {
  terminated = 1;
  ThreadPool* pool = thread ? thread->pool : nullptr;
  if (!pool || pool->count() == 1) return;
  std::lock_guard<std::mutex> guard(pool->poolLock());
  if (controller->get_talk_level() == kTalkDebug)
    console::Line() << "(debug) stopAllThreads: " << thread->index;
  stopWorkers(*this, splitStack);
}

void Search::stopAllThreads(NodeInfo* splitNode) {
  if (!splitNode->splitPoint) return;
  std::lock_guard<std::mutex> guard(thread->pool->poolLock());
  stopWorkers(*this, splitNode->splitPoint);
}
