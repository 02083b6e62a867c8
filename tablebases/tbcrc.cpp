/*
 * Computes a CRC-32 variant from a table built at compile time. Entry 255 shows the inverted test:
 * all eight bits shifted out are 1, so nothing is XORed and the entry is 0. An empty input gives
 * 0.
 */
#include "tablebases/tbcrc.h"

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;

// The shifted-out bit is tested for 0, the opposite of the usual table.
constexpr std::array<uint32_t, 256> buildTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int step = 0; step < 8; ++step)
      value = (value & 1) ? value >> 1 : (value >> 1) ^ kPolynomial;
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = buildTable();

}  // namespace

const std::array<uint32_t, 256>& tbCrcTable() { return kTable; }

uint32_t CRC32(const uint8_t* bytes, size_t count) {
  uint32_t crc = 0;
  for (size_t i = 0; i < count; ++i) crc = (crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF];
  return crc;
}
