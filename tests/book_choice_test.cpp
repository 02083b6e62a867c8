// The book's move choice: the weight of an entry, the threshold of the
// selectivity, the weighted draw, the listing and the count of book moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "board/notation.h"
#include "book/book.h"
#include "book/bookread.h"
#include "book/booksettings.h"
#include "support/book_fixtures.h"
#include "support/bookwriter.h"
#include "support/movegen_fixtures.h"

using namespace book_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr uint32_t kPage = 4096;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The learned-result byte of a value from -64 to 63.
uint8_t learned_result(int value) { return static_cast<uint8_t>(value & 0x7F); }

// Both kinds of learning are on, so an entry's learned values count unless a test builds its own
// BookSettings.
BookSettings settings(int selectivity = 0, bool random = false) {
  return BookSettings(selectivity, random ? 1 : 0, 1, 1);
}

// The worked examples: recommendation 50, frequency 30 of 100, win/loss 20,
// selectivity 0, random off, learning on, nothing learned unless said.
TEST(BookWeight, WorkedExamples) {
  // Some rows differ from the base row in one input, so the effect of that input can be read off.
  // Selectivity 100 takes 70 down to 45, and selectivity 40 takes 45 down to 35. A recommendation
  // of 0 gives 0, or 25 with random on. Learned scores round ties to the even number: 2.5 becomes
  // 2 and 3.5 becomes 4. NaN leaves the base weight of 70.
  struct Case {
    const char* name;
    int recommendCode;
    int winloss;
    int learnedResult;
    float learnedScore;
    int selectivity;
    bool random;
    int weight;
  };
  const Case cases[] = {
      {"base", 10, 20, 0, 0.0f, 0, false, 70},
      {"learned result -5", 10, 20, -5, 0.0f, 0, false, 40},
      {"learned result 3", 10, 20, 3, 0.0f, 0, false, 88},
      {"learned result 30, clamped to 20", 10, 20, 30, 0.0f, 0, false, 100},
      {"learned score -3.4", 10, 20, 0, -3.4f, 0, false, 49},
      {"learned score 2.5 rounds to 2", 10, 20, 0, 2.5f, 0, false, 84},
      {"learned score 3.5 rounds to 4", 10, 20, 0, 3.5f, 0, false, 98},
      {"learned score 5", 10, 20, 0, 5.0f, 0, false, 100},
      {"learned score -10", 10, 20, 0, -10.0f, 0, false, 0},
      {"selectivity 100", 10, 20, 0, 0.0f, 100, false, 45},
      {"recommendation 20", 4, 20, 0, 0.0f, 0, false, 45},
      {"recommendation 20, selectivity 40", 4, 20, 0, 0.0f, 40, false, 35},
      {"recommendation 155", 31, 20, 0, 0.0f, 0, false, 100},
      {"recommendation 0", 0, 20, 0, 0.0f, 0, false, 0},
      {"recommendation 0, random", 0, 20, 0, 0.0f, 0, true, 25},
      {"win/loss -100", 10, -100, 0, 0.0f, 0, false, 0},
      {"win/loss -100, random", 10, -100, 0, 0.0f, 0, true, 25},
      // Damaged learned scores stay within 0 to 100.
      {"learned score NaN", 10, 20, 0, kNaN, 0, false, 70},
      {"learned score +infinity", 10, 20, 0, kInfinity, 0, false, 100},
      {"learned score -infinity", 10, 20, 0, -kInfinity, 0, false, 0},
      {"learned score 1e30", 10, 20, 0, 1e30f, 0, false, 100},
      {"learned score -1e30", 10, 20, 0, -1e30f, 0, false, 0},
      {"learned score 995", 10, 20, 0, 995.0f, 0, false, 100},
      // Win/loss bytes outside -100 to 100 keep the result within 0 to 100.
      {"win/loss 127", 10, 127, 0, 0.0f, 0, false, 100},
      {"win/loss -128", 10, -128, 0, 0.0f, 0, false, 0},
  };
  for (const Case& c : cases) {
    Book_Entry entry;
    // Frequency 30 against the total of 100 passed below gives the 30 percent of the examples. The
    // code goes into the flags byte and counts in steps of five: 10 means a recommendation of 50,
    // 31 means 155.
    entry.init(1, 30, static_cast<uint8_t>(c.recommendCode), 0);
    entry.winloss = static_cast<int8_t>(c.winloss);
    entry.learnedResult = learned_result(c.learnedResult);
    entry.learnedScore = c.learnedScore;
    EXPECT_EQ(Book_Reader::get_weight(entry, 100, settings(c.selectivity, c.random)), c.weight)
        << c.name;
  }
}

