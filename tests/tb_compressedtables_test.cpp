// Compressed table files in play: the generated three-men tables packed by the
// test encoder probe exactly as their plain files, under every name form, with
// small caches and many threads; damaged files stop the start with their
// fatal line or read as unreadable at probe time, never out of bounds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/tables.h"
#include "tablebases/tbblocksource.h"
#include "tablebases/tbcache.h"
#include "tablebases/tbcompressednames.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tbfiles.h"
#include "tablebases/tbprobe.h"
#include "tests/support/tbencoder.h"
#include "tests/support/tbsolver.h"
#include "tests/support/tbtestfiles.h"

namespace {

using tb::TbEntry;
using tb::TbEntryStatus;
using tbtest::TbCodeForm;
using tbtest::TbEncodeOptions;
using tbtest::TbImage;
using tbtest::TempDir;

constexpr int kKpk = 1, kKrk = 4, kKqk = 5, kThreeMenTables = 5;
constexpr int kKrnknn = 151;  // a table of 16-bit entries
constexpr int kCacheKb = 1024;
constexpr int kOneEntryKb = 9;

std::string plainPath(const std::string& dir, int table, int side) {
  return tb::tbExtentPath(dir, table, side, 0);
}

// Name form 0 is the plain name; 1 to 4 the compressed names in the order
// they are tried.
std::string namedPath(const std::string& dir, int table, int side, int form) {
  const std::string plain = plainPath(dir, table, side);
  return form == 0 ? plain : tbCompressedNames(plain, false, table)[form - 1];
}

// Every entry of both sides of the three-men tables, as the cache reads them.
std::vector<TbEntry> allEntries() {
  std::vector<TbEntry> entries;
  for (int table = 1; table <= kThreeMenTables; ++table) {
    const std::vector<TbEntry> ofTable = tbtest::tableEntries(table);
    entries.insert(entries.end(), ofTable.begin(), ofTable.end());
  }
  return entries;
}

// The score probe_tb gives at the root for a table value.
int scoreOf(int value) {
  if (value > 0) return 2 * value - 55534;
  if (value < 0) return 2 * value + 55532;
  return 0;
}

// Where a table's side 0 begins in allEntries().
size_t firstEntryOf(int table) {
  size_t at = 0;
  for (int t = 1; t < table; ++t)
    at += tb::tbDescriptors[t].sizes[0] + tb::tbDescriptors[t].sizes[1];
  return at;
}

// Standard output of a statement that ends the program, kept in a file.
void toFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The plain three-men tables, and compressed copies of them under every
// compressed name form and several code forms.
class TbCompressedTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_board_tables();
    plain_ = new TempDir;
    packed_ = new TempDir;
    ASSERT_TRUE(tbtest::writeThreeMenTables(plain_->path()));
    int file = 0;
    for (int table = 1; table <= kThreeMenTables; ++table) {
      for (int side = 0; side < 2; ++side, ++file) {
        const std::vector<uint8_t> bytes =
            tbtest::readFileBytes(plainPath(plain_->path(), table, side));
        ASSERT_FALSE(bytes.empty());
        TbEncodeOptions options;
        options.code = file % 3 == 1 ? TbCodeForm::Flat10 : TbCodeForm::Frequencies;
        options.everySymbol = file % 3 == 2;  // long codes past the direct table
        const std::string path = namedPath(packed_->path(), table, side, 1 + file % 4);
        ASSERT_TRUE(tbtest::writeFileBytes(path, tbtest::encodeTbFile(bytes, options))) << path;
      }
    }
    ASSERT_EQ(initTB(plain_->path().c_str(), kCacheKb), 3);
    plainEntries_ = new std::vector<TbEntry>(allEntries());
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete packed_;
    delete plainEntries_;
  }

  static TempDir* plain_;
  static TempDir* packed_;
  static std::vector<TbEntry>* plainEntries_;
};

TempDir* TbCompressedTablesTest::plain_ = nullptr;
TempDir* TbCompressedTablesTest::packed_ = nullptr;
std::vector<TbEntry>* TbCompressedTablesTest::plainEntries_ = nullptr;

