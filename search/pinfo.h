#pragma once
// Position_Info and Hash_Entry: the content and the whole of a
// transposition-table entry. Position_Info is also the record of the
// position-learning file, so its eight bytes are a file format: value (16 bits),
// depth (16 bits), flags, start, destination, promotion, little-endian and
// without gaps. Used by the table (search/hash.*), the node search and the
// position book.

#include <cstddef>
#include <cstdint>

#include "board/chess.h"

class Board;

// Value types held in bits 0-2 of the flags byte.
enum HashValueType : int {
  NoHashValue = 0,
  HashExact = 2,
  HashUpperBound = 3,
  HashLowerBound = 4,
};

constexpr int kHashTypeMask = 0x07;
constexpr int kHashAgeShift = 3;
constexpr int kHashAgeMask = 0x03;
constexpr int kHashPvFlag = 0x20;
constexpr int kHashInCheckFlag = 0x40;
constexpr int kHashForcedFlag = 0x80;
// Readers use only the low 10 bits of the stored depth.
constexpr int kHashDepthMask = 0x3ff;
// Start square of an entry without a move.
constexpr int kHashNoSquare = 127;
constexpr int kHashNoPromotion = 7;

class Position_Info {
 public:
  // The empty result: no value, no depth, no move.
  Position_Info() = default;
  Position_Info(int value, int depth, int flags, Move best);

  int value() const { return value_; }
  void setValue(int value) { value_ = static_cast<int16_t>(value); }
  int depth() const { return depth_ & kHashDepthMask; }
  int flags() const { return flags_; }
  int type() const { return flags_ & kHashTypeMask; }
  int age() const { return (flags_ >> kHashAgeShift) & kHashAgeMask; }
  bool isPv() const { return (flags_ & kHashPvFlag) != 0; }
  bool inCheck() const { return (flags_ & kHashInCheckFlag) != 0; }
  bool forced() const { return (flags_ & kHashForcedFlag) != 0; }
  bool hasMove() const { return start_ != kHashNoSquare; }
  int start() const { return start_; }
  int dest() const { return dest_; }
  int promotion() const { return promotion_; }

  // Copies the move bytes (start, destination, promotion) of another entry.
  void copyMove(const Position_Info& other) {
    start_ = other.start_;
    dest_ = other.dest_;
    promotion_ = other.promotion_;
  }

  // The stored move rebuilt on the given board; NullMove when there is none.
  Move best_move(const Board& board) const;

 private:
  int16_t value_ = 0;
  uint16_t depth_ = 0;
  uint8_t flags_ = 0;
  uint8_t start_ = kHashNoSquare;
  uint8_t dest_ = kHashNoSquare;
  uint8_t promotion_ = kHashNoPromotion;
};

class Hash_Entry {
 public:
  Hash_Entry() = default;
  Hash_Entry(uint64_t key, int depth, int age, int type, int inCheck, int value, int pv, Move best);
  // A record with exactly these bytes (the position book's learned records).
  Hash_Entry(const Position_Info& info, uint64_t key) : info_(info), key_(key) {}

  const Position_Info& info() const { return info_; }
  Position_Info& info() { return info_; }
  uint64_t key() const { return key_; }
  bool empty() const { return key_ == 0; }

 private:
  Position_Info info_;
  uint64_t key_ = 0;
};

static_assert(sizeof(Position_Info) == 8, "Position_Info is an 8-byte file record");
static_assert(sizeof(Hash_Entry) == 16, "a table slot holds two 16-byte entries");
