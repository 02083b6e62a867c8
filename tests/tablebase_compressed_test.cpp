// Compressed table files: every form of the test encoder reads back to the
// plain bytes, block by block and in resumed steps; damaged files are
// refused at open or when a block is decoded, never read out of bounds; the
// fatal lines and the entry counts that discovery takes from a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tablebases/tbcompressednames.h"
#include "tablebases/tbcrc.h"
#include "tablebases/tbdecode.h"
#include "tablebases/tbdecodeerror.h"
#include "tests/support/tbencoder.h"
#include "tests/support/tbfixtures.h"

namespace {

using tbtest::TbCodeForm;
using tbtest::TbEncodeOptions;
using tbtest::TbImage;

std::vector<uint8_t> constantBytes(size_t count, uint8_t value) {
  return std::vector<uint8_t>(count, value);
}

// A pattern of 100 bytes repeated: after the first 100 bytes of each block
// one match as long as the rest of the block, cut at its end by the encoder.
std::vector<uint8_t> repeatedPattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i % 100) * 7 % 97);
  return bytes;
}

struct RoundTrip {
  const char* name;
  std::vector<uint8_t> plain;
  TbEncodeOptions options;
};

// The position in the list counts: TheFormsExerciseWhatTheyClaim picks cases 0 to 5 and 7 by
// index, so new cases belong at the end. An empty {} for the options means the encoder's defaults.
std::vector<RoundTrip> roundTrips() {
  std::vector<uint8_t> zerosWithNoise = constantBytes(3 * 8192 + 100, 0);
  zerosWithNoise[8192 + 5] = 9;  // that block cannot use the all-zero code
  TbEncodeOptions stored, allZero, single, flat, deep, literals, smallBlocks;
  stored.storeAll = true;
  allZero.code = TbCodeForm::AllZero;
  single.code = TbCodeForm::SingleSymbol;
  single.singleByte = 0x7F;
  flat.code = TbCodeForm::Flat10;
  deep.everySymbol = true;
  literals.useMatches = false;
  smallBlocks.blockLog = 9;
  return {
      {"huffman code from frequencies", tbtest::tableLikeBytes(5 * 8192 + 1234, 1), {}},
      {"blocks stored unchanged", tbtest::tableLikeBytes(2 * 8192 + 77, 2), stored},
      {"all-zero code", zerosWithNoise, allZero},
      {"single code of length 1", constantBytes(2 * 8192 + 3, 0x7F), single},
      {"flat 10-bit code", tbtest::tableLikeBytes(3 * 8192 + 5, 3), flat},
      {"codes longer than the direct table", tbtest::tableLikeBytes(4 * 8192, 4), deep},
      {"literals only", tbtest::tableLikeBytes(8192 + 10, 5), literals},
      {"long matches cut at block ends", repeatedPattern(4 * 8192 + 4000), {}},
      {"whole last block", constantBytes(2 * 8192, 0), {}},
      {"one byte", constantBytes(1, 3), {}},
      {"blocks of 512 bytes", tbtest::tableLikeBytes(20000, 6), smallBlocks},
  };
}

TEST(TbCompressed, EveryFormReadsBackToThePlainBytes) {
  for (const RoundTrip& c : roundTrips()) {
    SCOPED_TRACE(c.name);
    TbImage image = tbtest::encodeTbImage(c.plain, c.options);
    std::vector<uint8_t> file = tbtest::serializeTbImage(image);
    for (int checksums : {0, 1}) {
      tbtest::TbDecodeResult result = tbtest::decodeTbBytes(file, checksums);
      ASSERT_EQ(result.openCode, 0);
      ASSERT_EQ(result.blockCode, 0);
      EXPECT_EQ(result.bytes, c.plain);
    }
  }
}

