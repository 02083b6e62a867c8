// The file-mapping layer and the book reader: opening and checking the file,
// pages and head slots, chains and entries, and damaged files of every kind.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include "board/notation.h"
#include "book/book.h"
#include "book/bookentr.h"
#include "book/bookread.h"
#include "book/bookutil.h"
#include "support/book_fixtures.h"
#include "support/bookwriter.h"
#include "support/filebytes.h"
#include "support/movegen_fixtures.h"

using namespace book_test;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// An empty file passes as well, which the creation test relies on for size 0.
bool all_zero(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

// ---- the file-mapping layer

TEST(BookUtil, OpeningAMissingFileFailsSilently) {
  TempFolder folder;
  CaptureStderr();
  CaptureStdout();
  // A missing file is an ordinary result at this layer. The caller decides what to say about it;
  // the book reader prints its own warning.
  EXPECT_EQ(BookUtil().openFile(folder.file("none.bin")), BookUtil::NoFile);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(BookUtil, CreatedFilesHoldExactlyTheSizeInZeros) {
  TempFolder folder;
  const BookUtil util;
  // The sizes include an empty file, one below a page, exact multiples of 4096 and one byte or a
  // few bytes past such a multiple. The old file of 20000 bytes is longer than most of them, so
  // neither its tail nor its 0xAB bytes may survive.
  for (uint32_t size : {0u, 12u, 8192u, 8193u, 16384u, 524300u}) {
    const std::string path = folder.file("new.bin");
    write_file(path, std::vector<uint8_t>(20000, 0xAB));  // an old file with other contents
    const BookUtil::FileHandle file = util.createFile(path, size);
    ASSERT_NE(file, BookUtil::NoFile) << size;
    EXPECT_TRUE(util.closeFile(file));
    const std::vector<uint8_t> bytes = testfiles::readFileBytes(path);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_TRUE(all_zero(bytes)) << size;
  }
}

TEST(BookUtil, AFailedCreationIsReportedWithThePath) {
  TempFolder folder;
  const std::string path = folder.file("missing/dir/new.bin");
  CaptureStderr();
  EXPECT_EQ(BookUtil().createFile(path, 100), BookUtil::NoFile);
  EXPECT_EQ(GetCapturedStderr(), "create failed" + path + " No such file or directory\n");
}

// A file-size limit makes the writes past it fail (EFBIG instead of a signal).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. It has to be ignored before the limit is set, so that a
    // write past the limit returns an error instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. An ordinary process can't raise a hard limit again, so
    // changing that one would hold for all later tests.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old signal handler returns; in the other order a write in
    // between could end the process.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The order of a directory listing is unspecified, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BookUtil, AFailedWriteIsAFailedCreationAndKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder.file("new.bin");
  write_file(path, std::vector<uint8_t>(100, 0xAB));
  CaptureStderr();
  {
    // The limit holds for the whole process, so it lives in a scope of its own and ends before the
    // results are read. The write of 9000 bytes breaks off past 4096.
    FileSizeLimit limit(4096);
    EXPECT_EQ(BookUtil().createFile(path, 9000), BookUtil::NoFile);
  }
  EXPECT_EQ(GetCapturedStderr(), "create failed" + path + " File too large\n");
  EXPECT_EQ(testfiles::readFileBytes(path), std::vector<uint8_t>(100, 0xAB));
  // The folder must hold nothing but the old file: a failed creation may not leave a half-written
  // file behind under another name.
  EXPECT_EQ(folder_names(folder.file("")), std::vector<std::string>{"new.bin"});
}

TEST(BookUtil, CreatedFilesBeginWithTheGivenBytes) {
  TempFolder folder;
  const std::string path = folder.file("new.bin");
  const BookUtil util;
  // The given bytes take the front of the file, and the rest up to 100 is zeros. They are counted
  // in the size, not added to it.
  const BookUtil::FileHandle file = util.createFile(path, 100, std::string_view("\x0a\x01", 2));
  ASSERT_NE(file, BookUtil::NoFile);
  util.closeFile(file);
  std::vector<uint8_t> expected(100, 0);
  expected[0] = 10;
  expected[1] = 1;
  EXPECT_EQ(testfiles::readFileBytes(path), expected);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));
}

