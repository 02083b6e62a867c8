// The building blocks of the compressed-file decoder: the checksum variant,
// the most-significant-bit-first reader, the canonical Huffman decode table
// and the two forms of stored code lengths.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tablebases/tbbitreader.h"
#include "tablebases/tbcrc.h"
#include "tablebases/tbdecodeerror.h"
#include "tablebases/tbhuffman.h"
#include "tests/support/tbencoder.h"

namespace {

using tbtest::BitWriter;

uint32_t crcOf(const std::string& text) {
  return CRC32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The textbook bitwise reflected CRC-32 register, initial value 0, no final
// inversion.
uint32_t usualRegister(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return crc;
}

// The empty text must give 0. The two table entries show the variant: 0x2D02EF8D, which the usual
// CRC-32 table holds at index 255, stands at index 0, and the usual table's 0 at index 0 stands at
// 255.
TEST(TbCrc, CheckValues) {
  EXPECT_EQ(crcOf("abc"), 0xCADBBEC2u);
  EXPECT_EQ(crcOf("123456789"), 0x20D421B6u);
  EXPECT_EQ(crcOf(""), 0u);
  EXPECT_EQ(tbCrcTable()[0], 0x2D02EF8Du);
  EXPECT_EQ(tbCrcTable()[255], 0u);
}

// A table in reversed index order gives for a byte b what the usual one gives for 255 - b, its
// complement. So the plain register over the complemented bytes must reach the same value.
TEST(TbCrc, IsTheUsualRegisterOverComplementedBytes) {
  std::vector<uint8_t> bytes = tbtest::tableLikeBytes(3000, 5);
  std::vector<uint8_t> complement(bytes);
  for (uint8_t& byte : complement) byte = static_cast<uint8_t>(~byte);
  EXPECT_EQ(CRC32(bytes.data(), bytes.size()), usualRegister(complement));
}

TEST(TbBitReader, ReadsFieldsOfEveryWidthMostSignificantBitFirst) {
  BitWriter out;
  std::vector<std::pair<uint32_t, int>> fields;
  for (int width = 0; width <= 31; ++width) {
    // Width 0 is kept apart because shifting a 32-bit value by 32 is undefined. Otherwise the
    // product wraps modulo 2^32 and its top bits are kept: for width 1, 0x5A5A5A5A * 2 =
    // 0xB4B4B4B4, shifted right by 31, gives 1.
    uint32_t value = width == 0 ? 0 : (0x5A5A5A5Au * (width + 1)) >> (32 - width);
    fields.push_back({value, width});
    out.put(value, width);
  }
  std::vector<uint8_t> bytes = out.bytes();
  size_t limit = bytes.size();
  // The limit is taken before the buffer grows: the reader may fetch up to kLookAhead bytes beyond
  // the stream, and those bytes must exist but not count as stream.
  bytes.resize(limit + TbBitReader::kLookAhead);
  TbBitReader reader(bytes.data(), limit);
  for (auto [value, width] : fields) EXPECT_EQ(reader.read(width), value) << "width " << width;
  EXPECT_FALSE(reader.overrun());
}

TEST(TbBitReader, OverrunStartsAtTheFirstBitPastTheStream) {
  for (size_t limit : {0u, 1u, 2u, 3u, 7u}) {
    // Exactly the readable bytes, so any fetch beyond them is an ASan report.
    std::vector<uint8_t> bytes(limit + TbBitReader::kLookAhead, 0xFF);
    TbBitReader reader(bytes.data(), limit);
    // Using up the stream exactly is allowed. With limit 0 this loop does nothing, and the single
    // skip after it is already too much.
    for (size_t bit = 0; bit < 8 * limit; ++bit) reader.skip(1);
    EXPECT_FALSE(reader.overrun()) << limit;
    reader.skip(1);
    EXPECT_TRUE(reader.overrun()) << limit;
    for (int more = 0; more < 100; ++more) reader.skip(16);
    EXPECT_TRUE(reader.overrun());
    EXPECT_EQ(reader.peek(16), 0u);
  }
}

// Decodes every symbol of a code written with the canonical codes.
void expectRoundTrip(const std::vector<int>& lengths, int k) {
  int count = static_cast<int>(lengths.size());
  std::vector<uint8_t> bytes(lengths.begin(), lengths.end());
  std::vector<int16_t> table(tbDecodeTableSize(count, k));
  // The ASSERT macros return from this helper alone, so a failure here does not stop the calling
  // test from going on to its next case.
  ASSERT_EQ(huffman_decode_create(table.data(), bytes.data(), count, k), 0);
  std::vector<uint32_t> codes = tbtest::canonicalCodes(lengths);
  BitWriter out;
  std::vector<int> symbols;
  for (int round = 0; round < 2; ++round) {
    for (int s = count - 1; s >= 0; --s) {
      if (lengths[s] == 0) continue;
      out.put(codes[s], lengths[s]);
      symbols.push_back(s);
    }
  }
  std::vector<uint8_t> stream = out.bytes();
  size_t limit = stream.size();
  stream.resize(limit + TbBitReader::kLookAhead);
  TbBitReader reader(stream.data(), limit);
  for (int expected : symbols) ASSERT_EQ(decodeTbSymbol(table.data(), k, reader), expected);
  EXPECT_FALSE(reader.overrun());
}

TEST(TbHuffman, CanonicalCodesDecodeThroughTheDirectTableAndTheTree) {
  // Lengths 1 to 31 and a second 31: the deepest complete code there is.
  std::vector<int> deepest;
  // 1/2 + 1/4 + ... + 2^-31 falls short of 1 by 2^-31, which the second code of length 31 fills.
  for (int length = 1; length <= 31; ++length) deepest.push_back(length);
  deepest.push_back(31);
  std::vector<uint64_t> skewed(1024, 1);
  // Forty symbols weigh up to 2^19 against 1 for the others, which pushes the light ones deep into
  // the tree. The check below makes sure that some codes are longer than the 13 bits of the direct
  // table; otherwise the case would not reach the tree.
  for (int s = 0; s < 40; ++s) skewed[s * 7] = uint64_t{1} << (s % 20);
  std::vector<int> fromWeights = tbtest::huffmanLengths(skewed);
  ASSERT_GT(*std::max_element(fromWeights.begin(), fromWeights.end()), 13);
  struct Case {
    std::vector<int> lengths;
    int k;
  };
  for (const Case& c : {Case{std::vector<int>(1024, 10), 13}, Case{deepest, 13}, Case{deepest, 8},
                        Case{fromWeights, 13}, Case{{2, 2, 2, 3, 3}, 8}, Case{{1, 0, 0, 1}, 8}}) {
    SCOPED_TRACE(c.lengths.size());
    expectRoundTrip(c.lengths, c.k);
  }
}

TEST(TbHuffman, DegenerateCodesReadNoBits) {
  struct Case {
    std::vector<uint8_t> lengths;
    int16_t entry;
  };
  for (const Case& c :
       {Case{std::vector<uint8_t>(64, 0), 0}, Case{{0, 0, 0, 1, 0, 0, 0, 0}, 3 << 5}}) {
    // 99 is neither expected entry, so an entry the builder left unwritten shows. An entry holds
    // the symbol above five low bits, here 3 << 5 = 96 for symbol 3; the low bits are 0 since the
    // code takes none from the stream.
    std::vector<int16_t> table(tbDecodeTableSize(static_cast<int>(c.lengths.size()), 8), 99);
    ASSERT_EQ(huffman_decode_create(table.data(), c.lengths.data(),
                                    static_cast<int>(c.lengths.size()), 8),
              0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], c.entry);
    uint8_t stream[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // With a limit of 0 a single consumed bit would count as an overrun, which is how the test
    // sees that none was taken.
    TbBitReader reader(stream, 0);
    EXPECT_EQ(decodeTbSymbol(table.data(), 8, reader), c.entry >> 5);
    EXPECT_FALSE(reader.overrun());
  }
}

TEST(TbHuffman, InvalidCodesAreRefused) {
  struct Case {
    std::vector<uint8_t> lengths;
    int code;
  };
  // The result does not follow from the sum of 2^-length alone: {1, 2} with 3/4 and {1, 2, 2, 2}
  // with 5/4 give the same code, while {1, 1, 1, 1} with 2 gives another. A lone code must have
  // length 1, and 32 is already too long.
  const Case cases[] = {
      {{1, 32}, tbcode::kCodeLength},        {{0, 2, 0}, tbcode::kCodeSingle},
      {{1, 2, 2, 2}, tbcode::kCodeOverfull}, {{1, 2}, tbcode::kCodeOverfull},
      {{2, 2}, tbcode::kCodeOverfull},       {{1, 1, 1, 1}, tbcode::kCodeIncomplete},
      {{31, 31}, tbcode::kCodeOverfull},
  };
  for (const Case& c : cases) {
    int count = static_cast<int>(c.lengths.size());
    std::vector<int16_t> table(tbDecodeTableSize(count, 8));
    EXPECT_EQ(huffman_decode_create(table.data(), c.lengths.data(), count, 8), c.code);
  }
}

// Reads count lengths from the written bits with a section of exactly their size.
int readLengths(const BitWriter& out, std::vector<uint8_t>& lengths) {
  std::vector<uint8_t> stream = out.bytes();
  size_t limit = stream.size();
  stream.resize(limit + TbBitReader::kLookAhead);
  TbBitReader reader(stream.data(), limit);
  return huffman_read_length(reader, lengths.data(), static_cast<int>(lengths.size()));
}

TEST(TbCodeLengths, DirectFormWithZeroRuns) {
  std::vector<int> lengths(100, 0);
  for (int i : {0, 1, 2, 40, 41, 99}) lengths[i] = 1 + i % 9;
  BitWriter out;
  tbtest::writeDirectLengths(out, lengths);
  std::vector<uint8_t> read(100, 0xAA);
  ASSERT_EQ(readLengths(out, read), 0);
  EXPECT_EQ(std::vector<int>(read.begin(), read.end()), lengths);
}

TEST(TbCodeLengths, AllZeroBit) {
  BitWriter out;
  out.put(1, 1);
  std::vector<uint8_t> read(1024, 0xAA);
  ASSERT_EQ(readLengths(out, read), 0);
  EXPECT_EQ(read, std::vector<uint8_t>(1024, 0));
}

TEST(TbCodeLengths, CodedFormRoundTrip) {
  std::vector<uint64_t> weights(1024, 0);
  for (int s = 0; s < 1024; s += 3) weights[s] = 1 + (s * 37) % 1000;
  std::vector<int> lengths = tbtest::huffmanLengths(weights);
  // Clearing these leaves the code incomplete, which does not matter here: the lengths are only
  // read back, and no decode table is built from them.
  for (int i = 500; i < 900; ++i) lengths[i] = 0;  // a run long enough for extra bits
  std::vector<uint8_t> section = tbtest::writeLengthSection(lengths);
  size_t limit = section.size();
  section.resize(limit + TbBitReader::kLookAhead);
  TbBitReader reader(section.data(), limit);
  std::vector<uint8_t> read(1024);
  ASSERT_EQ(huffman_read_length(reader, read.data(), 1024), 0);
  EXPECT_EQ(std::vector<int>(read.begin(), read.end()), lengths);
}

// The 128 lengths of two length codes: value symbols 5 and 32 (repeat
// length 0) of one bit each, and the lone run symbol given.
void putLengthCodes(BitWriter& out, int runSymbol) {
  // The first 64 entries belong to the value code, the other 64 to the run code. Symbol 5 gets the
  // bit 0 and symbol 32 the bit 1, as canonical codes go in symbol order; the run symbol, alone in
  // its code, is read without any bits.
  std::vector<int> meta(128, 0);
  meta[5] = 1;
  meta[32] = 1;
  meta[64 + runSymbol] = 1;
  out.put(0, 1);
  tbtest::writeDirectLengths(out, meta);
}

TEST(TbCodeLengths, RunsPastTheEndAreRefused) {
  struct Case {
    const char* name;
    int count;
    int runSymbol;
    int runBits;
    int code;
  };
  const Case cases[] = {
      {"run of 289 or more in 200 lengths", 200, 40, 8, tbcode::kLengthsRepeatRun},
      {"run symbol 63, 2^31 and more", 1024, 63, 31, tbcode::kLengthsRepeatRun},
      {"run symbol 62", 1024, 62, 30, tbcode::kLengthsRepeatRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter out;
    putLengthCodes(out, c.runSymbol);
    out.put(1, 1);  // repeat length 0; the run symbol takes no bits
    // All extra bits are ones: for 8 bits the shift by 23 leaves 0xFF, for 31 bits the full
    // 0x7FFFFFFF stays. A run of 2^31 or more does not fit a signed 32-bit count, yet it must be
    // refused like the short one.
    out.put(0x7FFFFFFF >> (31 - c.runBits), c.runBits);
    std::vector<uint8_t> read(static_cast<size_t>(c.count));
    EXPECT_EQ(readLengths(out, read), c.code);
  }
  BitWriter zeros;
  zeros.put(0, 1);
  // After the 0 bit, five bits give the width of each length, here 3. The length 0 then brings a
  // four-bit count of further zeros: 1 + 15 = 16 entries for a list of 10.
  zeros.put(3, 5);
  zeros.put(0, 3);
  zeros.put(15, 4);  // a length 0 and 15 more zeros in 10 lengths
  std::vector<uint8_t> ten(10);
  EXPECT_EQ(readLengths(zeros, ten), tbcode::kLengthsZeroRun);
}

TEST(TbCodeLengths, LengthsPastTheirSectionAreRefused) {
  BitWriter out;
  out.put(0, 1);
  out.put(4, 5);
  for (int i = 0; i < 20; ++i) out.put(7, 4);  // 20 of 100 lengths, then the section ends
  std::vector<uint8_t> read(100);
  EXPECT_EQ(readLengths(out, read), tbcode::kLengthsOverrun);
  BitWriter coded;
  putLengthCodes(coded, 0);
  for (int i = 0; i < 10; ++i) coded.put(0, 1);  // ten lengths of 5 out of 1024
  std::vector<uint8_t> many(1024);
  EXPECT_EQ(readLengths(coded, many), tbcode::kLengthsOverrun);
}

}  // namespace
