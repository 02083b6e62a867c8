#pragma once
// The transposition table: one global array of 32-byte slots shared by every
// search thread. Entry 0 of a slot takes every store; entry 1 keeps deeper
// results under a replacement rule that walks three slots. Probes and
// stores lock the slots they touch themselves, so threads working on
// different parts of the table never wait for each other; a search on one
// thread declares the table its own (TableUse) and takes no locks. Sized by the controller,
// probed and written by the node search, read by the statistics for the
// ponder move.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/memory.h"
#include "search/pinfo.h"

class Board;
struct Statistics;

// One slot: entry 0 (always replaced) and entry 1 (kept by depth and age).
struct Hash_Slot {
  Hash_Entry entries[2];
};
static_assert(sizeof(Hash_Slot) == 32, "a slot is 32 bytes");

extern Hash_Slot* hashTable;
// Number of slots, always even; 0 while no table is allocated.
extern size_t hashSize;
// The table's global lock. The slots have locks of their own; this one is
// held around every lookup of learned positions (the fallback after a table
// miss and for the ponder move), always before the position book's own lock.
extern std::mutex hashLock;

// Where a probe that misses the table looks next: the positions learned in
// earlier games. Fills info and returns true when the key has a record.
// Called with hashLock held while the table is shared (see TableUse).
using LearnedPositionLookup = bool (*)(const Board& board, uint64_t key, Position_Info& info);
// Installed by the front end while a position book is in use; null (the
// start) leaves the probe with the table alone.
void setLearnedPositionLookup(LearnedPositionLookup lookup);

// The table's users while it lives: with oneThread, the calling thread alone
// (a search without workers), so probes and stores skip the slot locks and
// hashLock, which no other thread can take meanwhile; otherwise any thread,
// under the locks (also the state without a TableUse). Scopes nest: the
// previous state comes back when one ends.
class TableUse {
 public:
  explicit TableUse(bool oneThread);
  ~TableUse();
  TableUse(const TableUse&) = delete;
  TableUse& operator=(const TableUse&) = delete;

 private:
  bool previousShared_;
};

// Slots and bytes of the sizing rule.
constexpr int kHashWalkSlots = 3;
constexpr size_t kHashCacheLine = platform::kCacheLine;
// Depth of a tablebase result (64 plies).
constexpr int kTablebaseDepth = 768;

// The slot of a key: its low 32 bits modulo the number of slots.
inline size_t hashSlotOf(uint64_t key) { return static_cast<uint32_t>(key) % hashSize; }

// Starts loading the slots a probe of the key reads: the key's slot and the
// next kHashWalkSlots - 1, which lie in its cache line and the next (the
// table is line-aligned with slack after its end). The work a node does
// before its probe then overlaps the wait for memory.
inline void prefetchHash(uint64_t key) {
  if (hashTable == nullptr) return;
  const uintptr_t slot = reinterpret_cast<uintptr_t>(hashTable + hashSlotOf(key));
  __builtin_prefetch(reinterpret_cast<const void*>(slot));
  __builtin_prefetch(reinterpret_cast<const void*>(slot + kHashCacheLine));
}

// Slots for a request of that many 16-byte entries: half, rounded up to even.
size_t hashSlotsFor(int64_t entries);

// Allocates and clears a table of about that many entries; nothing while a
// table exists. Returns 1 when a table exists afterwards, 0 when the memory
// could not be had (reported once on standard error; the caller keeps the
// table disabled).
int initHash(int64_t entries);
void freeHash();
void clearHash();

// Mate scores in and out of the table: a mate score found inside the window
// is kept relative to the storing node; the probing node converts it back.
int valueToTable(int value, int ply);
int valueFromTable(int value, int ply);

// What a probe may do with the entry it found.
enum class HashVerdict { Miss, Found, Exact, UpperBound, LowerBound };

// A verdict reduced to "found" (move only) where the node may not trust the
// entry's value: a verification search, a tablebase-range node with an entry
// that is no tablebase result, an open window with an entry not from a PV node.
HashVerdict usableVerdict(HashVerdict verdict, const Position_Info& entry, bool verify,
                          bool tablebaseRange, bool openWindow);

void storeHash(const Hash_Entry& entry, Statistics& stats);
HashVerdict probeHash(uint64_t key, const Board& board, int ply, int depth, int alpha, int beta,
                      Position_Info& result);

// The move stored for the position keyed by key (any entry with the key, else
// the position book), without counters; 1 when one was found. Locks its slots itself.
int lookupPonderMove(uint64_t key, const Board& board, Position_Info& result);

// Second entries used in this search per thousand slots; 0 without a table.
int hashfull(const Statistics& stats);
