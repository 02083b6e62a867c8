/*
 * Finds the running executable's directory once, on the first call, and puts it in front of data
 * file names.
 */
#include "platform/datapath.h"

#include <unistd.h>

#include <vector>

namespace platform {

namespace {

std::string readExecutableDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    // readlink cuts a long path without an error, so a full buffer is doubled and read again.
    if (static_cast<size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(length));
      return path.substr(0, path.rfind('/') + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

const std::string& programDirectory() {
  static const std::string directory = readExecutableDirectory();
  return directory;
}

std::string programDataPath(const std::string& fileName) { return programDirectory() + fileName; }

}  // namespace platform
