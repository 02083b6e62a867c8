// Table reads through the block cache, on files of the exact size that hold a
// known byte or two at chosen indexes: 8- and 16-bit entries, split files,
// the corrected entries of kppkp, short files, the cache's eviction and its
// limits, and files that go away or exhaust the descriptors.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tablebases/tbcache.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tbfiles.h"
#include "tablebases/tbprobe.h"
#include "tests/support/tbtestfiles.h"

namespace {

using namespace tb;
using tbtest::TempDir;
using tbtest::writeSparse;

// Table numbers as tbDescriptors indexes them. The first three have 8-bit entries, while kppkpp
// has 16-bit ones.
constexpr int kKqk = 5, kKrk = 4, kKppkp = 36, kKppkpp = 201;
constexpr int kCacheKb = 1024;
// A block is 8192 bytes, yet a cache of 8 KiB gets no entry at all, so an entry costs more than
// the block it holds. 9 KiB is the smallest whole size that gives one.
constexpr int kOneEntryKb = 9;  // 9216 bytes: room for one block

std::string fileOf(const TempDir& dir, int table, int side, int extent = 0) {
  return tbExtentPath(dir.path(), table, side, extent);
}

// The first split table of 8-bit entries whose first side has at least the
// extents asked for.
int splitTable(int extents) {
  // Starts at 1, which leaves 0 free to report that no table fits; the caller checks for it.
  for (int j = 1; j <= kTbTables; ++j) {
    const TbDescriptor& d = tbDescriptors[j];
    if (d.split() && !d.wide() && d.extentCount(0) >= extents) return j;
  }
  return 0;
}

TbEntry value(int v) { return {TbEntryStatus::Value, v}; }

void expectEntry(const TbEntry& actual, const TbEntry& expected, const std::string& what) {
  EXPECT_EQ(actual.status, expected.status) << what;
  // The value has a meaning only with status Value, so for Illegal and Unreadable the status alone
  // is compared.
  if (expected.status == TbEntryStatus::Value) {
    EXPECT_EQ(actual.value, expected.value) << what;
  }
}

// A byte is read as signed, and its distance is added to 32640 on the side of its sign: 0x7E is
// 126 and gives 32766, 0x82 is -126 and gives -32766. Three bytes leave this rule: 0x7F is
// illegal, 0x80 gives 32640 and 0x81 gives -32640.
TEST(TbTablesTest, EightBitBytesOnTheValueScale) {
  TempDir dir;
  struct Case {
    uint64_t index;
    uint8_t byte;
    TbEntry expected;
  };
  // The indexes fall into four different blocks of 8192 bytes: 0 and 1 in the first, 9000 in the
  // second, 20000 in the third and 25628 in the fourth.
  const Case cases[] = {
      {0, 0x00, value(0)},          {1, 0x01, value(32641)},
      {9000, 0x7E, value(32766)},   {9001, 0x7F, {TbEntryStatus::Illegal, 0}},
      {20000, 0xFF, value(-32641)}, {20001, 0x82, value(-32766)},
      {25628, 0x81, value(-32640)}, {25627, 0x80, value(32640)},
  };
  std::vector<std::pair<uint64_t, uint8_t>> bytes;
  for (const Case& c : cases) bytes.push_back({c.index, c.byte});
  ASSERT_TRUE(writeSparse(fileOf(dir, kKqk, 0), tbDescriptors[kKqk].sizes[0], bytes));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3);
  for (const Case& c : cases) {
    expectEntry(L_TbtProbeTable(kKqk, 0, c.index), c.expected, "index " + std::to_string(c.index));
  }
  // Indexes start at 0, so the size itself is the first one that has no entry.
  expectEntry(L_TbtProbeTable(kKqk, 0, tbDescriptors[kKqk].sizes[0]),
              {TbEntryStatus::Unreadable, 0}, "the index past the file");
  // Only the file of side 0 was written, and kqk does not share it between the sides.
  expectEntry(L_TbtProbeTable(kKqk, 1, 0), {TbEntryStatus::Unreadable, 0}, "unregistered side");
}

