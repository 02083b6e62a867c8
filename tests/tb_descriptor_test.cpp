// The descriptor table of the 440 tablebases and the piece-count tree that
// finds a table from the men on the board.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tablebases/tbcounttree.h"
#include "tablebases/tbdescriptor.h"

namespace {

using namespace tb;

// Weakest to strongest, so a man's position here is his rank; the counters use the same order
// within each colour.
const std::string kMen = "pnbrq";

// The halves of a name: the first-named side's men and the second's.
std::pair<std::string, std::string> halves(const std::string& name) {
  // The search starts at 1 to pass the leading king. For "kqkr" it finds 2, which gives "q" and
  // "r"; for "kpk" the second half is empty.
  const size_t second = name.find('k', 1);
  return {name.substr(1, second - 1), name.substr(second + 1)};
}

// Men written from the strongest down, as the names have them.
std::string falling(std::string men) {
  // A higher position in kMen sorts earlier, so "nq" becomes "qn". A half that comes back
  // unchanged was already in order.
  std::sort(men.begin(), men.end(), [](char a, char b) { return kMen.find(a) > kMen.find(b); });
  return men;
}

// Checks each descriptor against its own name, then sorts it into one of eight flag groups. The
// expected group counts add up to 440, so a table that changes its flags upsets two of them.
TEST(TbDescriptorTest, NumbersNamesAndFlagCounts) {
  int none = 0, symmetricOnly = 0, wideOnly = 0, symmetricWide = 0, splitOnly = 0,
      symmetricSplit = 0, wideSplit = 0, all = 0;
  for (int j = 1; j <= kTbTables; ++j) {
    const TbDescriptor& d = tbDescriptors[j];
    ASSERT_EQ(d.number, j);
    const auto [first, second] = halves(d.name);
    // kpkp is the exception: its halves are equal, yet it must not carry the symmetric flag.
    EXPECT_EQ(d.symmetric(), first == second && first != "p") << d.name;
    EXPECT_EQ(falling(first), first) << d.name;
    EXPECT_EQ(falling(second), second) << d.name;
    // The halves leave out both kings, hence the 2.
    EXPECT_EQ(int(first.size() + second.size()) + 2, tbMenOfTable(j)) << d.name;
    EXPECT_GT(d.sizes[0], 0u);
    EXPECT_GT(d.sizes[1], 0u);
    if (d.symmetric()) {
      EXPECT_EQ(d.sizes[0], d.sizes[1]) << d.name;
    }
    if (d.flags & (kTb16Bit | kTbSplit)) {
      EXPECT_EQ(tbMenOfTable(j), 6) << d.name;
    }
    for (int side = 0; side < 2; ++side) {
      EXPECT_LE(d.extentCount(side), kTbMaxExtents) << d.name;
    }
    switch (d.flags) {
      case 0:
        ++none;
        break;
      case kTbSymmetric:
        ++symmetricOnly;
        break;
      case kTb16Bit:
        ++wideOnly;
        break;
      case kTbSymmetric | kTb16Bit:
        ++symmetricWide;
        break;
      case kTbSplit:
        ++splitOnly;
        break;
      case kTbSymmetric | kTbSplit:
        ++symmetricSplit;
        break;
      case kTb16Bit | kTbSplit:
        ++wideSplit;
        break;
      // Takes the tables with all three flags, and would also take any value not listed above, so
      // a stray flag bit shows up as a count other than 1.
      default:
        ++all;
        break;
    }
  }
  EXPECT_EQ(none, 264);
  EXPECT_EQ(symmetricOnly, 14);
  EXPECT_EQ(wideOnly, 8);
  EXPECT_EQ(symmetricWide, 1);
  EXPECT_EQ(splitOnly, 95);
  EXPECT_EQ(symmetricSplit, 3);
  EXPECT_EQ(wideSplit, 54);
  EXPECT_EQ(all, 1);
  EXPECT_STREQ(tbDescriptors[201].name, "kppkpp");
  EXPECT_EQ(tbDescriptors[201].flags, kTbSymmetric | kTb16Bit);
  // Entry 0 stands for the bare kings, which is why the loops start at 1 and a lookup can use 0
  // for no table.
  EXPECT_EQ(tbDescriptors[0].number, 0);
  EXPECT_STREQ(tbDescriptors[0].name, "kk");
}

// Entries 1 to 145 follow their order rule: the tables of each shape in the
// order of their men, the strongest man last to change.
TEST(TbDescriptorTest, TablesUpToFiveMenComeInTheirOrder) {
  // The shapes follow one another: 5 names with one man, 15 with one against one, 15 pairs, 75
  // pairs against one and 35 triples, 145 in all.
  std::vector<std::string> names;
  for (char x : kMen) names.push_back(std::string("k") + x + "k");
  // With y no higher than x the stronger man is named first and no pairing comes twice. Rook
  // against pawn is the seventh name of this shape, after 1 + 2 + 3 others, which makes krkp
  // number 12.
  for (size_t x = 0; x < 5; ++x)
    for (size_t y = 0; y <= x; ++y) names.push_back(std::string("k") + kMen[x] + "k" + kMen[y]);
  std::vector<std::string> pairs;
  for (size_t x = 0; x < 5; ++x)
    for (size_t y = 0; y <= x; ++y) pairs.push_back(std::string() + kMen[x] + kMen[y]);
  for (const std::string& p : pairs) names.push_back("k" + p + "k");
  for (const std::string& p : pairs)
    for (char z : kMen) names.push_back("k" + p + "k" + z);
  for (size_t x = 0; x < 5; ++x)
    for (size_t y = 0; y <= x; ++y)
      for (size_t z = 0; z <= y; ++z)
        names.push_back(std::string("k") + kMen[x] + kMen[y] + kMen[z] + "k");
  ASSERT_EQ(names.size(), 145u);
  // Names start at index 0 but tables at 1, hence the shift.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(tbDescriptors[i + 1].name, names[i]) << i + 1;
}

TEST(TbDescriptorTest, ThreeMenTablesHaveTheirFunctionsAndSizes) {
  const uint64_t sizes[][2] = {
      {81664, 84012}, {26282, 28644}, {27243, 28644}, {27030, 28644}, {25629, 28644}};
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(tbDescriptors[j].sizes[0], sizes[j - 1][0]);
    EXPECT_EQ(tbDescriptors[j].sizes[1], sizes[j - 1][1]);
    EXPECT_NE(PfnIndCalcFun(j, 0), nullptr);
    EXPECT_NE(PfnIndCalcFun(j, 1), nullptr);
  }
}

