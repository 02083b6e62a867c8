// Learning from the game log: result learning and score learning written
// back into the book file, position learning into the position book, and
// the game-log lines of each.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/learn.h"
#include "book/posnbook.h"
#include "frontend/options.h"
#include "search/pinfo.h"
#include "support/book_fixtures.h"
#include "support/bookwriter.h"
#include "support/filebytes.h"
#include "support/learn_fixtures.h"

using namespace book_test;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Checks learning by running it over a temporary book or position file and a fake game log, then
// comparing the stored data and the log text with expected values. LearnedGame serves the result
// and score tests: it writes a book, opens it and fetches the game's book moves through it, so the
// logged book entries carry real file locations. PositionFile and swing_log serve the position
// tests, which depend mainly on the engine's last few scores. Log entries alternate between the
// two sides, so the engine's own earlier moves lie in steps of two back from the last entry.
constexpr uint32_t kPage = 4096;

// The game of the synthetic logs: entry k is the move kMoves[k] made on the
// position after the first k moves.
const char* const kMoves[] = {"e4",  "e5",  "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6",
                              "O-O", "Be7", "Re1", "b5",  "Bb3", "d6", "c3",  "O-O"};
constexpr int kGameLength = 16;

// Replays the first k moves from the start on each call, so before(0) is the starting position. k
// must not exceed the 16 moves of kMoves, or the loop reads past the array.
Board before(int k) {
  std::string moves;
  for (int i = 0; i < k; ++i) moves += std::string(kMoves[i]) + " ";
  return after_moves(moves.c_str());
}

// The notation is resolved on the position it was played in, so k must be below 16.
Move game_move(int k) {
  const Board board = before(k);
  return Notation::Value(board, board.Side(), kMoves[k]);
}

// Legal moves of the board other than the game's, to offer as candidates.
std::vector<Move> other_moves(const Board& board, Move except, int count) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int n = generator.GenerateAllMoves(moves, 1);
  std::vector<Move> others;
  for (int i = 0; i < n && static_cast<int>(others.size()) < count; ++i) {
    // The legality check comes before the push, so an illegal move does not use up a place in
    // count. Fewer than count moves come back when the position has too few.
    if (!MovesEqual(moves[i], except) && is_legal_move(board, moves[i])) others.push_back(moves[i]);
  }
  return others;
}

// The book moves of a game: entry k of the log came from the book, chosen
// among candidates moves, and holds learnedResult.
struct BookMove {
  // An even entry is a White move and an odd one a Black move, so a case's entries must match the
  // side the engine plays.
  int entry;
  // Includes the game's own move: 3 means that move plus two others, 1 means it stands alone.
  int candidates;
  // Signed, from -63 to 63; it is cut to seven bits when written.
  int learnedResult;
};

// A book holding the game's book moves, the log of the game (searched moves
// with the given scores elsewhere) and the learning over both.
struct LearnedGame {
  // Declared before the book, so it is destroyed after it: the Book object is gone before its
  // folder is.
  TempFolder folder;
  BookWriter writer{2, kPage, 7};
  std::unique_ptr<Book> book;
  FakeLog log;
  LearnSettings settings;

