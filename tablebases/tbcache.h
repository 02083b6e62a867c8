#pragma once
// The block cache shared by all tables and search threads: blocks of 8192
// bytes of the table files, found through 32 buckets per table side and
// evicted least recently used first. L_TbtProbeTable turns a table, side and
// entry index into the entry's value; the probe is its only reader in play,
// discovery creates the buckets of each registered table side.
//
// Locks: a bucket lock before the list lock (recency and free lists), never
// the reverse; no cache lock is held while a file is read.

#include <cstdint>

#include "tablebases/tbindex.h"

namespace tb {

// Memory of one cache entry: its record and its data slot.
inline constexpr uint64_t kTbCacheEntryBytes = 56 + 8228;
inline constexpr int kTbBucketsPerSide = 32;

// An entry's value on the tablebase scale: 0 a draw, 32767 - n a win in n
// moves, -32766 + n a loss in n moves; or why there is none.
enum class TbEntryStatus { Value, Illegal, Unreadable };
struct TbEntry {
  TbEntryStatus status;
  int value;
};
inline constexpr int kTbIllegalValue = 32767;

// The bytes of a cache of kb units of 1024 bytes, from none up to 4 GiB.
uint64_t tbCacheBytes(int64_t kb);

// Sets up the cache with room for bytes / kTbCacheEntryBytes blocks; with
// fewer than one the cache is disabled and every entry unreadable. False
// when the memory cannot be had (the cache is then disabled too).
bool FTbSetCacheSize(uint64_t bytes);
// Empties the cache.
void VTbClearCache();
// Frees the cache and every bucket array (main thread, no search running).
void tbReleaseCache();
int tbCacheEntries();

// Gives a registered table side its buckets; kept until tbReleaseCache.
void tbCreateBuckets(int table, int side);

// The value of the entry, read through the cache; indexes at or beyond the
// file's size and bytes beyond the end of a short file are unreadable.
TbEntry L_TbtProbeTable(int table, int side, TbIndex index);

// Blocks read from the files so far, into an entry or, when every entry was
// being filled by other threads, into a private buffer (uncached).
struct TbCacheCounters {
  uint64_t misses, uncached;
};
TbCacheCounters tbCacheCounters();

}  // namespace tb
