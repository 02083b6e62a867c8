// The position-learning file: creation and recreation, records stored and
// found by their whole key, damaged files and records, and two engines
// sharing one folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "board/notation.h"
#include "book/posnbook.h"
#include "search/pinfo.h"
#include "support/book_fixtures.h"
#include "support/bookwriter.h"
#include "support/filebytes.h"
#include "support/learn_fixtures.h"

using namespace book_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Checks a position book both through its own calls and through the raw bytes of its file. A test
// prepares a path in a temporary folder, opens it through Opened, which keeps the log and error
// text of the opening, then compares add and lookup with an image read back from disk. The helpers
// empty_table and poke_record describe the layout independently of the book, so a mistake shared
// by its writing and reading would still show. Records enter add as Hash_Entry and come back from
// lookup as Position_Info, whose move is then asked for against a board.
constexpr uint32_t kFileSize = 524300;

// The size is a 12-byte header plus 32768 records of 16 bytes: 12 + 524288 = 524300. The first
// header byte carries version 10; the rest of the image is zero.
std::vector<uint8_t> empty_table() {
  std::vector<uint8_t> image(kFileSize, 0);
  image[0] = 10;
  return image;
}

// A record in the file's layout at its key's slot.
void poke_record(std::vector<uint8_t>& image, uint64_t key, int value, int depth, int flags,
                 int start, int dest, int promotion) {
  // The low 15 bits of the key choose the slot: key 0x1234 is slot 4660 and starts at 12 + 16 *
  // 4660 = 74572. The last slot, 0x7FFF, starts at 524284 and ends exactly with the file, so the
  // image needs its full size when this runs.
  const uint64_t offset = 12 + 16 * (key & 0x7FFF);
  // A negative value is stored in two's complement: -40 becomes 0xFFD8.
  poke_u16(image, offset, static_cast<uint16_t>(value));
  poke_u16(image, offset + 2, static_cast<uint16_t>(depth));
  image[offset + 4] = static_cast<uint8_t>(flags);
  image[offset + 5] = static_cast<uint8_t>(start);
  image[offset + 6] = static_cast<uint8_t>(dest);
  image[offset + 7] = static_cast<uint8_t>(promotion);
  poke_u32(image, offset + 8, static_cast<uint32_t>(key));
  poke_u32(image, offset + 12, static_cast<uint32_t>(key >> 32));
}

// Depth 9 * 12 = 108 and flags 0x22 are fixed, so tests that read a record back can expect these
// numbers.
Hash_Entry learned(uint64_t key, int value, Move move) {
  return Hash_Entry(Position_Info(value, 9 * 12, 0x22, move), key);
}

// A position book of the file at path, with what it reported.
struct Opened {
  // Declared before the book because members are destroyed in reverse order: the book, which was
  // given this log's address, goes first.
  FakeLog log;
  std::string errors;
  std::unique_ptr<PositionBook> book;

  explicit Opened(const std::string& path) {
    // Only the constructor's output is captured. GoogleTest allows one stderr capture at a time,
    // so it has to end before another Opened is built.
    CaptureStderr();
    book = std::make_unique<PositionBook>(path, &log);
    errors = GetCapturedStderr();
  }
};

TEST(PositionBook, AMissingFileIsCreatedEmptyWithItsVersion) {
  TempFolder folder;
  const std::string path = folder.file("position.bin");
  {
    // This scope destroys the first book before the file is compared and opened again.
    Opened opened(path);
    EXPECT_TRUE(opened.book->is_open());
    EXPECT_EQ(opened.log.text, "creating position.bin\n");
    EXPECT_EQ(opened.errors, "");
  }
  EXPECT_EQ(testfiles::readFileBytes(path), empty_table());
  Opened again(path);
  EXPECT_TRUE(again.book->is_open());
  EXPECT_EQ(again.log.text, "");
  EXPECT_EQ(again.errors, "");
}

TEST(PositionBook, RecordsAreStoredInTheSlotOfTheirKeyAndFoundByTheWholeKey) {
  TempFolder folder;
  const std::string path = folder.file("position.bin");
  Opened opened(path);
  PositionBook& book = *opened.book;
  const Board board = after_moves("e4 e5");
  const Move move = Notation::Value(board, White, "Nf3");
  const uint64_t key = 0x123456789ABC0005ULL;
  book.add(learned(key, -30, move));

  // Slot 5 lies at byte 92.
  const std::vector<uint8_t> bytes = testfiles::readFileBytes(path);
  // The value -30 is 0xFFE2 and is stored low byte first as E2 FF; depth 108 follows as 108, 0. A
  // 7 in the promotion byte means no promotion. The key ends the record with its low half first:
  // 0x9ABC0005 as 05 00 BC 9A, then 0x12345678 as 78 56 34 12. The book is still open here, so add
  // must have made the record visible in the file by itself.
  const std::vector<uint8_t> expected = {0xE2, 0xFF, 108,  0,    0x22, G1,   F3,   7,
                                         0x05, 0x00, 0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 92, bytes.begin() + 108), expected);

  Position_Info info;
  ASSERT_EQ(book.lookup(board, key, info), 1);
  EXPECT_EQ(info.value(), -30);
  EXPECT_EQ(info.depth(), 108);
  EXPECT_EQ(info.flags(), 0x22);
  EXPECT_TRUE(MovesEqual(info.best_move(board), move));
  // The changed bits are 15, 63 and 35, all above the 15 slot bits, so each key still leads to
  // slot 5. They must miss because the stored key differs, in its low half for the first and in
  // its high half for the others.
  for (uint64_t other : {key ^ (1ULL << 15), key ^ (1ULL << 63), key ^ 0x8000ULL << 20}) {
    EXPECT_EQ(book.lookup(board, other, info), 0) << std::hex << other;
  }

  // The second record of the slot replaces the first.
  const uint64_t rival = 0x0FEDCBA987650005ULL;
  book.add(learned(rival, 12, NullMove));
  EXPECT_EQ(book.lookup(board, key, info), 0);
  ASSERT_EQ(book.lookup(board, rival, info), 1);
  EXPECT_FALSE(info.hasMove());
  EXPECT_TRUE(IsNull(info.best_move(board)));
}

