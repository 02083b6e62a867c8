#pragma once
// The machine's memory: its physical size, which bounds the size of the
// transposition table (used by the option reading and the "-H" switch), the
// huge-page hint the table's allocation gives, and the cache line (used by
// the records the search threads share).

#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes of a cache line: data that different threads write goes on lines of
// its own, so that a write by one does not take the line from the others.
inline constexpr std::size_t kCacheLine = 64;

// Bytes of physical memory; 0 when the system does not tell.
uint64_t physicalMemory();

// The huge-page size of x86-64 Linux; a block aligned to it and of a
// multiple of it can be backed by huge pages.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks the system to back the block with huge pages, so that a big table
// read at random misses the TLB far less often. A hint only: where the
// system does not take it, nothing changes.
void adviseHugePages(void* start, size_t bytes);

}  // namespace platform