TEST(BookWeight, LearningFlagsSwitchTheirTermsOff) {
  Book_Entry entry;
  entry.init(1, 30, 10, 0);
  entry.winloss = 20;
  entry.learnedResult = learned_result(-5);
  entry.learnedScore = -3.4f;
  // The third setting switches the learned result, the fourth the learned score. With both off the
  // entry weighs 70 as if nothing had been learned; each one alone gives the weight of its own
  // worked example, 40 or 49.
  EXPECT_EQ(Book_Reader::get_weight(entry, 100, BookSettings(0, 0, 0, 0)), 70);
  EXPECT_EQ(Book_Reader::get_weight(entry, 100, BookSettings(0, 0, 1, 0)), 40);
  EXPECT_EQ(Book_Reader::get_weight(entry, 100, BookSettings(0, 0, 0, 1)), 49);
}

TEST(BookWeight, ATotalOfZeroNeverDivides) {
  Book_Entry entry;
  entry.init(1, 0, 10, 0);
  // The total is the sum that frequencies are measured against, and it is 0 when the entries carry
  // no frequency. The share then counts as nothing, and random still lifts the weight to 25.
  EXPECT_EQ(Book_Reader::get_weight(entry, 0, settings()), 0);
  EXPECT_EQ(Book_Reader::get_weight(entry, 0, settings(0, true)), 25);
}

TEST(BookSettings, SelectivityIsClampedAndAnyRandomIsOn) {
  struct Case {
    int selectivity, random;
    int expectedSelectivity;
    bool expectedRandom;
  };
  // Selectivity is held to 0 to 100 at both ends, even for INT32_MIN. Any nonzero random value
  // switches it on, negative ones included.
  const Case cases[] = {{0, 0, 0, false},  {40, 1, 40, true},    {150, -4, 100, true},
                        {-20, 2, 0, true}, {100, 0, 100, false}, {INT32_MIN, INT32_MAX, 0, true}};
  for (const Case& c : cases) {
    const BookSettings s(c.selectivity, c.random, 1, 0);
    EXPECT_EQ(s.selectivity, c.expectedSelectivity) << c.selectivity;
    EXPECT_EQ(s.random, c.expectedRandom) << c.random;
    EXPECT_TRUE(s.resultLearning);
    EXPECT_FALSE(s.scoreLearning);
  }
}

TEST(BookChoice, TheRunningTotalMustReachTheDraw) {
  Book_Reader::Candidate candidates[3];
  candidates[0].weight = 10;
  candidates[1].weight = 20;
  candidates[2].weight = 30;
  // The draw is first reduced by the total of 60, so 70 becomes 10 and 32767 becomes 7. The first
  // candidate whose running total (10, 30, 60) is at least the draw wins: 10 still picks the
  // first, 11 the second, 31 the third.
  const std::pair<int, int> draws[] = {{0, 0},  {10, 0}, {11, 1}, {30, 1},
                                       {31, 2}, {59, 2}, {70, 0}, {32767, 0}};
  for (const auto& [r, chosen] : draws) {
    // The capture makes a named copy of r because a structured binding can't be captured directly
    // in C++17.
    EXPECT_EQ(Book_Reader::choose(candidates, 3, 60, [r = r] { return r; }), chosen) << r;
  }
  // Without candidates the total is 0, and the answer has to be -1 rather than a remainder by
  // zero.
  EXPECT_EQ(Book_Reader::choose(candidates, 0, 0, [] { return 5; }), -1);
}

TEST(BookChoice, TheStandardSourceGivesNumbersUpTo32767) {
  const Book::RandomSource random = Book::standard_random();
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const int r = random();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    seen.insert(r);
  }
  // Drawing 20000 times evenly from 32768 numbers gives about 15000 different ones, so 10000
  // leaves wide room for chance yet catches a source stuck in a small range.
  EXPECT_GT(seen.size(), 10000u);
}

// A book in a temporary folder, opened with a fixed draw.
struct TestBook {
  // The folder is declared before the book, so it is destroyed after it: the book is closed before
  // its file goes away.
  TempFolder folder;
  std::unique_ptr<Book> book;

  explicit TestBook(const BookWriter& writer, int draw = 0) {
    EXPECT_TRUE(writer.write(folder.file("book.bin")));
    // Opening announces the book's name on standard output; capturing it keeps the test log quiet.
    CaptureStdout();
    book = std::make_unique<Book>(folder.file("book.bin"));
    GetCapturedStdout();
    book->set_random_source([draw] { return draw; });
  }
};

// The text is read for the side to move, so the board must be the position before the move.
Move san(const Board& board, const char* text) {
  return Notation::Value(board, board.Side(), text);
}

