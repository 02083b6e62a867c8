#include "search/hash.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "search/relaxed.h"
#include "search/stats.h"

Hash_Slot* hashTable = nullptr;
size_t hashSize = 0;
std::mutex hashLock;

namespace {

constexpr int kPerMille = 1000;
constexpr int kUnreachableDepth = kHashDepthMask + 1;
constexpr int kNoDepthSeen = 10000;

LearnedPositionLookup learnedLookup = nullptr;
// False while a TableUse of one thread lives: the locks are then skipped.
Relaxed<bool> tableShared = true;

size_t nextSlot(size_t slot) { return slot + 1 == hashSize ? 0 : slot + 1; }

// Bytes of the table's block: whole huge pages, so that the system can back
// the table with them (a probe then rarely misses the TLB), with a cache line
// of slack after the slots for prefetchHash. 0 when the size overflows.
size_t tableBlockBytes(size_t slots) {
  constexpr size_t kMaxSlots =
      (SIZE_MAX - kHashCacheLine - platform::kHugePageBytes) / sizeof(Hash_Slot);
  if (slots > kMaxSlots) return 0;
  const size_t bytes = slots * sizeof(Hash_Slot) + kHashCacheLine;
  return (bytes + platform::kHugePageBytes - 1) / platform::kHugePageBytes *
         platform::kHugePageBytes;
}

// The table's locks. One lock for the whole table made every search thread
// wait for the others at every node; instead each group of kSlotsPerLock
// neighbouring slots has a lock (many groups share one), each on a cache
// line of its own.
constexpr size_t kSlotsPerLock = 4;
constexpr size_t kSlotLocks = 1024;
struct alignas(kHashCacheLine) SlotLock {
  std::mutex mutex;
};
SlotLock slotLocks[kSlotLocks];

size_t lockOf(size_t slot) { return slot / kSlotsPerLock % kSlotLocks; }

// Holds the locks of the slots a probe or store of the key's slot touches:
// that slot and the next kHashWalkSlots - 1 (wrapping). They lie in at most
// two groups; the lower lock is always taken first, so two guards never
// wait for each other. Takes none while the table is not shared.
class SlotGuard {
 public:
  explicit SlotGuard(size_t slot) {
    if (!tableShared) return;
    size_t last = slot;
    for (int i = 1; i < kHashWalkSlots; ++i) last = nextSlot(last);
    const size_t a = lockOf(slot);
    const size_t b = lockOf(last);
    first_ = &slotLocks[std::min(a, b)].mutex;
    second_ = a == b ? nullptr : &slotLocks[std::max(a, b)].mutex;
    first_->lock();
    if (second_ != nullptr) second_->lock();
  }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;
  ~SlotGuard() {
    if (second_ != nullptr) second_->unlock();
    if (first_ != nullptr) first_->unlock();
  }

 private:
  std::mutex* first_ = nullptr;
  std::mutex* second_ = nullptr;
};

// Where a probe found the key: entry 0, a second entry, or nowhere.
struct Lookup {
  const Hash_Entry* entry = nullptr;
  bool deepEnough = false;
};

// Entry 0 of the key's slot, then the second entries of three slots; the
// first second entry with the key wins.
Lookup findEntry(uint64_t key, int depth) {
  Lookup found;
  size_t slot = hashSlotOf(key);
  const Hash_Entry& first = hashTable[slot].entries[0];
  if (first.key() == key) {
    found.entry = &first;
    found.deepEnough = first.info().depth() >= depth;
    if (found.deepEnough) return found;
  }
  for (int i = 0; i < kHashWalkSlots; ++i, slot = nextSlot(slot)) {
    const Hash_Entry& second = hashTable[slot].entries[1];
    if (second.key() == key) {
      found.entry = &second;
      found.deepEnough = second.info().depth() >= depth;
      return found;
    }
  }
  return found;
}

bool learnedPosition(uint64_t key, const Board& board, Position_Info& result) {
  if (learnedLookup == nullptr) return false;
  if (!tableShared) return learnedLookup(board, key, result);
  std::lock_guard<std::mutex> guard(hashLock);
  return learnedLookup(board, key, result);
}

HashVerdict judge(const Position_Info& info, int ply, int alpha, int beta, Position_Info& result) {
  switch (info.type()) {
    case HashExact:
      result.setValue(valueFromTable(info.value(), ply));
      return HashVerdict::Exact;
    case HashLowerBound:
      return info.value() >= beta ? HashVerdict::LowerBound : HashVerdict::Found;
    case HashUpperBound:
      return info.value() <= alpha ? HashVerdict::UpperBound : HashVerdict::Found;
    default:
      return HashVerdict::Found;
  }
}

}  // namespace

void setLearnedPositionLookup(LearnedPositionLookup lookup) { learnedLookup = lookup; }

TableUse::TableUse(bool oneThread) : previousShared_(tableShared) { tableShared = !oneThread; }

TableUse::~TableUse() { tableShared = previousShared_; }

size_t hashSlotsFor(int64_t entries) {
  size_t slots = static_cast<size_t>(entries > 0 ? entries : 0) / 2;
  return slots + (slots & 1);
}

