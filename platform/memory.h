#pragma once
// The machine's physical memory, which bounds the size of the transposition
// table. Used by the option reading and the "-H" switch.

#include <cstdint>

namespace platform {

// Bytes of physical memory; 0 when the system does not tell.
uint64_t physicalMemory();

}  // namespace platform
