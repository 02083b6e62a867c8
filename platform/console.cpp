/*
 * Sends each piece of text to a file descriptor under one lock, so concurrent writers cannot mix
 * their output. A failed write to standard output sets one of two flags: the file's between
 * beginFileOutput and endFileOutput, the session's otherwise.
 */
#include "platform/console.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <utility>

namespace console {
namespace {

std::mutex outputLock;
// Atomic because outputFailed reads it without the lock; nothing here clears it again.
std::atomic<bool> sessionOutputFailed{false};
// Guarded by outputLock.
bool toFile = false;
bool fileOutputFailed = false;

bool writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    // write may take only part of the text or be interrupted by a signal; both go on from p.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void writeWhole(int fd, std::string_view text) {
  std::lock_guard<std::mutex> guard(outputLock);
  if (writeAll(fd, text) || fd != STDOUT_FILENO) return;
  if (toFile) {
    fileOutputFailed = true;
  } else {
    sessionOutputFailed = true;
  }
}

// One write per line, so lines of different threads never interleave.
std::string with_newline(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  return line;
}

}  // namespace

void write(std::string_view text) { writeWhole(STDOUT_FILENO, text); }

void writeLine(std::string_view text) { writeWhole(STDOUT_FILENO, with_newline(text)); }

void writeError(std::string_view text) { writeWhole(STDERR_FILENO, with_newline(text)); }

bool outputFailed() { return sessionOutputFailed; }

void beginFileOutput() {
  std::lock_guard<std::mutex> guard(outputLock);
  toFile = true;
  fileOutputFailed = false;
}

bool endFileOutput() {
  std::lock_guard<std::mutex> guard(outputLock);
  toFile = false;
  // Reads and clears the flag in one step under the lock.
  return !std::exchange(fileOutputFailed, false);
}

}  // namespace console