  LearnedGame(const std::vector<BookMove>& bookMoves, int length) {
    // Entries are chosen whatever they learned, and only score learning
    // writes to the log.
    settings.book.resultLearning = false;
    // The learning is given no position book in the tests that use this fixture, so this part has
    // to stay off.
    settings.positionLearning = false;
    for (const BookMove& m : bookMoves) {
      const Board board = before(m.entry);
      WrittenEntry entry;
      entry.hash = board.HashCode();
      entry.moveIndex = static_cast<uint8_t>(repeatable_index(board, game_move(m.entry)));
      // Keeps the low seven bits in two's complement, leaving the top bit clear: -63 becomes 0x41
      // and -1 would become 0x7F.
      entry.learnedResult = static_cast<uint8_t>(m.learnedResult & 0x7F);
      writer.add(entry);
      for (Move other : other_moves(board, game_move(m.entry), m.candidates - 1)) {
        writer.add(board, other, 1);
      }
    }
    EXPECT_TRUE(writer.write(path()));
    // Swallows whatever opening the book prints, to keep the test output readable.
    CaptureStdout();
    book = std::make_unique<Book>(path());
    GetCapturedStdout();
    // A constant in place of a random number makes the choice among several candidates the same on
    // each run.
    book->set_random_source([] { return 0; });
    for (int k = 0; k < length; ++k) {
      const BookMove* m = nullptr;
      // Leaves m null when entry k is not a book move; the entry is then logged as searched, with
      // score and depth 0.
      for (const BookMove& b : bookMoves) m = b.entry == k ? &b : m;
      if (m == nullptr) {
        log.add_searched(game_move(k), 0, 0);
        continue;
      }
      Book_Info info;
      // The lookup fills info with the page and entry the move came from, which learning later
      // uses to write back. It also proves that the book really picks the game's move; otherwise
      // the log would describe a different game.
      EXPECT_TRUE(MovesEqual(book->book_move(before(k), info, settings.book), game_move(k)));
      EXPECT_EQ(info.totalMoves, m->candidates);
      log.add_book(info);
    }
  }

  std::string path() const { return folder.file("book.bin"); }
  // Holds only for an entry k that came from the book, since a searched move has no location to
  // look up. A test that changes the location also changes the offset computed here.
  uint64_t entry_offset(int k) {
    const Book_Location& where = log.book_info(k).get_location();
    return writer.entry_offset(where.page, where.entry);
  }
  // Reads the file again on each call, so it reports what reached the disk and not what the Book
  // object holds. The byte lies 16 into the entry, and the accessor turns its seven bits into a
  // signed number, 0x7F giving -1.
  int learned_result(int k) {
    Book_Entry entry;
    entry.learnedResult = testfiles::readFileBytes(path())[entry_offset(k) + 16];
    return entry.get_learned_result();
  }
  float learned_score(int k) {
    const std::vector<uint8_t> bytes = testfiles::readFileBytes(path());
    float score;
    // The score is a float 12 bytes into the entry. Copying it avoids a misaligned read, and takes
    // the file's byte order to be the machine's.
    std::memcpy(&score, &bytes[entry_offset(k) + 12], sizeof score);
    return score;
  }
  std::string result_line(int k, int before, int after) {
    const Book_Location& where = log.book_info(k).get_location();
    return "Learning result .. page = " + std::to_string(where.page) +
           " index = " + std::to_string(where.entry) +
           " current value = " + std::to_string(before) + ", new value = " + std::to_string(after) +
           "\n";
  }
};

// The low seven bits hold a signed count limited to -63..63, and the top bit must survive each
// update. So 0x3F (63) and 0x41 (-63) stay put at their limits, 0xBF is 63 with the top bit set
// and stays too, and 0x85 drops to 0x84. Going from 0x7F (-1) up to 0 must give 0x00, with no
// carry into the top bit.
TEST(BookEntry, LearnedResultsMoveWithinSixtyThree) {
  struct Case {
    uint8_t raw;
    int delta;
    uint8_t after;
  };
  const Case cases[] = {{0x00, 1, 0x01},  {0x00, -1, 0x7F}, {0x3F, 1, 0x3F},  {0x41, -1, 0x41},
                        {0x42, -1, 0x41}, {0xBF, 1, 0xBF},  {0x85, -1, 0x84}, {0x7F, 1, 0x00}};
  for (const Case& c : cases) {
    Book_Entry entry;
    entry.learnedResult = c.raw;
    entry.update_learned_result(c.delta);
    EXPECT_EQ(entry.learnedResult, c.after) << int(c.raw) << " " << c.delta;
  }
}

