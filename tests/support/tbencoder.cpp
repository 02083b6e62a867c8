/*
 * Compresses plain bytes into table files for tests. The input is cut into blocks, each block
 * becomes literal and match tokens, and one Huffman code shared by all blocks turns the tokens
 * into bits; blocks that do not shrink are stored as they are. encodeTbImage yields an image whose
 * fields a test can still change, and serializeTbImage then computes the layout and the header
 * checksum from those fields. encodeTbFile does both steps at once, and tableLikeBytes makes
 * repeatable input for them.
 */
#include "tests/support/tbencoder.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <queue>

#include "tablebases/tbcrc.h"

namespace tbtest {
namespace {

constexpr int kSymbols = 1024;
constexpr int kMetaSymbols = 64;
constexpr int kMaxCodeLength = 31;
constexpr int kLongMatch = 16;
constexpr int kMinMatch = 2;

// A token is written as the code of its symbol, followed by extraBits raw bits holding extra.
struct Token {
  int symbol;
  int extraBits = 0;
  uint32_t extra = 0;
};

using Tokens = std::vector<Token>;

}  // namespace

// Returns a Huffman code length for each symbol, 0 for a symbol of weight 0. It joins the two
// lightest nodes until one is left and takes each leaf's depth as its length. When a length
// exceeds 31 bits, the weights are flattened and the tree is built again.
std::vector<int> huffmanLengths(std::vector<uint64_t> weights) {
  int n = static_cast<int>(weights.size());
  std::vector<int> lengths(n, 0);
  int used = static_cast<int>(
      std::count_if(weights.begin(), weights.end(), [](uint64_t w) { return w > 0; }));
  if (used == 0) return lengths;
  // A lone symbol would be the root at depth 0, which would look unused, so it is given length 1.
  if (used == 1) {
    for (int i = 0; i < n; ++i) lengths[i] = weights[i] > 0 ? 1 : 0;
    return lengths;
  }
  for (;;) {
    using Item = std::pair<uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    // The first n nodes are the symbols themselves; joined nodes are appended behind them, and the
    // root keeps parent -1.
    std::vector<int> parent(n, -1);
    for (int i = 0; i < n; ++i) {
      if (weights[i] > 0) queue.push({weights[i], i});
    }
    while (queue.size() > 1) {
      Item a = queue.top();
      queue.pop();
      Item b = queue.top();
      queue.pop();
      int node = static_cast<int>(parent.size());
      parent.push_back(-1);
      parent[a.second] = node;
      parent[b.second] = node;
      queue.push({a.first + b.first, node});
    }
    int longest = 0;
    for (int i = 0; i < n; ++i) {
      if (weights[i] == 0) continue;
      int depth = 0;
      for (int at = i; parent[at] >= 0; at = parent[at]) ++depth;
      lengths[i] = depth;
      longest = std::max(longest, depth);
    }
    if (longest <= kMaxCodeLength) return lengths;
    // Rounding up keeps every used weight at 1 or more, so no symbol loses its code: weights 1 and
    // 5 become 1 and 3.
    for (uint64_t& w : weights) w = w == 0 ? 0 : (w + 1) / 2;
  }
}

// Gives codes of one length consecutive values in symbol order, so the lengths alone are enough to
// rebuild them. Lengths 1, 2, 2 give the codes 0, 10 and 11 in binary.
std::vector<uint32_t> canonicalCodes(const std::vector<int>& lengths) {
  std::array<uint32_t, kMaxCodeLength + 2> count{}, next{};
  for (int length : lengths) ++count[length];
  // Unused symbols must not shift the first code of length 1.
  count[0] = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    next[length + 1] = (next[length] + count[length]) << 1;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] > 0) codes[i] = next[lengths[i]]++;
  }
  return codes;
}