int initHash(int64_t entries) {
  if (hashTable != nullptr) return 1;
  size_t slots = hashSlotsFor(entries);
  if (slots == 0) return 0;
  const size_t bytes = tableBlockBytes(slots);
  void* block = bytes != 0 ? std::aligned_alloc(platform::kHugePageBytes, bytes) : nullptr;
  if (block == nullptr) {
    console::ErrorLine() << "warning: cannot allocate the hash table (" << slots * sizeof(Hash_Slot)
                         << " bytes); searching without it";
    return 0;
  }
  // Before the clearing touches the pages, so that they come huge.
  platform::adviseHugePages(block, bytes);
  hashTable = static_cast<Hash_Slot*>(block);
  hashSize = slots;
  clearHash();
  return 1;
}

void freeHash() {
  std::free(hashTable);
  hashTable = nullptr;
  hashSize = 0;
}

void clearHash() {
  if (hashTable == nullptr) return;
  std::memset(static_cast<void*>(hashTable), 0, hashSize * sizeof(Hash_Slot));
}

int valueToTable(int value, int ply) {
  if (value >= kMateThreshold) return value + ply;
  if (value <= -kMateThreshold) return value - ply;
  return value;
}

int valueFromTable(int value, int ply) {
  if (value >= kMateThreshold) return value - ply;
  if (value <= -kMateThreshold) return value + ply;
  return value;
}

void storeHash(const Hash_Entry& entry, Statistics& stats) {
  size_t slot = hashSlotOf(entry.key());
  SlotGuard guard(slot);
  hashTable[slot].entries[0] = entry;
  const int depth = entry.info().depth();
  const int age = entry.info().age();
  int shallowest = kNoDepthSeen;
  Hash_Entry* candidate = nullptr;
  for (int i = 0; i < kHashWalkSlots; ++i, slot = nextSlot(slot)) {
    Hash_Entry& second = hashTable[slot].entries[1];
    if (second.empty() || second.info().age() != age) {
      second = entry;
      ++stats.hashInserts;
      ++stats.hashEntriesUsed;
      return;
    }
    if (second.key() == entry.key()) {
      if (entry.info().hasMove()) second.info().copyMove(entry.info());
      if (second.info().depth() <= depth) {
        candidate = &second;
        break;
      }
    }
    if (second.info().depth() < shallowest) {
      shallowest = second.info().depth();
      if (depth >= shallowest) candidate = &second;
    }
  }
  if (candidate != nullptr) {
    *candidate = entry;
    ++stats.hashReplacements;
  } else {
    ++stats.failedInserts;
  }
}

HashVerdict usableVerdict(HashVerdict verdict, const Position_Info& entry, bool verify,
                          bool tablebaseRange, bool openWindow) {
  if (verdict == HashVerdict::Miss || verdict == HashVerdict::Found) return verdict;
  if (verify || (tablebaseRange && entry.depth() != kTablebaseDepth) ||
      (openWindow && !entry.isPv()))
    return HashVerdict::Found;
  return verdict;
}

HashVerdict probeHash(uint64_t key, const Board& board, int ply, int depth, int alpha, int beta,
                      Position_Info& result) {
  result = Position_Info();
  {
    SlotGuard guard(hashSlotOf(key));
    Lookup found = findEntry(key, depth);
    if (found.entry != nullptr) {
      result = found.entry->info();
      if (!found.deepEnough) return HashVerdict::Found;
      return judge(result, ply, alpha, beta, result);
    }
  }
  if (!learnedPosition(key, board, result)) return HashVerdict::Miss;
  return judge(result, ply, alpha, beta, result);
}

int lookupPonderMove(uint64_t key, const Board& board, Position_Info& result) {
  result = Position_Info();
  if (hashTable == nullptr) return 0;
  bool found = false;
  {
    SlotGuard guard(hashSlotOf(key));
    // An unreachable depth makes a second entry with the key win over entry 0.
    Lookup lookup = findEntry(key, kUnreachableDepth);
    if (lookup.entry != nullptr) {
      result = lookup.entry->info();
      found = true;
    }
  }
  if (!found && !learnedPosition(key, board, result)) return 0;
  return result.hasMove() ? 1 : 0;
}

int hashfull(const Statistics& stats) {
  if (hashSize == 0) return 0;
  return static_cast<int>(static_cast<uint64_t>(stats.hashEntriesUsed) * kPerMille / hashSize);
}

Position_Info::Position_Info(int value, int depth, int flags, Move best)
    : value_(static_cast<int16_t>(value)),
      depth_(static_cast<uint16_t>(depth)),
      flags_(static_cast<uint8_t>(flags)),
      start_(static_cast<uint8_t>(StartSquare(best))),
      dest_(static_cast<uint8_t>(DestSquare(best))),
      promotion_(static_cast<uint8_t>(PromoteTo(best))) {}

Move Position_Info::best_move(const Board& board) const {
  if (start_ == kHashNoSquare) return NullMove;
  const Square start = static_cast<Square>(start_);
  const Square dest = static_cast<Square>(dest_);
  Move move = CreateMove(board, start, dest, static_cast<PieceType>(promotion_));
  if (forced()) SetFlag(move, Forced);
  return move;
}

Hash_Entry::Hash_Entry(uint64_t key, int depth, int age, int type, int inCheck, int value, int pv,
                       Move best)
    : info_(value, depth,
            type | (age << kHashAgeShift) | (pv ? kHashPvFlag : 0) |
                (inCheck ? kHashInCheckFlag : 0) | (HasFlag(best, Forced) ? kHashForcedFlag : 0),
            best),
      key_(key) {}
