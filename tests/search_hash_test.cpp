// The transposition table: sizing, entry layout, the store walk, the probe and
// the mate-score conversion.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/stats.h"

namespace {

// The move is not checked against a board. Most tests here need only its squares, so the piece is
// always a knight, whatever stands on the start square.
Move quietMove(Square start, Square dest) {
  return CreateMove(start, dest, InvalidPiece, Knight, Empty, Normal);
}

// A key that falls into the given slot of the current table.
uint64_t keyInSlot(size_t slot, uint64_t tag) { return (tag << 32) | slot; }

// Builds an exact entry that is not in check and has the PV flag set. Store tests vary the depth
// and the age, which decide where an entry goes.
Hash_Entry entryFor(uint64_t key, int depth, int age, int value = 0, Move best = NullMove) {
  return Hash_Entry(key, depth, age, HashExact, 0, value, 1, best);
}

// Runs in a child process: with the address space capped at 1 GB a table of
// INT_MAX entries (32 GB) cannot be had.
[[noreturn, maybe_unused]] void allocateBeyondTheAddressSpace() {
  // Needed because initHash keeps an existing table and reports success, so the large request
  // would never be tried.
  freeHash();
  const rlim_t cap = rlim_t(1) << 30;
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  const int allocated = initHash(INT_MAX);
  // The exit status is 0 only if the failure was returned and both the pointer and the size show
  // that there is no table.
  std::exit(allocated == 0 && hashTable == nullptr && hashSize == 0 ? 0 : 1);
}

class HashTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A table left by another test would be kept by initHash with its old size, and the slot
    // numbers used in these tests would no longer fit.
    freeHash();
    ASSERT_EQ(initHash(kEntries), 1);
  }
  void TearDown() override { freeHash(); }

  static constexpr int kEntries = 64;  // 32 slots
  Statistics stats;
  Board board;
};

// Two entries share a slot, and the slot count is rounded up to an even number: 6 entries need 3
// slots and get 4, and 62 need 31 and get 32. A negative request gives 0.
TEST(HashSizing, SlotsForRequestedEntries) {
  struct Case {
    int64_t entries;
    size_t slots;
  };
  // Counts beyond the range of int (tables above 34 GB) keep their size.
  const Case cases[] = {
      {0, 0},           {2, 2},
      {4, 2},           {6, 4},
      {62, 32},         {64, 32},
      {500000, 250000}, {int64_t{1} << 32, size_t{1} << 31},
      {-5, 0},          {int64_t{68719477} * 1000 / 16, size_t{2147483656}},
  };
  for (const Case& c : cases) EXPECT_EQ(hashSlotsFor(c.entries), c.slots) << c.entries;
}

TEST(HashSizing, InitAlignsAndEmptiesAndFreeReleases) {
  freeHash();
  ASSERT_EQ(initHash(62), 1);
  EXPECT_EQ(hashSize, 32u);
  // The table must start on a 128-byte boundary, so an allocation with ordinary alignment is not
  // enough.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(hashTable) % 128, 0u);
  for (size_t i = 0; i < hashSize; ++i) {
    EXPECT_TRUE(hashTable[i].entries[0].empty());
    EXPECT_TRUE(hashTable[i].entries[1].empty());
  }
  // A second init while a table exists keeps it.
  Hash_Slot* table = hashTable;
  EXPECT_EQ(initHash(1000), 1);
  EXPECT_EQ(hashTable, table);
  freeHash();
  EXPECT_EQ(hashTable, nullptr);
  EXPECT_EQ(hashSize, 0u);
  // A second free and a clear without a table must both do nothing, since callers may use them in
  // either state.
  freeHash();
  clearHash();
}

TEST(HashSizing, FailedAllocationIsReportedAndLeavesNoTable) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit breaks the sanitizers";
#else
  // Needs both the exit status 0 and the message on standard error. The limit is set in the child,
  // so this process keeps its full address space.
  EXPECT_EXIT(allocateBeyondTheAddressSpace(), ::testing::ExitedWithCode(0),
              "cannot allocate the hash table");
