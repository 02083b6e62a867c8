/*
 * Lays out a test book as one byte image: each page has a 12-byte header, a table of 16-bit head
 * slots and then 17-byte entries. Entries are collected in memory by add, image places them by the
 * page and slot their hash selects, and write saves the result. The offset methods serve both the
 * layout and tests that want to find a byte to change. The poke functions check no bounds, so an
 * offset must lie inside the image.
 */
#include "bookwriter.h"

#include <cstring>
#include <fstream>

#include "board/movegen.h"

namespace book_test {

namespace {

constexpr int kVersion = 10;
constexpr uint32_t kPageHeader = 12;
constexpr uint32_t kEntrySize = 17;
constexpr uint16_t kNoEntry = 0xFFFF;

void poke_u64(std::vector<uint8_t>& image, uint64_t offset, uint64_t value) {
  poke_u32(image, offset, static_cast<uint32_t>(value));
  poke_u32(image, offset + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace

// Fills the 17 bytes in order: hash 0 to 7, frequency 8, move index 9, flags 10, winloss 11,
// learned score 12 to 15, learned result 16.
void poke_entry(std::vector<uint8_t>& image, uint64_t offset, const WrittenEntry& entry,
                bool last) {
  poke_u64(image, offset, entry.hash);
  image[offset + 8] = entry.frequency;
  image[offset + 9] = entry.moveIndex;
  // The caller's own last flag is dropped, so the end of a chain depends on the last argument
  // alone.
  image[offset + 10] = static_cast<uint8_t>((entry.flags & ~kLastFlag) | (last ? kLastFlag : 0));
  image[offset + 11] = static_cast<uint8_t>(entry.winloss);
  uint32_t bits;
  std::memcpy(&bits, &entry.learnedScore, sizeof bits);
  poke_u32(image, offset + 12, bits);
  image[offset + 16] = entry.learnedResult;
}

int repeatable_index(const Board& board, Move move) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateAllMoves(moves, 1);
  for (int i = 0; i < count; ++i) {
    if (MovesEqual(moves[i], move)) return i;
  }
  return -1;
}

BookWriter::BookWriter(int pageCount, uint32_t pageSize, uint32_t headCount)
    : pageCount_(pageCount), pageSize_(pageSize), headCount_(headCount) {}

void BookWriter::add(const WrittenEntry& entry) { entries_.push_back(entry); }

void BookWriter::add(const Board& board, Move move, uint8_t frequency, uint8_t flags) {
  WrittenEntry entry;
  entry.hash = board.HashCode();
  entry.frequency = frequency;
  // The index must fit a byte, and the move must be in the list: a -1 would be stored as 255.
  entry.moveIndex = static_cast<uint8_t>(repeatable_index(board, move));
  entry.flags = flags;
  add(entry);
}

int BookWriter::page_of(uint64_t hash) const { return static_cast<int>(hash % pageCount_); }

// Takes the slot from the upper half of the hash, while the page is a remainder of the whole hash.
uint32_t BookWriter::slot_of(uint64_t hash) const {
  return static_cast<uint32_t>((hash >> 32) % headCount_);
}

uint64_t BookWriter::slot_offset(int page, uint32_t slot) const {
  return uint64_t(page) * pageSize_ + kPageHeader + 2ull * slot;
}

// With pages of 4096 bytes and 100 head slots, entry 2 of page 1 starts at 4096 + 12 + 200 + 34 =
// 4342.
uint64_t BookWriter::entry_offset(int page, uint32_t entry) const {
  return uint64_t(page) * pageSize_ + kPageHeader + 2ull * headCount_ +
         uint64_t{kEntrySize} * entry;
}

std::vector<uint8_t> BookWriter::image() const {
  std::vector<uint8_t> image(uint64_t(pageCount_) * pageSize_, 0);
  image[0] = kVersion;
  image[1] = static_cast<uint8_t>(pageCount_);
  poke_u32(image, 2, pageSize_);
  poke_u32(image, 6, headCount_);
  const uint64_t heads = kPageHeader + 2ull * headCount_;
  // For 4096-byte pages and 100 slots the heads end at 212, leaving 3884 bytes, which is room for
  // 228 entries. A head table that fills the page gives 0, so the subtraction cannot wrap.
  const uint64_t capacity = pageSize_ > heads ? (pageSize_ - heads) / kEntrySize : 0;
  for (int page = 0; page < pageCount_; ++page) {
    uint32_t next = 0;
    for (uint32_t slot = 0; slot < headCount_; ++slot) {
      // The slot's positions in the order of their first entry.
      std::vector<uint64_t> keys;
      for (const WrittenEntry& e : entries_) {
        if (page_of(e.hash) != page || slot_of(e.hash) != slot) continue;
        bool known = false;
        for (uint64_t k : keys) known = known || k == e.hash;
        if (!known) keys.push_back(e.hash);
      }
      // The head holds the index that the chain's first entry is about to take, so it must be
      // written before next advances.
      poke_u16(image, slot_offset(page, slot), keys.empty() ? kNoEntry : uint16_t(next));
      std::vector<const WrittenEntry*> chain;
      for (uint64_t k : keys) {
        for (const WrittenEntry& e : entries_) {
          if (e.hash == k) chain.push_back(&e);
        }
      }
      for (std::size_t i = 0; i < chain.size(); ++i, ++next) {
        // Index 0xFFFF is refused as well, because in a head slot that value means an empty chain.
        if (next >= capacity || next >= kNoEntry) return {};
        // One mark ends the whole chain, even when several positions share the slot.
        poke_entry(image, entry_offset(page, next), *chain[i], i + 1 == chain.size());
      }
    }
  }
  return image;
}

bool BookWriter::write(const std::string& path) const {
  const std::vector<uint8_t> bytes = image();
  return !bytes.empty() && write_file(path, bytes);
}

void poke_u16(std::vector<uint8_t>& image, uint64_t offset, uint16_t value) {
  image[offset] = static_cast<uint8_t>(value);
  image[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void poke_u32(std::vector<uint8_t>& image, uint64_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool write_file(const std::string& path, const std::vector<uint8_t>& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

}  // namespace book_test