// A round trip also passes when the encoder falls back to another form, so this test checks that
// the chosen cases really hold the stored blocks, short codes, long codes or long matches they are
// named for.
TEST(TbCompressed, TheFormsExerciseWhatTheyClaim) {
  std::vector<RoundTrip> cases = roundTrips();
  TbImage packed = tbtest::encodeTbImage(cases[0].plain, cases[0].options);
  EXPECT_GT(packed.storedBlocks, 0);  // the noise
  EXPECT_LT(packed.storedBlocks, static_cast<int>(packed.blocks.size()));
  TbImage stored = tbtest::encodeTbImage(cases[1].plain, cases[1].options);
  EXPECT_EQ(stored.storedBlocks, static_cast<int>(stored.blocks.size()));
  TbImage allZero = tbtest::encodeTbImage(cases[2].plain, cases[2].options);
  // Only the block with the byte 9 is stored. The length section 0x80 is one 1 bit, the mark for a
  // list of zeros, padded to a byte.
  EXPECT_EQ(allZero.storedBlocks, 1);
  EXPECT_EQ(allZero.lengthSection, std::vector<uint8_t>{0x80});
  TbImage single = tbtest::encodeTbImage(cases[3].plain, cases[3].options);
  EXPECT_EQ(single.longestCode, 1);
  // A lone symbol is decoded without taking bits, so 8192 bytes come out of a single packed byte.
  EXPECT_EQ(single.blocks[0].size(), 1u);
  EXPECT_EQ(tbtest::encodeTbImage(cases[4].plain, cases[4].options).longestCode, 10);
  EXPECT_GT(tbtest::encodeTbImage(cases[5].plain, cases[5].options).longestCode, 13);
  TbImage pattern = tbtest::encodeTbImage(cases[7].plain, cases[7].options);
  EXPECT_LT(pattern.blocks[1].size(), 200u);
}

// Decodes block index of file in steps of growing counts and returns the
// bytes, checking that each step leaves at least its count ready.
std::vector<uint8_t> decodeInSteps(const std::vector<uint8_t>& bytes, int index,
                                   const std::vector<int>& counts) {
  // The calls build on each other: open the file, allocate the state, give it the output slot,
  // read the packed block, then decode. The checks are EXPECT, since a fatal ASSERT can only be
  // used in functions that return void.
  tbtest::TbTempFile temp(bytes);
  std::unique_ptr<comp_file> file;
  EXPECT_EQ(comp_open_file(&file, temp.fd(), 0), 0);
  std::unique_ptr<comp_block> state;
  EXPECT_EQ(comp_alloc_block(&state, kTbBlockSize), 0);
  // The slot is larger than a block by kTbDecodeSlack, because a match may be copied in more bytes
  // than it needs and so write past the block's end.
  std::vector<uint8_t> slot(kTbBlockSize + kTbDecodeSlack);
  EXPECT_EQ(comp_init_block(state.get(), kTbBlockSize, slot.data()), 0);
  EXPECT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), index), 0);
  // A count is a position from the start of the block, not an amount to add to the step before.
  // Decoding may end up beyond it, hence the comparison with "at least".
  for (int count : counts) {
    EXPECT_EQ(comp_decode_and_check_crc(state.get(), file.get(), count, 0), 0);
    EXPECT_GE(state->outPos, count);
  }
  return std::vector<uint8_t>(slot.begin(), slot.begin() + state->size);
}

TEST(TbCompressed, ResumedDecodingGivesTheSameBlock) {
  for (const RoundTrip& c : roundTrips()) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = tbtest::encodeTbFile(c.plain, c.options);
    int blockSize = 1 << c.options.blockLog;
    // The block can be shorter than blockSize, as in the case of one byte; then no count from the
    // list below qualifies and the block is decoded in one step up to size.
    int size = std::min<int>(blockSize, static_cast<int>(c.plain.size()));
    std::vector<uint8_t> expected(c.plain.begin(), c.plain.begin() + size);
    // Counts that stop inside a literal run, a short match and a long match.
    std::vector<int> counts;
    for (int count : {1, 2, 17, 38, 100, 1000, 4097, 8191}) {
      if (count < size) counts.push_back(count);
    }
    counts.push_back(size);
    EXPECT_EQ(decodeInSteps(file, 0, counts), expected);
  }
}