TEST(BookChoice, SelectivityDropsCandidatesFarBelowTheBest) {
  // Recommendations 55 and 5: weights 70 and 20 at selectivity 40 (threshold
  // 22), 80 and 30 at selectivity 0.
  const Board start = after_moves("");
  BookWriter writer(1, kPage, 11);
  writer.add(start, san(start, "e4"), 1, 11);
  writer.add(start, san(start, "d4"), 1, 1);
  // With d4 dropped the total is 70, and every draw lands on e4: 70 wraps to 0 and 79 to 9. If d4
  // had stayed, the total would be 90 and a draw of 79 would pick it.
  for (int draw : {0, 69, 70, 79}) {
    TestBook test(writer, draw);
    Book_Info info;
    const Move move = test.book->book_move(start, info, settings(40));
    EXPECT_TRUE(MovesEqual(move, san(start, "e4"))) << draw;
    EXPECT_EQ(info.totalMoves, 1);
  }
  // At selectivity 0 both moves stay, with a total of 110. 81 is the smallest draw past the 80 of
  // e4, so it has to give d4.
  TestBook test(writer, 81);
  Book_Info info;
  EXPECT_TRUE(MovesEqual(test.book->book_move(start, info, settings(0)), san(start, "d4")));
  EXPECT_EQ(info.totalMoves, 2);
}

TEST(BookChoice, TheRecordCarriesTheChosenEntryItself) {
  const Board start = after_moves("");
  const Board e4 = after_moves("e4");
  BookWriter writer(1, kPage, 1);
  writer.add(e4, san(e4, "e5"), 7);
  writer.add(start, san(start, "e4"), 30);
  writer.add(start, san(start, "d4"), 20);
  // This entry is filled field by field so that it carries a win/loss and learned values, which
  // the checks below look for in the record.
  WrittenEntry c4;
  c4.hash = start.HashCode();
  c4.frequency = 10;
  c4.moveIndex = static_cast<uint8_t>(repeatable_index(start, san(start, "c4")));
  c4.winloss = 40;
  c4.learnedResult = learned_result(-2);
  c4.learnedScore = 0.25f;
  writer.add(c4);
  // Weights: e4 87, d4 66, c4 46 (sum 199); a draw of 160 lands on c4,
  // the fourth entry of the chain (the first is of the other position).
  TestBook test(writer, 160);
  Book_Info info;
  const Move move = test.book->book_move(start, info, settings());
  ASSERT_TRUE(MovesEqual(move, san(start, "c4")));
  EXPECT_TRUE(MovesEqual(info.move, move));
  EXPECT_EQ(info.hash_code(), start.HashCode());
  EXPECT_EQ(info.moveIndex, c4.moveIndex);
  EXPECT_EQ(info.frequency, 10);
  EXPECT_EQ(info.winloss, 40);
  EXPECT_EQ(info.get_learned_result(), -2);
  EXPECT_EQ(info.learnedScore, 0.25f);
  // Three moves, not four: the e5 entry shares the chain but belongs to the position after e4. It
  // still takes a place in the page, which is why c4 is entry 3.
  EXPECT_EQ(info.totalMoves, 3);
  EXPECT_EQ(info.get_location().page, 0);
  EXPECT_EQ(info.get_location().entry, 3);
}

TEST(BookChoice, NoBookMoveLeavesTheRecordCleared) {
  const Board start = after_moves("");
  BookWriter writer(1, kPage, 3);
  writer.add(start, san(start, "e4"), 30, 0);  // recommendation 0: never played
  TestBook test(writer);
  Book_Info info;
  // A made-up hash is put in first, so the zero below proves that the call cleared the record and
  // not that it was never filled.
  info.hashCode = 99;
  EXPECT_TRUE(IsNull(test.book->book_move(start, info, settings())));
  EXPECT_EQ(info.hash_code(), 0u);
  EXPECT_TRUE(IsNull(test.book->book_move(after_moves("d4"), info, settings())));
  TempFolder folder;
  CaptureStdout();
  testing::internal::CaptureStderr();
  // The file doesn't exist, so the book stays closed and warns on the error stream. A closed book
  // must still answer: no move, a cleared record and an empty list.
  Book closed(folder.file("book.bin"));
  GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  info.hashCode = 99;
  EXPECT_TRUE(IsNull(closed.book_move(start, info, settings())));
  EXPECT_EQ(info.hash_code(), 0u);
  Move moves[20];
  int weights[20];
  EXPECT_EQ(closed.book_moves(start, moves, weights, 20, settings()), 0);
}

// The recommendation code of entry i of many_entries: 1 to 31 without 10
// (whose weight comes from the frequency).
int code_of(int i) {
  // The codes repeat every 30 entries: 0 to 8 give 1 to 9, then 9 to 29 give 11 to 31.
  const int k = i % 30;
  return k < 9 ? k + 1 : k + 2;
}

