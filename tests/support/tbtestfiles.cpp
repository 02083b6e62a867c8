/*
 * Creates and removes the directories and files the tablebase tests work on, and reads whole
 * tables back through the probe function so that two readings can be compared.
 */
#include "tests/support/tbtestfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "board/tables.h"
#include "tests/support/tbsolver.h"

namespace tbtest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tovrel-tb-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in pattern, so path_ is set only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool writeSparse(const std::string& path, uint64_t size,
                 const std::vector<std::pair<uint64_t, uint8_t>>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  // Extending the emptied file fills it with zeros. Offsets must stay below size, or pwrite would
  // lengthen the file.
  bool ok = ::ftruncate(fd, off_t(size)) == 0;
  for (const auto& [offset, byte] : bytes) {
    ok = ok && ::pwrite(fd, &byte, 1, off_t(offset)) == 1;
  }
  // close() stands first so that the descriptor is released even after a failed write.
  return ::close(fd) == 0 && ok;
}

bool writeThreeMenTables(const std::string& directory) {
  init_board_tables();
  std::string error;
  return writeTables(threeMenTables(), directory, error);
}

std::vector<tb::TbEntry> tableEntries(int table) {
  std::vector<tb::TbEntry> entries;
  for (int side = 0; side < 2; ++side) {
    for (uint64_t i = 0; i < tb::tbDescriptors[table].sizes[side]; ++i)
      entries.push_back(tb::L_TbtProbeTable(table, side, i));
  }
  return entries;
}

int entryDifferences(const std::vector<tb::TbEntry>& a, const std::vector<tb::TbEntry>& b) {
  if (a.size() != b.size()) return -1;
  int different = 0;
  for (size_t i = 0; i < a.size(); ++i)
    different += a[i].status != b[i].status || a[i].value != b[i].value;
  return different;
}

}  // namespace tbtest