TEST(TbCompressed, StoredBlocksAreCompleteAfterTheRead) {
  TbEncodeOptions stored;
  stored.storeAll = true;
  std::vector<uint8_t> plain = tbtest::tableLikeBytes(8192 + 500, 8);
  tbtest::TbTempFile temp(tbtest::encodeTbFile(plain, stored));
  std::unique_ptr<comp_file> file;
  ASSERT_EQ(comp_open_file(&file, temp.fd(), 0), 0);
  std::unique_ptr<comp_block> state;
  ASSERT_EQ(comp_alloc_block(&state, kTbBlockSize), 0);
  std::vector<uint8_t> slot(kTbBlockSize + kTbDecodeSlack);
  ASSERT_EQ(comp_init_block(state.get(), kTbBlockSize, slot.data()), 0);
  ASSERT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), 1), 0);
  EXPECT_EQ(state->size, 500);
  EXPECT_TRUE(std::equal(plain.begin() + 8192, plain.end(), slot.begin()));
  std::vector<uint8_t> before(slot);
  // The decode call still has to be accepted, here with the checksum compared, but must leave
  // every byte of the slot, slack included, as it was.
  EXPECT_EQ(comp_decode_and_check_crc(state.get(), file.get(), 500, 1), 0);
  EXPECT_EQ(slot, before);
}

TEST(TbCompressed, EntryCountsOfEightAndSixteenBitTables) {
  std::vector<uint8_t> plain = tbtest::tableLikeBytes(4 * 8192 + 2048, 9);
  tbtest::TbTempFile temp(tbtest::encodeTbFile(plain));
  std::unique_ptr<comp_file> file;
  ASSERT_EQ(comp_open_file(&file, temp.fd(), 0), 0);
  EXPECT_EQ(file->blockCount, 5);
  EXPECT_EQ(file->blockSize, 8192);
  EXPECT_EQ(file->lastBlockSize, 2048);
  // One-byte entries give the plain size, 4 * 8192 + 2048 = 34816; with two bytes to an entry it
  // is half of that, 17408.
  EXPECT_EQ(comp_entry_count(*file, false), 4u * 8192 + 2048);
  EXPECT_EQ(comp_entry_count(*file, true), 17408u);
}

TEST(TbCompressed, CallsWithoutTheirStateAreRefused) {
  std::vector<uint8_t> plain = tbtest::tableLikeBytes(8192 + 9, 10);
  tbtest::TbTempFile temp(tbtest::encodeTbFile(plain));
  std::unique_ptr<comp_file> file;
  ASSERT_EQ(comp_open_file(&file, temp.fd(), 0), 0);
  std::unique_ptr<comp_block> state;
  ASSERT_EQ(comp_alloc_block(&state, kTbBlockSize), 0);
  std::vector<uint8_t> slot(kTbBlockSize + kTbDecodeSlack);
  // Built directly and not by comp_alloc_block, so it lacks what that call sets up; it must be
  // refused like a null state.
  comp_block untagged;

  EXPECT_EQ(comp_open_file(nullptr, temp.fd(), 0), tbcode::kOpenNoOutput);
  EXPECT_EQ(comp_alloc_block(nullptr, kTbBlockSize), tbcode::kAllocNoOutput);
  EXPECT_EQ(comp_init_block(nullptr, kTbBlockSize, slot.data()), tbcode::kInitNoState);
  EXPECT_EQ(comp_read_block(nullptr, file.get(), temp.fd(), 0), tbcode::kReadState);
  EXPECT_EQ(comp_read_block(&untagged, file.get(), temp.fd(), 0), tbcode::kReadState);
  // Allocated but given no output buffer yet.
  EXPECT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), 0), tbcode::kReadState);
  EXPECT_EQ(comp_decode_and_check_crc(nullptr, file.get(), 1, 1), tbcode::kDecodeState);
  EXPECT_EQ(comp_decode_and_check_crc(&untagged, file.get(), 1, 1), tbcode::kDecodeState);

  ASSERT_EQ(comp_init_block(state.get(), kTbBlockSize, slot.data()), 0);
  // Nothing read since the initialisation: no count fits.
  EXPECT_EQ(comp_decode_and_check_crc(state.get(), file.get(), 1, 1), tbcode::kDecodeCount);
  EXPECT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), 2), tbcode::kReadIndex);
  EXPECT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), -1), tbcode::kReadIndex);
  ASSERT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), 1), 0);
  // Block 1 holds the 9 bytes left after 8192, so a count must be from 1 to 9. The refused calls
  // must leave the state usable, as the last call succeeds on it without another read.
  EXPECT_EQ(comp_decode_and_check_crc(state.get(), file.get(), 0, 0), tbcode::kDecodeCount);
  EXPECT_EQ(comp_decode_and_check_crc(state.get(), file.get(), 10, 0), tbcode::kDecodeCount);
  EXPECT_EQ(comp_decode_and_check_crc(state.get(), file.get(), 9, 0), 0);
}