TEST(TbDescriptorTest, FourMenTablesHaveTheirFunctions) {
  for (int j = 6; j <= 35; ++j) {
    EXPECT_NE(PfnIndCalcFun(j, 0), nullptr) << j;
    EXPECT_NE(PfnIndCalcFun(j, 1), nullptr) << j;
    EXPECT_EQ(tbDescriptors[j].flags & (kTb16Bit | kTbSplit), 0) << j;
  }
}

TEST(TbDescriptorTest, MenCountsByNumber) {
  // The first and last number of each men count, where an off-by-one in the limits would show.
  const int cases[][2] = {{1, 3}, {5, 3}, {6, 4}, {35, 4}, {36, 5}, {145, 5}, {146, 6}, {440, 6}};
  for (const auto& c : cases) EXPECT_EQ(tbMenOfTable(c[0]), c[1]) << c[0];
}

TEST(TbDescriptorTest, ExtentsOfSplitTables) {
  // A made-up descriptor. An extent of 8-bit entries holds 2^31 of them, so side 0 fills two and
  // puts its last 5 entries in a third. Entries of 16 bits halve the extent to 2^30, and the same
  // side then needs four full extents and a fifth.
  TbDescriptor d{1, kTbSplit, {nullptr, nullptr}, "kxk", {(uint64_t(1) << 31) * 2 + 5, 7}};
  EXPECT_EQ(d.extentCount(0), 3);
  EXPECT_EQ(d.extentCount(1), 1);
  d.flags |= kTb16Bit;
  EXPECT_EQ(d.extentEntries(), uint64_t(1) << 30);
  EXPECT_EQ(d.extentCount(0), 5);
}