#endif
}

// Fixes the order of the eight bytes: two for the value, two for the depth word, then flags,
// start, destination and promotion. As a 16-bit number -300 is 0xFED4, so the low byte 0xD4 comes
// first on a little-endian machine.
TEST(HashEntryLayout, BytesOfTheRecord) {
  const Move move = quietMove(52, 36);
  const Position_Info info(-300, 0x1234, 0xA5, move);
  unsigned char bytes[8];
  std::memcpy(bytes, &info, sizeof bytes);
  EXPECT_EQ(bytes[0], 0xD4);  // -300, little-endian
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[2], 0x34);
  EXPECT_EQ(bytes[3], 0x12);
  EXPECT_EQ(bytes[4], 0xA5);
  EXPECT_EQ(bytes[5], 52);
  EXPECT_EQ(bytes[6], 36);
  EXPECT_EQ(bytes[7], InvalidPiece);
  // The depth is the low ten bits of its word: 0x1234 gives 0x234, which is 564. The bits above
  // them are stored but are not part of the depth.
  EXPECT_EQ(info.depth(), 0x1234 & 0x3ff);

  const Position_Info none(0, 0, 0, NullMove);
  EXPECT_FALSE(none.hasMove());
  // Start square 127 lies off the board and marks an entry without a move; a default record holds
  // the same mark.
  EXPECT_EQ(none.start(), 127);
  const Position_Info empty;
  EXPECT_EQ(empty.start(), 127);
  EXPECT_EQ(empty.dest(), 127);
  EXPECT_EQ(empty.promotion(), 7);
}

// The type takes the low three bits, the age is shifted left by three, and PV, in check and forced
// are 0x20, 0x40 and 0x80. A lower bound of age 2 with all three set is 4 + 0x10 + 0x20 + 0x40 +
// 0x80 = 0xF4.
TEST(HashEntryLayout, FlagPacking) {
  struct Case {
    int type, age, pv, inCheck, forced, flags;
  };
  const Case cases[] = {
      {HashExact, 0, 0, 0, 0, 0x02},      {HashUpperBound, 1, 0, 0, 0, 0x0B},
      {HashLowerBound, 2, 0, 0, 0, 0x14}, {HashExact, 0, 1, 0, 0, 0x22},
      {HashExact, 0, 0, 1, 0, 0x42},      {HashExact, 0, 0, 0, 1, 0x82},
      {HashLowerBound, 2, 1, 1, 1, 0xF4}, {NoHashValue, 1, 1, 0, 0, 0x28},
  };
  for (const Case& c : cases) {
    Move move = quietMove(1, 18);
    // The constructor has no argument for this flag and takes it from the move.
    if (c.forced) SetFlag(move, Forced);
    const Hash_Entry entry(99, 24, c.age, c.type, c.inCheck, 10, c.pv, move);
    EXPECT_EQ(entry.info().flags(), c.flags) << c.type << " " << c.age;
    EXPECT_EQ(entry.info().type(), c.type);
    EXPECT_EQ(entry.info().age(), c.age);
    EXPECT_EQ(entry.key(), 99u);
  }
}

// The record stores squares but not the moving piece, so best_move reads that from the board. It
// therefore needs the position the entry belongs to. The forced mark comes back from the flag
// byte, and a record without a move gives a null move.
TEST(HashEntryLayout, MoveRebuiltOnTheBoard) {
  Board board;
  Move forced = quietMove(62, 45);  // Ng1-f3
  SetFlag(forced, Forced);
  const Position_Info info(0, 12, kHashForcedFlag, forced);
  const Move rebuilt = info.best_move(board);
  EXPECT_EQ(StartSquare(rebuilt), 62);
  EXPECT_EQ(DestSquare(rebuilt), 45);
  EXPECT_EQ(PieceMoved(rebuilt), Knight);
  EXPECT_TRUE(HasFlag(rebuilt, Forced));
  EXPECT_TRUE(IsNull(Position_Info(0, 0, 0, NullMove).best_move(board)));
}