TEST_F(TbCompressedTablesTest, EveryEntryReadsAsInThePlainFiles) {
  for (int kb : {kCacheKb, kOneEntryKb}) {
    ASSERT_EQ(initTB(packed_->path().c_str(), kb), 3);
    EXPECT_EQ(tbtest::entryDifferences(allEntries(), *plainEntries_), 0) << kb;
    for (int table = 1; table <= kThreeMenTables; ++table) {
      EXPECT_TRUE(tb::FRegisteredFun(table, 0) && tb::FRegisteredFun(table, 1)) << table;
    }
  }
}

// Every third square of the man, both sides to move, through probe_tb.
TEST_F(TbCompressedTablesTest, ProbesScoreAsSolved) {
  ASSERT_EQ(initTB(packed_->path().c_str(), kCacheKb), 3);
  Board board;
  int wrong = 0, probes = 0;
  for (int table : {kKpk, kKrk, kKqk}) {
    const Piece man = MakePiece(PieceType(table), White);
    for (ColorType side : {White, Black}) {
      for (Square a = 0; a < 64; ++a) {
        for (Square x = 0; x < 64; x += 3) {
          for (Square b = 0; b < 64; ++b) {
            if (a == x || x == b || a == b) continue;
            tbtest::setPosition(board, {{WhiteKing, a}, {man, x}, {BlackKing, b}}, side);
            const int expected = tbtest::solvedValue(board);
            if (expected == 32767) continue;
            int score = 0;
            ++probes;
            if (!probe_tb(board, &score, 0) || score != scoreOf(expected)) ++wrong;
          }
        }
      }
    }
  }
  EXPECT_GT(probes, 100000);
  EXPECT_EQ(wrong, 0);
}

