// The game log: entries as the undo history, and the lines of the log file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "frontend/log.h"
#include "frontend/options.h"
#include "search/stats.h"

namespace {

namespace fs = std::filesystem;

const char* const kHeader =
    "Tovrel version 10.2 KV game log\n"
    "   move          time     depth\tnodes\tvalue\tpredicted\n";

// Fixture that points the log at a scratch directory. Options such as log_enabled and log_append
// must be set before a Log is constructed, since construction opens the file. Tests that read the
// file close the Log in an inner block first, because its end writes one more newline.
class GameLog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("records_log_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    options = Options();
    options.log_pathname = (dir_ / "game.log").string();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    options = Options();
  }

  std::string contents() const {
    std::ifstream in(dir_ / "game.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Makes a move given by SAN on board after logging it.
  void play(Log& log, Board& board, const std::string& san, const Statistics* stats = nullptr) {
    Move move = Notation::Value(board, board.Side(), san.c_str());
    ASSERT_FALSE(IsNull(move)) << san;
    // Logged before DoMove, so the entry holds the state that UndoMove later needs.
    log.add_move(board, move, san, stats, nullptr, true);
    board.DoMove(move);
  }

  fs::path dir_;
};

// Builds the figures of a finished search. Time is in hundredths of a second and the score in
// units of 1/64 pawn, so 700 is logged as 00:00:07 and 29 as +0.45.
Statistics searched(int64_t elapsed, int depth, uint64_t nodes, int score, const char* line) {
  Statistics stats;
  stats.elapsedTime = elapsed;
  stats.depth = depth;
  stats.nodes = nodes;
  stats.generatedMoves = nodes * 3;
  stats.displayValue = score;
  stats.value = score;
  std::snprintf(stats.bestLineImage, sizeof stats.bestLineImage, "%s", line);
  return stats;
}

TEST_F(GameLog, RunStartsWithAnEmptyLineAndTheHeader) {
  {
    Log log;
    EXPECT_TRUE(log.enabled());
    log.clear();
    log.write_header();
  }
  EXPECT_EQ(contents(), std::string("\n") + kHeader + "\n");
}

TEST_F(GameLog, OpponentAndEngineMovesGiveTheirLines) {
  {
    Log log;
    Board board;
    play(log, board, "e4");
    Statistics stats = searched(700, 5, 12345, 29, "e5 Nf3 Nc6 ");
    play(log, board, "e5", &stats);
    // Statistics left as constructed mark a book move: the line gets "(book)" in place of the
    // figures.
    Statistics book;
    play(log, board, "Nf3", &book);
    // Six hundredths round down to 00:00:00 and -64 prints as -1.00. The predicted line leaves out
    // the move just played, so a line of one move leaves that column empty.
    Statistics single = searched(6, 1, 20, -64, "Nc6 ");
    play(log, board, "Nc6", &single);
  }
  EXPECT_EQ(contents(),
            "1. e4          \n"
            "1. e5          \t00:00:07    5\t12345\t +0.45\tNf3 Nc6\n"
            "2. Nf3          (book)\n"
            "2. Nc6         \t00:00:00    1\t20\t -1.00\t\n"
            "\n");
}

TEST_F(GameLog, LongMoveTextGetsNoFillingBlanks) {
  {
    Log log;
    Board board;
    Move move = Notation::Value(board, White, "e4");
    // The move column is 12 wide: "e4" gets ten blanks, while this text of 13 characters is
    // written whole and not cut.
    log.add_move(board, move, "abcdefghijklm", nullptr, nullptr, true);
  }
  EXPECT_EQ(contents(), "1. abcdefghijklm\n\n");
}

TEST_F(GameLog, PredictedContinuationKeepsWholeMovesWithinForty) {
  {
    Log log;
    Board board;
    Statistics stats =
        searched(100, 9, 1, 0, "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O ");
    play(log, board, "e4", &stats);
  }
  // "e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5" is 40 characters: cut at its last blank.
  EXPECT_EQ(contents(),
            "1. e4          \t00:00:01    9\t1\t +0.00\te5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1\n\n");
}

// The value is seen from the side that moves, the result from White's side. The mark just labels a
// failure here, since this test writes no file.
struct EndCase {
  int value;
  int state;
  bool whiteToMove;
  const char* mark;
  const char* result;
};

TEST_F(GameLog, GameEndsMarkTheLineAndSetTheResult) {
  // A value of 9999 without a state is a mate by the mover, so Black mating gives 0-1. Resigning
  // turns it round: White resigning gives 0-1 too.
  const EndCase cases[] = {
      {9999, NoState, true, " mate", "1-0"},
      {9999, NoState, false, " mate", "0-1"},
      {0, Stalemate, true, " stalemate", "1/2-1/2"},
      {-600, Resigns, true, " resigns", "0-1"},
      {-600, Resigns, false, " resigns", "1-0"},
      {0, Draw, false, " draw", "1/2-1/2"},
      {30, NoState, true, "", ""},
  };
  options.log_enabled = 0;
  for (const EndCase& c : cases) {
    Log log;
    Board board;
    if (!c.whiteToMove) board.DoMove(Notation::Value(board, White, "e4"));
    Statistics stats = searched(100, 3, 50, c.value, "a6 ");
    stats.state = c.state;
    Move move = Notation::Value(board, board.Side(), "a3");
    // After e4 it is Black's turn and a3 is not a legal move, so the conversion gives a null move
    // and a6 is used.
    if (IsNull(move)) move = Notation::Value(board, board.Side(), "a6");
    log.add_move(board, move, "x", &stats, nullptr, true);
    EXPECT_EQ(log.result(), c.result) << c.mark;
  }
}

TEST_F(GameLog, EndMarkAppearsInTheLine) {
  {
    Log log;
    Board board;
    Statistics stats = searched(100, 3, 50, 9999, "e4 ");
    play(log, board, "e4", &stats);
    EXPECT_EQ(log.result(), "1-0");
    Board next(board);
    play(log, next, "e5");
    // A further move shows that the game went on, so the result is cleared in the log and in the
    // earlier entry. The line already written keeps its mark.
    EXPECT_EQ(log.result(), "");
    EXPECT_EQ(log[0].result(), "");
  }
  EXPECT_EQ(contents(), "1. e4          \t00:00:01    3\t50\t+Mate1\t mate\n1. e5          \n\n");
}

TEST_F(GameLog, UndoKeepsLaterEntriesUntilTheNextMove) {
  options.log_enabled = 0;
  Log log;
  Board board;
  for (const char* san : {"e4", "e5", "Nf3", "Nc6"}) play(log, board, san);
  ASSERT_EQ(log.num_moves(), 4);
  for (int i = 0; i < 2; ++i) {
    // Read before back_up, which lowers current(); afterwards the same index would name the entry
    // before.
    const Log_Entry& entry = log[log.current() - 1];
    board.UndoMove(entry.move(), entry.state());
    EXPECT_EQ(log.back_up(), 1);
  }
  EXPECT_EQ(log.current(), 2);
  EXPECT_EQ(log.num_moves(), 4);
  // Backing up moved the current position from 4 to 2 but left four entries. The new move takes
  // index 2 and drops what lay behind it, so three remain.
  play(log, board, "Bc4");
  EXPECT_EQ(log.current(), 3);
  EXPECT_EQ(log.num_moves(), 3);
  EXPECT_EQ(log[2].image(), "Bc4");
  EXPECT_EQ(log[1].image(), "e5");
}

TEST_F(GameLog, BackUpAtTheStartAndResultOnAnEmptyLog) {
  options.log_enabled = 0;
  Log log;
  EXPECT_EQ(log.back_up(), 0);
  EXPECT_EQ(log.current(), 0);
  // With no entry to carry it, the result is not kept.
  log.setResult("1-0");
  EXPECT_EQ(log.result(), "");
}

TEST_F(GameLog, ClearStartsAgainFromMoveOne) {
  {
    Log log;
    Board board;
    play(log, board, "d4");
    log.clear();
    log.write_header();
    EXPECT_EQ(log.num_moves(), 0);
    EXPECT_EQ(log.current(), 0);
    Board fresh;
    play(log, fresh, "e4");
  }
  // Clearing ends the d4 line and adds an empty one before the header, and the new game counts
  // from move one again.
  EXPECT_EQ(contents(), std::string("1. d4          \n\n") + kHeader + "1. e4          \n\n");
}

// Disabling the log stops the file from being created at all, but the entries are still needed for
// undo.
TEST_F(GameLog, DisabledLogWritesNothingButKeepsEntries) {
  options.log_enabled = 0;
  {
    Log log;
    EXPECT_FALSE(log.enabled());
    log.clear();
    log.write_header();
    Board board;
    play(log, board, "e4");
    log.write("learning");
    log.write_eol();
    EXPECT_EQ(log.num_moves(), 1);
  }
  EXPECT_FALSE(fs::exists(dir_ / "game.log"));
}

TEST_F(GameLog, AppendModeKeepsTheOldText) {
  std::ofstream(dir_ / "game.log") << "old run\n";
  options.log_append = 1;
  {
    Log log;
    log.write("new");
    log.write_eol();
  }
  EXPECT_EQ(contents(), "old run\nnew\n\n");
}

TEST_F(GameLog, UnopenableFileIsReportedAndLoggingIsOff) {
  // The directory "missing" is never created, so opening fails in the constructor. Moves are
  // recorded all the same.
  options.log_pathname = (dir_ / "missing" / "game.log").string();
  ::testing::internal::CaptureStderr();
  Log log;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Can't open log file.  Game moves will not be saved.\n");
  EXPECT_FALSE(log.enabled());
  Board board;
  play(log, board, "e4");
  EXPECT_EQ(log.num_moves(), 1);
}

TEST_F(GameLog, WriteFlushesAComposedLineFirst) {
  {
    Log log;
    Board board;
    Move move = Notation::Value(board, White, "e4");
    // The final false composes the line without writing it, so write has to put it out and end it
    // before adding its own text.
    log.add_move(board, move, "e4", nullptr, nullptr, false);
    log.write("text");
    log.write_eol();
  }
  EXPECT_EQ(contents(), "1. e4          \ntext\n\n");
}

TEST(TimeImage, HoursMinutesSeconds) {
  // Parts of a second are dropped, so 359999 is 3599 seconds, 00:59:59. Hours do not wrap after a
  // day: 8640000 gives 24:00:00.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00:00:00"},      {99, "00:00:00"},      {700, "00:00:07"},    {359999, "00:59:59"},
      {360000, "01:00:00"}, {8640000, "24:00:00"}, {366100, "01:01:01"},
  };
  for (const auto& [centiseconds, text] : cases) EXPECT_EQ(time_image(centiseconds), text);
}

}  // namespace
