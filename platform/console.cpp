#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace console {
namespace {

std::mutex outputLock;

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void writeWhole(int fd, std::string_view text) {
  std::lock_guard<std::mutex> guard(outputLock);
  writeAll(fd, text);
}

}  // namespace

void write(std::string_view text) { writeWhole(STDOUT_FILENO, text); }

void writeLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  writeWhole(STDOUT_FILENO, line);
}

void writeError(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  writeWhole(STDERR_FILENO, line);
}

}  // namespace console