namespace {

// Bits written per symbol: a lone code of length 1 is decoded without
// reading any.
std::vector<int> writtenLengths(std::vector<int> lengths) {
  if (std::count_if(lengths.begin(), lengths.end(), [](int l) { return l > 0; }) == 1) {
    std::fill(lengths.begin(), lengths.end(), 0);
  }
  return lengths;
}

void putTokens(BitWriter& out, const Tokens& tokens, const std::vector<int>& lengths,
               const std::vector<uint32_t>& codes) {
  for (const Token& t : tokens) {
    out.put(codes[t.symbol], lengths[t.symbol]);
    out.put(t.extra, t.extraBits);
  }
}

// The symbol and extra bits of a match of this length over slot.
Token matchToken(int slot, int length) {
  // Literals take symbols 0 to 255, then each of the 24 slots has 32 symbols, 1024 in all. Lengths
  // 1 to 15 have a symbol of their own; longer ones share a symbol per power of two. For slot 3
  // and length 20, above is 6 and bits is 2, giving symbol 256 + 96 + 16 = 368 with extra 2.
  if (length <= 15) return {256 + slot * 32 + length - 1};
  int above = length - 14;
  int bits = std::bit_width(static_cast<uint32_t>(above)) - 1;
  return {256 + slot * 32 + 14 + bits, bits, static_cast<uint32_t>(above - (1 << bits))};
}

// The longest match at pos of block bytes [begin, end) that the decoder's
// copy reproduces: short ones need a distance of at least their length, long
// ones a distance of at least 16.
std::pair<int, int> bestMatch(std::span<const uint8_t> data, size_t begin, size_t pos, size_t end,
                              const std::array<uint32_t, 24>& distances) {
  int bestSlot = -1, bestLength = 0;
  for (int slot = 0; slot < 24; ++slot) {
    size_t distance = distances[slot];
    // A distance of 0 marks an unused slot. Matches never reach back before the block's start, so
    // a block can be unpacked without its neighbours.
    if (distance == 0 || distance > pos - begin) continue;
    size_t cap = end - pos;
    if (distance < kLongMatch) cap = std::min<size_t>(cap, kLongMatch);
    size_t length = 0;
    while (length < cap && data[pos + length] == data[pos + length - distance]) ++length;
    // At distance 1 a run of 3 is cut to 1, which is below kMinMatch and becomes a literal, while
    // a run of 5 stays whole.
    if (length <= 4 && distance < length) length = distance;
    // On equal lengths the lower slot wins.
    if (static_cast<int>(length) > bestLength) {
      bestSlot = slot;
      bestLength = static_cast<int>(length);
    }
  }
  return {bestSlot, bestLength};
}

// Greedy: takes the longest match at each position and a single literal where none reaches
// kMinMatch.
Tokens tokenize(std::span<const uint8_t> data, size_t begin, size_t end,
                const TbEncodeOptions& options) {
  Tokens tokens;
  for (size_t pos = begin; pos < end;) {
    auto [slot, length] = options.useMatches ? bestMatch(data, begin, pos, end, options.distances)
                                             : std::pair<int, int>{-1, 0};
    if (length >= kMinMatch) {
      tokens.push_back(matchToken(slot, length));
      pos += length;
    } else {
      tokens.push_back({data[pos++]});
    }
  }
  return tokens;
}

// The run symbol of table B for a run of count >= 2 equal lengths.
Token runToken(int count) {
  // Counts 2 to 33 map to symbols 0 to 31. A count of 40 gives above 7 and bits 2, so symbol 34
  // with extra 3.
  if (count <= 33) return {count - 2};
  int above = count - 33;
  int bits = std::bit_width(static_cast<uint32_t>(above)) - 1;
  return {32 + bits, bits, static_cast<uint32_t>(above - (1 << bits))};
}

}  // namespace

