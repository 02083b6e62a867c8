#pragma once
// Compressed table files and the block decoder. A compressed file holds the
// bytes of a plain table file cut into blocks, each packed on its own with
// literals and matches over 24 distances, all coded with one canonical
// Huffman code described in the header. comp_open_file checks a file's header
// and builds its read-only comp_file; a comp_block decodes one block at a time
// into a caller's buffer. Discovery opens files and takes their entry counts;
// the block cache reads a block's packed bytes under its file lock and decodes
// them outside it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tablebases/tbbitreader.h"
#include "tablebases/tbhuffman.h"

inline constexpr int kTbBannerSize = 64;
inline constexpr int kTbMatchDistances = 24;
inline constexpr int kTbSymbols = 1024;
inline constexpr int kTbLookupBits = 13;
inline constexpr int kTbBlockSize = 8192;
// Bytes the decoder may write past the end it was asked to reach.
inline constexpr int kTbDecodeSlack = 15;

// True for the banner's form: a line of 58 printable characters ending in CR
// LF, then four zero bytes.
bool tbBannerValid(const uint8_t* banner);

// The decoder state of one opened compressed file; read-only once built and
// shared by every thread. It keeps no file: each read is given one.
struct comp_file {
  std::array<int16_t, tbDecodeTableSize(kTbSymbols, kTbLookupBits)> decode;
  std::array<uint32_t, kTbMatchDistances> distances;  // checked when used
  std::vector<uint32_t> checksums;  // unpacked, packed per block; with checksums only
  std::vector<uint32_t> offsets;    // start of each block, then the end of the last
  int blockLog = 0;
  int blockSize = 0;
  int lastBlockSize = 0;
  int blockCount = 0;
  int checksumsOn = 0;
};

// The state of one block being decoded, with its own input buffer. One
// decode at a time uses it; the block cache keeps one per search thread.
struct comp_block {
  static constexpr uint32_t kTag = 0x79A3F29D;

  const uint8_t* data = nullptr;  // the output after a read or decode
  int size = -1;                  // the block's unpacked size after a read
  int block = -1;                 // the block last read
  uint8_t* output = nullptr;
  int outputBlock = 0;  // largest block the output holds (plus kTbDecodeSlack)
  int unpacked = 0;
  int packed = 0;
  int outPos = 0;         // next byte to write
  int pendingSource = 0;  // where a long match cut short goes on reading
  int pendingLength = 0;  // bytes of it still to copy
  TbBitReader reader;
  uint32_t tag = 0;
  std::vector<uint8_t> input;  // packed bytes, then the reader's look-ahead
};

// Reads and checks the header of the compressed file fd (from offset 0); on
// success *out holds its state. A nonzero checksums loads the block checksums
// so that reads and decodes verify them; the header checksum is always
// verified. On failure *out is empty.
int comp_open_file(std::unique_ptr<comp_file>* out, int fd, int checksums);

// Makes a block state whose input buffer holds packed blocks of up to size
// bytes, with no output buffer yet.
int comp_alloc_block(std::unique_ptr<comp_block>* out, int size);

// Readies state for a new block decoded into output, which holds blocks of up
// to size bytes plus kTbDecodeSlack.
int comp_init_block(comp_block* state, int size, uint8_t* output);

// Reads the packed bytes of block index of file from fd (positioned reads
// only, so callers that share fd serialise nothing but this call); a stored
// block is copied to the output at once.
int comp_read_block(comp_block* state, const comp_file* file, int fd, int index);

// Decodes the block read last until at least its first count bytes are in the
// output, resuming an earlier partial decode; with wholeBlock nonzero the
// whole block, verified against its checksum when the file has them.
int comp_decode_and_check_crc(comp_block* state, const comp_file* file, int count, int wholeBlock);

// Table entries in the file: (blocks - 1) full blocks and the last block,
// halved for 16-bit entries.
uint64_t comp_entry_count(const comp_file& file, bool sixteenBit);
