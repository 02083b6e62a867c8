/*
 * Reads single blocks of a table file by number. openBlockSource picks the reader: without a
 * comp_file the bytes go straight into dest, otherwise the packed bytes are loaded through the
 * caller's comp_block. Such a block then needs decodeBlock on the same comp_block, a step that
 * uses no file descriptor. Each source owns its descriptor and closes it when destroyed.
 */
#include "tablebases/tbblocksource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tb {

static_assert(kTbBlockBytes == kTbBlockSize && kTbBlockSlack >= kTbDecodeSlack,
              "a cache slot holds a decoded block and what the decoder writes past it");

namespace {

// An open file descriptor, closed with its owner.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A plain table file: the block's bytes stand at block × 8192.
class PlainBlockSource : public TbBlockSource {
 public:
  explicit PlainBlockSource(int fd) : file_(fd) {}

  TbBlockRead read(uint32_t block, uint8_t* dest, comp_block*) override {
    // The cast comes before the multiplication, which would otherwise wrap in 32 bits from block
    // 524288 on.
    const off_t start = off_t(block) * kTbBlockBytes;
    int done = 0;
    while (done < kTbBlockBytes) {
      const ssize_t n = ::pread(file_.fd(), dest + done, kTbBlockBytes - done, start + done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {TbReadStatus::Failed, 0};
      // End of file is no error: in a file of 10000 bytes, block 1 starts at 8192 and returns Ok
      // with 1808 bytes, so callers must look at the size.
      if (n == 0) break;
      done += int(n);
    }
    return {TbReadStatus::Ok, done};
  }

 private:
  FileHandle file_;
};

// A compressed table file: the packed bytes of a block, found through the
// file's decoder state.
class CompressedBlockSource : public TbBlockSource {
 public:
  CompressedBlockSource(int fd, const comp_file& file) : handle_(fd), file_(file) {}

  TbBlockRead read(uint32_t block, uint8_t* dest, comp_block* state) override {
    // Past the last block, as past the end of a plain file: nothing was read.
    if (block >= uint32_t(file_.blockCount)) return {TbReadStatus::Ok, 0};
    // dest is handed over here because decodeBlock receives only the state.
    int code = comp_init_block(state, kTbBlockSize, dest);
    if (code == 0) code = comp_read_block(state, &file_, handle_.fd(), int(block));
    if (code != 0) return {TbReadStatus::Failed, 0};
    return {TbReadStatus::Ok, state->size};
  }

 private:
  FileHandle handle_;
  // Held by reference, so the comp_file must outlive this source.
  const comp_file& file_;
};

// Shortages of descriptors or memory may pass, so openBlockSource reports them as Transient and
// other errors, such as a missing file, as Failed.
bool outOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

}  // namespace

std::unique_ptr<TbBlockSource> openBlockSource(const std::string& path, const comp_file* file,
                                               TbReadStatus& status) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    status = outOfResources(errno) ? TbReadStatus::Transient : TbReadStatus::Failed;
    return nullptr;
  }
  status = TbReadStatus::Ok;
  if (file) return std::make_unique<CompressedBlockSource>(fd, *file);
  return std::make_unique<PlainBlockSource>(fd);
}

TbBlockRead decodeBlock(comp_block* state, const comp_file& file) {
  if (comp_decode_and_check_crc(state, &file, state->size, kTbBlockChecksums) != 0)
    return {TbReadStatus::Failed, 0};
  return {TbReadStatus::Ok, state->size};
}

}  // namespace tb