// The walk runs from the latest book move back to the earliest, raising each by one after a win
// and lowering it after a loss. A move chosen among several candidates is still updated but ends
// the walk, and entry 0 is left alone. The rating difference can make a draw count as a success or
// an expected win count for nothing.
TEST(ResultLearning, TheBookMovesBehindTheGameAreRaisedOrLowered) {
  struct Case {
    const char* name;
    std::vector<BookMove> bookMoves;
    bool enginePlaysWhite;
    // result is 1 for a White win, 0 for a draw and -1 for a Black win, whichever side the engine
    // has. ratingDiff is the opponent's rating minus the engine's, so 150 means a stronger
    // opponent.
    int result, ratingDiff;
    std::map<int, int> learned;  // entry -> learned result afterwards
    std::vector<int> logged;     // entries in the order of their lines
  };
  // The two limit rows still expect a log line, with equal old and new values: reaching the limit
  // stops the change, not the write or its message.
  const Case cases[] = {
      {"White won; entry 2 offered three moves, so the walk stops there; entry 0 never",
       {{0, 1, 0}, {2, 3, 0}, {4, 1, 0}},
       true,
       1,
       0,
       {{0, 0}, {2, 1}, {4, 1}},
       {4, 2}},
      {"Black lost, one move everywhere",
       {{1, 1, 0}, {3, 1, 0}, {5, 1, 0}},
       false,
       1,
       0,
       {{1, -1}, {3, -1}, {5, -1}},
       {5, 3, 1}},
      {"a draw with a stronger opponent, as White", {{2, 1, 0}}, true, 0, 150, {{2, 1}}, {2}},
      {"a draw with a stronger opponent, as Black", {{3, 1, 0}}, false, 0, 150, {{3, 1}}, {3}},
      {"a draw with an opponent 100 above", {{3, 1, 0}}, false, 0, 100, {{3, 0}}, {}},
      {"a win against an opponent 300 below", {{3, 1, 0}}, false, -1, -300, {{3, 0}}, {}},
      {"a loss against an opponent 250 below", {{3, 1, 0}}, false, 1, -250, {{3, -1}}, {3}},
      {"only the first move from the book", {{0, 1, 5}}, true, 1, 0, {{0, 5}}, {}},
      {"searched moves are passed over",
       {{1, 1, 2}, {7, 1, 4}},
       false,
       -1,
       0,
       {{1, 3}, {7, 5}},
       {7, 1}},
      {"63 stays 63", {{2, 1, 63}}, true, 1, 0, {{2, 63}}, {2}},
      {"-63 stays -63", {{2, 1, -63}}, true, -1, 0, {{2, -63}}, {2}},
  };
  for (const Case& c : cases) {
    LearnedGame game(c.bookMoves, 10);
    std::vector<uint8_t> image = testfiles::readFileBytes(game.path());
    std::map<int, int> before;
    // The old values must be read before learning runs, because the log line quotes them and the
    // file no longer holds them afterwards.
    for (const auto& [k, value] : c.learned) before[k] = game.learned_result(k);
    Learning(game.book.get(), nullptr, game.log, game.settings)
        .learn_result(c.enginePlaysWhite, c.result, c.ratingDiff);
    std::string expected;
    for (int k : c.logged) expected += game.result_line(k, before[k], c.learned.at(k));
    EXPECT_EQ(game.log.text, expected) << c.name;
    for (const auto& [k, value] : c.learned) {
      EXPECT_EQ(game.learned_result(k), value) << c.name << ": entry " << k;
      EXPECT_EQ(game.log.book_info(k).get_learned_result(), value) << c.name << ": entry " << k;
      // Takes over only the result bytes already checked above, so the comparison after the loop
      // fails if any other byte of the file has changed.
      image[game.entry_offset(k) + 16] =
          testfiles::readFileBytes(game.path())[game.entry_offset(k) + 16];
    }
    EXPECT_EQ(testfiles::readFileBytes(game.path()), image) << c.name << ": other bytes changed";
  }
}

