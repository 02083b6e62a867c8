#pragma once
// The layout of the opening-book file "book.bin": a header in the first
// bytes of page 0, then in every page a 12-byte page header, a table of chain
// heads and a run of 17-byte entries. All integers are little-endian. Read by
// the book reader; the test writer builds files from the same layout.

#include <cstdint>

namespace book_format {

inline constexpr int Version = 10;

// File header, at the start of page 0.
inline constexpr int VersionOffset = 0;
inline constexpr int PageCountOffset = 1;
inline constexpr int PageSizeOffset = 2;
inline constexpr int HeadCountOffset = 6;
// The part of page 0 mapped to read the header.
inline constexpr uint32_t HeaderMapSize = 4096;

// Every page: its header, then the head table of 16-bit entry numbers.
inline constexpr uint32_t PageHeaderSize = 12;
inline constexpr uint32_t HeadSize = 2;
inline constexpr uint16_t NoEntry = 0xFFFF;

// An entry.
inline constexpr uint32_t EntrySize = 17;
inline constexpr int HashOffset = 0;
inline constexpr int FrequencyOffset = 8;
inline constexpr int MoveIndexOffset = 9;
inline constexpr int FlagsOffset = 10;
inline constexpr int WinLossOffset = 11;
inline constexpr int LearnedScoreOffset = 12;
inline constexpr int LearnedResultOffset = 16;

// Bits of the flags byte.
inline constexpr uint8_t RecommendMask = 0x1F;
inline constexpr int RecommendUnit = 5;
inline constexpr uint8_t Frequency32Flag = 0x20;
inline constexpr uint8_t Frequency256Flag = 0x40;
inline constexpr uint8_t LastFlag = 0x80;

// Recommendation 50: the weight comes from the frequency and the results.
inline constexpr int FrequencyRecommend = 50;
// Win/loss -100: the move is not to be played.
inline constexpr int LostMove = -100;

}  // namespace book_format
