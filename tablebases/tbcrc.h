#pragma once
// The checksum of compressed table files: the reflected CRC-32 register
// update with initial value 0 and no final inversion, over the complement of
// every byte. The header check of every compressed file and the optional
// block checks use it.

#include <array>
#include <cstddef>
#include <cstdint>

// The 256-entry table; entry i is the usual CRC-32 table's entry 255 - i.
const std::array<uint32_t, 256>& tbCrcTable();

uint32_t CRC32(const uint8_t* bytes, size_t count);