// A location that does not fit the position must leave the book untouched there, and the walk must
// still go on to the earlier book move. Only entry 3 gets a wrong location; entry 1 is lowered as
// usual.
TEST(ResultLearning, AWriteBackThatFailsIsLoggedAsSuch) {
  struct Case {
    const char* name;
    Book_Location (*location)(LearnedGame& game);
  };
  const Case cases[] = {
      {"page past the file",
       [](LearnedGame&) {
         return Book_Location{5, 0};
       }},
      {"entry past the page",
       [](LearnedGame&) {
         return Book_Location{1, 1000};
       }},
      {"another position's entry",
       [](LearnedGame& game) { return game.log.book_info(1).get_location(); }},
  };
  for (const Case& c : cases) {
    LearnedGame game({{1, 1, 0}, {3, 1, 0}}, 6);
    const std::vector<uint8_t> image = testfiles::readFileBytes(game.path());
    const Book_Location wrong = c.location(game);
    game.log.book_info(3).set_location(wrong);
    CaptureStderr();
    Learning(game.book.get(), nullptr, game.log, game.settings).learn_result(false, 1, 0);
    GetCapturedStderr();
    EXPECT_EQ(game.log.text, "Learning result .. page = " + std::to_string(wrong.page) +
                                 " index = " + std::to_string(wrong.entry) +
                                 " not written to the book\n" + game.result_line(1, 0, -1))
        << c.name;
    EXPECT_EQ(game.learned_result(1), -1) << c.name;
    std::vector<uint8_t> expected = image;
    // -1 in seven bits; it is the only byte of the file that may differ.
    expected[game.entry_offset(1) + 16] = 0x7F;
    EXPECT_EQ(testfiles::readFileBytes(game.path()), expected) << c.name;
  }
}

// The score of the last search is credited to book moves made some way back. With n = 14 entries,
// a last book move at entry 3 (n - 11) triggers learning, while one at entry 5 or entry 1 does
// not. Each move receives score / 64 pawns divided by its candidate count: 100 gives 1.5625 for a
// lone move and about 0.52 for one of three. The score must exceed 32 and the depth must be at
// least 7.
TEST(ScoreLearning, TheScoreGoesToTheBookMovesAHorizonBack) {
  struct Case {
    const char* name;
    std::vector<BookMove> bookMoves;
    int score, depth;
    std::vector<std::pair<int, float>> added;  // entry, pawns added, in log order
  };
  const Case cases[] = {
      {"last book move at n - 11", {{3, 1, 0}}, 100, 9, {{3, 1.5625f}}},
      {"and one before it among three",
       {{1, 3, 0}, {3, 1, 0}},
       100,
       9,
       {{3, 1.5625f}, {1, 1.5625f / 3}}},
      {"a bad score", {{3, 1, 0}}, -100, 9, {{3, -1.5625f}}},
      {"the scores threshold is not scaled", {{3, 1, 0}}, 33, 7, {{3, 0.515625f}}},
      {"below the score threshold", {{3, 1, 0}}, 32, 9, {}},
      {"below the minimum depth", {{3, 1, 0}}, 100, 6, {}},
      {"last book move at n - 9", {{5, 1, 0}}, 100, 9, {}},
      {"last book move at n - 13 only", {{1, 1, 0}}, 100, 9, {}},
  };
  for (const Case& c : cases) {
    LearnedGame game(c.bookMoves, 14);
    // Entry 13 is the engine's latest move, with Black to move, the same side as the odd book
    // entries.
    game.log.entries[13].score = c.score;
    game.log.entries[13].depth = c.depth;
    std::vector<float> scores;
    // Read before learning, since the check below is on the amount added to the old score.
    for (const auto& added : c.added) scores.push_back(game.learned_score(added.first));
    const std::vector<uint8_t> image = testfiles::readFileBytes(game.path());
    Learning(game.book.get(), nullptr, game.log, game.settings).learn(before(13), 0);
    std::string expected = c.added.empty() ? "" : "learning\n";
    for (size_t i = 0; i < c.added.size(); ++i) {
      const auto [k, pawns] = c.added[i];
      const Book_Location& where = game.log.book_info(k).get_location();
      char line[100];
      // The width and two decimals must match the log exactly: 1.5625 appears as 1.56 after three
      // spaces of padding.
      std::snprintf(line, sizeof line, "page = %d index = %d factor = %7.2f\n", where.page,
                    int{where.entry}, static_cast<double>(pawns));
      expected += line;
      EXPECT_FLOAT_EQ(game.learned_score(k), scores[i] + pawns) << c.name;
    }
    EXPECT_EQ(game.log.text, expected) << c.name;
    if (c.added.empty()) {
      EXPECT_EQ(testfiles::readFileBytes(game.path()), image) << c.name;
    }
  }
}