// Search scores count a mate from the root and table scores count it from the node, so storing
// adds the ply and reading takes it off, with the sign turned for negative scores. 9987 at ply 3
// is 13 plies from the root and 10 from the node, hence 9990. The conversion starts at 9800 in
// size; 9799 is an ordinary score and stays as it is.
TEST(MateScores, ConversionToAndFromTheTable) {
  struct Case {
    int value, ply, stored;
  };
  const Case cases[] = {
      {9987, 3, 9990}, {-9987, 3, -9990}, {9800, 2, 9802},
      {9799, 2, 9799}, {-9799, 2, -9799}, {0, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valueToTable(c.value, c.ply), c.stored) << c.value;
    EXPECT_EQ(valueFromTable(c.stored, c.ply), c.value) << c.value;
  }
  // Stored at ply 3 for a mate found at 9987, read back two plies deeper.
  EXPECT_EQ(valueFromTable(9990, 5), 9985);
  // A node at ply 4 storing 9991 reads back at ply 2 as 9993.
  EXPECT_EQ(valueFromTable(valueToTable(9991, 4), 2), 9993);
}

TEST_F(HashTableTest, StoreIntoEmptyTableFillsBothEntries) {
  const uint64_t key = keyInSlot(5, 1);
  storeHash(entryFor(key, 24, 0, 50), stats);
  EXPECT_EQ(hashTable[5].entries[0].key(), key);
  EXPECT_EQ(hashTable[5].entries[1].key(), key);
  // One store counts as one insert and one used entry, although it fills both entries of the slot.
  EXPECT_EQ(stats.hashInserts, 1u);
  EXPECT_EQ(stats.hashEntriesUsed, 1u);
  EXPECT_EQ(stats.hashReplacements, 0u);
}

// The first entry takes the newest result. The second entry of slot 5 holds a result of equal
// depth, which is kept, so the walk moves on to slot 6.
TEST_F(HashTableTest, SecondKeyOfASlotGoesToTheNextFreeSecondEntry) {
  storeHash(entryFor(keyInSlot(5, 1), 24, 0), stats);
  storeHash(entryFor(keyInSlot(5, 2), 24, 0), stats);
  EXPECT_EQ(hashTable[5].entries[0].key(), keyInSlot(5, 2));
  EXPECT_EQ(hashTable[5].entries[1].key(), keyInSlot(5, 1));
  EXPECT_EQ(hashTable[6].entries[1].key(), keyInSlot(5, 2));
  EXPECT_EQ(stats.hashInserts, 2u);
}

// The walk covers slots 5, 6 and 7, whose second entries all hold depth 60 against the new 24.
// None gives way and the insert counts as failed, yet the result can still be found through the
// first entry of slot 5.
TEST_F(HashTableTest, FullDeeperSlotsFailTheInsert) {
  for (size_t slot = 5; slot < 8; ++slot) storeHash(entryFor(keyInSlot(slot, 1), 60, 0), stats);
  const uint64_t key = keyInSlot(5, 9);
  storeHash(entryFor(key, 24, 0), stats);
  EXPECT_EQ(stats.failedInserts, 1u);
  EXPECT_EQ(hashTable[5].entries[0].key(), key);
  for (size_t slot = 5; slot < 8; ++slot)
    EXPECT_EQ(hashTable[slot].entries[1].key(), keyInSlot(slot, 1));
}

TEST_F(HashTableTest, ShallowestSecondEntryIsReplaced) {
  storeHash(entryFor(keyInSlot(5, 1), 60, 0), stats);
  storeHash(entryFor(keyInSlot(6, 1), 36, 0), stats);
  storeHash(entryFor(keyInSlot(7, 1), 48, 0), stats);
  // Of the second entries with depths 60, 36 and 48, the one with 36 is the shallowest and the
  // only one below 40, so slot 6 gives way. Overwriting a live entry counts as a replacement.
  storeHash(entryFor(keyInSlot(5, 9), 40, 0), stats);
  EXPECT_EQ(stats.hashReplacements, 1u);
  EXPECT_EQ(hashTable[6].entries[1].key(), keyInSlot(5, 9));
}