TEST(TbCompressed, BlocksLargerThanTheBuffersAreRefused) {
  TbEncodeOptions big;
  // 2^14 = 16384 is a block size that opening accepts, so the size can be reported from the open
  // file. The state and the slot are made for kTbBlockSize bytes, so the refusal comes at the
  // read, before anything is decoded.
  big.blockLog = 14;
  tbtest::TbTempFile temp(tbtest::encodeTbFile(tbtest::tableLikeBytes(20000, 11), big));
  std::unique_ptr<comp_file> file;
  ASSERT_EQ(comp_open_file(&file, temp.fd(), 0), 0);
  EXPECT_EQ(file->blockSize, 16384);
  std::unique_ptr<comp_block> state;
  ASSERT_EQ(comp_alloc_block(&state, kTbBlockSize), 0);
  std::vector<uint8_t> slot(kTbBlockSize + kTbDecodeSlack);
  ASSERT_EQ(comp_init_block(state.get(), kTbBlockSize, slot.data()), 0);
  EXPECT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), 0), tbcode::kReadTooLarge);
}

// Fields of a bit stream: a value and its width.
using BitFields = std::vector<std::pair<uint32_t, int>>;

// A file whose first block is the given stream of the flat 10-bit code
// (every symbol written as its number), decoded up to count into a slot
// filled with 0xEE.
std::vector<uint8_t> decodeFlatStream(const BitFields& fields, int count) {
  TbEncodeOptions flat;
  flat.code = TbCodeForm::Flat10;
  // An encoded image supplies a consistent header; then block 0 is replaced. Its size field must
  // follow the new stream, or the block offsets would no longer fit the data. The checksums in the
  // image still belong to the old bytes, so the file is opened and decoded with checksums off.
  TbImage image = tbtest::encodeTbImage(constantBytes(8192, 1), flat);
  tbtest::BitWriter stream;
  for (auto [value, bits] : fields) stream.put(value, bits);
  image.blocks[0] = stream.bytes();
  image.sizeFields[0] = static_cast<uint32_t>(image.blocks[0].size());
  tbtest::TbTempFile temp(tbtest::serializeTbImage(image));
  std::unique_ptr<comp_file> file;
  EXPECT_EQ(comp_open_file(&file, temp.fd(), 0), 0);
  std::unique_ptr<comp_block> state;
  EXPECT_EQ(comp_alloc_block(&state, kTbBlockSize), 0);
  std::vector<uint8_t> slot(kTbBlockSize + kTbDecodeSlack, 0xEE);
  EXPECT_EQ(comp_init_block(state.get(), kTbBlockSize, slot.data()), 0);
  EXPECT_EQ(comp_read_block(state.get(), file.get(), temp.fd(), 0), 0);
  EXPECT_EQ(comp_decode_and_check_crc(state.get(), file.get(), count, 0), 0);
  return slot;
}

// The 10-bit symbol of a match over distance slot with length code lengthCode.
std::pair<uint32_t, int> matchSymbol(int slot, int lengthCode) {
  // The first 256 symbols are literal bytes; above them come 32 length codes for each distance
  // slot. Slot 9 with length code 15 is 256 + 288 + 15 = 559.
  return {256 + slot * 32 + lengthCode, 10};
}