// With a count of zero the move takes the whole 1.5625, as if it had been the only candidate,
// instead of an infinite score from a division by zero.
TEST(ScoreLearning, ACandidateCountOfZeroDividesNothing) {
  LearnedGame game({{1, 3, 0}, {3, 1, 0}}, 14);
  game.log.entries[13].score = 100;
  game.log.entries[13].depth = 9;
  game.log.book_info(1).set_total_moves(0);
  Learning(game.book.get(), nullptr, game.log, game.settings).learn(before(13), 0);
  EXPECT_FLOAT_EQ(game.learned_score(1), 1.5625f);
  EXPECT_NE(game.log.text.find("factor =    1.56\n"), std::string::npos) << game.log.text;
}

// ---- position learning

// A log of n entries, none from the book, whose last three moves of the
// engine scored earlier2, earlier and value, the last at the given depth.
FakeLog swing_log(int n, int earlier2, int earlier, int value, int depth, Move last = NullMove) {
  FakeLog log;
  for (int k = 0; k < n; ++k) log.add_searched(NullMove, 0, 0);
  // The guards keep short logs in bounds. With n = 4 the value of earlier2 is dropped, so that
  // case has just one earlier engine score. n itself must be at least 1 for the last entry to
  // exist.
  if (n >= 5) log.entries[n - 5].score = earlier2;
  if (n >= 3) log.entries[n - 3].score = earlier;
  log.entries[n - 1] = {last, value, depth, Book_Info()};
  return log;
}

struct PositionFile {
  TempFolder folder;
  std::unique_ptr<PositionBook> book;
  PositionFile() {
    FakeLog ignored;
    book = std::make_unique<PositionBook>(folder.file("position.bin"), &ignored);
  }
  // Reads the 16-byte record straight from the file. Records follow a 12-byte header, and the low
  // 15 bits of the key select the slot: a key ending in 3 there gives offset 12 + 16 * 3 = 60.
  std::vector<uint8_t> record(uint64_t key) {
    const std::vector<uint8_t> bytes = testfiles::readFileBytes(folder.file("position.bin"));
    const auto at = bytes.begin() + 12 + 16 * (key & 0x7FFF);
    return std::vector<uint8_t>(at, at + 16);
  }
};

