/*
 * Loads the first four bytes as the window and splits wide reads: read(20) takes 16 bits, shifts
 * them left by 4 and ors in the last 4.
 */
#include "tablebases/tbbitreader.h"

TbBitReader::TbBitReader(const uint8_t* data, size_t limit)
    : data_(data),
      limit_(limit),
      pos_(4),
      window_(uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3]),
      count_(16) {}

uint32_t TbBitReader::read(int k) {
  if (k > 16) {
    uint32_t high = read(16);
    return high << (k - 16) | read(k - 16);
  }
  // peek(0) would shift a 32-bit value by 32, which is undefined.
  if (k == 0) return 0;
  uint32_t value = peek(k);
  skip(k);
  return value;
}
