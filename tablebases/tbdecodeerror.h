#pragma once
// Result codes of the compressed-file decoder and the fatal lines built from
// them. A code is a check number times 256 plus a kind, 0 for success.
// Discovery reports a failed open by its kind and stops the engine; the block
// cache treats any failed read or decode as an unreadable file.

#include <string>

enum class TbDecodeKind : int { ReadError = 2, OutOfMemory = 5, Broken = 6, BadArgument = 7 };

namespace tbcode {

inline constexpr int kOk = 0;

// comp_open_file
inline constexpr int kOpenNoOutput = 0x2A207;
inline constexpr int kOpenFileSize = 0x2A602;  // the file's length cannot be taken
inline constexpr int kOpenShortBanner = 0x2A902;
inline constexpr int kOpenBanner = 0x2AC02;
inline constexpr int kOpenBlockLog = 0x2B506;  // block-size log above 16, or H below 84
inline constexpr int kOpenDistanceCount = 0x2B806;
inline constexpr int kOpenMagic = 0x2BB06;
inline constexpr int kOpenBlockCount = 0x2BC06;  // no blocks
inline constexpr int kOpenSections = 0x2BD06;    // sections reach past H - 4
inline constexpr int kOpenHeaderMemory = 0x2BE05;
inline constexpr int kOpenShortHeader = 0x2C302;  // also H past the end of the file
inline constexpr int kOpenHeaderCrc = 0x2CA06;
inline constexpr int kOpenStateMemory = 0x2D205;
inline constexpr int kOpenLengths = 0x30306;
inline constexpr int kOpenCode = 0x30A06;
inline constexpr int kOpenOffsets = 0x30D06;  // blocks end past the file or past 2^31 - 1

// comp_init_block, comp_alloc_block
inline constexpr int kInitNoState = 0x32807;
inline constexpr int kAllocNoOutput = 0x33907;
inline constexpr int kAllocMemory = 0x33C05;

// comp_read_block
inline constexpr int kReadState = 0x34D07;
inline constexpr int kReadIndex = 0x35007;
inline constexpr int kReadTooLarge = 0x35107;  // block larger than the state's buffers
inline constexpr int kReadFailed = 0x35902;
inline constexpr int kReadShort = 0x35B02;
inline constexpr int kReadCrc = 0x35D06;

// comp_decode_and_check_crc
inline constexpr int kDecodeState = 0x37407;
inline constexpr int kDecodeCount = 0x37707;
inline constexpr int kDecodeDistance = 0x37A06;  // distance 0 or before the block's start
inline constexpr int kDecodeOverrun = 0x37B06;   // bit stream past the packed bytes
inline constexpr int kDecodePastEnd = 0x37C06;   // a symbol writes past the block's end
inline constexpr int kDecodeCrc = 0x38506;

// huffman_read_length
inline constexpr int kLengthsZeroRun = 0x1C106;
inline constexpr int kLengthsOverrun = 0x1C206;  // lengths run past their section
inline constexpr int kLengthsRepeatRun = 0x1EF06;

// huffman_decode_create
inline constexpr int kCodeLength = 0x14C06;
inline constexpr int kCodeSingle = 0x15906;
inline constexpr int kCodeOverfull = 0x16906;
inline constexpr int kCodeIncomplete = 0x16D06;

}  // namespace tbcode

// The kind of a nonzero code (its low byte).
inline int tbDecodeKind(int code) { return code & 0xFF; }

// The fatal line (without its line feed) for a compressed file at path that
// comp_open_file refused with code.
std::string tbOpenFailureLine(const std::string& path, int code);

// The fatal line for a compressed file whose blocks are not 8192 bytes.
std::string tbBlockSizeLine(const std::string& path, int blockSize);

// The fatal line for a block state that comp_alloc_block could not make.
std::string tbDecoderAllocLine(int code);
