// The pool of block states: one per thread that can search, lent to one
// decode at a time, and shared by threads decoding blocks of one file at
// once (the thread-sanitizer build runs this too).

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "tablebases/tbdecoderpool.h"
#include "tests/support/tbencoder.h"
#include "tests/support/tbfixtures.h"

namespace {

constexpr int kMostSearchThreads = 32;

TEST(TbDecoderPool, AnEmptyPoolLendsNothing) {
  TbDecoderPool pool;
  EXPECT_EQ(pool.size(), 0);
  EXPECT_EQ(pool.take(), nullptr);
  pool.give(nullptr);
  EXPECT_EQ(pool.size(), 0);
}

TEST(TbDecoderPool, EveryThreadHoldsAStateAtOnce) {
  TbDecoderPool pool;
  ASSERT_EQ(pool.fill(kMostSearchThreads, kTbBlockSize), 0);
  ASSERT_EQ(pool.fill(kMostSearchThreads, kTbBlockSize), 0);
  EXPECT_EQ(pool.size(), kMostSearchThreads);
  std::set<comp_block*> held;
  for (int i = 0; i < kMostSearchThreads; ++i) held.insert(pool.take());
  EXPECT_EQ(held.size(), static_cast<size_t>(kMostSearchThreads));
  EXPECT_EQ(held.count(nullptr), 0u);

  // One thread more waits for a state to come back instead of failing.
  std::atomic<comp_block*> late{nullptr};
  std::thread waiter([&] { late = pool.take(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(late.load(), nullptr);
  comp_block* back = *held.begin();
  pool.give(back);
  waiter.join();
  EXPECT_EQ(late.load(), back);
  pool.give(late);
  for (comp_block* state : held) {
    if (state != back) pool.give(state);
  }
}

TEST(TbDecoderPool, ThreadsDecodeBlocksOfOneFileAtOnce) {
  std::vector<uint8_t> plain = tbtest::tableLikeBytes(12 * kTbBlockSize + 321, 21);
  tbtest::TbTempFile temp(tbtest::encodeTbFile(plain));
  std::unique_ptr<comp_file> file;
  ASSERT_EQ(comp_open_file(&file, temp.fd(), 0), 0);
  TbDecoderPool pool;
  ASSERT_EQ(pool.fill(4, kTbBlockSize), 0);  // fewer states than threads: some wait
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::vector<uint8_t> slot;
      for (int round = 0; round < 20; ++round) {
        int index = (t * 5 + round * 3) % file->blockCount;
        TbDecoderLease lease(pool);
        int code = tbtest::decodeTbBlock(*lease.get(), *file, temp.fd(), index, slot, 0);
        size_t start = static_cast<size_t>(index) * kTbBlockSize;
        if (code != 0 || !std::equal(slot.begin(), slot.begin() + lease.get()->size,
                                     plain.begin() + static_cast<ptrdiff_t>(start))) {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