TEST_F(HashTableTest, StaleAgeCountsAsFree) {
  storeHash(entryFor(keyInSlot(5, 1), 60, 0), stats);
  // Depth 12 displaces depth 60 because the older entry has age 0 and the new one age 1. It counts
  // as an insert and not as a replacement.
  storeHash(entryFor(keyInSlot(5, 2), 12, 1), stats);
  EXPECT_EQ(hashTable[5].entries[1].key(), keyInSlot(5, 2));
  EXPECT_EQ(stats.hashInserts, 2u);
}

// With 32 slots the walk from slot 31 goes on to 0 and 1. The second entries of 31 and 0 are taken
// by depth 60, so the result lands in slot 1 and nothing is read past the end.
TEST_F(HashTableTest, StoreInTheLastSlotWrapsToTheFirst) {
  const size_t last = hashSize - 1;
  storeHash(entryFor(keyInSlot(last, 1), 60, 0), stats);
  storeHash(entryFor(keyInSlot(0, 1), 60, 0), stats);
  storeHash(entryFor(keyInSlot(last, 2), 24, 0), stats);
  EXPECT_EQ(hashTable[1].entries[1].key(), keyInSlot(last, 2));
}

// A shallower result for the same position must not lower the stored depth or value, but its move
// is newer and is taken over for move ordering.
TEST_F(HashTableTest, DeeperSameKeyEntryKeepsDepthAndTakesTheMove) {
  const uint64_t key = keyInSlot(5, 1);
  const Move oldMove = quietMove(52, 36);
  const Move newMove = quietMove(51, 35);
  storeHash(entryFor(key, 60, 0, 77, oldMove), stats);
  storeHash(entryFor(key, 24, 0, -5, newMove), stats);
  const Position_Info& kept = hashTable[5].entries[1].info();
  EXPECT_EQ(kept.depth(), 60);
  EXPECT_EQ(kept.value(), 77);
  EXPECT_EQ(kept.start(), 51);
  EXPECT_EQ(kept.dest(), 35);
  // The walk goes on: the new result lands in the next free second entry.
  EXPECT_EQ(hashTable[6].entries[1].key(), key);
  // Without a move the old move stays.
  storeHash(entryFor(key, 12, 0, 3, NullMove), stats);
  EXPECT_EQ(hashTable[5].entries[1].info().start(), 51);
}

// An entry decides a node only if it is deep enough and its bound fits the window: a lower bound
// of 500 settles beta 400 but not 600, and an upper bound of -50 settles alpha -40 but not -60.
// Equal depth is enough. Otherwise the verdict is Found, and the entry still supplies its move.
TEST_F(HashTableTest, ProbeVerdicts) {
  const uint64_t key = keyInSlot(9, 3);
  struct Case {
    int type, value, entryDepth, depth, alpha, beta;
    HashVerdict verdict;
  };
  const Case cases[] = {
      {HashLowerBound, 500, 36, 24, 399, 400, HashVerdict::LowerBound},
      {HashLowerBound, 500, 36, 24, 599, 600, HashVerdict::Found},
      {HashUpperBound, -50, 36, 24, -40, -39, HashVerdict::UpperBound},
      {HashUpperBound, -50, 36, 24, -60, -59, HashVerdict::Found},
      {HashExact, 20, 36, 36, -100, 100, HashVerdict::Exact},
      {HashExact, 20, 24, 36, -100, 100, HashVerdict::Found},
      {NoHashValue, 20, 36, 24, -100, 100, HashVerdict::Found},
  };
  for (const Case& c : cases) {
    clearHash();
    storeHash(Hash_Entry(key, c.entryDepth, 0, c.type, 0, c.value, 1, quietMove(52, 36)), stats);
    Position_Info info;
    EXPECT_EQ(probeHash(key, board, 2, c.depth, c.alpha, c.beta, info), c.verdict)
        << c.type << " " << c.alpha;
    EXPECT_EQ(info.start(), 52);
  }
  Position_Info info;
  // Same slot but another key, so it must miss, and info must come back without a move.
  EXPECT_EQ(probeHash(keyInSlot(9, 4), board, 2, 0, -100, 100, info), HashVerdict::Miss);
  EXPECT_FALSE(info.hasMove());
}

