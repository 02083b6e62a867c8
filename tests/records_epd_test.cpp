// EPD records: position, operations, errors; load_fen for "setboard".

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "frontend/epdrec.h"

namespace {

// Stops right after the en passant field. Bare, it counts as input ending inside the position and
// gives no record; with a blank added it is a record without operations.
const std::string kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* const kBadPosition = "Bad EPD record: FEN board description missing or invalid";

using Operations = std::vector<std::pair<std::string, std::string>>;

// Collects pairs by rising index until getData returns false, so the order in the record and any
// repeated opcodes show up in the comparison.
Operations operations_of(const EPDRecord& record) {
  Operations ops;
  std::string opcode, operand;
  for (int i = 0; record.getData(i, opcode, operand); ++i) ops.emplace_back(opcode, operand);
  return ops;
}

struct RecordCase {
  std::string text;
  Operations expected;
};

TEST(EpdRecord, ReadsOperationsAsTheyStand) {
  // A semicolon inside quotes does not end an operand, and text between the closing quote and the
  // semicolon is dropped. A blank before the semicolon is kept, as in "e4 ". An opcode holds at
  // most 19 characters: of the 25 letters a to y, a to s become the opcode and the rest starts the
  // operand. An opcode with no operand is left out.
  const RecordCase cases[] = {
      {kStart + " ", {}},
      {kStart + " \n", {}},
      {kStart + " bm e4; id \"start\";", {{"bm", "e4"}, {"id", "\"start\""}}},
      {kStart + " bm e4 d4; id \"a; b\" junk; c0 x;",
       {{"bm", "e4 d4"}, {"id", "\"a; b\""}, {"c0", "x"}}},
      {kStart + " bm e4", {{"bm", "e4"}}},
      {kStart + " bm e4 ;", {{"bm", "e4 "}}},
      {kStart + " abcdefghijklmnopqrstuvwxy 1;", {{"abcdefghijklmnopqrs", "tuvwxy 1"}}},
      {kStart + " bm ; id \"x\";", {{"id", "\"x\""}}},
      {kStart + " bm e4;\0 id \"lost\";", {{"bm", "e4"}}},
      {kStart + " c1 " + std::string(300, 'z') + ";", {{"c1", std::string(300, 'z')}}},
  };
  for (const RecordCase& c : cases) {
    std::istringstream in(c.text);
    Board board;
    std::unique_ptr<EPDRecord> record = readEPDRecord(in, board);
    ASSERT_NE(record, nullptr) << c.text;
    EXPECT_FALSE(record->hasError()) << c.text << ": " << record->getError();
    EXPECT_EQ(operations_of(*record), c.expected) << c.text;
  }
}

TEST(EpdRecord, NulEndsTheInput) {
  std::string text = kStart + " bm e4;";
  // The NUL is appended as a single character, because adding a string literal that contains one
  // would stop copying at it and lose the text behind.
  text += '\0';
  text += " id \"lost\";";
  std::istringstream in(text);
  Board board;
  std::unique_ptr<EPDRecord> record = readEPDRecord(in, board);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(operations_of(*record), (Operations{{"bm", "e4"}}));
}

// A null pointer means there is no further record, which a caller must tell apart from a record
// that carries an error.
TEST(EpdRecord, NoRecordWhenTheInputEndsInThePosition) {
  for (const std::string& text : {std::string(), kStart, std::string("\n")}) {
    std::istringstream in(text);
    Board board;
    EXPECT_EQ(readEPDRecord(in, board), nullptr) << text;
  }
}

TEST(EpdRecord, PositionIsReadIntoTheBoard) {
  std::istringstream in("4k3/8/8/8/8/8/4P3/4K3 b - - bm Kd7;");
  Board board;
  std::unique_ptr<EPDRecord> record = readEPDRecord(in, board);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(board.Side(), Black);
  EXPECT_EQ(board[E2], MakePiece(Pawn, White));
  // A new board has a pawn on d2, so an empty square here shows that the old position was replaced
  // and not merely added to.
  EXPECT_EQ(board[D2], EmptyPiece);
}

// The first call must also use up the line end after the last semicolon, or the second would start
// on it instead of on the next position. Both calls fill the same board, which ends with the
// second record's position.
TEST(EpdRecord, ConsecutiveLinesAreTwoRecords) {
  std::istringstream in(kStart + " bm e4; id \"one\";\n" +
                        "4k3/8/8/8/8/8/4P3/4K3 b - - id \"two\";\n");
  Board board;
  std::unique_ptr<EPDRecord> first = readEPDRecord(in, board);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(operations_of(*first), (Operations{{"bm", "e4"}, {"id", "\"one\""}}));
  std::unique_ptr<EPDRecord> second = readEPDRecord(in, board);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(operations_of(*second), (Operations{{"id", "\"two\""}}));
  EXPECT_EQ(board.Side(), Black);
}

// A missing semicolon is allowed at the line end; without that stop the operand "e4" would run on
// into the next record's position.
TEST(EpdRecord, LastOperationWithoutSemicolonEndsAtTheLineEnd) {
  std::istringstream in(kStart + " bm e4\n" + kStart + " id \"next\";");
  Board board;
  std::unique_ptr<EPDRecord> first = readEPDRecord(in, board);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(operations_of(*first), (Operations{{"bm", "e4"}}));
  std::unique_ptr<EPDRecord> second = readEPDRecord(in, board);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(operations_of(*second), (Operations{{"id", "\"next\""}}));
}

// The kept field lists the operations that were complete before the error was met.
struct ErrorCase {
  std::string text;
  const char* error;
  Operations kept;
};

TEST(EpdRecord, BadRecordsGetTheirErrorText) {
  // The position rows fail, in order, by an unknown piece letter, an unknown side, two white
  // kings, no white king, a black king in check with White to move, a pawn on the last rank and
  // too few ranks. None keeps an operation. A missing end quote comes later in the line, so the
  // finished "bm e4" survives.
  const ErrorCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - bm e4;", kBadPosition, {}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - bm e4;", kBadPosition, {}},
      {"4k3/8/8/8/8/8/8/4KK2 w - - bm Kd2;", kBadPosition, {}},
      {"4k3/8/8/8/8/8/8/8 w - - bm Kd2;", kBadPosition, {}},
      {"4k3/4Q3/8/8/8/8/8/4K3 w - - bm Qe8;", kBadPosition, {}},
      {"P3k3/8/8/8/8/8/8/4K3 w - - bm Kd2;", kBadPosition, {}},
      {"4k3/8/8 w -\n", kBadPosition, {}},
      {kStart + " bm e4; id \"unterminated", "Missing end quote in EPD record", {{"bm", "e4"}}},
  };
  for (const ErrorCase& c : cases) {
    std::istringstream in(c.text);
    Board board;
    std::unique_ptr<EPDRecord> record = readEPDRecord(in, board);
    ASSERT_NE(record, nullptr) << c.text;
    EXPECT_EQ(record->getError(), c.error) << c.text;
    EXPECT_EQ(operations_of(*record), c.kept) << c.text;
  }
}

