// Compressed copies of generated four-men tables (KRKP, KQKR, and KPKP with
// its en-passant block) read entry for entry as their plain files do, with a
// large cache and with a cache of one block.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tablebases/tbcache.h"
#include "tablebases/tbcompressednames.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tbprobe.h"
#include "tests/support/tbencoder.h"
#include "tests/support/tbfourmen.h"
#include "tests/support/tbtestfiles.h"

namespace {

using tb::TbEntry;
using tbtest::TempDir;

// Table numbers, which index tb::tbDescriptors; the pawn table comes first in kTables, so the
// comparison loop meets it first as well.
constexpr int kKpkp = 6, kKrkp = 12, kKqkr = 19;
constexpr int kTables[] = {kKpkp, kKrkp, kKqkr};
constexpr int kCacheKb = 8192;
// 9 KB is 9216 bytes: one block of 8192 leaves 1024 over, too little for a second, so reading on
// into another block has to replace the one held.
constexpr int kOneEntryKb = 9;

class TbCompressedFourMenTest : public ::testing::Test {
 protected:
  // The counter file advances in the loop header, so a skipped side still uses up its turn and
  // each table side keeps the same form. The six turns take the compressed names 0, 1, 2, 3, 0, 1
  // and alternate the two code forms; side 1 of KRKP, for example, is turn 3: Flat10 under the
  // last name.
  void SetUp() override {
    const std::string generated = tbtest::fourMenTablesDirectory();
    ASSERT_FALSE(generated.empty()) << "no four-men tables";
    int file = 0;
    for (int table : kTables) {
      for (int side = 0; side < 2; ++side, ++file) {
        const std::string from = tb::tbExtentPath(generated, table, side, 0);
        if (!std::filesystem::exists(from)) continue;  // a symmetric table's second side
        std::filesystem::copy_file(from, tb::tbExtentPath(plain_.path(), table, side, 0));
        tbtest::TbEncodeOptions options;
        options.code = file % 2 ? tbtest::TbCodeForm::Flat10 : tbtest::TbCodeForm::Frequencies;
        const std::string packed = tbCompressedNames(
            tb::tbExtentPath(packed_.path(), table, side, 0), false, table)[file % 4];
        ASSERT_TRUE(tbtest::writeFileBytes(
            packed, tbtest::encodeTbFile(tbtest::readFileBytes(from), options)))
            << packed;
      }
    }
  }

  TempDir plain_;
  TempDir packed_;
};

TEST_F(TbCompressedFourMenTest, EveryEntryReadsAsInThePlainFiles) {
  // The plain entries must be collected before the next initTB, because tableEntries reads
  // whichever files were opened last.
  ASSERT_EQ(initTB(plain_.path().c_str(), kCacheKb), 4);
  std::vector<std::vector<TbEntry>> plain;
  for (int table : kTables) plain.push_back(tbtest::tableEntries(table));
  for (int kb : {kCacheKb, kOneEntryKb}) {
    ASSERT_EQ(initTB(packed_.path().c_str(), kb), 4) << kb;
    for (size_t t = 0; t < std::size(kTables); ++t)
      EXPECT_EQ(tbtest::entryDifferences(tbtest::tableEntries(kTables[t]), plain[t]), 0)
          << tb::tbDescriptors[kTables[t]].name;
  }
}

}  // namespace