TEST(PositionBook, ARepeatedPositionHasAKeyOfItsOwn) {
  TempFolder folder;
  Opened opened(folder.file("position.bin"));
  // The knights go out and back, so the starting position stands on the board a second time and
  // rep_count is 1. A score learned for the first occurrence must not answer for the repeated one,
  // hence the different hash codes for 0 and 1.
  const Board board = after_moves("Nf3 Nf6 Ng1 Ng8");
  ASSERT_EQ(board.rep_count(), 1);
  opened.book->add(learned(board.HashCode(0), 50, Notation::Value(board, White, "e4")));
  Position_Info info;
  EXPECT_EQ(opened.book->lookup(board, board.HashCode(1), info), 0);
  EXPECT_EQ(opened.book->lookup(board, board.HashCode(0), info), 1);
}

TEST(PositionBook, LearnedPositionsAreFoundByALaterRun) {
  TempFolder folder;
  const std::string path = folder.file("position.bin");
  const Board board = after_moves("d4");
  const Move move = Notation::Value(board, Black, "Nf6");
  { Opened(path).book->add(learned(board.HashCode(0), 77, move)); }
  // The first book was a temporary and is gone by now, so the record can only come from the file.
  Opened later(path);
  Position_Info info;
  ASSERT_EQ(later.book->lookup(board, board.HashCode(0), info), 1);
  EXPECT_EQ(info.value(), 77);
  EXPECT_TRUE(MovesEqual(info.best_move(board), move));
}

TEST(PositionBook, AFileOfAnotherVersionIsReplacedByAnEmptyOne) {
  TempFolder folder;
  const std::string path = folder.file("position.bin");
  std::vector<uint8_t> image = empty_table();
  image[0] = 9;
  // A readable record under the old version shows that the whole table is discarded, not just the
  // version byte rewritten. Unlike the creation of a missing file, this is reported on stderr and
  // not in the log.
  poke_record(image, 0x1234, 10, 12, 0x22, 127, 127, 7);
  write_file(path, image);
  Opened opened(path);
  EXPECT_TRUE(opened.book->is_open());
  EXPECT_EQ(opened.errors, "Creating new position.bin\n\n");
  EXPECT_EQ(opened.log.text, "");
  Position_Info info;
  EXPECT_EQ(opened.book->lookup(after_moves(""), 0x1234, info), 0);
  EXPECT_EQ(testfiles::readFileBytes(path), empty_table());
}

TEST(PositionBook, DamagedFilesStayClosedAndUntouched) {
  struct Case {
    const char* name;
    size_t size;  // of a file of the right version; 0: see below
    bool opens;
    const char* report;
  };
  const Case cases[] = {
      {"empty", 0, false, "map operation failed: the region lies past the end of the file\n"},
      {"header only", 12, false,
       "map operation failed: the region lies past the end of the file\n"},
      {"one byte short", kFileSize - 1, false,
       "map operation failed: the region lies past the end of the file\n"},
      {"longer", kFileSize + 100, true, ""},
  };
  const Board board = after_moves("");
  const uint64_t key = 0xABCDEF;
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.file("position.bin");
    std::vector<uint8_t> image = empty_table();
    // Key 0xABCDEF falls in slot 0x4DEF, at byte 319228. With one byte cut off the end the record
    // is still complete in the file, so the failed lookup there comes from the closed book and not
    // from lost data.
    poke_record(image, key, 10, 12, 0x22, 127, 127, 7);
    image.resize(c.size);
    write_file(path, image);
    Opened opened(path);
    EXPECT_EQ(opened.book->is_open(), c.opens) << c.name;
    EXPECT_EQ(opened.errors, c.report) << c.name;
    Position_Info info;
    EXPECT_EQ(opened.book->lookup(board, key, info), c.opens ? 1 : 0) << c.name;
    // The next key belongs to the neighbouring slot. On a closed book add must do nothing, which
    // the comparison below confirms; the longer file opens and may change, so it is not compared.
    opened.book->add(learned(key + 1, 5, NullMove));
    if (!c.opens) {
      EXPECT_EQ(testfiles::readFileBytes(path), image) << c.name;
    }
  }
}

