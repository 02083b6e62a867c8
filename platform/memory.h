#pragma once
// The machine's physical memory, which bounds the size of the transposition
// table (used by the option reading and the "-H" switch), and its cache line
// (used by the records the search threads share).

#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes of a cache line: data that different threads write goes on lines of
// its own, so that a write by one does not take the line from the others.
inline constexpr std::size_t kCacheLine = 64;

// Bytes of physical memory; 0 when the system does not tell.
uint64_t physicalMemory();

}  // namespace platform