// Entries are stored low byte first, with index i at bytes 2i and 2i + 1, and are read as signed
// 16-bit numbers without the 8-bit offset. So 0x02, 0x80 is 0x8002 = -32766. Index 4095 takes the
// last two bytes of the first block and 4096 the first two of the next, which checks the block
// boundary from both sides.
TEST(TbTablesTest, SixteenBitEntriesTakeTwoBytesOfOneBlock) {
  TempDir dir;
  struct Case {
    uint64_t index;
    uint8_t low, high;
    TbEntry expected;
  };
  const Case cases[] = {
      {1000000, 0xFF, 0x7F, {TbEntryStatus::Illegal, 0}},
      {1000001, 0x02, 0x80, value(-32766)},
      {1000002, 0x00, 0x00, value(0)},
      {1000003, 0xFE, 0x7F, value(32766)},
      {4095, 0x10, 0x7D, value(0x7D10)},
      {4096, 0x05, 0x00, {TbEntryStatus::Unreadable, 0}},  // no mate distance
      {4097, 0x00, 0x90, {TbEntryStatus::Unreadable, 0}},
      {4098, 0x01, 0x80, {TbEntryStatus::Unreadable, 0}},  // below a loss when mated
  };
  std::vector<std::pair<uint64_t, uint8_t>> bytes;
  for (const Case& c : cases) {
    bytes.push_back({2 * c.index, c.low});
    bytes.push_back({2 * c.index + 1, c.high});
  }
  const TbDescriptor& d = tbDescriptors[kKppkpp];
  // The test needs both properties: wide for two bytes an entry, and symmetric so that one file
  // answers for both sides.
  ASSERT_TRUE(d.wide() && d.symmetric());
  ASSERT_TRUE(writeSparse(fileOf(dir, kKppkpp, 0), 2 * d.sizes[0], bytes));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 6);
  for (const Case& c : cases) {
    expectEntry(L_TbtProbeTable(kKppkpp, 0, c.index), c.expected, std::to_string(c.index));
    expectEntry(L_TbtProbeTable(kKppkpp, 1, c.index), c.expected, "side 1 reads side 0");
  }
}

// Seven entries of side 1 give -32639 whatever the file says. No 8-bit byte can express that
// value, as the losses nearest to zero stop at -32640. The file holds 0x05 there, which would read
// as 32645.
TEST(TbTablesTest, KppkpCorrectionsWhateverTheFileHolds) {
  TempDir dir;
  const uint64_t corrected[] = {56802428, 56811076, 56849992, 56858640,
                                59592489, 67775659, 71071628};
  std::vector<std::pair<uint64_t, uint8_t>> bytes;
  for (uint64_t i : corrected) bytes.push_back({i, 0x05});
  bytes.push_back({56802429, 0x05});
  ASSERT_TRUE(writeSparse(fileOf(dir, kKppkp, 1), tbDescriptors[kKppkp].sizes[1], bytes));
  // The same bytes go to side 0, so a correction applied without looking at the side would show.
  ASSERT_TRUE(writeSparse(fileOf(dir, kKppkp, 0), tbDescriptors[kKppkp].sizes[0], bytes));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 5);
  for (uint64_t i : corrected) {
    expectEntry(L_TbtProbeTable(kKppkp, 1, i), value(-32639), std::to_string(i));
    expectEntry(L_TbtProbeTable(kKppkp, 0, i), value(32645), "side 0 is not corrected");
  }
  // The index right after a corrected one still reads from the file, so the correction does not
  // spill over.
  expectEntry(L_TbtProbeTable(kKppkp, 1, 56802429), value(32645), "neighbour");
}

// A 16-bit file is not measured at start-up; entries past its end cannot be
// read, whether their block is cut short or lies wholly beyond the file.
TEST(TbTablesTest, BytesPastTheEndOfAShortFileAreUnreadable) {
  TempDir dir;
  // 10000 bytes hold the entries 0 to 4999, and the last one fills bytes 9998 and 9999.
  ASSERT_TRUE(writeSparse(fileOf(dir, kKppkpp, 0), 10000, {{9998, 0x02}, {9999, 0x80}}));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 6);
  expectEntry(L_TbtProbeTable(kKppkpp, 0, 4999), value(-32766), "last entry of the file");
  // Entries 5000 and 6000 start at bytes 10000 and 12000, in the second block, which the file
  // fills only in part. Entry 1000000 starts at byte 2000000, where no part of the block exists.
  for (uint64_t index : {uint64_t(5000), uint64_t(6000), uint64_t(1000000)}) {
    expectEntry(L_TbtProbeTable(kKppkpp, 0, index), {TbEntryStatus::Unreadable, 0},
                std::to_string(index));
  }
  EXPECT_TRUE(FRegisteredFun(kKppkpp, 0)) << "a short read leaves the table registered";
}

