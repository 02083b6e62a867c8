#pragma once
// The tablebases' fatal errors: a line beginning "*** " on standard output and
// exit code 1. Start-up (discovery, the enumeration tables) and the allocator
// of record use it; nothing else in the engine ends the run this way.

#include <cstddef>
#include <string>

namespace tb {

// Prints "*** " and the text as one line on standard output and ends the
// program with exit code 1.
[[noreturn]] void fatal(const std::string& text);

// Prints a line that carries its own "*** " and ends the program the same way.
[[noreturn]] void fatalLine(const std::string& line);

// Zeroed memory of the given size, or a fatal "Cannot allocate" error.
void* PvMalloc(std::size_t size);

}  // namespace tb