// Writes lengths without a code of their own: a flag bit, a 5-bit field width, then each length in
// that width. A zero is followed by a 4-bit count of further zeros. For 0, 0, 0, 2 the width is 2,
// and the values are 0, the count 2, then 2.
void writeDirectLengths(BitWriter& out, const std::vector<int>& lengths) {
  int widest = *std::max_element(lengths.begin(), lengths.end());
  if (widest == 0) {
    out.put(1, 1);
    return;
  }
  out.put(0, 1);
  int width = std::bit_width(static_cast<uint32_t>(widest));
  out.put(width, 5);
  for (size_t i = 0; i < lengths.size();) {
    out.put(lengths[i], width);
    // The index has already moved past this zero, so the count covers only those after it; 20
    // zeros go out as 1 + 15 and 1 + 3.
    if (lengths[i++] != 0) continue;
    int zeros = 0;
    while (zeros < 15 && i + zeros < lengths.size() && lengths[i + zeros] == 0) ++zeros;
    out.put(zeros, 4);
    i += zeros;
  }
}

// Packs the main code's lengths with two small codes, one for the values and one for the run
// counts. The lengths of these two codes go first, written directly, because a reader needs them
// to decode the rest.
std::vector<uint8_t> writeLengthSection(const std::vector<int>& lengths) {
  BitWriter out;
  if (std::all_of(lengths.begin(), lengths.end(), [](int l) { return l == 0; })) {
    out.put(1, 1);
    return out.bytes();
  }
  out.put(0, 1);
  std::vector<std::pair<Token, std::optional<Token>>> items;
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) ++run;
    if (run >= 2) {
      // Adding 32 to a length says that a run count follows: five lengths of 10 become symbol 42
      // and run symbol 3. Lengths up to 31 keep both kinds within the 64 symbols.
      items.push_back({Token{32 + lengths[i]}, runToken(static_cast<int>(run))});
    } else {
      items.push_back({Token{lengths[i]}, std::nullopt});
    }
    i += run;
  }
  std::vector<uint64_t> valueWeights(kMetaSymbols), runWeights(kMetaSymbols);
  for (const auto& [value, run] : items) {
    ++valueWeights[value.symbol];
    if (run) ++runWeights[run->symbol];
  }
  std::vector<int> valueLengths = huffmanLengths(valueWeights);
  std::vector<int> runLengths = huffmanLengths(runWeights);
  std::vector<int> meta(valueLengths);
  meta.insert(meta.end(), runLengths.begin(), runLengths.end());
  writeDirectLengths(out, meta);
  std::vector<uint32_t> valueCodes = canonicalCodes(valueLengths);
  std::vector<uint32_t> runCodes = canonicalCodes(runLengths);
  // Done after the lengths are written out, so that a lone symbol is still listed there with
  // length 1 while its uses take no bits.
  valueLengths = writtenLengths(valueLengths);
  runLengths = writtenLengths(runLengths);
  for (const auto& [value, run] : items) {
    out.put(valueCodes[value.symbol], valueLengths[value.symbol]);
    if (run) {
      out.put(runCodes[run->symbol], runLengths[run->symbol]);
      out.put(run->extra, run->extraBits);
    }
  }
  return out.bytes();
}

namespace {

// Most significant byte first.
void put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

bool allBytesAre(std::span<const uint8_t> bytes, uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t b) { return b == value; });
}

// The lengths of the main code for the chosen form.
std::vector<int> mainLengths(const std::vector<Tokens>& blockTokens,
                             const TbEncodeOptions& options) {
  // Starts with no symbol coded; the form then decides which ones get a length.
  std::vector<int> lengths(kSymbols, 0);
  switch (options.code) {
    case TbCodeForm::AllZero:
      return lengths;
    case TbCodeForm::SingleSymbol:
      lengths[options.singleByte] = 1;
      return lengths;
    case TbCodeForm::Flat10:
      // 1024 symbols of 10 bits each use up the code space exactly.
      return std::vector<int>(kSymbols, 10);
    case TbCodeForm::Frequencies:
      break;
  }
  // With everySymbol, unused symbols start at weight 1 and so get a code too, while each real use
  // counts 64 and still dominates the lengths.
  std::vector<uint64_t> weights(kSymbols, options.everySymbol ? 1 : 0);
  for (const Tokens& tokens : blockTokens) {
    for (const Token& t : tokens) weights[t.symbol] += options.everySymbol ? 64 : 1;
  }
  return huffmanLengths(weights);
}

}  // namespace

