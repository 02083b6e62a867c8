/*
 * Runs the table script through a shell and takes the first line it prints as the directory,
 * accepted only when the script also exits with status zero.
 */
#include "tests/support/tbfourmen.h"

#include <cstdio>

namespace tbtest {

std::string fourMenTablesDirectory() {
  const std::string command =
      std::string("bash ") + TOVREL_SOURCE_DIR + "/tests/support/tb4tables.sh " + TOVREL_BUILD_DIR;
  std::FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return "";
  char line[4096] = {};
  const bool read = std::fgets(line, sizeof line, out) != nullptr;
  if (::pclose(out) != 0 || !read) return "";
  std::string dir = line;
  while (!dir.empty() && dir.back() == '\n') dir.pop_back();
  return dir;
}

}  // namespace tbtest
