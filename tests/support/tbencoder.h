#pragma once
// Test-only writer of compressed table files: cuts plain table bytes into
// blocks, packs each with literals and matches over the 24 header distances
// (following the decoder's overlap rule), codes the symbols with one of
// several code forms, and writes the header with its checksums. The image is
// kept in parts so that tests can damage one field and write the file again.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tbtest {

enum class TbCodeForm {
  Frequencies,   // a Huffman code of the symbols used
  AllZero,       // no code: all-zero blocks decode without input, others are stored
  SingleSymbol,  // one code of length 1: blocks of that byte decode without input
  Flat10,        // every symbol 10 bits long
};

inline constexpr std::array<uint32_t, 24> kTestDistances = {
    1,  2,  3,   4,   5,   6,   7,   8,    12,   16,   24, 32,
    48, 64, 100, 128, 256, 512, 999, 1024, 4096, 8191, 0,  0};  // two unused slots

struct TbEncodeOptions {
  TbCodeForm code = TbCodeForm::Frequencies;
  bool storeAll = false;  // every block stored unchanged
  bool useMatches = true;
  bool everySymbol = false;  // Frequencies: every symbol gets a code, rare ones long
  uint8_t singleByte = 0;    // SingleSymbol: the byte
  int blockLog = 13;
  std::array<uint32_t, 24> distances = kTestDistances;
};

// A compressed file in parts; serializeTbImage writes it.
struct TbImage {
  std::string banner;                   // 64 bytes
  std::optional<int64_t> headerLength;  // replaces the computed H
  std::optional<uint32_t> blockCount;   // replaces the number of blocks
  uint8_t blockLog = 13;
  uint8_t distanceCount = 24;
  uint32_t magic = 0x004001F5;
  std::vector<uint32_t> checksums;   // unpacked and packed checksum of each block
  std::vector<uint32_t> sizeFields;  // packed sizes, then the last block's size
  std::array<uint32_t, 24> distances{};
  std::vector<uint8_t> lengthSection;  // the code lengths as stored
  std::vector<std::vector<uint8_t>> blocks;
  bool sealHeader = true;  // write the header's true checksum
  int longestCode = 0;     // of the main code, for tests that need long codes
  int storedBlocks = 0;
};

// Most-significant-bit-first writer, the last byte filled up with zeros.
class BitWriter {
 public:
  void put(uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
      ++count_;
    }
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t count_ = 0;
};

// Code lengths of a Huffman code for these weights (0: no code), at most 31
// long: weights are halved until the code fits.
std::vector<int> huffmanLengths(std::vector<uint64_t> weights);

// Canonical codes of RFC 1951 for these lengths.
std::vector<uint32_t> canonicalCodes(const std::vector<int>& lengths);

// Code lengths in the direct form (up to 128 of them), all-zero bit first.
void writeDirectLengths(BitWriter& out, const std::vector<int>& lengths);

// The header's code-length section for the 1024 lengths of a main code, in
// the coded form (length values and runs coded with two 64-symbol codes).
std::vector<uint8_t> writeLengthSection(const std::vector<int>& lengths);

// 58 printable characters, CR LF and four zero bytes.
const std::string& testBanner();

TbImage encodeTbImage(std::span<const uint8_t> plain, const TbEncodeOptions& options = {});
std::vector<uint8_t> serializeTbImage(const TbImage& image);
std::vector<uint8_t> encodeTbFile(std::span<const uint8_t> plain,
                                  const TbEncodeOptions& options = {});

// Byte offset of the header's code-length section in a serialized image.
size_t lengthSectionOffset(const TbImage& image);

// Table-like bytes: long draws, runs of win and loss values, and a stretch of
// noise that does not compress; deterministic in seed.
std::vector<uint8_t> tableLikeBytes(size_t count, uint32_t seed);

}  // namespace tbtest