TEST(TbTablesTest, SplitTablesReadTheirExtents) {
  TempDir dir;
  const int j = splitTable(2);
  ASSERT_NE(j, 0);
  const TbDescriptor& d = tbDescriptors[j];
  const uint64_t extent = d.extentEntries();
  // The table has 8-bit entries, so an extent's entry count is also its file's size in bytes.
  ASSERT_TRUE(writeSparse(fileOf(dir, j, 0, 0), extent, {{7, 0x03}, {extent - 1, 0x04}}));
  ASSERT_TRUE(writeSparse(fileOf(dir, j, 0, 1), d.sizes[0] - extent, {{5, 0xFE}}));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 6);
  expectEntry(L_TbtProbeTable(j, 0, 7), value(32643), "extent 0");
  expectEntry(L_TbtProbeTable(j, 0, extent - 1), value(32644), "end of extent 0");
  // An index past the first extent is looked up in the second file at the index minus the extent
  // size, so extent + 5 reads byte 5 there. 0xFE is -2 and gives -32642.
  expectEntry(L_TbtProbeTable(j, 0, extent + 5), value(-32642), "extent 1");
  expectEntry(L_TbtProbeTable(j, 0, extent + 6), value(0), "extent 1");
}

TEST(TbTablesTest, RepeatedBlocksHitAndAOneBlockCacheEvicts) {
  TempDir dir;
  ASSERT_TRUE(writeSparse(fileOf(dir, kKqk, 0), tbDescriptors[kKqk].sizes[0], {{3, 0x10}}));
  ASSERT_TRUE(writeSparse(fileOf(dir, kKrk, 0), tbDescriptors[kKrk].sizes[0], {{3, 0x20}}));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3);
  // Misses are compared with a count taken after the start, so the test does not rely on the
  // counter beginning at zero.
  const uint64_t first = tbCacheCounters().misses;
  expectEntry(L_TbtProbeTable(kKqk, 0, 3), value(32656), "first read");
  expectEntry(L_TbtProbeTable(kKqk, 0, 4), value(0), "same block");
  EXPECT_EQ(tbCacheCounters().misses, first + 1);

  ASSERT_EQ(initTB(dir.path().c_str(), kOneEntryKb), 3);
  ASSERT_EQ(tbCacheEntries(), 1);
  const uint64_t before = tbCacheCounters().misses;
  // Both tables use the single entry in turn, so each read throws out the block the next read
  // needs. Three rounds of two reads make six misses; a hit here would mean a block was served
  // that the cache could not have kept.
  for (int round = 0; round < 3; ++round) {
    expectEntry(L_TbtProbeTable(kKqk, 0, 3), value(32656), "kqk");
    expectEntry(L_TbtProbeTable(kKrk, 0, 3), value(32672), "krk");
  }
  EXPECT_EQ(tbCacheCounters().misses, before + 6);
}

TEST(TbTablesTest, CachesTooSmallForABlockReadNothing) {
  TempDir dir;
  ASSERT_TRUE(writeSparse(fileOf(dir, kKqk, 0), tbDescriptors[kKqk].sizes[0], {{3, 0x10}}));
  // Zero and negative sizes behave like a cache that is too small. The start still registers the
  // table and returns 3, but with no entries at all a probe cannot read anything.
  for (int kb : {0, -5, 1, 8}) {
    ASSERT_EQ(initTB(dir.path().c_str(), kb), 3) << kb;
    EXPECT_EQ(tbCacheEntries(), 0) << kb;
    expectEntry(L_TbtProbeTable(kKqk, 0, 3), {TbEntryStatus::Unreadable, 0}, std::to_string(kb));
  }
}

TEST(TbTablesTest, CacheSizesInKilobytesAreClamped) {
  // Sizes below zero become 0 and those above 4 GiB become 4 GiB. 2097152 KiB is 2^31 bytes, one
  // more than a signed 32-bit number holds, so the arithmetic has to be done in 64 bits.
  const std::pair<int64_t, uint64_t> cases[] = {{-5, 0},
                                                {0, 0},
                                                {1024, 1 << 20},
                                                {2097152, uint64_t(1) << 31},
                                                {2147483647, uint64_t(1) << 32},
                                                {int64_t(1) << 40, uint64_t(1) << 32}};
  for (const auto& [kb, bytes] : cases) EXPECT_EQ(tbCacheBytes(kb), bytes) << kb;
}