// A position is stored when the last score differs by more than the scaled threshold from the
// engine's score one or two moves earlier. The log must have 3 to 60 entries and the depth must
// exceed 7. The threshold is scaled by 64/100 and rounded down: 33 becomes 21, so a swing from 9
// to 30 is just too small, and 32 becomes 20, so a swing of 21 is enough.
TEST(PositionLearning, SharpSwingsEarlyInTheGameAreStored) {
  struct Case {
    const char* name;
    int n, earlier2, earlier, value, depth;
    int threshold;      // as the option record holds it
    const char* score;  // in the log line; null: nothing stored
  };
  const Case cases[] = {
      {"a swing of 22 over 21 (33 scaled)", 10, 0, 8, 30, 9, 33, " +0.47"},
      {"a swing of 21", 10, 9, 9, 30, 9, 33, nullptr},
      {"a swing from two moves back", 10, 0, 30, 30, 9, 33, " +0.47"},
      {"a swing from two moves back, n = 4", 4, 0, 30, 30, 9, 33, nullptr},
      {"a losing swing", 10, -5, -5, -50, 9, 33, " -0.78"},
      {"entry 60", 60, 0, 0, 64, 9, 33, " +1.00"},
      {"entry 61", 61, 0, 0, 640, 9, 33, nullptr},
      {"n = 3", 3, 0, 0, 64, 9, 33, " +1.00"},
      {"n = 2", 2, 0, 0, 64, 9, 33, nullptr},
      {"the minimum depth", 10, 0, 0, 64, 7, 33, nullptr},
      {"one ply deeper", 10, 0, 0, 64, 8, 33, " +1.00"},
      {"mate in one", 10, 0, 0, 9998, 9, 33, "+Mate1"},
      {"mated in one", 10, 0, 0, -9999, 9, 33, "-Mate1"},
      {"mated now", 10, 0, 0, -10000, 9, 33, "-Mate0"},
      // An option-file threshold of 50 is held as 32 and scaled again to 20.
      {"threshold 32: a swing of 21", 10, 0, 0, 21, 9, 32, " +0.33"},
      {"threshold 32: a swing of 20", 10, 0, 0, 20, 9, 32, nullptr},
  };
  const Board board = after_moves("e4 e5");
  const Move move = Notation::Value(board, White, "Nf3");
  for (const Case& c : cases) {
    // A new file for each case keeps a position stored by one case from being found in the next,
    // as they all use the same board.
    PositionFile file;
    FakeLog log = swing_log(c.n, c.earlier2, c.earlier, c.value, c.depth, move);
    LearnSettings settings;
    settings.positionThreshold = c.threshold;
    // The book may be null here because the log holds no book moves for score learning to update.
    Learning(nullptr, file.book.get(), log, settings).learn(board, 0);
    Position_Info info;
    const bool stored = file.book->lookup(board, board.HashCode(0), info) == 1;
    EXPECT_EQ(stored, c.score != nullptr) << c.name;
    if (c.score == nullptr) {
      EXPECT_EQ(log.text, "") << c.name;
      continue;
    }
    EXPECT_EQ(log.text, std::string("learning position, score = ") + c.score +
                            " depth = " + std::to_string(c.depth) + "\n")
        << c.name;
    // Scores are stored in 16 bits, which the mate scores of up to 10000 in size still fit.
    EXPECT_EQ(info.value(), static_cast<int16_t>(c.value)) << c.name;
    // The stored depth counts twelve units to a ply, so a 9-ply search is kept as 108.
    EXPECT_EQ(info.depth(), c.depth * 12) << c.name;
  }
}

TEST(PositionLearning, TheOptionFileThresholdIsScaledTwice) {
  // The option record is global and shared with other tests, so the old threshold is put back as
  // soon as the new one has been copied into settings.
  const int kept = options.learning.position_learning_threshold;
  set_option("learning.position_learning.threshold", "50");
  LearnSettings settings;
  settings.positionThreshold = options.learning.position_learning_threshold;
  options.learning.position_learning_threshold = kept;
  EXPECT_EQ(settings.positionThreshold, 32);
  const Board board = after_moves("d4");
  // The two swings lie on either side of the final limit: 50 becomes 32 when the option is set and
  // 20 when learning uses it, so 20 fails and 21 passes.
  for (int swing : {20, 21}) {
    PositionFile file;
    FakeLog log = swing_log(10, 0, 0, swing, 9);
    Learning(nullptr, file.book.get(), log, settings).learn(board, 0);
    Position_Info info;
    EXPECT_EQ(file.book->lookup(board, board.HashCode(0), info), swing > 20 ? 1 : 0) << swing;
  }
}