TEST(BookUtil, ARecreatedFileLeavesTheOldMappingWhole) {
  // Another engine may have the old file mapped: it must be able to go on
  // touching every byte of it.
  TempFolder folder;
  const std::string path = folder.file("shared.bin");
  const BookUtil util;
  // The old file starts with 7, so its contents can be told from the new file, which is all zeros.
  const BookUtil::FileHandle old = util.createFile(path, 8192, "\x07");
  const BookUtil::MapHandle mapping = util.createMap(old);
  auto* view = static_cast<uint8_t*>(util.map(mapping, 0, 8192));
  ASSERT_NE(view, nullptr);
  // The new file is shorter than the mapped one. If the old file were cut to 100 bytes in place,
  // touching the view's second page would raise SIGBUS; the name must pass to a new file while the
  // old one lives on.
  const BookUtil::FileHandle fresh = util.createFile(path, 100);
  ASSERT_NE(fresh, BookUtil::NoFile);
  EXPECT_EQ(view[0], 7);
  EXPECT_EQ(view[8191], 0);
  // This store goes to the old file only. The new one under the same name must still read as 100
  // zeros.
  view[8191] = 1;
  EXPECT_EQ(testfiles::readFileBytes(path), std::vector<uint8_t>(100, 0));
  EXPECT_EQ(folder_names(folder.file("")), std::vector<std::string>{"shared.bin"});
  // Things are given back in reverse order of creation: view, mapping, then the files.
  util.unmap(view, 8192);
  util.closeMap(mapping);
  util.closeFile(old);
  util.closeFile(fresh);
}

