/*
 * Writes the bytes to a temporary file, opens it with the decoder and then inits, reads and
 * decodes each block index in turn. One block state and one slot serve the whole run, and a
 * nonzero code ends it, leaving the bytes of the blocks decoded before it in the result.
 */
#include "tests/support/tbfixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace tbtest {

TbTempFile::TbTempFile(const std::vector<uint8_t>& bytes) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tovrel-tb-XXXXXX";
  // mkstemp replaces the X characters in place, so it needs a writable, zero-terminated copy of
  // the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int out = mkstemp(name.data());
  if (out < 0) return;
  path_ = name.data();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(out, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  close(out);
  fd_ = open(path_.c_str(), O_RDONLY);
}

TbTempFile::~TbTempFile() {
  if (fd_ >= 0) close(fd_);
  // The path stays empty when mkstemp failed, and then there is nothing to remove.
  if (!path_.empty()) unlink(path_.c_str());
}

int decodeTbBlock(comp_block& state, const comp_file& file, int fd, int index,
                  std::vector<uint8_t>& slot, int wholeBlock) {
  // Refilled for each block, so a byte the decoder leaves unwritten shows as 0xEE and not as data
  // of the block before.
  slot.assign(kTbBlockSize + kTbDecodeSlack, 0xEE);
  if (int code = comp_init_block(&state, kTbBlockSize, slot.data())) return code;
  if (int code = comp_read_block(&state, &file, fd, index)) return code;
  return comp_decode_and_check_crc(&state, &file, state.size, wholeBlock);
}

TbDecodeResult decodeTbBytes(const std::vector<uint8_t>& bytes, int checksums) {
  TbDecodeResult result;
  TbTempFile temp(bytes);
  std::unique_ptr<comp_file> file;
  result.openCode = comp_open_file(&file, temp.fd(), checksums);
  if (result.openCode != 0) return result;
  std::unique_ptr<comp_block> state;
  if ((result.blockCode = comp_alloc_block(&state, kTbBlockSize))) return result;
  std::vector<uint8_t> slot;
  for (int i = 0; i < file->blockCount; ++i) {
    result.blockCode = decodeTbBlock(*state, *file, temp.fd(), i, slot, checksums);
    if (result.blockCode != 0) return result;
    result.bytes.insert(result.bytes.end(), slot.begin(), slot.begin() + state->size);
  }
  return result;
}

}  // namespace tbtest
