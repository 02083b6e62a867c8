// The transposition table shared by several threads: concurrent stores and
// probes of a small table, crowded so that the threads meet in the same
// slots and across the edges of the slot locks and the table, never see an
// entry whose content belongs to another key.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/hash.h"
#include "search/stats.h"

namespace {

constexpr int kEntries = 64;  // 32 slots: eight lock groups
constexpr int kThreads = 4;
constexpr int kRounds = 20000;
constexpr uint64_t kTags = 500;

// Value and depth follow from the key, so a probe can tell whether the
// entry it read was written whole.
int valueOf(uint64_t key) { return static_cast<int>((key ^ (key >> 32)) % 2001) - 1000; }
int depthOf(uint64_t key) { return static_cast<int>((key >> 32) % 100) * 3; }

// Stores and probes random keys of the table's slots; counts the probes
// that found an entry and the ones whose entry was not the key's own.
void storeAndProbe(unsigned seed, int& found, int& torn) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<uint64_t> slot(0, hashSize - 1), tag(1, kTags);
  Statistics stats;
  Board board;
  for (int round = 0; round < kRounds; ++round) {
    const uint64_t stored = (tag(random) << 32) | slot(random);
    storeHash(Hash_Entry(stored, depthOf(stored), 0, HashExact, 0, valueOf(stored), 1, NullMove),
              stats);
    const uint64_t probed = (tag(random) << 32) | slot(random);
    Position_Info info;
    if (probeHash(probed, board, 0, 0, -kMateThreshold, kMateThreshold, info) == HashVerdict::Miss)
      continue;
    ++found;
    if (info.value() != valueOf(probed) || info.depth() != depthOf(probed)) ++torn;
  }
}

// kThreads threads at once, each with its own seed.
void storeAndProbeInThreads(unsigned seed) {
  std::vector<int> found(kThreads), torn(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(storeAndProbe, seed + i, std::ref(found[i]), std::ref(torn[i]));
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_GT(found[i], 0) << "thread " << i;
    EXPECT_EQ(torn[i], 0) << "thread " << i;
  }
}

TEST(SharedTable, ConcurrentStoresAndProbesNeverMixEntries) {
  ASSERT_EQ(initHash(kEntries), 1);
  clearHash();
  storeAndProbeInThreads(1234u);
  freeHash();
}

// A one-thread search uses the table without locks; when its scope ends,
// inside a scope of several threads or none, the threads lock again.
TEST(SharedTable, LocksAgainWhenAOneThreadScopeEnds) {
  ASSERT_EQ(initHash(kEntries), 1);
  clearHash();
  {
    const TableUse severalThreads(false);
    {
      const TableUse oneThread(true);
      int found = 0, torn = 0;
      storeAndProbe(55u, found, torn);
      EXPECT_GT(found, 0);
      EXPECT_EQ(torn, 0);
    }
    storeAndProbeInThreads(77u);
  }
  storeAndProbeInThreads(88u);
  freeHash();
}

TEST(SharedTable, PonderLookupWhileOthersStore) {
  ASSERT_EQ(initHash(kEntries), 1);
  clearHash();
  std::vector<int> found(kThreads), torn(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(storeAndProbe, 99u + i, std::ref(found[i]), std::ref(torn[i]));
  Board board;
  Position_Info info;
  // Entries without a move: the lookup finds none, but reads under the locks.
  for (int i = 0; i < kRounds; ++i)
    EXPECT_EQ(lookupPonderMove((uint64_t(1) << 32) | (i % hashSize), board, info), 0);
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(torn[i], 0) << "thread " << i;
  freeHash();
}

}  // namespace
