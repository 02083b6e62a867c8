/*
 * Serves single table entries out of fixed slots that each hold one file block. L_TbtProbeTable
 * checks the request and splits the index into block and offset; TbtProbeTable finds the block in
 * its bucket chain, or has takeEntry supply a slot and fills it through tbReadBlock. An entry that
 * holds a block sits in one bucket chain and in the recency list; while it is being filled it is
 * in neither, so no other thread can reach it. Setting the size, clearing and releasing take no
 * cache lock, so no probe may run meanwhile.
 */
#include "tablebases/tbcache.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "tablebases/tbblocksource.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbfiles.h"

namespace tb {

namespace {

constexpr int kSlotBytes = kTbBlockBytes + kTbBlockSlack;
constexpr int kWideEntriesPerBlock = kTbBlockBytes / 2;
// The eight-bit entries of "kppkp" with its second-named side to move that
// the file holds wrongly: each is a loss in 127 moves.
constexpr int kKppkpTable = 36;
constexpr TbIndex kKppkpLosses[] = {56802428, 56811076, 56849992, 56858640,
                                    59592489, 67775659, 71071628};
constexpr int kKppkpLossValue = -32639;
// Caches beyond 4 GiB bring nothing the tables need.
constexpr int64_t kLargestCacheKb = int64_t(1) << 22;
// Mates longer than this are no table's; a 16-bit value beyond is corrupt.
constexpr int kLongestMate = 1000;

// A filling thread writes table, side and block only while the entry is in no list, so others may
// read them under the list lock or the bucket lock. The free list is linked through older.
struct TbCacheEntry {
  int table, side;
  uint32_t block;
  int length;  // bytes of the block that were read
  TbCacheEntry* older;
  TbCacheEntry* newer;
  TbCacheEntry* next;
  TbCacheEntry* prev;
  uint8_t* data;
};

struct TbCacheBucket {
  std::mutex lock;
  TbCacheEntry* head = nullptr;
};

// Guarded by listLock: the recency list (head most recent) and the free list.
std::mutex listLock;
TbCacheEntry* newest = nullptr;
TbCacheEntry* oldest = nullptr;
TbCacheEntry* freeList = nullptr;

std::unique_ptr<TbCacheEntry[]> entries;
std::unique_ptr<uint8_t[]> slots;
int entryCount = 0;
// A null array marks a table side without buckets, which L_TbtProbeTable answers as unreadable.
std::unique_ptr<TbCacheBucket[]> buckets[kTbTables + 1][2];

std::atomic<uint64_t> misses{0};
std::atomic<uint64_t> uncached{0};

TbCacheBucket& bucketOf(int table, int side, uint32_t block) {
  return buckets[table][side][block % kTbBucketsPerSide];
}

// Recency list, under listLock.
void unlinkRecency(TbCacheEntry* e) {
  if (e->older) e->older->newer = e->newer;
  if (e->newer) e->newer->older = e->older;
  if (newest == e) newest = e->older;
  if (oldest == e) oldest = e->newer;
  e->older = e->newer = nullptr;
}

void pushNewest(TbCacheEntry* e) {
  e->older = newest;
  e->newer = nullptr;
  if (newest) newest->newer = e;
  newest = e;
  if (!oldest) oldest = e;
}

// Bucket chains, under the bucket's lock.
void unlinkChain(TbCacheBucket& bucket, TbCacheEntry* e) {
  if (e->prev) e->prev->next = e->next;
  if (e->next) e->next->prev = e->prev;
  if (bucket.head == e) bucket.head = e->next;
  e->next = e->prev = nullptr;
}

void pushChain(TbCacheBucket& bucket, TbCacheEntry* e) {
  e->prev = nullptr;
  e->next = bucket.head;
  if (bucket.head) bucket.head->prev = e;
  bucket.head = e;
}

// Signed bytes span -128 to 127, so 32767 cannot be mistaken for data.
int byteAt(const TbCacheEntry* e, int offset) {
  return offset < e->length ? int(int8_t(e->data[offset])) : kTbIllegalValue;
}

// A free entry or the least recently used one, taken out of the cache; null
// when every entry is being filled by another thread.
TbCacheEntry* takeEntry() {
  while (true) {
    std::unique_lock<std::mutex> list(listLock);
    if (freeList) {
      TbCacheEntry* e = freeList;
      freeList = e->older;
      e->older = nullptr;
      return e;
    }
    TbCacheEntry* victim = oldest;
    if (!victim) return nullptr;
    const int table = victim->table, side = victim->side;
    const uint32_t block = victim->block;
    // A bucket lock must come before the list lock, so the list lock is dropped here and taken
    // again once the bucket is held.
    list.unlock();
    TbCacheBucket& bucket = bucketOf(table, side, block);
    std::lock_guard<std::mutex> chain(bucket.lock);
    list.lock();
    // In the gap another thread may have used or refilled the victim. The same bucket is enough,
    // not the same block: blocks 5 and 37 share bucket 5, whose lock is held, so either can be
    // evicted.
    if (oldest != victim || victim->table != table || victim->side != side ||
        victim->block % kTbBucketsPerSide != block % kTbBucketsPerSide) {
      continue;
    }
    unlinkRecency(victim);
    list.unlock();
    unlinkChain(bucket, victim);
    return victim;
  }
}

void giveBack(TbCacheEntry* e) {
  std::lock_guard<std::mutex> list(listLock);
  e->older = freeList;
  freeList = e;
}

// A read into a private buffer when no entry can be had.
int readUncached(int table, int side, uint32_t block, int offset) {
  // One buffer per thread needs no lock. The block is not kept for later probes.
  thread_local uint8_t buffer[kSlotBytes];
  uncached.fetch_add(1, std::memory_order_relaxed);
  const TbBlockRead read = tbReadBlock(table, side, block, buffer);
  if (read.status != TbReadStatus::Ok || offset >= read.length) return kTbIllegalValue;
  return int(int8_t(buffer[offset]));
}

// The signed byte at the offset of the block, or kTbIllegalValue when it
// cannot be read.
int TbtProbeTable(int table, int side, uint32_t block, int offset) {
  TbCacheBucket& bucket = bucketOf(table, side, block);
  {
    std::lock_guard<std::mutex> chain(bucket.lock);
    for (TbCacheEntry* e = bucket.head; e; e = e->next) {
      if (e->block != block) continue;
      {
        std::lock_guard<std::mutex> list(listLock);
        if (newest != e) {
          unlinkRecency(e);
          pushNewest(e);
        }
      }
      if (bucket.head != e) {
        unlinkChain(bucket, e);
        pushChain(bucket, e);
      }
      return byteAt(e, offset);
    }
  }
  // The bucket lock is released by now, since takeEntry locks a bucket itself and the file is read
  // without cache locks. Two threads may thus load the same block into two entries; a search stops
  // at the first, and each is evicted on its own.
  TbCacheEntry* e = takeEntry();
  if (!e) return readUncached(table, side, block, offset);
  misses.fetch_add(1, std::memory_order_relaxed);
  e->table = table;
  e->side = side;
  e->block = block;
  const TbBlockRead read = tbReadBlock(table, side, block, e->data);
  if (read.status != TbReadStatus::Ok) {
    giveBack(e);
    return kTbIllegalValue;
  }
  e->length = read.length;
  // Both locks are held so that the entry enters the chain and the recency list together;
  // takeEntry relies on finding the oldest entry in its bucket's chain.
  std::lock_guard<std::mutex> chain(bucket.lock);
  std::lock_guard<std::mutex> list(listLock);
  pushNewest(e);
  pushChain(bucket, e);
  return byteAt(e, offset);
}

TbEntry unreadable() { return {TbEntryStatus::Unreadable, 0}; }

bool isMateDistance(int value) {
  return value == 0 || (value >= kTbIllegalValue - kLongestMate && value < kTbIllegalValue) ||
         (value >= -32766 && value <= -32766 + kLongestMate);
}

// The low byte comes first in the file: index 10000 is block 2, k 1808, bytes 3616 and 3617. Bytes
// -2 and 127 give 127 * 256 + 254 = 32766, a win in 1.
TbEntry wideEntry(int table, int side, TbIndex index) {
  const uint32_t block = uint32_t(index / kWideEntriesPerBlock);
  const int k = int(index % kWideEntriesPerBlock);
  const int low = TbtProbeTable(table, side, block, 2 * k);
  if (low == kTbIllegalValue) return unreadable();
  const int high = TbtProbeTable(table, side, block, 2 * k + 1);
  if (high == kTbIllegalValue) return unreadable();
  const int value = high * 256 + (low & 0xFF);
  if (value == kTbIllegalValue) return {TbEntryStatus::Illegal, 0};
  if (!isMateDistance(value)) return unreadable();
  return {TbEntryStatus::Value, value};
}

// Bytes 126 down to 1 are wins in 1 to 126 moves, -126 up to -1 losses in 0 to 125. The two left
// over continue the scale: -128 is a win in 127, -127 a loss in 126.
int byteValue(int b) {
  if (b == 0) return 0;
  if (b == -128) return 32640;
  if (b == -127) return -32640;
  return b > 0 ? b + 32640 : b - 32640;
}

TbEntry narrowEntry(int table, int side, TbIndex index) {
  // A byte reaches no loss longer than 126 moves, so these, at -32766 + 127 = -32639, are answered
  // without reading the file.
  if (table == kKppkpTable && side == 1) {
    for (TbIndex loss : kKppkpLosses) {
      if (index == loss) return {TbEntryStatus::Value, kKppkpLossValue};
    }
  }
  const int b =
      TbtProbeTable(table, side, uint32_t(index / kTbBlockBytes), int(index % kTbBlockBytes));
  if (b == kTbIllegalValue) return unreadable();
  // 127 is the mark stored in the file; kTbIllegalValue above means that the byte could not be
  // read.
  if (b == 127) return {TbEntryStatus::Illegal, 0};
  return {TbEntryStatus::Value, byteValue(b)};
}

}  // namespace

uint64_t tbCacheBytes(int64_t kb) {
  // Clamping first keeps the product from overflowing and turns negative sizes into 0. The 4 GiB
  // limit gives 518465 entries, which fits entryCount.
  return uint64_t(std::clamp<int64_t>(kb, 0, kLargestCacheKb)) * 1024;
}

bool FTbSetCacheSize(uint64_t bytes) {
  VTbCloseFiles();
  // Bucket heads may still point into the freed array. Nothing follows them, because probes stop
  // at an entryCount of 0 and VTbClearCache resets them before a new array is used.
  entries.reset();
  slots.reset();
  entryCount = 0;
  newest = oldest = freeList = nullptr;
  const uint64_t count = bytes / kTbCacheEntryBytes;
  if (count == 0) return true;
  entries.reset(new (std::nothrow) TbCacheEntry[count]);
  slots.reset(new (std::nothrow) uint8_t[count * kSlotBytes]);
  if (!entries || !slots) {
    entries.reset();
    slots.reset();
    return false;
  }
  // Must be set before VTbClearCache, which does nothing at 0 and otherwise gives the new records
  // their slots and free-list links.
  entryCount = int(count);
  VTbClearCache();
  return true;
}

void VTbClearCache() {
  if (entryCount == 0) return;
  VTbCloseFiles();
  for (int i = 0; i < entryCount; ++i) {
    TbCacheEntry& e = entries[i];
    e = TbCacheEntry{};
    e.data = slots.get() + uint64_t(i) * kSlotBytes;
    e.older = i + 1 < entryCount ? &entries[i + 1] : nullptr;
  }
  for (auto& table : buckets) {
    for (auto& side : table) {
      if (!side) continue;
      for (int b = 0; b < kTbBucketsPerSide; ++b) side[b].head = nullptr;
    }
  }
  newest = oldest = nullptr;
  freeList = &entries[0];
}

void tbReleaseCache() {
  FTbSetCacheSize(0);
  for (auto& table : buckets) {
    for (auto& side : table) side.reset();
  }
}

int tbCacheEntries() { return entryCount; }

void tbCreateBuckets(int table, int side) {
  // An existing array is kept, since its chains may hold entries.
  if (!buckets[table][side]) buckets[table][side].reset(new TbCacheBucket[kTbBucketsPerSide]);
}

TbEntry L_TbtProbeTable(int table, int side, TbIndex index) {
  const TbDescriptor& d = tbDescriptors[table];
  // The mapped side is used from here on, for the buckets, the size and the blocks alike.
  side = d.fileSide(side);
  if (entryCount == 0 || !buckets[table][side] || index >= d.sizes[side]) return unreadable();
  return d.wide() ? wideEntry(table, side, index) : narrowEntry(table, side, index);
}

TbCacheCounters tbCacheCounters() {
  return {misses.load(std::memory_order_relaxed), uncached.load(std::memory_order_relaxed)};
}

}  // namespace tb