// Files damaged after start-up: what cannot be read is unreadable, and only
// a file that cannot be opened or read at all unregisters its table.
TEST(TbTablesTest, FilesDamagedAfterTheStart) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*damage)(const std::string& path);
    bool registered;
  };
  const Case cases[] = {
      {"deleted", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, false},
      {"cut short", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 2), 0); },
       true},
      {"replaced by a directory",
       [](const std::string& path) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = fileOf(dir, kKqk, 0);
    ASSERT_TRUE(writeSparse(path, tbDescriptors[kKqk].sizes[0], {{3, 0x10}}));
    ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3);
    // The damage comes after registration but before the first read. On POSIX a deleted file stays
    // readable through a descriptor that is already open, so the "deleted" case also requires that
    // the start leaves none open. Cutting the file to 2 bytes puts index 3 past its end, which is
    // a short read and keeps the table registered.
    c.damage(path);
    expectEntry(L_TbtProbeTable(kKqk, 0, 3), {TbEntryStatus::Unreadable, 0}, c.what);
    EXPECT_EQ(FRegisteredFun(kKqk, 0), c.registered) << c.what;
  }
}

// At the limit of open table files every open first closes them all.
TEST(TbTablesTest, OpenFilesStayUnderTheirLimit) {
  TempDir dir;
  ASSERT_TRUE(writeSparse(fileOf(dir, kKqk, 0), tbDescriptors[kKqk].sizes[0], {{3, 0x10}}));
  ASSERT_TRUE(writeSparse(fileOf(dir, kKrk, 0), tbDescriptors[kKrk].sizes[0], {{3, 0x20}}));
  // With one cache entry the alternating reads miss every time, so each of them has to go to its
  // file.
  ASSERT_EQ(initTB(dir.path().c_str(), kOneEntryKb), 3);
  tbSetOpenFileLimit(1);
  for (int round = 0; round < 3; ++round) {
    expectEntry(L_TbtProbeTable(kKqk, 0, 3), value(32656), "kqk");
    EXPECT_EQ(tbOpenFileCount(), 1);
    expectEntry(L_TbtProbeTable(kKrk, 0, 3), value(32672), "krk");
    EXPECT_EQ(tbOpenFileCount(), 1);
  }
  // Closing a file to stay under the limit must not be taken for a failure, so both tables remain
  // registered.
  EXPECT_TRUE(FRegisteredFun(kKqk, 0));
  EXPECT_TRUE(FRegisteredFun(kKrk, 0));
  VTbCloseFiles();
  EXPECT_EQ(tbOpenFileCount(), 0);
  // The limit is shared by the whole process, so it is put back for the tests that follow.
  tbSetOpenFileLimit(tbDefaultOpenFileLimit());
}

// More threads than cache entries: a thread that finds every entry being
// filled reads its block without the cache.
TEST(TbTablesTest, ThreadsShareACacheOfOneEntry) {
  TempDir dir;
  std::vector<std::pair<uint64_t, uint8_t>> bytes;
  // Byte 1 of block b holds b + 1, so each block has its own value, 32641 + b. A thread handed the
  // wrong block therefore sees a wrong value.
  for (uint64_t block = 0; block < 3; ++block)
    bytes.push_back({block * 8192 + 1, uint8_t(block + 1)});
  ASSERT_TRUE(writeSparse(fileOf(dir, kKqk, 0), tbDescriptors[kKqk].sizes[0], bytes));
  ASSERT_EQ(initTB(dir.path().c_str(), kOneEntryKb), 3);
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized. Each thread writes only its own element, so
  // no lock is needed.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        // Threads with different t start on different blocks and change block at each step, which
        // keeps them competing for the one entry.
        const uint64_t block = (t + i) % 3;
        const TbEntry e = L_TbtProbeTable(kKqk, 0, block * 8192 + 1);
        if (e.status != TbEntryStatus::Value || e.value != int(block) + 1 + 32640) ++wrong[t];
      }
    });
  }
  // All threads are joined before their counts are read, which orders those reads after the
  // writes.
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