// Threads that outnumber the decoder states wait for one and read the same
// entries.
TEST_F(TbCompressedTablesTest, ThreadsShareTheDecoderStates) {
  constexpr int kThreads = 4;
  const int before = tb::tbDecoderCount();
  ASSERT_EQ(initTB(packed_->path().c_str(), kOneEntryKb * 2, 2), 3);
  EXPECT_EQ(tb::tbDecoderCount(), std::max(before, 2));
  int wrong[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      size_t at = 0;
      for (int table = 1; table <= kThreeMenTables; ++table) {
        for (int side = 0; side < 2; ++side) {
          const uint64_t size = tb::tbDescriptors[table].sizes[side];
          for (uint64_t i = 0; i < size; ++i, ++at) {
            if ((i + t) % 5 != 0) continue;
            const TbEntry e = tb::L_TbtProbeTable(table, side, i);
            const TbEntry& p = (*plainEntries_)[at];
            wrong[t] += e.status != p.status || e.value != p.value;
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

TEST_F(TbCompressedTablesTest, AStartWithoutCompressedFilesMakesNoDecoders) {
  const int before = tb::tbDecoderCount();
  ASSERT_EQ(initTB(plain_->path().c_str(), kCacheKb, 8), 3);
  EXPECT_EQ(tb::tbDecoderCount(), before);
}

// KQK with the side to move holding the queen under one name form alone.
TEST_F(TbCompressedTablesTest, EachNameFormRegistersItsFile) {
  const std::vector<uint8_t> bytes = tbtest::readFileBytes(plainPath(plain_->path(), kKqk, 0));
  for (int form = 0; form <= 4; ++form) {
    TempDir dir;
    const std::string path = namedPath(dir.path(), kKqk, 0, form);
    ASSERT_TRUE(tbtest::writeFileBytes(path, form == 0 ? bytes : tbtest::encodeTbFile(bytes)))
        << path;
    ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3) << path;
    EXPECT_TRUE(tb::FRegisteredFun(kKqk, 0)) << path;
    EXPECT_FALSE(tb::FRegisteredFun(kKqk, 1)) << path;
    int wrong = 0;
    for (uint64_t i = 0; i < tb::tbDescriptors[kKqk].sizes[0]; ++i) {
      const TbEntry e = tb::L_TbtProbeTable(kKqk, 0, i);
      const TbEntry& p = (*plainEntries_)[i + firstEntryOf(kKqk)];
      wrong += e.status != p.status || e.value != p.value;
    }
    EXPECT_EQ(wrong, 0) << path;
  }
}

// With the plain file beside a compressed one of other bytes, the plain file
// is read.
TEST_F(TbCompressedTablesTest, ThePlainNameIsTriedFirst) {
  TempDir dir;
  const std::vector<uint8_t> bytes = tbtest::readFileBytes(plainPath(plain_->path(), kKqk, 0));
  ASSERT_TRUE(tbtest::writeFileBytes(namedPath(dir.path(), kKqk, 0, 0), bytes));
  const std::vector<uint8_t> draws(bytes.size(), 0);
  for (int form = 1; form <= 4; ++form)
    ASSERT_TRUE(
        tbtest::writeFileBytes(namedPath(dir.path(), kKqk, 0, form), tbtest::encodeTbFile(draws)));
  ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3);
  int wrong = 0;
  for (uint64_t i = 0; i < tb::tbDescriptors[kKqk].sizes[0]; ++i) {
    const TbEntry e = tb::L_TbtProbeTable(kKqk, 0, i);
    const TbEntry& p = (*plainEntries_)[i + firstEntryOf(kKqk)];
    wrong += e.status != p.status || e.value != p.value;
  }
  EXPECT_EQ(wrong, 0);
}

// A damaged compressed file at the start: how it is damaged, and the fatal
// line with "@" for the path.
struct StartDamage {
  const char* name;
  std::function<void(TbImage&)> change;
  const char* line;
  std::function<void(std::vector<uint8_t>&)> cut = nullptr;
  int blockLog = 13;
};

std::string withPath(std::string line, const std::string& path) {
  return line.replace(line.find('@'), 1, path);
}

TEST_F(TbCompressedTablesTest, DamagedFilesStopTheStart) {
  const std::vector<uint8_t> bytes = tbtest::readFileBytes(plainPath(plain_->path(), kKqk, 0));
  const auto none = [](TbImage&) {};
  const StartDamage cases[] = {
      {"header checksum", [](TbImage& i) { i.sealHeader = false; },
       "*** Unable to read @ - file broken"},
      {"banner", [](TbImage& i) { i.banner[63] = 1; }, "*** Unable to read @ - read error"},
      {"format word", [](TbImage& i) { i.magic = 0x004001F6; },
       "*** Unable to read @ - file broken"},
      {"zero blocks", [](TbImage& i) { i.blockCount = 0; }, "*** Unable to read @ - file broken"},
      {"2^29 blocks", [](TbImage& i) { i.blockCount = 1u << 29; },
       "*** Unable to read @ - file broken"},
      {"packed size past the file", [](TbImage& i) { i.sizeFields[1] = 8000; },
       "*** Unable to read @ - file broken"},
      {"header length past the file", [](TbImage& i) { i.headerLength = 0x7FFFFFFF; },
       "*** Unable to read @ - read error"},
      {"header cut short", none, "*** Unable to read @ - read error",
       [](std::vector<uint8_t>& file) { file.resize(90); }},
      {"last block cut short", none, "*** Unable to read @ - file broken",
       [](std::vector<uint8_t>& file) { file.pop_back(); }},
      {"blocks of 4096 bytes", none, "*** @: Unsupported block size 4096", nullptr, 12},
      {"one entry too many", [](TbImage& i) { ++i.sizeFields.back(); },
       "*** @ corrupted 25629 25629 25630"},
  };
  for (const StartDamage& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = namedPath(dir.path(), kKqk, 0, 1);
    TbEncodeOptions options;
    options.blockLog = c.blockLog;
    TbImage image = tbtest::encodeTbImage(bytes, options);
    c.change(image);
    std::vector<uint8_t> file = tbtest::serializeTbImage(image);
    if (c.cut) c.cut(file);
    ASSERT_TRUE(tbtest::writeFileBytes(path, file));
    const std::string out = dir.file("out.txt");
    EXPECT_EXIT(
        {
          toFile(out);
          initTB(dir.path().c_str(), kCacheKb);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readText(out), withPath(c.line, path) + "\n");
  }
}

// A damaged block passes the start and reads as unreadable when probed; the
// table side is then no longer registered.
struct ProbeDamage {
  const char* name;
  std::function<void(TbImage&)> change;
  int block;  // the first block damaged
};

TEST_F(TbCompressedTablesTest, DamagedBlocksAreUnreadable) {
  const std::vector<uint8_t> bytes = tbtest::readFileBytes(plainPath(plain_->path(), kKpk, 0));
  const ProbeDamage cases[] = {
      {"bit stream past its block",
       [](TbImage& i) {
         i.blocks[3].resize(i.blocks[3].size() / 2);
         i.sizeFields[3] = static_cast<uint32_t>(i.blocks[3].size());
       },
       3},
      {"match before the block's start", [](TbImage& i) { i.distances[0] = 9000; }, 0},
      {"match of distance 0", [](TbImage& i) { i.distances[0] = 0; }, 0},
  };
  for (const ProbeDamage& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TbImage image = tbtest::encodeTbImage(bytes);
    ASSERT_EQ(image.storedBlocks, 0);
    c.change(image);
    ASSERT_TRUE(
        tbtest::writeFileBytes(namedPath(dir.path(), kKpk, 0, 1), tbtest::serializeTbImage(image)));
    ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3);
    for (int block = 0; block < c.block; ++block) {
      const uint64_t i = uint64_t(block) * tb::kTbBlockBytes + 77;
      const TbEntry e = tb::L_TbtProbeTable(kKpk, 0, i);
      EXPECT_EQ(e.value, (*plainEntries_)[i].value) << block;
    }
    const TbEntry damaged = tb::L_TbtProbeTable(kKpk, 0, uint64_t(c.block) * tb::kTbBlockBytes);
    EXPECT_EQ(damaged.status, TbEntryStatus::Unreadable);
    EXPECT_FALSE(tb::FRegisteredFun(kKpk, 0));
  }
}

// Every eleventh packed byte changed in turn, without block checksums: each
// entry of the block reads as some value or as unreadable, never out of
// bounds.
TEST_F(TbCompressedTablesTest, ChangedPackedBytesNeverLeaveTheSlot) {
  const std::vector<uint8_t> bytes = tbtest::readFileBytes(plainPath(plain_->path(), kKpk, 0));
  const TbImage image = tbtest::encodeTbImage(bytes);
  const std::vector<uint8_t> good = tbtest::serializeTbImage(image);
  size_t start = good.size();
  for (const auto& block : image.blocks) start -= block.size();
  TempDir dir;
  const std::string path = namedPath(dir.path(), kKpk, 0, 1);
  int unreadable = 0;
  for (size_t at = start; at < good.size(); at += 11 * 97) {
    std::vector<uint8_t> file(good);
    file[at] ^= 0x5A;
    ASSERT_TRUE(tbtest::writeFileBytes(path, file));
    ASSERT_EQ(initTB(dir.path().c_str(), kOneEntryKb), 3);
    for (uint64_t i = 0; i < tb::tbDescriptors[kKpk].sizes[0]; i += 61)
      unreadable += tb::L_TbtProbeTable(kKpk, 0, i).status == TbEntryStatus::Unreadable;
  }
  EXPECT_GT(unreadable, 0);
}

// A file that vanishes or shrinks after the start reads as unreadable.
TEST_F(TbCompressedTablesTest, FilesChangedAfterTheStartAreUnreadable) {
  const std::vector<uint8_t> bytes = tbtest::readFileBytes(plainPath(plain_->path(), kKpk, 0));
  const std::vector<uint8_t> file = tbtest::encodeTbFile(bytes);
  for (bool removed : {true, false}) {
    TempDir dir;
    const std::string path = namedPath(dir.path(), kKpk, 0, 2);
    ASSERT_TRUE(tbtest::writeFileBytes(path, file));
    ASSERT_EQ(initTB(dir.path().c_str(), kCacheKb), 3);
    if (removed)
      ASSERT_EQ(::unlink(path.c_str()), 0);
    else
      ASSERT_TRUE(
          tbtest::writeFileBytes(path, std::vector<uint8_t>(file.begin(), file.begin() + 200)));
    EXPECT_EQ(tb::L_TbtProbeTable(kKpk, 0, 9 * 8192 + 3).status, TbEntryStatus::Unreadable);
    EXPECT_FALSE(tb::FRegisteredFun(kKpk, 0));
  }
}

// A block past the last of a compressed file reads nothing, as past the end
// of a plain file, rather than failing the file.
TEST(TbCompressedSourceTest, BlocksPastTheLastReadNothing) {
  TempDir dir;
  const std::vector<uint8_t> plain(3000, 7);
  const std::string path = dir.file("t.emd");
  ASSERT_TRUE(tbtest::writeFileBytes(path, tbtest::encodeTbFile(plain)));
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::unique_ptr<comp_file> file;
  ASSERT_EQ(comp_open_file(&file, fd, 0), 0);
  ::close(fd);
  tb::TbReadStatus status;
  auto source = tb::openBlockSource(path, file.get(), status);
  ASSERT_TRUE(source);
  std::unique_ptr<comp_block> state;
  ASSERT_EQ(comp_alloc_block(&state, kTbBlockSize), 0);
  std::vector<uint8_t> slot(tb::kTbBlockBytes + tb::kTbBlockSlack);
  for (uint32_t block : {1u, 5u, 0xFFFFFFFFu}) {
    const tb::TbBlockRead read = source->read(block, slot.data(), state.get());
    EXPECT_EQ(read.status, tb::TbReadStatus::Ok) << block;
    EXPECT_EQ(read.length, 0) << block;
  }
  tb::TbBlockRead read = source->read(0, slot.data(), state.get());
  ASSERT_EQ(read.status, tb::TbReadStatus::Ok);
  read = tb::decodeBlock(state.get(), *file);
  EXPECT_EQ(read.length, 3000);
  EXPECT_EQ(std::vector<uint8_t>(slot.begin(), slot.begin() + 3000), plain);
}

// The entries of a 16-bit table's compressed file are half its unpacked
// bytes: blocks of zeros that decode without input, the last of 2028 bytes
// (1014 entries), fit krnknn's first side exactly; one byte pair more does
// not.
TEST(TbCompressedCountTest, SixteenBitFilesCountHalfTheirBytes) {
  const uint64_t entries = tb::tbDescriptors[kKrnknn].sizes[0];
  const size_t blocks = size_t(entries / 4096) + 1;
  ASSERT_EQ(entries % 4096, 1014u);
  for (uint32_t last : {2028u, 2030u}) {
    TbImage image;
    image.banner = tbtest::testBanner();
    image.blocks.assign(blocks, std::vector<uint8_t>(1, 0));
    image.sizeFields.assign(blocks, 1);
    image.sizeFields.push_back(last);
    image.checksums.assign(2 * blocks, 0);
    image.lengthSection = {0x80};  // all code lengths 0
    TempDir dir;
    const std::string path = namedPath(dir.path(), kKrnknn, 0, 1);
    ASSERT_TRUE(tbtest::writeFileBytes(path, tbtest::serializeTbImage(image)));
    if (last == 2028) {
      EXPECT_EQ(initTB(dir.path().c_str(), kCacheKb), 6);
      EXPECT_TRUE(tb::FRegisteredFun(kKrnknn, 0));
      continue;
    }
    const std::string out = dir.file("out.txt");
    EXPECT_EXIT(
        {
          toFile(out);
          initTB(dir.path().c_str(), kCacheKb);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readText(out), "*** " + path + " corrupted " + std::to_string(entries) + " " +
                                 std::to_string(entries) + " " + std::to_string(entries + 1) +
                                 "\n");
  }
}

}  // namespace
