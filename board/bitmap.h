#pragma once
// Bitmap: a set of squares in one 64-bit word (bit n = square n, a8 = 0).
// The board keeps its piece and occupancy sets as Bitmaps; the generators,
// the evaluation and the exchange estimate combine them with the attack
// tables of the bearing module. Also holds the rotation index tables and the
// per-square masks that make and unmake OR and AND into the occupancy sets.

#include <bit>
#include <cstdint>

#include "board/chess.h"

// Bit of a square in each rotated occupancy set (see Bitmap::masks).
namespace rotation {
// File-rotated: byte 7 - file0 holds the file, bit row0.
inline constexpr int rot90_index(Square sq) { return 8 * (7 - file0(sq)) + row0(sq); }
// a1-h8 diagonals (squares 7 apart): key file0 + row0.
inline constexpr int rot_a1h8_index(Square sq) {
  return 8 * ((file0(sq) + row0(sq)) % 8) + row0(sq);
}
// a8-h1 diagonals (squares 9 apart): key 7 - file0 + row0.
inline constexpr int rot_a8h1_index(Square sq) {
  return 8 * ((7 - file0(sq) + row0(sq)) % 8) + row0(sq);
}
}  // namespace rotation

class Bitmap {
 public:
  // Columns of Bitmap::masks.
  enum MaskKind : int {
    Plain = 0,
    A1H8 = 1,
    A8H1 = 2,
    Rot90 = 3,
    // Adding this gives the complement column of a kind.
    Complement = 4
  };

  constexpr Bitmap() : data(0) {}
  constexpr Bitmap(uint64_t word) : data(word) {}

  constexpr operator uint64_t() const { return data; }
  constexpr uint64_t value() const { return data; }

  constexpr Bitmap Or(Bitmap other) const { return Bitmap(data | other.data); }
  constexpr Bitmap And(Bitmap other) const { return Bitmap(data & other.data); }
  constexpr Bitmap& operator|=(Bitmap other) {
    data |= other.data;
    return *this;
  }
  constexpr Bitmap& operator&=(Bitmap other) {
    data &= other.data;
    return *this;
  }
  constexpr Bitmap& operator^=(Bitmap other) {
    data ^= other.data;
    return *this;
  }

  constexpr void set(Square sq) { data |= uint64_t(1) << sq; }
  constexpr void clear(Square sq) { data &= ~(uint64_t(1) << sq); }
  constexpr void clear() { data = 0; }
  constexpr int is_set(Square sq) const { return int((data >> sq) & 1); }
  constexpr bool is_clear() const { return data == 0; }

  // Index of the lowest set square; never asked of an empty set.
  constexpr Square first_one() const { return std::countr_zero(data); }
  constexpr int bitCount() const { return std::popcount(data); }
  // Removes the lowest square and returns it; never asked of an empty set.
  constexpr Square pop_first() {
    const Square sq = first_one();
    data &= data - 1;
    return sq;
  }
  // Removes the lowest square into sq; false when the set was empty.
  constexpr bool iterate(Square& sq) {
    if (data == 0) return false;
    sq = pop_first();
    return true;
  }
  // The eight-bit slice of a row (row 0 = the eighth rank); bit i = file i.
  constexpr int rank_bits(int row) const { return int((data >> (8 * row)) & 0xff); }

  static constexpr Bitmap square(Square sq) { return Bitmap(uint64_t(1) << sq); }

  // Fills Bitmap::masks; run once at start-up before Bearing::init.
  static void init();

  // Per square: its bit in the plain, a1-h8, a8-h1 and file-rotated sets,
  // then the complements of these four.
  static Bitmap masks[64][8];

 private:
  uint64_t data;
};

// The squares of the a-file and of the h-file.
inline constexpr Bitmap FileASquares{0x0101010101010101ULL};
inline constexpr Bitmap FileHSquares{FileASquares << 7};

inline constexpr bool TEST_MASK(Bitmap a, Bitmap b) { return (a.value() & b.value()) != 0; }
