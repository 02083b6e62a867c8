/*
 * Opens packed table files and unpacks their blocks, which combine a Huffman code with matches
 * into earlier output. comp_open_file checks and parses the header into a comp_file;
 * comp_alloc_block makes a state, and comp_init_block aims it at an output buffer. comp_read_block
 * then loads the packed bytes of one block, and comp_decode_and_check_crc unpacks as much as is
 * asked for. Reading and decoding leave the comp_file unchanged, so several states can share it;
 * position, bit reader and pending match live in the comp_block.
 */
#include "tablebases/tbdecode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "tablebases/tbcrc.h"
#include "tablebases/tbdecodeerror.h"

namespace {

constexpr int kFixedHeader = 80;
constexpr int kMinHeader = 84;
constexpr int kChecksumBytes = 4;
constexpr int kMaxBlockLog = 16;
constexpr uint32_t kFormatMagic = 0x004001F5;
// Offsets up to here fit uint32_t, and the difference of two fits the int packed size in
// comp_read_block.
constexpr int64_t kMaxFileOffset = INT32_MAX;
constexpr int kBannerLine = 58;
constexpr int kLongMatch = 16;
constexpr int kPiece = 16;

uint32_t bigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Bytes read at offset, short only at the end of the file; -1 on an error.
int64_t readAt(int fd, uint8_t* buffer, size_t count, int64_t offset) {
  size_t done = 0;
  while (done < count) {
    // pread takes its own offset, so concurrent reads of one descriptor do not disturb each other.
    // It may return fewer bytes than asked, hence the loop.
    ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// The sizes of a file's blocks and its match distances, from the header's
// size section; the ends of the blocks must stay inside the file.
int readSizes(comp_file& file, const uint8_t* section, size_t bytes, int64_t headerLength,
              int64_t fileSize) {
  TbBitReader reader(section, bytes);
  int64_t offset = headerLength;
  file.offsets[0] = static_cast<uint32_t>(offset);
  // The section holds blockCount packed sizes, then the unpacked size of the last block.
  for (int i = 0; i <= file.blockCount; ++i) {
    uint32_t size = reader.read(file.blockLog);
    // A field of blockLog bits cannot hold the full block size, so 0 stands for it: with 13 bits,
    // 0 means 8192.
    if (size == 0) size = file.blockSize;
    if (i == file.blockCount) {
      file.lastBlockSize = static_cast<int>(size);
      break;
    }
    offset += size;
    if (offset > fileSize || offset > kMaxFileOffset) return tbcode::kOpenOffsets;
    file.offsets[i + 1] = static_cast<uint32_t>(offset);
  }
  for (uint32_t& distance : file.distances) distance = reader.read(file.blockLog);
  return tbcode::kOk;
}

// The file's code: its 1024 lengths, then the decode table.
int readCode(comp_file& file, const uint8_t* section, size_t bytes) {
  TbBitReader reader(section, bytes);
  uint8_t lengths[kTbSymbols];
  if (huffman_read_length(reader, lengths, kTbSymbols) != tbcode::kOk) return tbcode::kOpenLengths;
  if (huffman_decode_create(file.decode.data(), lengths, kTbSymbols, kTbLookupBits) !=
      tbcode::kOk) {
    return tbcode::kOpenCode;
  }
  return tbcode::kOk;
}

// The fixed fields, checked before anything is allocated: every section must
// end by H - 4 and H by the end of the file.
int checkFixedHeader(const uint8_t* fixed, int64_t fileSize) {
  if (!tbBannerValid(fixed)) return tbcode::kOpenBanner;
  // Read as signed, a length of 2 GiB or more turns negative and fails the minimum below.
  int64_t headerLength = static_cast<int32_t>(bigEndian32(fixed + 64));
  int blockLog = fixed[70];
  if (blockLog > kMaxBlockLog || headerLength < kMinHeader) return tbcode::kOpenBlockLog;
  if (fixed[71] != kTbMatchDistances) return tbcode::kOpenDistanceCount;
  if (bigEndian32(fixed + 76) != kFormatMagic) return tbcode::kOpenMagic;
  int64_t blocks = bigEndian32(fixed + 72);
  if (blocks == 0) return tbcode::kOpenBlockCount;
  // Computed in 64 bits, since blocks is still unchecked. Passing the section test keeps blocks,
  // at 8 bytes each, below 2^28, so parseHeader can hold it in an int.
  int64_t sizeBits = int64_t{blockLog} * (blocks + 1 + kTbMatchDistances);
  int64_t lengthsStart = kFixedHeader + 8 * blocks + (sizeBits + 7) / 8;
  if (lengthsStart > headerLength - kChecksumBytes) return tbcode::kOpenSections;
  if (headerLength > fileSize) return tbcode::kOpenShortHeader;
  return tbcode::kOk;
}

// The sections follow the fixed fields in order: two 32-bit checksums per block, the block sizes
// and match distances as bit fields, the code lengths, and the header's own checksum in the last
// four bytes. Relies on checkFixedHeader having made sure that they fit.
int parseHeader(comp_file& file, const std::vector<uint8_t>& header, int64_t fileSize,
                int checksums) {
  int64_t headerLength = static_cast<int64_t>(header.size());
  file.blockLog = header[70];
  file.blockSize = 1 << file.blockLog;
  file.blockCount = static_cast<int>(bigEndian32(&header[72]));
  file.checksumsOn = checksums != 0;
  size_t blocks = static_cast<size_t>(file.blockCount);
  try {
    if (checksums) {
      file.checksums.resize(2 * blocks);
      for (size_t i = 0; i < 2 * blocks; ++i) {
        file.checksums[i] = bigEndian32(&header[kFixedHeader + 4 * i]);
      }
    }
    file.offsets.resize(blocks + 1);
  } catch (const std::bad_alloc&) {
    return tbcode::kOpenStateMemory;
  }
  size_t sizesStart = kFixedHeader + 8 * blocks;
  size_t sizesBytes =
      (static_cast<size_t>(file.blockLog) * (blocks + 1 + kTbMatchDistances) + 7) / 8;
  size_t lengthsStart = sizesStart + sizesBytes;
  if (int code = readSizes(file, &header[sizesStart], sizesBytes, headerLength, fileSize)) {
    return code;
  }
  return readCode(file, &header[lengthsStart], header.size() - kChecksumBytes - lengthsStart);
}

// A match of more than 16 bytes up to end, in 16-byte pieces each read whole
// before it is written, the last 1 to 16 bytes one at a time; the caller
// keeps what is left for a later call.
void copyLongMatch(uint8_t* out, int& pos, int& source, int length, int end) {
  int now = std::min(length, end - pos);
  // Dividing now - 1 keeps at least one byte for the last loop: 42 bytes are two pieces and 10
  // single bytes, 32 are one piece and 16.
  for (int pieces = (now - 1) / kPiece; pieces > 0; --pieces) {
    uint8_t piece[kPiece];
    std::memcpy(piece, out + source, kPiece);
    std::memcpy(out + pos, piece, kPiece);
    pos += kPiece;
    source += kPiece;
    now -= kPiece;
  }
  for (; now > 0; --now) out[pos++] = out[source++];
}

// Codes 0 to 14 are lengths 1 to 15. Each later code reads one more extra bit than the one before,
// and the ranges join up: code 15 gives 16 or 17, code 16 gives 18 to 21.
int matchLength(int lengthCode, TbBitReader& reader) {
  if (lengthCode <= 14) return lengthCode + 1;
  int bits = lengthCode - 14;
  return 14 + (1 << bits) + static_cast<int>(reader.read(bits));
}

// Produces output up to end, resuming where the last call on this block
// stopped; broken data stops it with a code.
int do_decode(const comp_file& file, comp_block& state, int end) {
  int pos = state.outPos;
  // Also the way out for a block stored unpacked, whose outPos is its full size from the start.
  if (pos >= end) return tbcode::kOk;
  uint8_t* out = state.output;
  TbBitReader reader = state.reader;
  // At position 0 the saved reader does not belong to this block yet, so a new one starts at the
  // first packed byte.
  if (pos == 0) {
    reader = TbBitReader(state.input.data(), static_cast<size_t>(state.packed));
    state.pendingLength = 0;
  } else if (state.pendingLength > 0) {
    int source = state.pendingSource;
    // Worked out before copyLongMatch moves pos: with 100 bytes pending and 42 up to end, 58 stay
    // for later.
    int left = state.pendingLength - std::min(state.pendingLength, end - pos);
    copyLongMatch(out, pos, source, state.pendingLength, end);
    state.pendingSource = source;
    state.pendingLength = left;
  }
  const int16_t* table = file.decode.data();
  while (pos < end) {
    if (reader.overrun()) return tbcode::kDecodeOverrun;
    int symbol = decodeTbSymbol(table, kTbLookupBits, reader);
    if (symbol < 256) {
      out[pos++] = static_cast<uint8_t>(symbol);
      continue;
    }
    // A symbol from 256 on carries two numbers: 300 - 256 = 44 gives distance slot 44 >> 5 = 1 and
    // length code 44 & 31 = 12, a length of 13.
    uint32_t distance = file.distances[(symbol - 256) >> 5];
    // A distance of 0 or one reaching back before the block's start would copy bytes that were
    // never decoded.
    if (distance == 0 || distance > static_cast<uint32_t>(pos)) return tbcode::kDecodeDistance;
    int length = matchLength((symbol - 256) & 31, reader);
    int source = pos - static_cast<int>(distance);
    // Matches up to 16 bytes are not cut at end, and the four-byte copy may write more than
    // length, so the output needs room behind the block, at most 15 bytes. Longer matches are cut
    // at end and resumed.
    if (length <= 4) {
      uint8_t group[4];
      std::memcpy(group, out + source, 4);
      std::memcpy(out + pos, group, 4);
      pos += length;
    } else if (length <= kLongMatch) {
      for (int i = 0; i < length; ++i) out[pos + i] = out[source + i];
      pos += length;
    } else {
      int left = length - std::min(length, end - pos);
      copyLongMatch(out, pos, source, length, end);
      state.pendingSource = source;
      state.pendingLength = left;
    }
  }
  state.outPos = pos;
  state.reader = reader;
  // The loop tests for overrun before each symbol, so the last symbol is tested here.
  if (reader.overrun()) return tbcode::kDecodeOverrun;
  // Bytes still pending at the end of the block mean a match that runs past it. At an earlier end
  // they are normal, and the next call continues them.
  bool blockDone = end == state.unpacked;
  if (pos > state.unpacked || (blockDone && state.pendingLength > 0)) return tbcode::kDecodePastEnd;
  return tbcode::kOk;
}

}  // namespace

// Wants 58 printable ASCII characters, CR LF, then zeros up to kTbBannerSize; banner must hold
// that many bytes.
bool tbBannerValid(const uint8_t* banner) {
  for (int i = 0; i < kBannerLine; ++i) {
    if (banner[i] < 0x20 || banner[i] > 0x7E) return false;
  }
  if (banner[kBannerLine] != '\r' || banner[kBannerLine + 1] != '\n') return false;
  return std::all_of(banner + kBannerLine + 2, banner + kTbBannerSize,
                     [](uint8_t byte) { return byte == 0; });
}

// Leaves *out null unless every step succeeds, and does not close fd. checksums governs only the
// block checksums; the header's own is verified in any case.
int comp_open_file(std::unique_ptr<comp_file>* out, int fd, int checksums) {
  if (out == nullptr) return tbcode::kOpenNoOutput;
  out->reset();
  struct stat status;
  if (fstat(fd, &status) != 0) return tbcode::kOpenFileSize;
  int64_t fileSize = status.st_size;
  uint8_t fixed[kFixedHeader];
  if (readAt(fd, fixed, kFixedHeader, 0) != kFixedHeader) return tbcode::kOpenShortBanner;
  if (int code = checkFixedHeader(fixed, fileSize)) return code;

  size_t headerLength = bigEndian32(fixed + 64);
  std::vector<uint8_t> header;
  try {
    header.resize(headerLength);
  } catch (const std::bad_alloc&) {
    return tbcode::kOpenHeaderMemory;
  }
  std::memcpy(header.data(), fixed, kFixedHeader);
  int64_t rest = static_cast<int64_t>(headerLength) - kFixedHeader;
  if (readAt(fd, header.data() + kFixedHeader, rest, kFixedHeader) != rest) {
    return tbcode::kOpenShortHeader;
  }
  if (CRC32(header.data(), headerLength - kChecksumBytes) !=
      bigEndian32(&header[headerLength - kChecksumBytes])) {
    return tbcode::kOpenHeaderCrc;
  }
  std::unique_ptr<comp_file> file(new (std::nothrow) comp_file);
  if (!file) return tbcode::kOpenStateMemory;
  if (int code = parseHeader(*file, header, fileSize, checksums)) return code;
  *out = std::move(file);
  return tbcode::kOk;
}

// size bounds a block both packed and unpacked. The new state has no output, so comp_read_block
// refuses it until comp_init_block sets one.
int comp_alloc_block(std::unique_ptr<comp_block>* out, int size) {
  if (out == nullptr) return tbcode::kAllocNoOutput;
  out->reset();
  std::unique_ptr<comp_block> state(new (std::nothrow) comp_block);
  if (!state) return tbcode::kAllocMemory;
  try {
    state->input.resize(static_cast<size_t>(std::max(size, 0)) + TbBitReader::kLookAhead);
  } catch (const std::bad_alloc&) {
    return tbcode::kAllocMemory;
  }
  comp_init_block(state.get(), size, nullptr);
  *out = std::move(state);
  return tbcode::kOk;
}

// Drops the current block and aims the state at another buffer, which stays the caller's. The
// input keeps its room from comp_alloc_block, whatever size says.
int comp_init_block(comp_block* state, int size, uint8_t* output) {
  if (state == nullptr) return tbcode::kInitNoState;
  state->data = nullptr;
  state->output = output;
  state->outputBlock = std::max(size, 0);
  state->tag = comp_block::kTag;
  state->size = -1;
  state->block = -1;
  state->unpacked = 0;
  state->outPos = 0;
  state->pendingLength = 0;
  return tbcode::kOk;
}

int comp_read_block(comp_block* state, const comp_file* file, int fd, int index) {
  if (state == nullptr || state->tag != comp_block::kTag || state->output == nullptr ||
      file == nullptr) {
    return tbcode::kReadState;
  }
  // The unsigned comparison also turns away negative indexes.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(file->blockCount)) {
    return tbcode::kReadIndex;
  }
  state->unpacked = 0;  // no block until this read succeeds
  int unpacked = index == file->blockCount - 1 ? file->lastBlockSize : file->blockSize;
  int packed = static_cast<int>(file->offsets[index + 1] - file->offsets[index]);
  size_t inputRoom = state->input.size() - TbBitReader::kLookAhead;
  if (static_cast<size_t>(packed) > inputRoom || unpacked > state->outputBlock) {
    return tbcode::kReadTooLarge;
  }
  uint8_t* input = state->input.data();
  int64_t got = readAt(fd, input, static_cast<size_t>(packed), file->offsets[index]);
  if (got < 0) return tbcode::kReadFailed;
  if (got != packed) return tbcode::kReadShort;
  // Odd checksum slots cover the packed bytes, even ones the unpacked block.
  if (file->checksumsOn && CRC32(input, packed) != file->checksums[2 * index + 1]) {
    return tbcode::kReadCrc;
  }
  // The bit reader may look past the packed bytes; zeros keep it from picking up leftovers of an
  // earlier block.
  std::memset(input + packed, 0, TbBitReader::kLookAhead);
  state->packed = packed;
  state->unpacked = unpacked;
  state->pendingLength = 0;
  // Equal sizes mark a block stored as is. It is complete after the copy, and outPos says so to
  // do_decode.
  if (packed == unpacked) {
    std::memcpy(state->output, input, static_cast<size_t>(packed));
    state->outPos = unpacked;
  } else {
    state->outPos = 0;
  }
  state->block = index;
  state->data = state->output;
  state->size = unpacked;
  return tbcode::kOk;
}

// Makes at least the first count bytes available, continuing from earlier calls on the same block.
// The checksum needs all of the block, so it is tested only with wholeBlock.
int comp_decode_and_check_crc(comp_block* state, const comp_file* file, int count, int wholeBlock) {
  if (state == nullptr || state->tag != comp_block::kTag || file == nullptr) {
    return tbcode::kDecodeState;
  }
  // Subtracting 1 wraps 0 to the largest value, so only counts from 1 to unpacked pass. After a
  // failed decode unpacked is 0 and none does.
  if (static_cast<uint32_t>(count) - 1 >= static_cast<uint32_t>(state->unpacked)) {
    return tbcode::kDecodeCount;
  }
  if (wholeBlock) count = state->unpacked;
  if (int code = do_decode(*file, *state, count)) {
    // A broken block is not decoded further.
    state->data = nullptr;
    state->size = -1;
    state->unpacked = 0;
    return code;
  }
  state->data = state->output;
  state->size = state->unpacked;
  if (wholeBlock && file->checksumsOn &&
      CRC32(state->output, static_cast<size_t>(state->unpacked)) !=
          file->checksums[2 * state->block]) {
    return tbcode::kDecodeCrc;
  }
  return tbcode::kOk;
}

// Blocks before the last are full: three blocks of 8192 bytes, the last cut to 100, hold 2 * 4096
// + 50 = 8242 sixteen-bit entries. The subtraction relies on checkFixedHeader refusing a count of
// 0.
uint64_t comp_entry_count(const comp_file& file, bool sixteenBit) {
  int divisor = sixteenBit ? 2 : 1;
  return static_cast<uint64_t>(file.blockCount - 1) *
             static_cast<uint64_t>(file.blockSize / divisor) +
         static_cast<uint64_t>(file.lastBlockSize / divisor);
}
