#pragma once
// BookUtil: the thin layer over the system's file and memory-mapping calls.
// The opening-book reader (and the learning write-backs and position-learning
// file built on it) open, create, map, flush, unmap and close their files only
// through it. It keeps no state: callers own every handle and view and decide
// what a failure means for them. Failures of the calls are reported on
// standard error in one fixed form: message, source, a blank, the reason.

#include <cstdint>
#include <string>
#include <string_view>

class BookUtil {
 public:
  // An open file, and the mapping made on it (a handle of its own, so the
  // mapping can outlive a closed file as on other systems).
  using FileHandle = int;
  using MapHandle = int;
  static constexpr FileHandle NoFile = -1;
  static constexpr MapHandle NoMap = -1;

  // Opens an existing file for reading and writing; NoFile on failure, and
  // nothing is reported.
  FileHandle openFile(const std::string& name) const;
  // Creates the file, or replaces an existing one, with size bytes: those of
  // start, then zeros; then opens it with openFile. The file is written
  // under a temporary name and renamed into place, so a process that has the
  // old file mapped keeps a whole file. NoFile on failure, reported as
  // "create failed" and the name; a failed write is a failure too, and the
  // old file is then left as it was.
  FileHandle createFile(const std::string& name, uint32_t size, std::string_view start = {}) const;
  // A mapping of the whole file; NoMap on failure ("createMap failed:").
  MapHandle createMap(FileHandle file) const;
  // A shared, writable view of size bytes at offset; null on failure ("map
  // operation failed:"), also when the region does not lie within the file,
  // whose first touch past its end would kill the process.
  void* map(MapHandle mapping, uint32_t offset, uint32_t size) const;
  bool unmap(void* view, uint32_t size) const;
  // Writes the first size bytes of the view to the file; a failure is
  // reported ("sync failed:") and returned.
  bool sync(void* view, uint32_t size) const;
  bool closeMap(MapHandle mapping) const;
  bool closeFile(FileHandle file) const;

  // Reports the last system error: message, source, a blank and the
  // system's text for the error.
  static void show_error(const char* message, const std::string& source);
  // The same with a reason of the caller's.
  static void show_error(const char* message, const std::string& source, const std::string& reason);
};