TEST(TbCompressed, MatchesWriteUpTo15BytesPastTheEnd) {
  // Two literals, then a match of 1 byte over distance 2 (slot 1): 4 bytes
  // are read and written, so the byte behind the match is the source's.
  std::vector<uint8_t> shortMatch = decodeFlatStream({{'a', 10}, {'b', 10}, matchSymbol(1, 0)}, 3);
  EXPECT_EQ(std::string(shortMatch.begin(), shortMatch.begin() + 4), "abab");

  // 17 literals, then a match of 16 bytes over distance 16 (slot 9; length
  // code 15 and one extra bit) starting one byte before the end position.
  BitFields fields;
  for (uint32_t i = 1; i <= 17; ++i) fields.push_back({i, 10});
  fields.push_back(matchSymbol(9, 15));
  fields.push_back({0, 1});
  // The literal at position p is p + 1. The match copies positions 1 to 16 onto 17 to 32, so byte
  // 17 becomes 2, which is i - 15. With the end at 18, the bytes 18 to 32 are the 15 past it, and
  // byte 33 must keep its fill value.
  std::vector<uint8_t> longMatch = decodeFlatStream(fields, 18);
  for (int i = 17; i < 33; ++i) EXPECT_EQ(longMatch[i], i - 15) << i;
  EXPECT_EQ(longMatch[33], 0xEE);
}

// A damaged file: how the image is changed, and the codes of the open and of
// the first failing block (0 when that step passes).
struct Damage {
  const char* name;
  // Changes the image before it is serialized, so the header checksum covers the damage unless the
  // change clears sealHeader. That way a case reaches the check it is meant for and does not stop
  // at the checksum.
  std::function<void(TbImage&)> change;
  int openCode;
  int blockCode;
  int checksums = 0;
};

// Zeros, table-like bytes and zeros again: the first match is at byte 1
// with distance 1, and the last block ends inside a long match.
std::vector<uint8_t> pluckedPlain() {
  // 3000 + 16384 + 2000 = 21384 bytes make two whole blocks and a last one of 5000. The damage
  // cases depend on this: they index block 1 and size field 2, and the closing zeros are what runs
  // past the end when the last block is shortened.
  std::vector<uint8_t> plain = constantBytes(3000, 0);
  std::vector<uint8_t> rest = tbtest::tableLikeBytes(2 * 8192, 12);
  plain.insert(plain.end(), rest.begin(), rest.end());
  plain.resize(plain.size() + 2000, 0);
  return plain;
}

