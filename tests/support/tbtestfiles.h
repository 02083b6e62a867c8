#pragma once
// Files for the tablebase tests: a private temporary directory, table files
// of an exact size holding a few known bytes (sparse, so that files of
// gigabytes cost nothing), and the generated three-men tables.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tablebases/tbcache.h"
#include "tests/support/filebytes.h"

namespace tbtest {

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes a file of the size holding the bytes at their offsets, zeros
// elsewhere; false on failure.
bool writeSparse(const std::string& path, uint64_t size,
                 const std::vector<std::pair<uint64_t, uint8_t>>& bytes = {});

using testfiles::readFileBytes;
using testfiles::writeFileBytes;

// Every entry of both sides of a table, as the cache reads them; and how many
// entries of two such lists differ (-1 when their lengths differ).
std::vector<tb::TbEntry> tableEntries(int table);
int entryDifferences(const std::vector<tb::TbEntry>& a, const std::vector<tb::TbEntry>& b);

// Writes the generated three-men tables into the directory (solving them once
// per process); false on failure.
bool writeThreeMenTables(const std::string& directory);

}  // namespace tbtest
