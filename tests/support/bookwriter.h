#pragma once
// BookWriter: the test-only maker of opening-book files in the engine's
// format, for the book tests and the fixture book of the end-to-end tests.
// The engine itself never writes a book. It lays out the pages, head slots
// and chains from the entries added, and the same image can then be damaged
// byte by byte to make the malformed files the reader must survive.
//
// Choices the format leaves to the maker of a file:
// - the 12-byte header of every page after the first is all zeros;
// - the entries of one head slot form one chain, positions in the order of
//   their first entry, each position's entries in the order added; chains of
//   a page follow each other in slot order, from entry 0 on;
// - a page holds as many entries as fit after its head table; a page that
//   overflows makes the layout fail;
// - the page size is the caller's: a multiple of 4096, at least 4096.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/chess.h"

namespace book_test {

// Flag bits of an entry as the format defines them.
inline constexpr uint8_t kLastFlag = 0x80;
inline constexpr uint8_t kScale32Flag = 0x20;
inline constexpr uint8_t kScale256Flag = 0x40;
// Recommendation code 10 (50): the weight comes from frequency and results.
inline constexpr uint8_t kFrequencyRecommend = 10;

// One entry as it goes into the file (the writer sets the last flag).
struct WrittenEntry {
  uint64_t hash = 0;
  uint8_t frequency = 1;
  uint8_t moveIndex = 0;
  uint8_t flags = kFrequencyRecommend;
  int8_t winloss = 0;
  float learnedScore = 0.0f;
  uint8_t learnedResult = 0;
};

// The index of the move in the position's repeatable move list; -1 when the
// move is not in it.
int repeatable_index(const Board& board, Move move);

class BookWriter {
 public:
  BookWriter(int pageCount, uint32_t pageSize, uint32_t headCount);

  void add(const WrittenEntry& entry);
  // The entry of move on board (which must be in its move list), with the
  // given frequency and flags.
  void add(const Board& board, Move move, uint8_t frequency, uint8_t flags = kFrequencyRecommend);

  // The whole file; empty when a page overflows.
  std::vector<uint8_t> image() const;
  // Writes image() to path; false when the layout or the write fails.
  bool write(const std::string& path) const;

  int page_of(uint64_t hash) const;
  uint32_t slot_of(uint64_t hash) const;
  // Byte offsets within the file.
  uint64_t slot_offset(int page, uint32_t slot) const;
  uint64_t entry_offset(int page, uint32_t entry) const;

 private:
  int pageCount_;
  uint32_t pageSize_;
  uint32_t headCount_;
  std::vector<WrittenEntry> entries_;
};

// Little-endian stores into an image, for the damaged variants.
void poke_entry(std::vector<uint8_t>& image, uint64_t offset, const WrittenEntry& entry, bool last);
void poke_u16(std::vector<uint8_t>& image, uint64_t offset, uint16_t value);
void poke_u32(std::vector<uint8_t>& image, uint64_t offset, uint32_t value);
bool write_file(const std::string& path, const std::vector<uint8_t>& image);

}  // namespace book_test
