// Block decoder speed: writes compressed table files with the test encoder,
// then decodes their 8 KiB blocks over and over through the block cache's
// three calls (init, positioned read, decode) and prints block decodes per
// second. Two files: table-like bytes (long runs, mostly matches) and
// scattered small values (mostly literals).
//
// Usage: tovrel-tbdecodebench [ROUNDS]   (default 300 rounds over 64 blocks)

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "tablebases/tbdecode.h"
#include "tests/support/tbencoder.h"
#include "tests/support/tbfixtures.h"

namespace {

constexpr int kDefaultRounds = 300;
constexpr int kBlocks = 64;

// Values 0 to 15 with a skewed spread and few repeats.
std::vector<uint8_t> scatteredBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = 12345;
  for (uint8_t& byte : bytes) {
    state = state * 1103515245 + 12345;
    uint32_t r = state >> 16;
    byte = static_cast<uint8_t>((r & 15) & (r >> 4 & 15));
  }
  return bytes;
}

// Decodes every block of a file of plain's bytes rounds times; false when
// a step fails.
bool bench(const char* name, const std::vector<uint8_t>& plain, int rounds) {
  tbtest::TbImage image = tbtest::encodeTbImage(plain);
  std::vector<uint8_t> bytes = tbtest::serializeTbImage(image);
  tbtest::TbTempFile temp(bytes);
  std::unique_ptr<comp_file> file;
  std::unique_ptr<comp_block> state;
  if (temp.fd() < 0 || comp_open_file(&file, temp.fd(), 0) != 0 ||
      comp_alloc_block(&state, kTbBlockSize) != 0) {
    console::writeError("tbdecodebench: cannot set up the compressed file");
    return false;
  }
  std::vector<uint8_t> slot(kTbBlockSize + kTbDecodeSlack);
  uint64_t checksum = 0;
  int64_t start = platform::milliseconds();
  for (int r = 0; r < rounds; ++r) {
    for (int index = 0; index < file->blockCount; ++index) {
      if (tbtest::decodeTbBlock(*state, *file, temp.fd(), index, slot, 0) != 0) {
        console::writeError("tbdecodebench: a block did not decode");
        return false;
      }
      checksum += slot[static_cast<size_t>(r + index) % kTbBlockSize];
    }
  }
  int64_t elapsed = std::max<int64_t>(1, platform::milliseconds() - start);
  int64_t decodes = int64_t{rounds} * file->blockCount;
  console::Line() << name << ": file " << bytes.size() << " bytes for " << plain.size() << " ("
                  << image.storedBlocks << " of " << file->blockCount << " blocks stored)";
  console::Line() << "  decodes " << decodes << " in " << elapsed
                  << " ms: " << decodes * 1000 / elapsed << " blocks/s, "
                  << decodes * kTbBlockSize / 1024 / elapsed * 1000 / 1024 << " MiB/s (checksum "
                  << checksum << ")";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  if (rounds < 1) {
    console::writeError("usage: tovrel-tbdecodebench [ROUNDS]  (ROUNDS >= 1)");
    return 2;
  }
  size_t size = size_t{kBlocks} * kTbBlockSize;
  bool ok = bench("table-like", tbtest::tableLikeBytes(size, 7), rounds) &&
            bench("scattered", scatteredBytes(size), rounds);
  return ok ? 0 : 1;
}