TEST(TbCountTreeTest, CountersFromNames) {
  // Five White counts come first, then five Black ones, each in the order pawn, knight, bishop,
  // rook, queen. The first-named side is taken as White, so the rook of "kqkr" lands at index 8.
  EXPECT_EQ(VSetCounters("kqkr"), (TbCounters{0, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(VSetCounters("kbnkp"), (TbCounters{0, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(VSetCounters("kpppk"), (TbCounters{3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Before build() a lookup answers 0 and a registration is refused, so build() has to come first.
TEST(TbCountTreeTest, EmptyTreeFindsNothing) {
  TbCountTree tree;
  EXPECT_EQ(tree.find(TbCounters{}), 0);
  EXPECT_EQ(tree.find(VSetCounters("kqk")), 0);
  EXPECT_FALSE(tree.registerHalf(5, VSetCounters("kqk")));
}

// One registration covers both colourings. The sign tells which applies: positive when White has
// the first-named men, negative when the colours are swapped.
TEST(TbCountTreeTest, OneTableFromBothColourings) {
  TbCountTree tree;
  tree.build();
  ASSERT_TRUE(tree.registerTable(tbDescriptors[12]));  // krkp
  EXPECT_EQ(tree.find(VSetCounters("kpk")), 0);
  EXPECT_EQ(tree.find(TbCounters{1, 0, 0, 0, 0, 0, 0, 0, 1, 0}), -12);  // White pawn, Black rook
  EXPECT_EQ(tree.find(TbCounters{0, 0, 0, 1, 0, 1, 0, 0, 0, 0}), 12);   // White rook, Black pawn
}

TEST(TbCountTreeTest, AllTablesRegister) {
  TbCountTree tree;
  tree.build();
  for (int j = 1; j <= kTbTables; ++j) ASSERT_TRUE(tree.registerTable(tbDescriptors[j])) << j;
  struct Case {
    const char* what;
    TbCounters counters;
    int expected;
  };
  // Equal halves give the same counters in both colourings, so the sign cannot tell them apart:
  // kpkp answers -6 but knkn 8. Counts that no table has, too many men or a negative number, must
  // give 0 like the bare kings.
  const Case cases[] = {
      {"kings only", TbCounters{}, 0},
      {"white rook against black queen", {0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, -19},
      {"white queen against black rook", {0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, 19},
      {"pawn against pawn", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -6},
      {"four knights", {0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"three queens against two", {0, 0, 0, 0, 3, 0, 0, 0, 0, 2}, 0},
      {"knights on both sides", {0, 1, 0, 0, 0, 0, 1, 0, 0, 0}, 8},
      {"lone black queen", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -5},
      {"negative count", {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tree.find(c.counters), c.expected) << c.what;
}

TEST(TbCountTreeTest, BuildingTwiceKeepsRegistrations) {
  TbCountTree tree;
  tree.build();
  ASSERT_TRUE(tree.registerTable(tbDescriptors[5]));
  // The second call must leave the tree as it is; starting afresh would lose kqk and make the
  // lookup give 0.
  tree.build();
  EXPECT_EQ(tree.find(VSetCounters("kqk")), 5);
}

// Every six-men table has both functions; the symmetric ones with pawns
// number their second side through the first side's function.
TEST(TbDescriptorTest, SixMenTablesHaveTheirFunctions) {
  for (int j = 146; j <= kTbTables; ++j) {
    EXPECT_NE(PfnIndCalcFun(j, 0), nullptr) << j;
    EXPECT_NE(PfnIndCalcFun(j, 1), nullptr) << j;
    // Even a second side that works through the first side's function needs a function of its own.
    EXPECT_NE(PfnIndCalcFun(j, 0), PfnIndCalcFun(j, 1)) << j;
  }
}

}  // namespace