// Stored as 9990 from ply 3 and read at ply 5, the value becomes 9985: the probe converts the
// score itself, so callers must not do it again.
TEST_F(HashTableTest, ExactMateEntryReadsBackForTheProbingPly) {
  const uint64_t key = keyInSlot(3, 1);
  storeHash(Hash_Entry(key, 24, 0, HashExact, 0, valueToTable(9987, 3), 1, NullMove), stats);
  Position_Info info;
  ASSERT_EQ(probeHash(key, board, 5, 12, -10000, 10000, info), HashVerdict::Exact);
  EXPECT_EQ(info.value(), 9985);
}

// An open window accepts only entries with the PV flag, verification accepts none, and the
// tablebase range accepts only entries at kTablebaseDepth. A refused verdict becomes Found, so the
// move stays usable. A miss remains a miss whatever the conditions.
TEST(HashUsability, VerdictsReducedToFound) {
  const Position_Info pvEntry(0, 48, HashExact | kHashPvFlag, NullMove);
  const Position_Info plainEntry(0, 48, HashExact, NullMove);
  const Position_Info tablebaseEntry(0, kTablebaseDepth, HashExact | kHashPvFlag, NullMove);
  struct Case {
    const Position_Info* entry;
    bool verify, tablebaseRange, openWindow;
    HashVerdict verdict;
  };
  const Case cases[] = {
      {&plainEntry, false, false, false, HashVerdict::Exact},
      {&plainEntry, false, false, true, HashVerdict::Found},
      {&pvEntry, false, false, true, HashVerdict::Exact},
      {&pvEntry, true, false, false, HashVerdict::Found},
      {&pvEntry, false, true, false, HashVerdict::Found},
      {&tablebaseEntry, false, true, true, HashVerdict::Exact},
  };
  for (const Case& c : cases)
    EXPECT_EQ(usableVerdict(HashVerdict::Exact, *c.entry, c.verify, c.tablebaseRange, c.openWindow),
              c.verdict);
  EXPECT_EQ(usableVerdict(HashVerdict::Miss, plainEntry, true, true, true), HashVerdict::Miss);
}

TEST_F(HashTableTest, HashfullCountsSecondEntriesPerThousandSlots) {
  // Every second slot is filled, which is 16 of 32, and 16 * 1000 / 32 is 500.
  for (size_t slot = 0; slot < hashSize; slot += 2)
    storeHash(entryFor(keyInSlot(slot, 1), 12, 0), stats);
  EXPECT_EQ(hashfull(stats), 500);
}

// The slot count is 0 here, so the result must be returned before dividing by it, even if the
// statistics still show used entries.
TEST(HashfullWithoutTable, IsZero) {
  freeHash();
  Statistics stats;
  stats.hashEntriesUsed = 10;
  EXPECT_EQ(hashfull(stats), 0);
}

TEST_F(HashTableTest, PonderLookupPrefersASecondEntryAndNeedsAMove) {
  Position_Info info;
  const uint64_t key = keyInSlot(4, 1);
  EXPECT_EQ(lookupPonderMove(key, board, info), 0);
  storeHash(entryFor(key, 12, 0, 0, quietMove(52, 36)), stats);
  // Written directly, because storeHash would not leave two different moves for one key in this
  // way. The first entry is deeper, so returning square 52 shows that the place in the slot
  // decides and not the depth.
  hashTable[4].entries[0] = entryFor(key, 60, 0, 0, quietMove(51, 35));
  EXPECT_EQ(lookupPonderMove(key, board, info), 1);
  EXPECT_EQ(info.start(), 52);
  storeHash(entryFor(keyInSlot(4, 2), 12, 0), stats);
  // The key is in the table but its entry has no move, which must count as not found.
  EXPECT_EQ(lookupPonderMove(keyInSlot(4, 2), board, info), 0);
}

}  // namespace