TEST(TbCompressed, DamagedFilesAreRefused) {
  const Damage cases[] = {
      {"banner character not printable", [](TbImage& i) { i.banner[10] = '\t'; },
       tbcode::kOpenBanner, 0},
      {"banner without CR LF", [](TbImage& i) { i.banner[58] = ' '; }, tbcode::kOpenBanner, 0},
      {"banner without its zero bytes", [](TbImage& i) { i.banner[63] = 1; }, tbcode::kOpenBanner,
       0},
      {"block-size log 17", [](TbImage& i) { i.blockLog = 17; }, tbcode::kOpenBlockLog, 0},
      {"header length 83", [](TbImage& i) { i.headerLength = 83; }, tbcode::kOpenBlockLog, 0},
      {"header length negative", [](TbImage& i) { i.headerLength = 0x80000000u; },
       tbcode::kOpenBlockLog, 0},
      {"23 distances", [](TbImage& i) { i.distanceCount = 23; }, tbcode::kOpenDistanceCount, 0},
      {"format word", [](TbImage& i) { i.magic = 0x004001F6; }, tbcode::kOpenMagic, 0},
      {"zero blocks", [](TbImage& i) { i.blockCount = 0; }, tbcode::kOpenBlockCount, 0},
      {"2^32 - 1 blocks", [](TbImage& i) { i.blockCount = 0xFFFFFFFFu; }, tbcode::kOpenSections, 0},
      {"2^29 blocks", [](TbImage& i) { i.blockCount = 1u << 29; }, tbcode::kOpenSections, 0},
      {"a thousand blocks more than the header holds",
       [](TbImage& i) { i.blockCount = static_cast<uint32_t>(i.blocks.size() + 1000); },
       tbcode::kOpenSections, 0},
      {"header length past the file", [](TbImage& i) { i.headerLength = 0x7FFFFFFF; },
       tbcode::kOpenShortHeader, 0},
      {"header checksum", [](TbImage& i) { i.sealHeader = false; }, tbcode::kOpenHeaderCrc, 0},
      {"header checksum, with block checksums", [](TbImage& i) { i.sealHeader = false; },
       tbcode::kOpenHeaderCrc, 0, 1},
      {"packed size past the file", [](TbImage& i) { i.sizeFields[2] = 8000; },
       tbcode::kOpenOffsets, 0},
      {"code lengths past their section",
       [](TbImage& i) { i.lengthSection = std::vector<uint8_t>(3, 0); }, tbcode::kOpenLengths, 0},
      {"code lengths with a zero run past the end",
       [](TbImage& i) {
         tbtest::BitWriter out;
         out.put(0, 1);  // the coded form's own length codes in the direct form
         out.put(0, 1);
         out.put(1, 5);
         out.put(1, 1);
         // One length is already written, and each round adds a zero with 15 more: 1 + 8 * 16 =
         // 129, one more than the list holds.
         for (int n = 0; n < 8; ++n) {  // 1 + 8 * 16 lengths of 128
           out.put(0, 1);
           out.put(15, 4);
         }
         i.lengthSection = out.bytes();
         // The bits written fill 6 bytes; the zeros added behind them keep the end of the section
         // out of the way, so the run is what fails.
         i.lengthSection.resize(40);
       },
       tbcode::kOpenLengths, 0},
      {"main code incomplete",
       [](TbImage& i) {
         std::vector<int> lengths(1024, 10);
         // 1023 codes of length 10 and one of length 11 cover 2047/2048 of the code space, so one
         // pattern of 11 bits has no symbol.
         lengths[7] = 11;
         i.lengthSection = tbtest::writeLengthSection(lengths);
       },
       tbcode::kOpenCode, 0},
      {"bit stream past its block",
       [](TbImage& i) {
         // The size field is halved along with the data, so the offsets agree with the file and
         // opening passes; the bits run out only while the block is decoded.
         i.blocks[1].resize(i.blocks[1].size() / 2);
         i.sizeFields[1] = static_cast<uint32_t>(i.blocks[1].size());
       },
       0, tbcode::kDecodeOverrun},
      {"match before the block's start", [](TbImage& i) { i.distances[0] = 5; }, 0,
       tbcode::kDecodeDistance},
      {"match of distance 0", [](TbImage& i) { i.distances[0] = 0; }, 0, tbcode::kDecodeDistance},
      {"last block shorter than its stream", [](TbImage& i) { i.sizeFields.back() -= 100; }, 0,
       tbcode::kDecodePastEnd},
      {"packed byte, with block checksums", [](TbImage& i) { i.blocks[1][20] ^= 0x10; }, 0,
       tbcode::kReadCrc, 1},
      {"unpacked checksum, with block checksums", [](TbImage& i) { i.checksums[2] ^= 1; }, 0,
       tbcode::kDecodeCrc, 1},
      {"unpacked checksum, without block checksums", [](TbImage& i) { i.checksums[2] ^= 1; }, 0, 0,
       0},
  };
  std::vector<uint8_t> plain = pluckedPlain();
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    TbImage image = tbtest::encodeTbImage(plain);
    // A stored block has no bit stream, so a case that damages the stream or the distances could
    // not fail in it as expected.
    ASSERT_EQ(image.storedBlocks, 0);
    c.change(image);
    tbtest::TbDecodeResult result =
        tbtest::decodeTbBytes(tbtest::serializeTbImage(image), c.checksums);
    EXPECT_EQ(result.openCode, c.openCode);
    EXPECT_EQ(result.blockCode, c.blockCode);
  }
}

TEST(TbCompressed, ShortAndTruncatedFilesAreRefused) {
  std::vector<uint8_t> file = tbtest::encodeTbFile(pluckedPlain());
  struct Case {
    size_t keep;
    int code;
  };
  // 79 bytes are still too few for the first read, while 90 pass it and fail in the rest of the
  // header. One byte missing at the very end is found at open, from the block offsets and without
  // decoding.
  const Case cases[] = {{0, tbcode::kOpenShortBanner},
                        {79, tbcode::kOpenShortBanner},
                        {90, tbcode::kOpenShortHeader},
                        {file.size() - 1, tbcode::kOpenOffsets}};
  for (const Case& c : cases) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + c.keep);
    EXPECT_EQ(tbtest::decodeTbBytes(cut).openCode, c.code) << c.keep;
  }
}

