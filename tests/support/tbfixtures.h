#pragma once
// Test helpers of the compressed-file decoder: a table file written to a
// temporary path and held open, and the block cache's three decoder calls
// run over every block of a file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tablebases/tbdecode.h"

namespace tbtest {

// Bytes written to a fresh temporary file, open for reading until destroyed.
class TbTempFile {
 public:
  explicit TbTempFile(const std::vector<uint8_t>& bytes);
  ~TbTempFile();
  TbTempFile(const TbTempFile&) = delete;
  TbTempFile& operator=(const TbTempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// The result of opening and decoding a whole compressed file.
struct TbDecodeResult {
  int openCode = 0;
  int blockCode = 0;  // first failure of init, read or decode
  std::vector<uint8_t> bytes;
};

// Opens bytes as a compressed file and decodes every block into a slot with
// the cache's slack, as the block cache does.
TbDecodeResult decodeTbBytes(const std::vector<uint8_t>& bytes, int checksums = 0);

// One block through comp_init_block, comp_read_block and
// comp_decode_and_check_crc into slot; the valid bytes are slot[0 .. size).
int decodeTbBlock(comp_block& state, const comp_file& file, int fd, int index,
                  std::vector<uint8_t>& slot, int wholeBlock);

}  // namespace tbtest