const std::string& testBanner() {
  static const std::string banner = [] {
    std::string line = "Tovrel test compressor for table files, 24 distances";
    // Padding to 58 characters makes the banner 64 bytes long, counting the line end and the four
    // zero bytes. The header offsets depend on that length.
    line.resize(58, ' ');
    return line + "\r\n" + std::string(4, '\0');
  }();
  return banner;
}

// Works in two passes: all blocks are tokenized first, since the shared code is built from the
// symbol counts of the whole input, and only then is each block packed.
TbImage encodeTbImage(std::span<const uint8_t> plain, const TbEncodeOptions& options) {
  TbImage image;
  image.banner = testBanner();
  image.blockLog = static_cast<uint8_t>(options.blockLog);
  image.distances = options.distances;
  size_t blockSize = size_t{1} << options.blockLog;
  // Rounds up, and empty input still gets one block.
  size_t blocks = std::max<size_t>(1, (plain.size() + blockSize - 1) / blockSize);

  // Blocks the chosen form cannot pack are stored.
  std::vector<Tokens> blockTokens(blocks);
  std::vector<bool> packable(blocks, !options.storeAll);
  for (size_t b = 0; b < blocks; ++b) {
    size_t begin = b * blockSize, end = std::min(plain.size(), begin + blockSize);
    std::span<const uint8_t> bytes = plain.subspan(begin, end - begin);
    // This form has no symbol to tell bytes apart, so only blocks of zeros can use it. Their token
    // lists stay empty.
    if (options.code == TbCodeForm::AllZero) packable[b] = packable[b] && allBytesAre(bytes, 0);
    if (options.code == TbCodeForm::SingleSymbol) {
      packable[b] = packable[b] && allBytesAre(bytes, options.singleByte);
    }
    bool symbolCoded =
        options.code == TbCodeForm::Frequencies || options.code == TbCodeForm::Flat10;
    if (packable[b] && symbolCoded) blockTokens[b] = tokenize(plain, begin, end, options);
  }
  std::vector<int> lengths = mainLengths(blockTokens, options);
  std::vector<uint32_t> codes = canonicalCodes(lengths);
  image.longestCode = *std::max_element(lengths.begin(), lengths.end());
  image.lengthSection = writeLengthSection(lengths);

  for (size_t b = 0; b < blocks; ++b) {
    size_t begin = b * blockSize, end = std::min(plain.size(), begin + blockSize);
    std::vector<uint8_t> unpacked(plain.begin() + begin, plain.begin() + end);
    std::vector<uint8_t> packed;
    if (packable[b]) {
      BitWriter out;
      putTokens(out, blockTokens[b], writtenLengths(lengths), codes);
      packed = out.bytes();
      if (packed.empty()) packed.push_back(0);  // a code that reads no bits
    }
    // A packed block that is no smaller is stored instead, so the size of a block never exceeds
    // its plain size.
    if (!packable[b] || packed.size() >= unpacked.size()) {
      packed = unpacked;
      ++image.storedBlocks;
    }
    // Each block adds two checksums, first of its plain bytes, then of the bytes kept in the file.
    image.checksums.push_back(CRC32(unpacked.data(), unpacked.size()));
    image.checksums.push_back(CRC32(packed.data(), packed.size()));
    // The field has just blockLog bits, so a full block is written as 0: with blockLog 13, a
    // stored block of 8192 bytes gives 0.
    image.sizeFields.push_back(static_cast<uint32_t>(packed.size() % blockSize));
    image.blocks.push_back(std::move(packed));
  }
  size_t last = plain.size() - (blocks - 1) * blockSize;
  // One more field follows the block sizes: the plain length of the last block, again 0 when it is
  // full.
  image.sizeFields.push_back(static_cast<uint32_t>(last % blockSize));
  return image;
}