TEST(EpdRecord, ReadingGoesOnAfterABadRecord) {
  // An error costs one line. The boards without kings and the open quote are each skipped to the
  // line end, so the record after them is read whole. The semicolon in the third line belongs to
  // the quoted text and does not end it.
  std::istringstream in("8/8/8/8/8/8/8/8 w - - bm e4; id \"bad\";\n" + kStart + " id \"good\";\n" +
                        kStart + " id \"quote;\n" + kStart + " id \"last\";");
  Board board;
  std::unique_ptr<EPDRecord> bad = readEPDRecord(in, board);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->getError(), kBadPosition);
  std::unique_ptr<EPDRecord> good = readEPDRecord(in, board);
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(operations_of(*good), (Operations{{"id", "\"good\""}}));
  std::unique_ptr<EPDRecord> quote = readEPDRecord(in, board);
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->getError(), "Missing end quote in EPD record");
  std::unique_ptr<EPDRecord> last = readEPDRecord(in, board);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(operations_of(*last), (Operations{{"id", "\"last\""}}));
}

TEST(EpdRecord, RecordAccessors) {
  EPDRecord record;
  EXPECT_EQ(record.getSize(), 0);
  EXPECT_FALSE(record.hasError());
  record.add("bm", "e4");
  // Preset values show that a failed getData leaves its output strings untouched. With one
  // operation stored, index 0 is the sole valid one.
  std::string opcode = "keep", operand = "keep";
  EXPECT_FALSE(record.getData(1, opcode, operand));
  EXPECT_FALSE(record.getData(-1, opcode, operand));
  EXPECT_EQ(opcode, "keep");
  EXPECT_TRUE(record.getData(0, opcode, operand));
  EXPECT_EQ(opcode, "bm");
  EXPECT_EQ(operand, "e4");
  record.setError("oops");
  EXPECT_TRUE(record.hasError());
  EXPECT_EQ(record.getError(), "oops");
}

TEST(LoadFen, ValidPositionHasNoHistory) {
  for (const char* text : {"4k3/8/8/8/8/8/4P3/4K3 w - - 5 40", "4k3/8/8/8/8/8/4P3/4K3 w - -",
                           "4k3/8/8/8/8/8/4P3/4K3 w - -\n"}) {
    std::istringstream in(text);
    Board board;
    EXPECT_TRUE(load_fen(in, board)) << text;
    EXPECT_EQ(board.rep_length(), 0) << text;
    // The first text carries the counters 5 and 40, yet the count is 0 as for the texts without
    // counters: load_fen does not take it over.
    EXPECT_EQ(board.state.moveCount, 0) << text;
    EXPECT_EQ(board[E2], MakePiece(Pawn, White)) << text;
  }
}

TEST(LoadFen, RejectedPositionLeavesTheBoardAlone) {
  // Two white kings, no position at all, empty input and three ranks. The first text also has a
  // white pawn on e2, so it is the hash that tells the old position from the rejected one.
  for (const char* text : {"4k3/8/8/8/8/8/4P3/4KK2 w - -", "garbage", "", "4k3/8/8 w"}) {
    std::istringstream in(text);
    Board board;
    uint64_t before = board.HashCode();
    EXPECT_FALSE(load_fen(in, board)) << text;
    EXPECT_EQ(board.HashCode(), before) << text;
    EXPECT_EQ(board[E2], MakePiece(Pawn, White)) << text;
  }
}

}  // namespace
