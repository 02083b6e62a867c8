// Finding the table files: directory lists, file names, the size check with
// its remainder rule, damaged files, split tables with gaps, and the men of
// the largest table found.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tablebases/tbcounttree.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tbfiles.h"
#include "tests/support/tbtestfiles.h"

namespace {

using namespace tb;
using tbtest::TempDir;
using tbtest::writeSparse;

constexpr int kKpk = 1, kKqk = 5, kKnkn = 8, kKppkpp = 201;

std::string fileOf(const std::string& dir, int table, int side, int extent = 0) {
  return tbExtentPath(dir, table, side, extent);
}

// The first split table of 8-bit entries with at least that many extents on
// its first side.
int splitTable(int extents) {
  // A result of 0 means that no table qualifies, since 0 is the entry of the bare kings; check it
  // before using it as a split table.
  for (int j = 1; j <= kTbTables; ++j) {
    const TbDescriptor& d = tbDescriptors[j];
    if (d.split() && !d.wide() && d.extentCount(0) >= extents) return j;
  }
  return 0;
}

// Standard output of a statement that ends the program, kept in a file.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// EXPECT_EXIT matches only standard error, while the fatal line goes to standard output, so the
// test keeps that in a file. Call this only inside the EXPECT_EXIT statement, which runs in a
// child process; elsewhere it would redirect the test program's own output for good.
void toFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

TEST(TbDiscoveryTest, DirectoryLists) {
  struct Case {
    const char* list;
    std::vector<std::string> directories;
  };
  // Both ";" and "," separate, and empty pieces are kept, so a list always gives one directory
  // more than it has separators: "x;;y" gives three.
  const Case cases[] = {
      {"/a/TB;/b/TB,/c/TB", {"/a/TB", "/b/TB", "/c/TB"}},
      {"TB", {"TB"}},
      {"", {""}},
      {"x;;y", {"x", "", "y"}},
      {"x,", {"x", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(tbDirectories(c.list), c.directories) << c.list;
}

TEST(TbDiscoveryTest, FileNames) {
  const int split = splitTable(2);
  ASSERT_NE(split, 0);
  const std::string name = tbDescriptors[split].name;
  struct Case {
    std::string directory;
    int table, side, extent;
    std::string path;
  };
  // A slash is added only when the directory is not empty and lacks one. Only split tables carry
  // the extent in the name, as one character that goes on to letters after 9, so extent 10 is "a".
  const Case cases[] = {
      {"/t", kKqk, 0, 0, "/t/kqk.nbw"},
      {"/t/", kKqk, 1, 0, "/t/kqk.nbb"},
      {"", kKpk, 0, 0, "kpk.nbw"},
      {"/t", split, 0, 3, "/t/" + name + ".3.nbw"},
      {"/t", split, 1, 10, "/t/" + name + ".a.nbb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tbExtentPath(c.directory, c.table, c.side, c.extent), c.path);
  }
  // Longer than the usual Linux path limit of 4096 bytes, so a path built in a buffer of that size
  // would come out cut.
  const std::string longDirectory(5000, 'd');
  EXPECT_EQ(tbExtentPath(longDirectory, kKqk, 0, 0), longDirectory + "/kqk.nbw");
}

TEST(TbDiscoveryTest, SizesThatFit) {
  const int split = splitTable(2);
  const TbDescriptor& d = tbDescriptors[split];
  struct Case {
    int table;
    uint64_t n;
  };
  // For a split table, extent 0 may have the length of a full extent or of the remainder that the
  // table's size leaves.
  const Case cases[] = {
      {kKpk, 81664},
      {split, d.extentEntries()},
      {split, d.sizes[0] % d.extentEntries()},
  };
  // There is no result to compare: the test passes by getting past these calls to SUCCEED.
  for (const Case& c : cases) VCheckSize(c.table, 0, 0, c.n, "file");
  SUCCEED();
}

TEST(TbDiscoveryTest, CorruptedTextPrintsSixtyFourBitSizes) {
  EXPECT_EQ(tbCorruptedText("/t/kpk.nbw", 81664, 81664, 81663),
            "/t/kpk.nbw corrupted 81664 81664 81663");
  // Values past the signed 32-bit, the unsigned 32-bit and the signed 64-bit range, so a narrower
  // or signed format would print other digits.
  EXPECT_EQ(tbCorruptedText("x", uint64_t(1) << 31, 5088408829ULL, 18446744073709551615ULL),
            "x corrupted 2147483648 5088408829 18446744073709551615");
}

TEST(TbDiscoveryTest, NoFilesNoTables) {
  TempDir dir;
  EXPECT_EQ(IInitializeTb(dir.path().c_str(), 1), 0);
  EXPECT_EQ(IInitializeTb(nullptr, 1), 0);
  EXPECT_FALSE(FRegisteredFun(kKqk, 0));
}

TEST(TbDiscoveryTest, MenOfTheLargestTableFound) {
  struct Case {
    int table, side;
    int men;
  };
  const Case cases[] = {{kKqk, 1, 3}, {kKnkn, 0, 4}, {36, 1, 5}, {kKppkpp, 0, 6}};
  for (const Case& c : cases) {
    TempDir dir;
    const TbDescriptor& d = tbDescriptors[c.table];
    // Only the length matters to discovery here, so a sparse file will do. Entries of 16 bits take
    // two bytes, which doubles the length for kppkpp.
    ASSERT_TRUE(
        writeSparse(fileOf(dir.path(), c.table, c.side), d.sizes[c.side] * (d.wide() ? 2 : 1)));
    // A three-men table beside the larger one, so the answer has to be the maximum over all tables
    // found.
    ASSERT_TRUE(writeSparse(fileOf(dir.path(), kKpk, 0), 81664));
    EXPECT_EQ(IInitializeTb(dir.path().c_str(), 1), c.men) << d.name;
    EXPECT_TRUE(FRegisteredFun(c.table, c.side)) << d.name;
    // One file serves both sides of a symmetric table: knkn and kppkpp report the other side as
    // registered too, kqk does not.
    EXPECT_EQ(FRegisteredFun(c.table, 1 - c.side), d.symmetric()) << d.name;
    EXPECT_EQ(IDescFindFromCounters(VSetCounters(d.name)), c.table) << d.name;
  }
}

TEST(TbDiscoveryTest, TheFirstDirectoryWithAFileWins) {
  TempDir a, b;
  ASSERT_TRUE(writeSparse(fileOf(b.path(), kKqk, 0), 25629));
  ASSERT_TRUE(writeSparse(fileOf(a.path(), kKqk, 1), 28644));
  ASSERT_TRUE(writeSparse(fileOf(b.path(), kKqk, 1), 28644));
  const std::string list = "/nonexistent;" + a.path() + "," + b.path();
  EXPECT_EQ(IInitializeTb(list.c_str(), 1), 3);
  EXPECT_TRUE(FRegisteredFun(kKqk, 0));
  EXPECT_TRUE(FRegisteredFun(kKqk, 1));
  // With the file gone, a true answer below can only come from the registration made at the start,
  // not from a new look at the disk.
  ASSERT_EQ(::unlink(fileOf(a.path(), kKqk, 1).c_str()), 0);
  EXPECT_FALSE(FCheckExtentExistance(a.path(), kKpk, 0, 0));
  EXPECT_TRUE(FCheckExtentExistance(a.path(), kKqk, 1, 0)) << "kept from the first directory";
}

TEST(TbDiscoveryTest, SplitTablesStopAtTheFirstMissingExtent) {
  TempDir dir;
  const int j = splitTable(3);
  ASSERT_NE(j, 0);
  const uint64_t extent = tbDescriptors[j].extentEntries();
  ASSERT_TRUE(writeSparse(fileOf(dir.path(), j, 0, 0), extent));
  ASSERT_TRUE(writeSparse(fileOf(dir.path(), j, 0, 1), extent));
  // Extent 3 exists with a valid length but lies behind the gap at 2, so it must stay
  // unregistered.
  ASSERT_TRUE(writeSparse(fileOf(dir.path(), j, 0, 3), extent));
  EXPECT_EQ(IInitializeTb(dir.path().c_str(), 1), 6);
  EXPECT_TRUE(tbExtentRegistered(j, 0, 0));
  EXPECT_TRUE(tbExtentRegistered(j, 0, 1));
  EXPECT_FALSE(tbExtentRegistered(j, 0, 2));
  EXPECT_FALSE(tbExtentRegistered(j, 0, 3));
}

TEST(TbDiscoveryTest, ASideCountsAsRegisteredByAnyExtent) {
  const int j = splitTable(3);
  // Registrations are shared by the whole process; starting with no directories clears what
  // earlier tests left behind.
  EXPECT_EQ(IInitializeTb(nullptr, 1), 0);
  EXPECT_FALSE(FRegisteredFun(j, 0));
  // Registers the third extent alone, with no file behind it, to show that a side does not need
  // its first extent to count.
  tbRegisterExtent(j, 0, 2, "/t/third");
  EXPECT_TRUE(FRegisteredFun(j, 0));
  EXPECT_FALSE(FRegisteredFun(j, 1));
}

TEST(TbDiscoveryTest, ADirectoryNamedLikeATableIsNoTable) {
  TempDir dir;
  ASSERT_EQ(::mkdir(fileOf(dir.path(), kKqk, 0).c_str(), 0755), 0);
  EXPECT_EQ(IInitializeTb(dir.path().c_str(), 1), 0);
}

// Files whose length does not fit their table stop the program.
TEST(TbDiscoveryTest, DamagedFilesStopTheProgram) {
  struct Case {
    int table, side;
    uint64_t bytes;
    std::string message;  // after the path
  };
  // One byte short, one byte over, an empty file and a single byte. The last number of each
  // message is the length found.
  const Case cases[] = {
      {kKpk, 0, 81663, " corrupted 81664 81664 81663"},
      {kKpk, 0, 81665, " corrupted 81664 81664 81665"},
      {kKqk, 1, 0, " corrupted 28644 28644 0"},
      {kKnkn, 0, 1, " corrupted 1603202 1603202 1"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = fileOf(dir.path(), c.table, c.side);
    ASSERT_TRUE(writeSparse(path, c.bytes));
    const std::string out = dir.file("out.txt");
    EXPECT_EXIT(
        {
          toFile(out);
          IInitializeTb(dir.path().c_str(), 1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile(out), "*** " + path + c.message + "\n");
  }
}

}  // namespace
