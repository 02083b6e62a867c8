/*
 * Turns the stored code lengths of a canonical Huffman code into the lookup table that
 * decodeTbSymbol walks. huffman_read_length unpacks the lengths, and for long lists it first
 * builds two small codes with huffman_decode_create to read them. That function checks the lengths
 * before it writes the table; a nonzero return from either is an error code.
 */
#include "tablebases/tbhuffman.h"

#include <algorithm>
#include <array>

#include "tablebases/tbdecodeerror.h"

namespace {

constexpr int kMaxLength = 31;
constexpr int kDirectFormMax = 128;
constexpr int kMetaSymbols = 64;
constexpr int kMetaBits = 8;
constexpr int kMetaTableSize = tbDecodeTableSize(kMetaSymbols, kMetaBits);
constexpr int16_t kUnset = INT16_MIN;

using LengthCounts = std::array<int, kMaxLength + 1>;

// Going from the longest codes up, the codes of each length must pair up
// into one root.
int checkComplete(const LengthCounts& counts) {
  // Lengths 1, 2, 2 pass: the two codes of length 2 join into one node, which with the code of
  // length 1 makes two, and these join into the root.
  int64_t nodes = 0;
  for (int length = kMaxLength; length >= 1; --length) {
    nodes += counts[length];
    if (nodes % 2 != 0) return tbcode::kCodeOverfull;
    nodes /= 2;
  }
  return nodes == 1 ? tbcode::kOk : tbcode::kCodeIncomplete;
}

// Follows the low bits of a long code below its direct entry, making node
// pairs where none exist yet, and puts the symbol at the leaf.
void placeLongCode(int16_t* table, int& nextPair, int entry, uint32_t code, int extraBits,
                   int symbol) {
  // With k = 2 and no pairs yet, code 1101 starts at entry 3, which becomes -4; bit 0 leads to
  // slot 4, which becomes -6, and bit 1 ends at slot 7.
  int16_t* slot = &table[entry];
  for (int bit = extraBits - 1; bit >= 0; --bit) {
    if (*slot == kUnset) {
      *slot = static_cast<int16_t>(-nextPair);
      nextPair += 2;
    }
    slot = &table[-*slot + static_cast<int>((code >> bit) & 1)];
  }
  *slot = static_cast<int16_t>(symbol);
}

int readDirectForm(TbBitReader& reader, uint8_t* lengths, int count) {
  int width = static_cast<int>(reader.read(5));
  for (int i = 0; i < count;) {
    uint32_t length = reader.read(width);
    lengths[i++] = static_cast<uint8_t>(length);
    if (length != 0) continue;
    // Four bits after a zero length count the further zeros, so 0 then 3 stands for four zeros.
    int zeros = static_cast<int>(reader.read(4));
    if (zeros > count - i) return tbcode::kLengthsZeroRun;
    std::fill_n(lengths + i, zeros, 0);
    i += zeros;
  }
  return tbcode::kOk;
}

// A run-length symbol r: r + 2 below 32, else 33 + 2^(r - 32) plus r - 32 bits.
int64_t runLength(int symbol, TbBitReader& reader) {
  // Symbol 31 gives 33, 32 gives 34, and 33 reads one bit for 35 or 36, so the ranges join without
  // a gap.
  if (symbol < 32) return symbol + 2;
  int bits = symbol - 32;
  return 33 + (int64_t{1} << bits) + reader.read(bits);
}

int readCodedForm(TbBitReader& reader, uint8_t* lengths, int count) {
  uint8_t meta[2 * kMetaSymbols];
  // 128 lengths still fit the direct form, so this call cannot lead back here.
  if (int code = huffman_read_length(reader, meta, 2 * kMetaSymbols)) return code;
  int16_t values[kMetaTableSize];
  int16_t runs[kMetaTableSize];
  if (int code = huffman_decode_create(values, meta, kMetaSymbols, kMetaBits)) return code;
  if (int code = huffman_decode_create(runs, meta + kMetaSymbols, kMetaSymbols, kMetaBits)) {
    return code;
  }
  for (int i = 0; i < count && !reader.overrun();) {
    int symbol = decodeTbSymbol(values, kMetaBits, reader);
    // Symbols below 32 are lengths; 32 to 63 repeat the length symbol - 32 as often as a run
    // symbol says.
    if (symbol < 32) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    int64_t run = runLength(decodeTbSymbol(runs, kMetaBits, reader), reader);
    if (run > count - i) return tbcode::kLengthsRepeatRun;
    std::fill_n(lengths + i, run, static_cast<uint8_t>(symbol - 32));
    i += static_cast<int>(run);
  }
  return tbcode::kOk;
}

}  // namespace

int huffman_decode_create(int16_t* table, const uint8_t* lengths, int count, int k) {
  LengthCounts counts{};
  int single = -1;
  for (int symbol = 0; symbol < count; ++symbol) {
    if (lengths[symbol] > kMaxLength) return tbcode::kCodeLength;
    ++counts[lengths[symbol]];
    if (lengths[symbol] != 0) single = symbol;
  }
  int direct = 1 << k;
  int used = count - counts[0];
  if (used <= 1) {
    // No code reads no bits and gives symbol 0; a lone code gives its symbol.
    if (used == 1 && lengths[single] != 1) return tbcode::kCodeSingle;
    std::fill_n(table, direct, static_cast<int16_t>(used == 1 ? single << 5 : 0));
    return tbcode::kOk;
  }
  if (int code = checkComplete(counts)) return code;

  // Canonical codes: consecutive within a length, shorter lengths first.
  std::array<uint32_t, kMaxLength + 2> next{};
  for (int length = 1; length <= kMaxLength; ++length) {
    // Lengths 1, 2, 2 give next[2] = (0 + 1) * 2, so the codes are 0, 10 and 11.
    next[length + 1] = (next[length] + counts[length]) << 1;
  }
  std::fill_n(table, tbDecodeTableSize(count, k), kUnset);
  int nextPair = direct;
  for (int symbol = 0; symbol < count; ++symbol) {
    int length = lengths[symbol];
    if (length == 0) continue;
    uint32_t code = next[length]++;
    if (length <= k) {
      // With k = 3, code 10 fills entries 4 and 5, since the third bit belongs to the next symbol.
      int first = static_cast<int>(code << (k - length));
      std::fill_n(table + first, 1 << (k - length), static_cast<int16_t>(symbol << 5 | length));
    } else {
      placeLongCode(table, nextPair, static_cast<int>(code >> (length - k)), code, length - k,
                    symbol);
    }
  }
  return tbcode::kOk;
}

int huffman_read_length(TbBitReader& reader, uint8_t* lengths, int count) {
  int code = tbcode::kOk;
  if (reader.read(1) == 1) {
    std::fill_n(lengths, count, 0);
  } else if (count <= kDirectFormMax) {
    code = readDirectForm(reader, lengths, count);
  } else {
    code = readCodedForm(reader, lengths, count);
  }
  // The coded form stops early on an overrun and still reports kOk, so the unfilled lengths are
  // refused here.
  if (code == tbcode::kOk && reader.overrun()) code = tbcode::kLengthsOverrun;
  return code;
}
