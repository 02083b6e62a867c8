#pragma once
// Where the block cache gets the bytes of one block of one extent file. Plain
// table files are read with pread; a compressed file's source reads a block's
// packed bytes into a decoder state, and decodeBlock unpacks them once the
// side lock is released, so that several blocks of one file decode at once.
// Used by the registered files (tbfiles) under their side lock.

#include <cstdint>
#include <memory>
#include <string>

#include "tablebases/tbdecode.h"

namespace tb {

inline constexpr int kTbBlockBytes = 8192;
// A decoder may write this far beyond the end of a block.
inline constexpr int kTbBlockSlack = 36;
// The decoder verifies the header checksum of a compressed file always and
// its block checksums never.
inline constexpr int kTbBlockChecksums = 0;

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
  // kTbBlockBytes + kTbBlockSlack bytes. A compressed source only reads the
  // packed bytes into state, aimed at dest; decodeBlock finishes the block.
  virtual TbBlockRead read(uint32_t block, uint8_t* dest, comp_block* state) = 0;
};

// Opens the extent file at path for reading, a compressed one when file is
// its decoder state; null with the status on failure.
std::unique_ptr<TbBlockSource> openBlockSource(const std::string& path, const comp_file* file,
                                               TbReadStatus& status);

// Unpacks the block a compressed source read into state; needs no lock.
TbBlockRead decodeBlock(comp_block* state, const comp_file& file);

}  // namespace tb
