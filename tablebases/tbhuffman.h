#pragma once
// The canonical Huffman codes of compressed table files: the decode table
// (a direct part indexed by the next k bits, then a tree of node pairs for
// longer codes) and the two forms of stored code lengths. The header parse
// builds the 1024-symbol code of a file with them; the block decoder and the
// length reader decode symbols through decodeTbSymbol.

#include <cstdint>

#include "tablebases/tbbitreader.h"

// Entries of a decode table for count symbols and k lookup bits.
constexpr int tbDecodeTableSize(int count, int k) { return (1 << k) + 2 * count; }

// Fills table (tbDecodeTableSize(count, k) entries) for the code with these
// lengths: a direct entry holds symbol * 32 + length, or minus the index of
// a node pair; a tree entry holds a symbol or minus the next pair's index.
int huffman_decode_create(int16_t* table, const uint8_t* lengths, int count, int k);

// Reads count code lengths from reader: an all-zero bit, then the direct
// form (up to 128 lengths) or the form coded with two 64-symbol codes.
int huffman_read_length(TbBitReader& reader, uint8_t* lengths, int count);

// The next symbol of a stream coded with table (k lookup bits).
inline int decodeTbSymbol(const int16_t* table, int k, TbBitReader& reader) {
  int entry = table[reader.peek(k)];
  if (entry >= 0) {
    reader.skip(entry & 31);
    return entry >> 5;
  }
  reader.skip(k);
  do {
    entry = table[-entry + static_cast<int>(reader.peek(1))];
    reader.skip(1);
  } while (entry < 0);
  return entry;
}