// A book move carries no search score to compare, so neither the last engine move (entry 9) nor
// the one before it (entry 7) may come from the book. Entry 5 may, because the swing from entry 7
// to entry 9 is enough by itself.
TEST(PositionLearning, BookMovesAndTheOptionStopIt) {
  struct Case {
    const char* name;
    int bookEntry;  // -1: none
    bool enabled;
    bool stored;
  };
  const Case cases[] = {{"the move sent from the book", 9, true, false},
                        {"the engine's previous move from the book", 7, true, false},
                        {"the move before that from the book", 5, true, true},
                        {"position learning off", -1, false, false}};
  const Board board = after_moves("e4 e5");
  for (const Case& c : cases) {
    PositionFile file;
    FakeLog log = swing_log(10, 0, 0, 200, 9);
    // A nonzero hash code is what marks a log entry as a book move.
    if (c.bookEntry >= 0) log.entries[c.bookEntry].book.hashCode = 1;
    LearnSettings settings;
    settings.positionLearning = c.enabled;
    // Score learning works on the book, which is null here, while some of these logs do contain a
    // book move.
    settings.scoreLearning = false;
    Learning(nullptr, file.book.get(), log, settings).learn(board, 0);
    Position_Info info;
    EXPECT_EQ(file.book->lookup(board, board.HashCode(0), info) == 1, c.stored) << c.name;
  }
}

// Compares all 16 bytes, so a stray flag or a wrong field order shows up. The check row differs
// from the others by bit 0x40 alone. The repetition count affects the key and so the slot, but not
// the flags.
TEST(PositionLearning, TheRecordHasExactlyTheLearnedFlagsMoveAndKey) {
  struct Case {
    const char* name;
    const char* moves;
    const char* reply;
    int repetitions;
    uint8_t flags;
  };
  const Case cases[] = {{"not in check", "e4 e5", "Nf3", 0, 0x22},
                        {"in check", "e4 f6 Qh5+", "g6", 0, 0x62},
                        {"seen before", "Nf3 Nf6 Ng1 Ng8", "e4", 1, 0x22}};
  for (const Case& c : cases) {
    const Board board = after_moves(c.moves);
    Move move = Notation::Value(board, board.Side(), c.reply);
    SetFlag(move, Forced);  // a forced move's flag stays out of the file
    PositionFile file;
    FakeLog log = swing_log(10, 0, 0, -100, 9, move);
    Learning(nullptr, file.book.get(), log, LearnSettings()).learn(board, c.repetitions);
    const uint64_t key = board.HashCode(c.repetitions);
    // The score comes first, low byte first: -100 is 0xFF9C, hence 0x9C then 0xFF. The depth
    // follows as 9 * 12 = 108 with a zero high byte.
    std::vector<uint8_t> expected = {0x9C,
                                     0xFF,
                                     108,
                                     0,
                                     c.flags,
                                     uint8_t(StartSquare(move)),
                                     uint8_t(DestSquare(move)),
                                     uint8_t(PromoteTo(move))};
    // The key fills the last eight bytes, lowest byte first, whatever the machine's own byte
    // order.
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint8_t>(key >> (8 * i)));
    EXPECT_EQ(file.record(key), expected) << c.name;
  }
}

// With no entries there is no last move to look at, so both calls must return without touching the
// log or the null book.
TEST(Learning, AnEmptyLogTeachesNothing) {
  PositionFile file;
  FakeLog log;
  Learning(nullptr, file.book.get(), log, LearnSettings()).learn(after_moves(""), 0);
  Learning(nullptr, file.book.get(), log, LearnSettings()).learn_result(true, 1, 0);
  EXPECT_EQ(log.text, "");
}

}  // namespace