TEST(TbCompressed, AChangedHeaderLengthByteFailsTheHeaderCheckWhateverTheFlag) {
  TbImage image = tbtest::encodeTbImage(pluckedPlain());
  std::vector<uint8_t> file = tbtest::serializeTbImage(image);
  // The byte is changed after the file is sealed. It lies among the code lengths, yet the header
  // checksum must be what is reported, ahead of any error in the lengths. The flag governs the
  // block checksums and makes no difference here.
  file[tbtest::lengthSectionOffset(image) + 1] ^= 0x04;
  for (int checksums : {0, 1}) {
    EXPECT_EQ(tbtest::decodeTbBytes(file, checksums).openCode, tbcode::kOpenHeaderCrc);
  }
}

// Every single-bit change in the packed blocks, with checksums off: either
// the block decodes (to other bytes) or it is broken data, and nothing is
// read or written out of bounds.
TEST(TbCompressed, ChangedPackedBitsNeverLeaveTheBuffers) {
  TbImage image = tbtest::encodeTbImage(pluckedPlain());
  std::vector<uint8_t> file = tbtest::serializeTbImage(image);
  // The packed blocks end the file, so taking their sizes from its length gives the start of the
  // first.
  size_t blocksStart = file.size();
  for (const auto& block : image.blocks) blocksStart -= block.size();
  // One bit is flipped in every seventh byte. As 7 and 8 share no factor, at % 8 runs through all
  // eight bit positions.
  for (size_t at = blocksStart; at < file.size(); at += 7) {
    std::vector<uint8_t> changed(file);
    changed[at] ^= static_cast<uint8_t>(1 << (at % 8));
    tbtest::TbDecodeResult result = tbtest::decodeTbBytes(changed);
    ASSERT_EQ(result.openCode, 0);
    if (result.blockCode != 0) {
      EXPECT_EQ(tbDecodeKind(result.blockCode), static_cast<int>(TbDecodeKind::Broken)) << at;
    }
  }
}

// Header changes behind a resealed checksum: refused or read, never out of
// bounds.
TEST(TbCompressed, ResealedHeaderChangesNeverLeaveTheBuffers) {
  TbImage image = tbtest::encodeTbImage(pluckedPlain());
  image.sealHeader = true;
  std::vector<uint8_t> file = tbtest::serializeTbImage(image);
  size_t headerEnd = tbtest::lengthSectionOffset(image) + image.lengthSection.size();
  // The 64 bytes of the banner are left alone. The mask 0x81 flips two bits when at % 5 is 0;
  // shifted by 1 to 4 it is 0x40, 0x20, 0x10 or 0x08, a single bit.
  for (size_t at = 64; at < headerEnd; at += 3) {
    std::vector<uint8_t> changed(file);
    changed[at] ^= static_cast<uint8_t>(0x81 >> (at % 5));
    // The checksum covers everything from the banner to the end of the length section and follows
    // it with its highest byte first. Without the new value, opening would stop at the checksum
    // and the changed fields would not be put to use.
    uint32_t check = CRC32(changed.data(), headerEnd);
    for (int b = 0; b < 4; ++b)
      changed[headerEnd + b] = static_cast<uint8_t>(check >> (24 - 8 * b));
    tbtest::TbDecodeResult result = tbtest::decodeTbBytes(changed);
    if (result.openCode == 0 && result.blockCode != 0) {
      // Broken data, or blocks larger than the cache's.
      int kind = tbDecodeKind(result.blockCode);
      EXPECT_TRUE(kind == static_cast<int>(TbDecodeKind::Broken) ||
                  result.blockCode == tbcode::kReadTooLarge)
          << at;
    }
  }
}

// A file of stored 8192-byte blocks grown sparsely to blocks * 8192 bytes
// and more; the header alone is written.
std::vector<uint8_t> storedBlocksHeader(size_t blocks) {
  TbImage image;
  image.banner = tbtest::testBanner();
  image.blocks.assign(blocks, {});
  // A size field of 0 stands for a block stored at full size, so the header describes blocks *
  // 8192 bytes of data while the image's own blocks stay empty and add nothing to the file.
  image.sizeFields.assign(blocks + 1, 0);
  image.checksums.assign(2 * blocks, 0);
  image.lengthSection = {0x80};
  return tbtest::serializeTbImage(image);
}

