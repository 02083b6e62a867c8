#include "tablebases/tbblocksource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tb {

namespace {

// A plain table file: the block's bytes stand at block × 8192.
class PlainBlockSource : public TbBlockSource {
 public:
  explicit PlainBlockSource(int fd) : fd_(fd) {}
  ~PlainBlockSource() override { ::close(fd_); }
  PlainBlockSource(const PlainBlockSource&) = delete;
  PlainBlockSource& operator=(const PlainBlockSource&) = delete;

  TbBlockRead read(uint32_t block, uint8_t* dest) override {
    const off_t start = off_t(block) * kTbBlockBytes;
    int done = 0;
    while (done < kTbBlockBytes) {
      const ssize_t n = ::pread(fd_, dest + done, kTbBlockBytes - done, start + done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {TbReadStatus::Failed, 0};
      if (n == 0) break;
      done += int(n);
    }
    return {TbReadStatus::Ok, done};
  }

 private:
  int fd_;
};

bool outOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

}  // namespace

std::unique_ptr<TbBlockSource> openBlockSource(const std::string& path, TbReadStatus& status) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    status = outOfResources(errno) ? TbReadStatus::Transient : TbReadStatus::Failed;
    return nullptr;
  }
  status = TbReadStatus::Ok;
  return std::make_unique<PlainBlockSource>(fd);
}

}  // namespace tb