// 80 is the 64-byte banner and 16 bytes of fixed fields. Each block adds 8 checksum bytes, and the
// bit-packed part holds blocks + 1 sizes and 24 distances, rounded up to bytes. Three blocks at
// blockLog 13 give 80 + 24 + 46 = 150.
size_t lengthSectionOffset(const TbImage& image) {
  size_t blocks = image.blocks.size();
  return 80 + 8 * blocks + (image.blockLog * (blocks + 25) + 7) / 8;
}

std::vector<uint8_t> serializeTbImage(const TbImage& image) {
  BitWriter sizes;
  for (uint32_t field : image.sizeFields) sizes.put(field, image.blockLog);
  for (uint32_t distance : image.distances) sizes.put(distance, image.blockLog);
  size_t computed = lengthSectionOffset(image) + image.lengthSection.size() + 4;
  // A value set in the image replaces the computed one, here and for the block count, so a test
  // can write a header that disagrees with its contents.
  int64_t headerLength = image.headerLength.value_or(static_cast<int64_t>(computed));

  std::vector<uint8_t> out(image.banner.begin(), image.banner.end());
  put32(out, static_cast<uint32_t>(headerLength));
  out.push_back(0);
  out.push_back(0);
  out.push_back(image.blockLog);
  out.push_back(image.distanceCount);
  put32(out, image.blockCount.value_or(static_cast<uint32_t>(image.blocks.size())));
  put32(out, image.magic);
  for (uint32_t checksum : image.checksums) put32(out, checksum);
  out.insert(out.end(), sizes.bytes().begin(), sizes.bytes().end());
  // Keeps the length section at its computed offset even if a test has changed the number of
  // checksums or size fields.
  out.resize(lengthSectionOffset(image));
  out.insert(out.end(), image.lengthSection.begin(), image.lengthSection.end());
  // Covers all bytes so far, replaced values included, so a changed header still carries a
  // matching checksum. Without sealHeader the complement is written, which can never match.
  uint32_t check = CRC32(out.data(), out.size());
  put32(out, image.sealHeader ? check : ~check);
  for (const std::vector<uint8_t>& block : image.blocks)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

std::vector<uint8_t> encodeTbFile(std::span<const uint8_t> plain, const TbEncodeOptions& options) {
  return serializeTbImage(encodeTbImage(plain, options));
}

// Makes bytes that look like table values: long runs, short runs of arbitrary values and one
// stretch of noise. The generator depends only on the seed, so the same arguments give the same
// bytes.
std::vector<uint8_t> tableLikeBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (size_t i = 0; i < count;) {
    uint32_t r = next();
    size_t run = 1 + r % 300;
    uint8_t value = 0;
    switch ((r >> 9) % 8) {
      case 0:
      case 1:
      case 2:
        value = 0;
        break;  // draws
      case 3:
        // Gives 110 to 126, just below the 127 used further down.
        value = static_cast<uint8_t>(110 + (r >> 12) % 17);
        break;  // wins
      case 4:
        // Gives -100 to -126, stored as the bytes 156 down to 130.
        value = static_cast<uint8_t>(-100 - int((r >> 12) % 27));
        break;  // losses
      case 5:
        value = 127;
        break;  // illegal
      default:
        run = 1 + r % 7;
        value = static_cast<uint8_t>(r >> 20);
        break;
    }
    for (size_t j = 0; j < run && i < count; ++j) bytes[i++] = value;
  }
  // A stretch of noise that does not pack, from a block's start.
  size_t start = count / 2 / 8192 * 8192;
  // At most a quarter of the data, so the stretch ends before the buffer does: for 100000 bytes it
  // covers 8192 bytes from 49152.
  size_t noise = std::min<size_t>(count / 4, 8192);
  for (size_t i = start; i < start + noise; ++i) bytes[i] = static_cast<uint8_t>(next());
  return bytes;
}

}  // namespace tbtest