TEST(TbCompressed, BlockOffsetsBeyondTwoGibibytesAreRefused) {
  // The file is 2^24 bytes longer than 2^31, so its size does not cause the refusal. 2^18 blocks
  // of 8192 bytes are exactly 2^31: 400 fewer leave 3276800 bytes below that bound for the header,
  // two more go past it.
  const int64_t sparseSize = (int64_t{1} << 31) + (int64_t{1} << 24);
  struct Case {
    size_t blocks;
    int code;
  };
  for (const Case& c :
       {Case{(size_t{1} << 18) - 400, 0}, Case{(size_t{1} << 18) + 2, tbcode::kOpenOffsets}}) {
    tbtest::TbTempFile temp(storedBlocksHeader(c.blocks));
    int writer = open(temp.path().c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // Growing the file this way leaves a hole that reads as zeros, so more than 2 GiB need no disk
    // space on file systems with sparse files.
    ASSERT_EQ(ftruncate(writer, sparseSize), 0);
    close(writer);
    std::unique_ptr<comp_file> file;
    ASSERT_EQ(comp_open_file(&file, temp.fd(), 0), c.code);
    if (c.code != 0) continue;
    // The last block lies beyond 2^31 - 2^22: read with a 64-bit offset.
    EXPECT_GT(file->offsets[file->blockCount - 1], 0x7FC00000u);
    std::unique_ptr<comp_block> state;
    ASSERT_EQ(comp_alloc_block(&state, kTbBlockSize), 0);
    std::vector<uint8_t> slot;
    EXPECT_EQ(tbtest::decodeTbBlock(*state, *file, temp.fd(), file->blockCount - 1, slot, 0), 0);
    EXPECT_EQ(state->size, kTbBlockSize);
    EXPECT_EQ(slot[100], 0);
  }
}

TEST(TbDecodeErrors, FatalLinesByKind) {
  // The ending depends on the kind of the code: read error, out of memory, broken file, or else
  // the number itself. The numbers are part of the expected text, so changing such a constant
  // changes the line.
  const std::string path = "TB/kqk.nbw.emd";
  EXPECT_EQ(tbOpenFailureLine(path, tbcode::kOpenShortHeader),
            "*** Unable to read TB/kqk.nbw.emd - read error");
  EXPECT_EQ(tbOpenFailureLine(path, tbcode::kOpenHeaderMemory),
            "*** Unable to read TB/kqk.nbw.emd - out of memory");
  EXPECT_EQ(tbOpenFailureLine(path, tbcode::kOpenHeaderCrc),
            "*** Unable to read TB/kqk.nbw.emd - file broken");
  EXPECT_EQ(tbOpenFailureLine(path, tbcode::kOpenNoOutput),
            "*** Unable to read TB/kqk.nbw.emd - error 172551");
  EXPECT_EQ(tbBlockSizeLine(path, 16384), "*** TB/kqk.nbw.emd: Unsupported block size 16384");
  EXPECT_EQ(tbDecoderAllocLine(tbcode::kAllocMemory),
            "*** Cannot allocate decode block: error code 211973");
}

TEST(TbCompressedNames, FormsTriedAfterThePlainName) {
  using Names = std::vector<std::string>;
  // The forms in order: .emd added, the name's last dot turned into an underscore, the dot of .emd
  // turned as well, the name's last dot dropped. The comparison includes the order. The form with
  // the dropped dot is present at 145 and gone at 146, the two sides of the limit; with true and
  // 300 only the first form remains.
  EXPECT_EQ(tbCompressedNames("TB/kqk.nbw", false, 1),
            (Names{"TB/kqk.nbw.emd", "TB/kqk_nbw.emd", "TB/kqk_nbw_emd", "TB/kqknbw.emd"}));
  EXPECT_EQ(tbCompressedNames("kqk.nbb", false, 145),
            (Names{"kqk.nbb.emd", "kqk_nbb.emd", "kqk_nbb_emd", "kqknbb.emd"}));
  EXPECT_EQ(tbCompressedNames("/tb/kqqqkq.nbw", false, 146),
            (Names{"/tb/kqqqkq.nbw.emd", "/tb/kqqqkq_nbw.emd", "/tb/kqqqkq_nbw_emd"}));
  EXPECT_EQ(tbCompressedNames("TB/kbnkbp.3.nbw", true, 300), (Names{"TB/kbnkbp.3.nbw.emd"}));
}

}  // namespace
