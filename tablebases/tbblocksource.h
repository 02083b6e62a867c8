#pragma once
// Where the block cache gets the bytes of one block of one extent file. Plain
// table files are read with pread; a decoder of compressed table files is a
// further TbBlockSource, chosen when the extent is opened (openBlockSource).
// Used by the registered files (tbfiles) under their side lock.

#include <cstdint>
#include <memory>
#include <string>

namespace tb {

inline constexpr int kTbBlockBytes = 8192;
// A decoder may write this far beyond the end of a block.
inline constexpr int kTbBlockSlack = 36;

enum class TbReadStatus {
  Ok,
  Transient,  // the file could not be opened for want of resources; try later
  Failed,     // the file is gone, unreadable or broken
};

struct TbBlockRead {
  TbReadStatus status;
  int length;  // bytes of the block that were read; short at the end of a file
};

class TbBlockSource {
 public:
  virtual ~TbBlockSource() = default;
  // Reads block `block` of the extent into dest, which holds
  // kTbBlockBytes + kTbBlockSlack bytes.
  virtual TbBlockRead read(uint32_t block, uint8_t* dest) = 0;
};

// Opens the extent file at path for reading; null with the status on failure.
std::unique_ptr<TbBlockSource> openBlockSource(const std::string& path, TbReadStatus& status);

}  // namespace tb
