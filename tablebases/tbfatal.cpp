/*
 * Prints a last line and ends the run, also when memory runs out.
 */
#include "tablebases/tbfatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace tb {

void fatal(const std::string& text) { fatalLine("*** " + text); }

void fatalLine(const std::string& line) {
  console::writeLine(line);
  std::fflush(nullptr);
  std::exit(1);
}

void* PvMalloc(std::size_t size) {
  // A null from calloc for size zero would look like failure, so one byte is requested.
  void* memory = std::calloc(1, size == 0 ? 1 : size);
  if (memory == nullptr) fatal("Cannot allocate " + std::to_string(size) + " bytes of memory");
  return memory;
}

}  // namespace tb