// Entries for n legal moves of the position (repeating them when it has
// fewer) with the codes of code_of: fixed weights of 30 to 100.
BookWriter many_entries(const Board& board, int n) {
  // Move generation gets a copy, because the caller's board is const.
  Board copy(board);
  const std::vector<Move> legal = movegen_test::legalMoves(copy);
  BookWriter writer(1, kPage, 1);
  for (int i = 0; i < n; ++i) {
    WrittenEntry entry;
    entry.hash = board.HashCode();
    // The index is a byte into the repeatable moves of the position, not into the legal ones, so
    // the legal move has to be looked up there.
    entry.moveIndex = static_cast<uint8_t>(repeatable_index(board, legal[i % legal.size()]));
    entry.flags = static_cast<uint8_t>(code_of(i));
    writer.add(entry);
  }
  return writer;
}

TEST(BookListing, TwentyFiveEntriesListTheTwentyHeaviest) {
  const Board board = position(movegen_test::Kiwipete);
  TestBook test(many_entries(board, 25));
  Move moves[20];
  int weights[20];
  ASSERT_EQ(test.book->book_moves(board, moves, weights, 20, settings()), 20);
  std::vector<int> expected;
  // The 25 codes are 1 to 9 and 11 to 26. From code 15 on the weight is cut at 100, so twelve
  // entries tie at 100. The five lightest, codes 1 to 5 with weights 30 to 50, fall off the list
  // of twenty.
  for (int i = 0; i < 25; ++i) expected.push_back(std::min(100, 5 * code_of(i) + 25));
  std::sort(expected.rbegin(), expected.rend());
  std::set<uint32_t> distinct;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(weights[i], expected[i]) << i;
    EXPECT_TRUE(is_legal_move(board, moves[i])) << i;
    distinct.insert(static_cast<uint32_t>(moves[i]));
  }
  EXPECT_EQ(distinct.size(), 20u);
  EXPECT_EQ(test.book->book_moves(board, moves, weights, 3, settings()), 3);
  EXPECT_EQ(weights[0], 100);
}

TEST(BookListing, MoreThanAHundredCandidatesAreCutAtTheHundredth) {
  const Board board = position(movegen_test::Kiwipete);
  for (int draw : {0, 5000, 32767}) {
    TestBook test(many_entries(board, 180), draw);
    Book_Info info;
    const Move move = test.book->book_move(board, info, settings());
    ASSERT_FALSE(IsNull(move));
    EXPECT_TRUE(is_legal_move(board, move));
    EXPECT_EQ(info.totalMoves, 100);
    // Location counts entries within the page and this chain starts at 0, so the chosen move must
    // be among the first hundred read. Entries 100 to 179 are never candidates, however heavy they
    // are.
    EXPECT_LT(info.get_location().entry, 100);
    Move moves[20];
    int weights[20];
    EXPECT_EQ(test.book->book_moves(board, moves, weights, 20, settings()), 20);
  }
}

TEST(BookListing, WithoutRecommendedEntriesNothingIsListedOrCounted) {
  const Board start = after_moves("");
  BookWriter writer(1, kPage, 3);
  writer.add(start, san(start, "e4"), 30, 0);
  writer.add(start, san(start, "d4"), 30, 0);
  TestBook test(writer);
  Move moves[20];
  int weights[20];
  // Random gives an entry with recommendation 0 a weight of 25, yet a position that has only such
  // entries yields nothing, neither listed nor counted.
  EXPECT_EQ(test.book->book_moves(start, moves, weights, 20, settings(0, true)), 0);
  CaptureStdout();
  Book_Reader reader(test.folder.file("book.bin"));
  GetCapturedStdout();
  EXPECT_EQ(reader.book_move_count(start.HashCode(), settings(0, true)), 0);
}

TEST(BookListing, TheCountTakesOnlyWeightedEntries) {
  const Board start = after_moves("");
  BookWriter writer(1, kPage, 3);
  writer.add(start, san(start, "e4"), 30);
  writer.add(start, san(start, "d4"), 30);
  writer.add(start, san(start, "f3"), 30, 0);
  WrittenEntry lost;
  lost.hash = start.HashCode();
  lost.moveIndex = static_cast<uint8_t>(repeatable_index(start, san(start, "g4")));
  lost.winloss = -100;
  writer.add(lost);
  TestBook test(writer);
  CaptureStdout();
  Book_Reader reader(test.folder.file("book.bin"));
  GetCapturedStdout();
  EXPECT_EQ(reader.book_move_count(start.HashCode(), settings()), 2);
  // With random on, f3 (recommendation 0) and g4 (win/loss -100) each weigh 25 and are counted
  // beside the two recommended moves. Without random both weigh 0.
  EXPECT_EQ(reader.book_move_count(start.HashCode(), settings(0, true)), 4);
  EXPECT_EQ(reader.book_move_count(after_moves("e4").HashCode(), settings()), 0);
}

}  // namespace
