/*
 * Wraps the POSIX open, mmap, msync and close calls behind plain descriptors and views. A caller
 * goes from file to mapping to view, and each of the three has its own release call. A new file is
 * filled under a temporary name by the two write helpers, renamed, and then reopened by name.
 * System errors are reported from errno, so nothing between a failing call and its report may
 * disturb it.
 */
#include "book/bookutil.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/console.h"

namespace {

constexpr uint32_t kFillBlock = 8192;
constexpr mode_t kFileMode = 0644;
// mkostemp fills in the six X.
constexpr const char* kTemporarySuffix = ".XXXXXX";

// Writes the whole buffer, resuming after short writes; false on an error.
bool write_all(int fd, const char* data, uint32_t size) {
  // A size of 0 succeeds without a write, as happens for an empty start text.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal interrupted the call before it wrote a byte, so the same write is repeated.
      if (errno == EINTR) continue;
      return false;
    }
    // A write of 0 bytes sets no errno and would repeat forever, so it ends the loop with an error
    // of its own.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<uint32_t>(n);
  }
  return true;
}

// Whole blocks while more than a block is left, then the rest in one write.
bool fill_with_zeros(int fd, uint32_t size) {
  static const char zeros[kFillBlock] = {};
  uint32_t written = 0;
  // The sizes are unsigned: without this test the subtraction would wrap for a small file. For
  // 20000 bytes the loop writes two blocks, 16384 bytes, and the last write adds 3616.
  if (size > kFillBlock) {
    while (written < size - kFillBlock) {
      if (!write_all(fd, zeros, kFillBlock)) return false;
      written += kFillBlock;
    }
  }
  return write_all(fd, zeros, size - written);
}

}  // namespace

BookUtil::FileHandle BookUtil::openFile(const std::string& name) const {
  const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  return fd < 0 ? NoFile : fd;
}

BookUtil::FileHandle BookUtil::createFile(const std::string& name, uint32_t size,
                                          std::string_view start) const {
  // Another engine in the same folder may have the old file mapped: a file
  // truncated under its mapping kills that process at the next touch, so the
  // new file is written aside and renamed over the old one.
  std::string temporary = name + kTemporarySuffix;
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    show_error("create failed", name);
    return NoFile;
  }
  const uint32_t head = static_cast<uint32_t>(std::min<size_t>(start.size(), size));
  // mkostemp creates the file with mode 0600, hence the fchmod. The chain stops at its first
  // failure, so errno still belongs to that step.
  bool done = ::fchmod(fd, kFileMode) == 0 && write_all(fd, start.data(), head) &&
              fill_with_zeros(fd, size - head);
  int error = errno;
  // A delayed write error may surface at close. It counts as the reason only when no earlier step
  // failed.
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(temporary.c_str(), name.c_str()) != 0) {
    done = false;
    error = errno;
  }
  if (!done) {
    ::unlink(temporary.c_str());
    errno = error;
    show_error("create failed", name);
    return NoFile;
  }
  return openFile(name);
}

BookUtil::MapHandle BookUtil::createMap(FileHandle file) const {
  struct stat info;
  if (::fstat(file, &info) != 0) {
    show_error("createMap failed:", "");
    return NoMap;
  }
  if (!S_ISREG(info.st_mode)) {
    show_error("createMap failed:", "", "not a regular file");
    return NoMap;
  }
  // The duplicate refers to the same open file, so either descriptor can be closed without ending
  // the other.
  const int mapping = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
  if (mapping < 0) {
    show_error("createMap failed:", "");
    return NoMap;
  }
  return mapping;
}

void* BookUtil::map(MapHandle mapping, uint32_t offset, uint32_t size) const {
  struct stat info;
  if (::fstat(mapping, &info) != 0) {
    show_error("map operation failed:", "");
    return nullptr;
  }
  // Added in 64 bits, because a 32-bit sum could wrap to a small number and pass the test below.
  const uint64_t end = uint64_t{offset} + size;
  if (info.st_size < 0 || end > static_cast<uint64_t>(info.st_size)) {
    show_error("map operation failed:", "", "the region lies past the end of the file");
    return nullptr;
  }
  // mmap refuses an offset that is not a multiple of the system's page size. MAP_SHARED carries
  // stores in the view through to the file.
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, mapping, offset);
  if (view == MAP_FAILED) {
    show_error("map operation failed:", "");
    return nullptr;
  }
  return view;
}

bool BookUtil::unmap(void* view, uint32_t size) const { return ::munmap(view, size) == 0; }

bool BookUtil::sync(void* view, uint32_t size) const {
  if (::msync(view, size, MS_SYNC) == 0) return true;
  show_error("sync failed:", "");
  return false;
}

bool BookUtil::closeMap(MapHandle mapping) const { return ::close(mapping) == 0; }

bool BookUtil::closeFile(FileHandle file) const { return ::close(file) == 0; }

void BookUtil::show_error(const char* message, const std::string& source) {
  // Copied first, since later library calls may change errno.
  const int error = errno;
  show_error(message, source, std::strerror(error));
}

void BookUtil::show_error(const char* message, const std::string& source,
                          const std::string& reason) {
  console::writeError(std::string(message) + source + " " + reason);
}