TEST(BookUtil, MappingWithoutAFileIsReported) {
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(BookUtil().createMap(BookUtil::NoFile), BookUtil::NoMap);
  EXPECT_EQ(GetCapturedStderr(), "createMap failed: Bad file descriptor\n");
  EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(BookUtil, RegionsOutsideTheFileOrOffTheGrainAreNotMapped) {
  TempFolder folder;
  const BookUtil util;
  const BookUtil::FileHandle file = util.createFile(folder.file("map.bin"), 8192);
  ASSERT_NE(file, BookUtil::NoFile);
  const BookUtil::MapHandle mapping = util.createMap(file);
  ASSERT_NE(mapping, BookUtil::NoMap);
  struct Case {
    uint32_t offset, size;
    const char* report;
  };
  // The third region ends at 0xFFFFF000 + 8192, which wraps to 4096 in 32 bits and would seem to
  // lie inside the file, so the end has to be computed in a wider type. The last two pass the size
  // check and are refused by the system: an offset off the page grain and a length of 0.
  const Case cases[] = {
      {0, 8193, "map operation failed: the region lies past the end of the file\n"},
      {4096, 8192, "map operation failed: the region lies past the end of the file\n"},
      {0xFFFFF000u, 8192, "map operation failed: the region lies past the end of the file\n"},
      {1, 100, "map operation failed: Invalid argument\n"},
      {0, 0, "map operation failed: Invalid argument\n"},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    EXPECT_EQ(util.map(mapping, c.offset, c.size), nullptr) << c.offset << " " << c.size;
    EXPECT_EQ(GetCapturedStderr(), c.report) << c.offset << " " << c.size;
  }
  EXPECT_TRUE(util.closeMap(mapping));
  EXPECT_TRUE(util.closeFile(file));
}

TEST(BookUtil, StoresThroughAViewReachTheFile) {
  TempFolder folder;
  const BookUtil util;
  const std::string path = folder.file("map.bin");
  const BookUtil::FileHandle file = util.createFile(path, 8192);
  const BookUtil::MapHandle mapping = util.createMap(file);
  auto* view = static_cast<uint8_t*>(util.map(mapping, 4096, 4096));
  ASSERT_NE(view, nullptr);
  // The view starts at byte 4096 of the file, so its byte 5 is byte 4101 there.
  view[5] = 0x5A;
  EXPECT_TRUE(util.sync(view, 4096));
  EXPECT_EQ(testfiles::readFileBytes(path)[4096 + 5], 0x5A);
  EXPECT_TRUE(util.unmap(view, 4096));
  EXPECT_TRUE(util.closeMap(mapping));
  EXPECT_TRUE(util.closeFile(file));
}

TEST(BookUtil, AFailedFlushIsReportedAndReturned) {
  const long page = sysconf(_SC_PAGESIZE);
  // Mapping a page and giving it back yields an address that was valid a moment ago and now has
  // nothing behind it, so the flush has to fail.
  void* gone = mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(gone, MAP_FAILED);
  munmap(gone, page);
  CaptureStderr();
  EXPECT_FALSE(BookUtil().sync(gone, static_cast<uint32_t>(page)));
  // Searching backwards from position 0 only tests the beginning of the text; the system's reason
  // after it is left open.
  EXPECT_EQ(GetCapturedStderr().rfind("sync failed: ", 0), 0u);
}

// ---- entries

TEST(BookEntry, FlagsAndLearnedResultsDecode) {
  struct Case {
    uint8_t flags, frequency;
    int recommend;
    unsigned frequencyValue;
    bool last;
  };
  // The low five bits times 5 are the recommendation: 0x4A holds 10 and gives 50. 0x20 multiplies
  // the frequency by 32, 0x40 by 256, and 0x80 marks the end of a chain. 0x6A has both
  // multipliers, and 2 becomes 512.
  const Case cases[] = {
      {0x4A, 3, 50, 3u << 8, false}, {0x25, 3, 25, 3u << 5, false}, {0x80, 3, 0, 3, true},
      {0x6A, 2, 50, 2u << 8, false},  // the 256 flag wins over the 32 flag
      {0x1F, 255, 155, 255, false},
  };
  for (const Case& c : cases) {
    Book_Entry entry;
    entry.init(1, c.frequency, c.flags, 0);
    EXPECT_EQ(entry.get_recommend(), c.recommend) << int(c.flags);
    EXPECT_EQ(entry.get_frequency(), c.frequencyValue) << int(c.flags);
    EXPECT_EQ(entry.is_last(), c.last) << int(c.flags);
  }
  // The learned result is a signed number of seven bits, and the top bit isn't part of it: 0xC1
  // loses that bit, leaves 0x41 = 65, and 65 - 128 is -63. 0x80 alone is therefore 0.
  const std::pair<uint8_t, int> results[] = {{0xC1, -63}, {0x3F, 63},  {0x00, 0},
                                             {0x7F, -1},  {0x40, -64}, {0x80, 0}};
  for (const auto& [raw, value] : results) {
    Book_Entry entry;
    entry.learnedResult = raw;
    EXPECT_EQ(entry.get_learned_result(), value) << int(raw);
  }
}

// ---- the reader

constexpr uint32_t kPage = 4096;

std::string opened_output(const std::string& path, bool& open, std::string& errors) {
  CaptureStdout();
  CaptureStderr();
  {
    // The reader lives in its own scope, so anything it prints while closing is captured too.
    Book_Reader reader(path);
    open = reader.is_open();
  }
  errors = GetCapturedStderr();
  return GetCapturedStdout();
}

TEST(BookReader, AGoodBookOpensAndAnnouncesItsName) {
  TempFolder folder;
  BookWriter writer(2, kPage, 7);
  writer.add(after_moves(""), Notation::Value(after_moves(""), White, "e4"), 10);
  ASSERT_TRUE(writer.write(folder.file("book.bin")));
  // The flag starts with the opposite of the expected answer, so a value that was never written
  // would show up.
  bool open = false;
  std::string errors;
  EXPECT_EQ(opened_output(folder.file("book.bin"), open, errors), "Using book file book.bin\n");
  EXPECT_TRUE(open);
  EXPECT_EQ(errors, "");
}

TEST(BookReader, AMissingBookOnlyWarns) {
  TempFolder folder;
  bool open = true;
  std::string errors;
  EXPECT_EQ(opened_output(folder.file("book.bin"), open, errors), "");
  EXPECT_FALSE(open);
  EXPECT_EQ(errors, "Warning: could not open book file\n");
}

TEST(BookReader, ABookOfAnotherVersionIsNamedAndClosed) {
  TempFolder folder;
  std::vector<uint8_t> image = BookWriter(1, kPage, 7).image();
  // The first byte of the file is the version. The name is still announced, because the file
  // itself could be opened, and only then is the book turned away.
  image[0] = 9;
  ASSERT_TRUE(write_file(folder.file("book.bin"), image));
  bool open = true;
  std::string errors;
  EXPECT_EQ(opened_output(folder.file("book.bin"), open, errors), "Using book file book.bin\n");
  EXPECT_FALSE(open);
  EXPECT_EQ(errors, "Expected book version 10, got 9 instead\n");
}

TEST(BookReader, KeysSelectPageAndHeadSlotOnTheWhole64Bits) {
  struct Case {
    int pages;
    uint32_t heads;
    uint64_t high, low;
    int page;
    uint32_t slot;
  };
  // The page is the whole key modulo the page count, the slot the upper 32 bits modulo the slot
  // count. In the last case the key is 7 * 2^32 + 1: modulo 3 that is 2, where the lower half
  // alone would give 1, and the slot is 7 % 5 = 2.
  const Case cases[] = {{4, 257, 5, 7, 3, 5}, {32, 257, 1000, 50, 18, 229}, {3, 5, 7, 1, 2, 2}};
  for (const Case& c : cases) {
    TempFolder folder;
    BookWriter writer(c.pages, kPage, c.heads);
    std::vector<uint8_t> image = writer.image();
    // The number 1234 is written into the expected slot alone, so reading it back shows that
    // exactly this slot was chosen.
    poke_u16(image, writer.slot_offset(c.page, c.slot), 1234);
    ASSERT_TRUE(write_file(folder.file("book.bin"), image));
    CaptureStdout();
    Book_Reader reader(folder.file("book.bin"));
    GetCapturedStdout();
    Book_Location location;
    reader.head((c.high << 32) | c.low, location);
    EXPECT_EQ(location.page, c.page) << c.pages;
    EXPECT_EQ(location.entry, 1234) << c.pages;
  }
}

// A reader of the book image written to a temporary file; the output of the
// opening is swallowed.
struct OpenBook {
  TempFolder folder;
  std::unique_ptr<Book> book;

  explicit OpenBook(const std::vector<uint8_t>& image) {
    write_file(folder.file("book.bin"), image);
    CaptureStdout();
    book = std::make_unique<Book>(folder.file("book.bin"));
    GetCapturedStdout();
    book->set_random_source([] { return 0; });
  }
};

std::vector<Move> listed(Book& book, const Board& board) {
  Move moves[20];
  int weights[20];
  const int n = book.book_moves(board, moves, weights, 20, BookSettings());
  // Only the first n places are filled, so the rest of the array is not copied.
  return std::vector<Move>(moves, moves + n);
}

TEST(BookReader, OnlyTheEntriesOfThePositionCountInASharedChain) {
  const Board start = after_moves("");
  const Board e4 = after_moves("e4");
  BookWriter writer(1, kPage, 1);  // one slot: every position shares the chain
  writer.add(e4, Notation::Value(e4, Black, "c5"), 10);
  writer.add(start, Notation::Value(start, White, "d4"), 10);
  writer.add(e4, Notation::Value(e4, Black, "e5"), 10);
  writer.add(start, Notation::Value(start, White, "e4"), 20);
  OpenBook open(writer.image());
  const std::vector<Move> moves = listed(*open.book, start);
  ASSERT_EQ(moves.size(), 2u);
  // The moves come out by weight, not in chain order: e4 was added last but has twice the
  // frequency of d4.
  EXPECT_TRUE(MovesEqual(moves[0], Notation::Value(start, White, "e4")));
  EXPECT_TRUE(MovesEqual(moves[1], Notation::Value(start, White, "d4")));
  EXPECT_EQ(listed(*open.book, e4).size(), 2u);
}

TEST(BookReader, APositionSeenBeforeGetsNoChain) {
  const Board start = after_moves("");
  BookWriter writer(1, kPage, 7);
  writer.add(start, Notation::Value(start, White, "e4"), 10);
  OpenBook open(writer.image());
  const Board again = after_moves("Nf3 Nf6 Ng1 Ng8");
  // The knights have gone out and back, so the hash is the same and the chain for it does exist.
  // What stops the book is the repetition in the board's history, which the fresh start board
  // doesn't have.
  ASSERT_EQ(again.HashCode(), start.HashCode());
  Book_Info info;
  EXPECT_TRUE(IsNull(open.book->book_move(again, info, BookSettings())));
  EXPECT_EQ(info.hash_code(), 0u);
  EXPECT_TRUE(listed(*open.book, again).empty());
  EXPECT_FALSE(IsNull(open.book->book_move(start, info, BookSettings())));
}

TEST(BookReader, AChainWithoutEndStopsAfterEntry0xFFFE) {
  // A page large enough for 65536 entries, a chain from 0xFFF0 without an end
  // mark through entry 0xFFFF, which is never read.
  const uint32_t pageSize = 273 * 4096;
  BookWriter writer(1, pageSize, 1);
  std::vector<uint8_t> image = writer.image();
  const uint64_t key = 0x123456789ULL;
  poke_u16(image, writer.slot_offset(0, 0), 0xFFF0);
  for (uint32_t i = 0xFFF0; i <= 0xFFFF; ++i) {
    WrittenEntry entry;
    entry.hash = key;
    entry.frequency = 5;
    // The last argument leaves the end mark off, so nothing in the data stops the chain.
    poke_entry(image, writer.entry_offset(0, i), entry, false);
  }
  OpenBook open(image);
  CaptureStdout();
  Book_Reader reader(open.folder.file("book.bin"));
  GetCapturedStdout();
  // 0xFFF0 to 0xFFFE are 15 entries. Reading must stop by itself there: a 16-bit entry number
  // would wrap to 0 after 0xFFFF and the walk would never end.
  EXPECT_EQ(reader.book_move_count(key, BookSettings()), 15);
}

// ---- damaged books: none of them crashes the engine or makes it hand out an
// illegal move; most yield nothing.

struct Damage {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing. What they need to find
  // a slot comes from the writer they are given.
  void (*apply)(std::vector<uint8_t>& image, const BookWriter& writer);
  bool opens;
  // A value of -1 leaves the number unchecked, for damage whose effect depends on where the chains
  // happen to lie. The moves that are listed must still be legal.
  int listedAtStart;      // moves listed for the start position
  const char* errorText;  // expected in the reports ("" for none)
};

const char* const kReplyFen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

BookWriter damaged_writer() {
  // Two pages of 4096 bytes and 5 slots; the start position and the
  // position after 1.e4 (Black to move: odd key) land on different pages.
  const Board start = after_moves("");
  const Board e4 = after_moves("e4");
  BookWriter writer(2, kPage, 5);
  writer.add(start, Notation::Value(start, White, "e4"), 30);
  writer.add(start, Notation::Value(start, White, "d4"), 20);
  writer.add(e4, Notation::Value(e4, Black, "e5"), 20);
  writer.add(e4, Notation::Value(e4, Black, "c5"), 20);
  return writer;
}

uint64_t head_of_start(const BookWriter& writer) {
  const uint64_t key = after_moves("").HashCode();
  // The place is computed from the writer's own page and slot rules, so the damage hits the start
  // position's chain wherever it lies.
  return writer.slot_offset(writer.page_of(key), writer.slot_of(key));
}

// The header as the damages use it: byte 1 is the page count, bytes 2 to 5 the page size, bytes 6
// to 9 the slot count. A page has 12 bytes of header, 5 slots of 2 bytes, then entries of 17
// bytes. Most damaged books still open and only fail when a page or chain is looked up; a count of
// 0 must not lead to a remainder by zero.
const Damage kDamages[] = {
    {"intact", [](std::vector<uint8_t>&, const BookWriter&) {}, true, 2, ""},
    {"zero pages", [](std::vector<uint8_t>& im, const BookWriter&) { im[1] = 0; }, true, 0, ""},
    {"zero slots", [](std::vector<uint8_t>& im, const BookWriter&) { poke_u32(im, 6, 0); }, true, 0,
     ""},
    {"huge head table",
     [](std::vector<uint8_t>& im, const BookWriter&) { poke_u32(im, 6, 0xFFFFFFFFu); }, true, 0,
     ""},
    {"head table larger than the page",
     [](std::vector<uint8_t>& im, const BookWriter&) { poke_u32(im, 6, 3000); }, true, 0, ""},
    {"huge page size",
     [](std::vector<uint8_t>& im, const BookWriter&) { poke_u32(im, 2, 0xFFFFF000u); }, true, 0,
     "File mapping failed for opening book"},
    {"zero page size", [](std::vector<uint8_t>& im, const BookWriter&) { poke_u32(im, 2, 0); },
     true, 0, ""},
    {"page size off the grain",
     [](std::vector<uint8_t>& im, const BookWriter&) { poke_u32(im, 2, 4000); }, true, -1, ""},
    {"huge page count", [](std::vector<uint8_t>& im, const BookWriter&) { im[1] = 255; }, true, -1,
     ""},
    {"head past the page",
     [](std::vector<uint8_t>& im, const BookWriter& w) { poke_u16(im, head_of_start(w), 0xFFF0); },
     true, 0, ""},
    {"head at the last whole entry of the page",
     [](std::vector<uint8_t>& im, const BookWriter& w) {
       // (4096 - 22) / 17 is 239, so 238 is the last entry that fits. It ends at byte 4085, and
       // one more would run past the page, so the walk has to stop here even without an end mark.
       poke_u16(im, head_of_start(w), (kPage - 12 - 10) / 17 - 1);
     },
     true, 0, ""},
    {"chains without end marks",
     [](std::vector<uint8_t>& im, const BookWriter&) {
       // Byte 32 is the flags byte of the first entry: 22 bytes of header and slots, then 10 into
       // the entry. Clearing 0x80 there removes the end mark.
       for (uint64_t i = 12 + 10 + 10; i < im.size(); i += 17) im[i] &= 0x7F;
     },
     true, -1, ""},
    {"every byte of the entries 0xFF",
     [](std::vector<uint8_t>& im, const BookWriter&) {
       // The fill starts after the header and the head table, so lookups still follow real heads
       // and then meet entries whose hash fits none of the positions.
       for (uint64_t i = 12 + 10; i < kPage; ++i) im[i] = 0xFF;
       for (uint64_t i = kPage + 12 + 10; i < 2 * kPage; ++i) im[i] = 0xFF;
     },
     true, 0, ""},
    {"move indexes past the move list",
     [](std::vector<uint8_t>& im, const BookWriter&) {
       for (uint64_t p = 0; p < 2; ++p) {
         // Byte 9 of an entry is its move index. Two positions with two entries each were written,
         // so the first four places of either page cover them all.
         for (uint64_t e = 0; e < 4; ++e) im[p * kPage + 22 + 17 * e + 9] = 200;
       }
     },
     true, 0, ""},
    {"truncated in the second page",
     [](std::vector<uint8_t>& im, const BookWriter&) { im.resize(kPage + 100); }, true, -1, ""},
    {"truncated below the header page",
     [](std::vector<uint8_t>& im, const BookWriter&) { im.resize(100); }, false, 0,
     "Error: file mapping failed for opening book"},
    {"empty file", [](std::vector<uint8_t>& im, const BookWriter&) { im.clear(); }, false, 0,
     "Error: file mapping failed for opening book"},
};

TEST(BookReader, DamagedBooksNeverGiveIllegalMoves) {
  // The start position and the one after 1.e4 are those the book was written for; the third
  // position was never added to it.
  const Board boards[] = {after_moves(""), position(kReplyFen), position(movegen_test::Kiwipete)};
  for (const Damage& damage : kDamages) {
    BookWriter writer = damaged_writer();
    std::vector<uint8_t> image = writer.image();
    // The damage is done to the bytes in memory before they are written, so each case starts from
    // the same whole book.
    damage.apply(image, writer);
    TempFolder folder;
    write_file(folder.file("book.bin"), image);
    CaptureStdout();
    CaptureStderr();
    {
      Book book(folder.file("book.bin"));
      EXPECT_EQ(book.is_open(), damage.opens) << damage.name;
      for (const Board& board : boards) {
        for (int draw = 0; draw < 8; ++draw) {
          // The factor spreads the eight draws from 0 to 28693, within the range of the standard
          // source, so that different candidates get their turn.
          book.set_random_source([draw] { return draw * 4099; });
          Book_Info info;
          const Move move = book.book_move(board, info, BookSettings());
          if (!IsNull(move)) {
            EXPECT_TRUE(is_legal_move(board, move)) << damage.name;
            EXPECT_TRUE(MovesEqual(info.move, move)) << damage.name;
          } else {
            // Whenever no move comes back, the record must be cleared as well, or a caller could
            // take old contents for a book move.
            EXPECT_EQ(info.hash_code(), 0u) << damage.name;
          }
        }
        Move moves[20];
        int weights[20];
        const int n = book.book_moves(board, moves, weights, 20, BookSettings());
        for (int i = 0; i < n; ++i) EXPECT_TRUE(is_legal_move(board, moves[i])) << damage.name;
        // The loop runs over references, so comparing addresses tells whether this is the start
        // position.
        if (&board == &boards[0] && damage.listedAtStart >= 0) {
          EXPECT_EQ(n, damage.listedAtStart) << damage.name;
        }
      }
    }
    GetCapturedStdout();
    // The reports are read after the book's scope has ended, so messages from opening, lookups and
    // closing are all in the text.
    const std::string errors = GetCapturedStderr();
    if (*damage.errorText != '\0') {
      EXPECT_NE(errors.find(damage.errorText), std::string::npos) << damage.name << ": " << errors;
    }
  }
}

TEST(BookReader, AnIllegalMoveAtAValidIndexIsSkipped) {
  // The knight on d2 is pinned by the bishop on b4: its moves are in the
  // repeatable list, but none is legal.
  const Board board = position("4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1");
  const Move pinned = CreateMove(board, D2, B3, InvalidPiece);
  const int index = repeatable_index(board, pinned);
  // If the move weren't in the list, the negative index would turn into some byte below, and the
  // test would pass for the wrong reason.
  ASSERT_GE(index, 0);
  WrittenEntry entry;
  entry.hash = board.HashCode();
  entry.moveIndex = static_cast<uint8_t>(index);
  entry.frequency = 50;
  BookWriter writer(1, kPage, 3);
  writer.add(entry);
  OpenBook open(writer.image());
  Book_Info info;
  // The index is in range and the hash fits, so only a check of legality can turn this entry away,
  // and both the choice and the listing have to make it.
  EXPECT_TRUE(IsNull(open.book->book_move(board, info, BookSettings())));
  EXPECT_TRUE(listed(*open.book, board).empty());
}

}  // namespace