TEST(PositionBook, APathThatCannotBeAFileIsReported) {
  TempFolder folder;
  const std::string path = folder.file("position.bin");
  std::filesystem::create_directory(path);
  Opened opened(path);
  EXPECT_FALSE(opened.book->is_open());
  EXPECT_EQ(opened.errors, "create failed" + path + " Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  Position_Info info;
  // Key 0 is what a zero-filled record would carry, yet a closed book must still report a miss.
  EXPECT_EQ(opened.book->lookup(after_moves(""), 0, info), 0);
}

TEST(PositionBook, OnlyLegalStoredMovesAreHandedOut) {
  const Board board = after_moves("");
  const Board promoting = position("8/P6k/8/8/8/8/8/K7 w - - 0 1");
  struct Case {
    const char* name;
    const Board* board;
    int start, dest, promotion;
    bool hasMove;
  };
  // Both 7 and 0 are accepted as no promotion. The bad squares include 64, the first number past
  // the board, and 255, the largest a byte holds; other rows have valid squares but no legal move.
  const Case cases[] = {
      {"legal", &board, E2, E4, 7, true},
      {"no promotion as 0", &board, E2, E4, 0, true},
      {"promotion", &promoting, A7, A8, Queen, true},
      {"no move", &board, 127, 127, 7, false},
      {"start past the board", &board, 64, E4, 7, false},
      {"start 255", &board, 255, E4, 7, false},
      {"destination past the board", &board, E2, 64, 7, false},
      {"destination 127", &board, E2, 127, 7, false},
      {"illegal", &board, E2, E5, 7, false},
      {"empty start square", &board, E4, E5, 7, false},
      {"promotion piece on a plain move", &board, E2, E4, 9, false},
      {"promotion to a king", &promoting, A7, A8, King, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.file("position.bin");
    std::vector<uint8_t> image = empty_table();
    const uint64_t key = c.board->HashCode(0);
    poke_record(image, key, -40, 36, 0x62, c.start, c.dest, c.promotion);
    write_file(path, image);
    Opened opened(path);
    Position_Info info;
    // A bad move does not spoil its record: lookup still returns 1 with value and flags intact,
    // and only the move is withheld. A caller therefore has to check hasMove as well as the
    // result.
    ASSERT_EQ(opened.book->lookup(*c.board, key, info), 1) << c.name;
    EXPECT_EQ(info.value(), -40) << c.name;
    EXPECT_EQ(info.flags(), 0x62) << c.name;
    EXPECT_EQ(info.hasMove(), c.hasMove) << c.name;
    const Move move = info.best_move(*c.board);
    EXPECT_EQ(IsNull(move), !c.hasMove) << c.name;
    if (c.hasMove) {
      EXPECT_TRUE(is_legal_move(*c.board, move)) << c.name;
    }
  }
}

TEST(PositionBook, AnEngineRecreatingTheFileLeavesAnotherOneWorking) {
  TempFolder folder;
  const std::string path = folder.file("position.bin");
  const Board board = after_moves("c4");
  const uint64_t key = board.HashCode(0);
  Opened first(path);
  first.book->add(learned(key, 20, Notation::Value(board, Black, "e5")));
  // The file turns into one of another version; a second engine replaces it.
  std::vector<uint8_t> image = testfiles::readFileBytes(path);
  image[0] = 9;
  write_file(path, image);
  Opened second(path);
  EXPECT_EQ(second.errors, "Creating new position.bin\n\n");
  Position_Info info;
  // The first book keeps its own table after the replacement. Had the second engine emptied the
  // old file in place, this record would be gone.
  EXPECT_EQ(first.book->lookup(board, key, info), 1);
  first.book->add(learned(key + 1, 20, NullMove));
  EXPECT_EQ(second.book->lookup(board, key, info), 0);
  // The first book's later add must not reach the new file, which stays byte for byte an empty
  // table.
  EXPECT_EQ(testfiles::readFileBytes(path), empty_table());
}

TEST(PositionBook, SearchThreadsLookUpAtOnce) {
  TempFolder folder;
  Opened opened(folder.file("position.bin"));
  const Board board = after_moves("e4 c5");
  const Move move = Notation::Value(board, White, "Nf3");
  opened.book->add(learned(board.HashCode(0), 15, move));
  std::vector<std::thread> threads;
  std::vector<int> found(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own board and result, so the book is the object under test that they
      // share. Each also counts in its own element of found, which needs no lock.
      const Board own(board);
      for (int i = 0; i < 200; ++i) {
        Position_Info info;
        if (opened.book->lookup(own, own.HashCode(0), info) == 1 &&
            MovesEqual(info.best_move(own), move)) {
          ++found[t];
        }
      }
    });
  }
  // The joins must come before found is read and before the locals captured by reference go out of
  // scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(found, std::vector<int>(4, 200));
}

}  // namespace
