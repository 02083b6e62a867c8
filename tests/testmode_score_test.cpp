// The EPD test mode's score keeping: the closing table and totals, the
// "bm"/"am" move reader, the test callbacks' counting and early exit, the
// figures of a correct search, and the words of the "test" command.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "frontend/epdrec.h"
#include "frontend/testscore.h"
#include "search/stats.h"
#include "tests/support/movegen_fixtures.h"

using movegen_test::setPosition;
using movegen_test::uci;

namespace {

// The columns are the last digit of a search's number and the row label is the rest, so entry 12
// stands in row 1 under 2.
const std::string kHeader =
    "\nsolution times:\n"
    "         0      1      2      3      4      5      6      7      8      9      \n";

// Sets the totals directly, without running a search. Times are in hundredths of a second, and -1
// marks a search that did not find the solution. The count of searches is taken from the list, so
// the two cannot disagree.
void fill(TestModeState& state, const std::vector<int>& times, int correct, uint64_t nodes,
          int depth, int64_t time) {
  state.clear_totals();
  for (int t : times) state.solutionTimes.append(t);
  state.searches = static_cast<int>(times.size());
  state.correct = correct;
  state.nodesToSolution = nodes;
  state.depthToSolution = depth;
  state.timeToSolution = time;
}

TEST(TestModeSummary, ThreePositionsTwoSolved) {
  TestModeState state;
  // Only the two solved searches enter the averages: 3000000 / 2 nodes, 15 / 2 plies and 1350 / 2
  // = 675 hundredths. The unsolved one prints as stars and counts in the 3 of "2/3".
  fill(state, {150, -1, 1200}, 2, 3000000, 15, 1350);
  EXPECT_EQ(format_summary(state), kHeader +
                                       "\n   0 |         1.50   ***   12.00 "
                                       "\n\ncorrect : 2/3\n"
                                       "avg. nodes to solution : 1.5M\n"
                                       "avg. depth to solution : 7.5\n"
                                       "avg. time to solution  : 6.75 sec.\n");
}

// The averages divide by the number correct, so with none correct their lines are left out. The
// table always shows two decimals (2.50), while the totals drop trailing zeros (2.5). With no
// searches even the row label is missing.
TEST(TestModeSummary, OneCorrectHasNoPrefixAndNoneHasNoTotals) {
  TestModeState state;
  fill(state, {250}, 1, 12345, 4, 250);
  EXPECT_EQ(format_summary(state), kHeader +
                                       "\n   0 |         2.50 \n\ncorrect : 1/1\n"
                                       "nodes to solution : 12.345K\n"
                                       "depth to solution : 4\n"
                                       "time to solution  : 2.5 sec.\n");
  fill(state, {-1}, 0, 0, 0, 0);
  EXPECT_EQ(format_summary(state), kHeader + "\n   0 |         ***  \n\ncorrect : 0/1\n");
  fill(state, {}, 0, 0, 0, 0);
  EXPECT_EQ(format_summary(state), kHeader + "\n\ncorrect : 0/0\n");
}

// The change to "M" comes only above one million: 2000000 / 2 is exactly 1000000 and prints as
// 1000K, while 2000002 / 2 = 1000001 prints as 1M.
TEST(TestModeSummary, NodesUpToAMillionInThousands) {
  TestModeState state;
  fill(state, {0, 0}, 2, 2000000, 0, 0);
  EXPECT_NE(format_summary(state).find("avg. nodes to solution : 1000K\n"), std::string::npos);
  fill(state, {0, 0}, 2, 2000002, 0, 0);
  EXPECT_NE(format_summary(state).find("avg. nodes to solution : 1M\n"), std::string::npos);
}

// Searches are numbered from 1, so row 0 has an empty first column and only nine entries. The
// tenth starts row 1.
TEST(TestModeSummary, TenthEntryOpensRowOne) {
  TestModeState state;
  fill(state, std::vector<int>(11, 100), 0, 0, 0, 0);
  std::string row0 = "\n   0 |       ";
  for (int i = 0; i < 9; ++i) row0 += "  1.00 ";
  EXPECT_EQ(format_summary(state), kHeader + row0 + "\n   1 |  1.00   1.00 \n\ncorrect : 0/11\n");
}

// ---- "bm" and "am" moves ----

struct MoveCase {
  const char* text;
  // The null move needs a word of its own because the test does not pass it to uci().
  const char* move;  // UCI text, "null" for none
  const char* rest;
};

TEST(TestModeGetMove, TokensEndAtBlankOrCheckSign) {
  const MoveCase cases[] = {
      {" e4+ Nf3", "e2e4", " Nf3"},  // one "+" behind the token is skipped
      {"Nf3", "g1f3", ""},
      {"Nf3 ", "g1f3", " "},
      {"e5 ", "null", " "},                // not a legal move
      {"+e4", "null", "e4"},               // a token that begins with "+" is empty
      {"abcdefghijklmn", "null", "klmn"},  // at most ten characters
      {"   ", "null", ""},                 // used up
      {"", "null", ""},
  };
  // The expected moves are legal only in the initial position, so a default Board has to stand
  // there.
  Board board;
  for (const MoveCase& c : cases) {
    // Starts from a move that is not null, so a "null" result shows that get_move really wrote it.
    Move move = Move(1);
    const char* rest = get_move(c.text, board, move);
    EXPECT_EQ(IsNull(move) ? std::string("null") : uci(move), c.move) << c.text;
    EXPECT_STREQ(rest, c.rest) << c.text;
  }
}

// Reads one EPD line and sets up the board from it, so a test can use the same board for several
// records. The newline ends the record as in a file. The caller owns the result.
std::unique_ptr<EPDRecord> record_of(const char* line, Board& board) {
  std::istringstream in(std::string(line) + "\n");
  std::unique_ptr<EPDRecord> record = readEPDRecord(in, board);
  EXPECT_NE(record, nullptr) << line;
  return record;
}

// The solutions go to the shared testState in the order of the record. The signs "#" and "+" do
// not stop a move from being recognised, nor does the blank before the semicolon. The id keeps its
// quotation marks.
TEST(TestModeSolutions, BestMovesWithCheckAndMateSignsAndTrailingBlank) {
  Board board;
  auto record =
      record_of("6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8# Rb1+ ; id \"mate\"; c0 \"x\";", board);
  std::string id;
  EXPECT_TRUE(collect_solutions(*record, board, id));
  EXPECT_EQ(id, "\"mate\"");
  ASSERT_EQ(testState.solutions.size(), 2u);
  EXPECT_EQ(uci(testState.solutions[0]), "a1a8");
  EXPECT_EQ(uci(testState.solutions[1]), "a1b1");
  EXPECT_EQ(testState.avoidMode, 0);
}

TEST(TestModeSolutions, AvoidMovesSetAvoidMode) {
  Board board;
  auto record = record_of("4k3/8/4p3/3p4/8/8/8/3QK3 w - - am Qxd5; id \"poison\";", board);
  std::string id;
  EXPECT_TRUE(collect_solutions(*record, board, id));
  ASSERT_EQ(testState.solutions.size(), 1u);
  EXPECT_EQ(uci(testState.solutions[0]), "d1d5");
  // With "am" the listed moves are those to avoid, and this flag is what turns the meaning of the
  // list round.
  EXPECT_EQ(testState.avoidMode, 1);
}

TEST(TestModeSolutions, IllegalTokenMissingMovesAndMissingId) {
  Board board;
  std::string id = "old";
  auto bad = record_of("6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8 Qh7; id \"x\";", board);
  // One illegal token is enough to refuse the record, even though Ra8 before it is legal: White
  // has no queen for Qh7.
  EXPECT_FALSE(collect_solutions(*bad, board, id));
  auto none = record_of("6k1/5ppp/8/8/8/8/8/R5K1 w - - c0 \"comment\";", board);
  // A record without "bm" or "am" is accepted, but it must empty the list left by the record
  // before it and clear the old id.
  EXPECT_TRUE(collect_solutions(*none, board, id));
  EXPECT_TRUE(testState.solutions.empty());
  EXPECT_EQ(id, "");
}

// Both moves depend on more than their squares: dxe6 needs the en passant square from the record,
// and f8=N has to keep the knight as the promotion piece.
TEST(TestModeSolutions, EnPassantAndUnderpromotion) {
  Board board;
  std::string id;
  auto ep = record_of("5B1N/8/8/R2Pp2k/8/6K1/8/8 w - e6 bm dxe6; id \"ep\";", board);
  ASSERT_TRUE(collect_solutions(*ep, board, id));
  EXPECT_EQ(uci(testState.solutions[0]), "d5e6");
  auto promotion = record_of("6br/5Ppk/6pp/8/8/8/8/K7 w - - bm f8=N; id \"n\";", board);
  ASSERT_TRUE(collect_solutions(*promotion, board, id));
  EXPECT_EQ(uci(testState.solutions[0]), "f7f8n");
}

// ---- the test callbacks ----

class TestModeCallbacks : public ::testing::Test {
 protected:
  // testState and testEarlyExit are global, so everything the callbacks read is set again for each
  // test. Ra8 is the listed move and Rb1 any other legal one.
  void SetUp() override {
    setPosition(board, "6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    solution = Notation::Value(board, board.Side(), "Ra8");
    other = Notation::Value(board, board.Side(), "Rb1");
    testState.solutions = {solution};
    testState.avoidMode = 0;
    testState.start_record();
    testEarlyExit = kDefaultTestEarlyExit;
  }
  // Puts the limit back, as tests outside this fixture share it.
  void TearDown() override { testEarlyExit = kDefaultTestEarlyExit; }

  // Reports a root pass and returns the terminate callback's answer.
  int pass(Move move, int depth, int64_t elapsed, int value = 0, uint64_t nodes = 0) {
    Statistics stats;
    stats.bestLine[0] = move;
    // A null move ends the best line, so it consists of one move.
    stats.bestLine[1] = NullMove;
    stats.depth = depth;
    stats.elapsedTime = elapsed;
    stats.value = value;
    stats.nodes = nodes;
    return terminate(stats);
  }

  Board board;
  Move solution = NullMove;
  Move other = NullMove;
};

// An iteration counts only from 200 hundredths on and only once per depth. The pass at 10 sets the
// solution time but is not counted, the two at depth 2 count as one, and depth 3 makes the second,
// which reaches the limit and returns 1.
TEST_F(TestModeCallbacks, EarlyExitCountsIterationsAfterTwoSeconds) {
  testEarlyExit = 2;
  EXPECT_EQ(pass(solution, 1, 10), 0);
  EXPECT_EQ(testState.solutionTime, 10);
  EXPECT_EQ(testState.solvedIterations, 0);  // too early to count
  EXPECT_EQ(pass(solution, 2, 200), 0);
  EXPECT_EQ(pass(solution, 2, 300), 0);  // the same depth counts once
  EXPECT_EQ(testState.solvedIterations, 1);
  EXPECT_EQ(pass(solution, 3, 400), 1);
  EXPECT_EQ(testState.solutionTime, 10);  // settled at the first pass
  EXPECT_EQ(testState.history.size(), 4u);
  // The history stores the last finished depth, so the pass at depth 3 is kept as 2.
  EXPECT_EQ(testState.history[3].depth, 2);  // depth minus 1
}

TEST_F(TestModeCallbacks, MateScoreCountsAtOnce) {
  testEarlyExit = 1;
  // The time is 0, so without the mate score this pass would be too early to count.
  EXPECT_EQ(pass(solution, 1, 0, 9999), 1);
}

// A different best move clears both the count and the solution time. The run then starts again at
// 350, and the solution must hold for two new iterations at depths 6 and 7 before the search
// stops.
TEST_F(TestModeCallbacks, OtherMoveResetsTheRun) {
  testEarlyExit = 2;
  pass(solution, 4, 250);
  pass(other, 5, 300);
  EXPECT_EQ(testState.solvedIterations, 0);
  EXPECT_EQ(testState.solutionTime, -1);
  EXPECT_EQ(pass(solution, 6, 350), 0);
  EXPECT_EQ(testState.solutionTime, 350);
  EXPECT_EQ(pass(solution, 7, 400), 1);
}

TEST_F(TestModeCallbacks, EachSearchCountsAgainAndKeepsTheHistory) {
  testEarlyExit = 1;
  EXPECT_EQ(pass(solution, 5, 300), 1);
  // Starting a search clears the result but not the history. The next pass has a depth below the
  // last one counted and still sets a new solution time of 0. It does not stop the search, as it
  // comes before two seconds.
  testState.start_search();
  EXPECT_EQ(testState.solved, 0);
  // The first pass of the next search, at a lower depth, is counted afresh.
  EXPECT_EQ(pass(solution, 1, 0), 0);
  EXPECT_EQ(testState.solutionTime, 0);
  EXPECT_EQ(testState.history.size(), 2u);
}

// Without a best move there is nothing to compare with the solutions, so neither the history nor
// the solution time changes.
TEST_F(TestModeCallbacks, PassWithoutMoveIsNotRecorded) {
  pass(NullMove, 1, 5);
  EXPECT_TRUE(testState.history.empty());
  EXPECT_EQ(testState.solutionTime, -1);
}

TEST_F(TestModeCallbacks, AvoidModeNeverStopsEarly) {
  // The listed move is now the one to avoid. Choosing another move sets the solution time,
  // choosing the listed one takes it back to -1, and the next change away from it sets the time
  // anew.
  testState.avoidMode = 1;
  testEarlyExit = 1;
  EXPECT_EQ(pass(other, 1, 20), 0);
  EXPECT_EQ(testState.solutionTime, 20);
  pass(solution, 2, 30);
  EXPECT_EQ(testState.solutionTime, -1);
  pass(other, 3, 40);
  EXPECT_EQ(testState.solutionTime, 40);
}

// The final run is the unbroken series of right choices at the end of the history, here passes 2
// and 3. Its first pass gives the figures: 200 nodes, depth 2 - 1 = 1 and time 20. The last pass
// with its 300 nodes does not count.
TEST_F(TestModeCallbacks, CorrectSearchAddsTheFirstPassOfTheFinalRun) {
  testState.clear_totals();
  pass(other, 1, 10, 0, 100);
  pass(solution, 2, 20, 0, 200);
  pass(solution, 3, 30, 0, 300);
  EXPECT_TRUE(testState.add_result(solution));
  EXPECT_EQ(testState.nodesToSolution, 200u);
  EXPECT_EQ(testState.depthToSolution, 1);
  EXPECT_EQ(testState.timeToSolution, 20);
  EXPECT_EQ(testState.correct, 1);
  EXPECT_EQ(testState.searches, 1);
  EXPECT_EQ(testState.solutionTimes[0], 20);
}

// With the solution chosen from the first pass on, no change of mind marks where it was found. The
// search is correct, but its nodes stay out of the total.
TEST_F(TestModeCallbacks, WholeHistoryOneRunAddsNothing) {
  testState.clear_totals();
  pass(solution, 1, 10, 0, 100);
  pass(solution, 2, 20, 0, 200);
  EXPECT_TRUE(testState.add_result(solution));
  EXPECT_EQ(testState.nodesToSolution, 0u);
  EXPECT_EQ(testState.correct, 1);
}

// A wrong final move still adds to the searches and enters -1 in the table, which the summary
// prints as stars.
TEST_F(TestModeCallbacks, WrongMoveIsCountedInTheTableOnly) {
  testState.clear_totals();
  pass(other, 1, 10, 0, 100);
  EXPECT_FALSE(testState.add_result(other));
  EXPECT_EQ(testState.correct, 0);
  EXPECT_EQ(testState.searches, 1);
  EXPECT_EQ(testState.solutionTimes[0], -1);
}

// The final run begins where the search leaves the move to avoid, at the second pass, so the
// figures are its 200 nodes and time 20.
TEST_F(TestModeCallbacks, AvoidModeFiguresFromTheFinalRunOfAvoidingChoices) {
  testState.avoidMode = 1;
  testState.clear_totals();
  pass(solution, 1, 10, 0, 100);
  pass(other, 2, 20, 0, 200);
  EXPECT_TRUE(testState.add_result(other));
  EXPECT_EQ(testState.nodesToSolution, 200u);
  EXPECT_EQ(testState.solutionTimes[0], 20);
}

// ---- the words of the "test" command ----

TEST(TestModeWords, Accepted) {
  TestWords words;
  // Each "-v" raises the level by one, so two give 2. The first word after the switches that is
  // not one itself names the output file, and what follows it is dropped.
  ASSERT_TRUE(read_test_words("suite.epd 5 -v -v -x 3 -N 2 out.txt ignored", words));
  EXPECT_EQ(words.fileName, "suite.epd");
  EXPECT_EQ(words.seconds, 5);
  EXPECT_EQ(words.verbose, 2);
  EXPECT_EQ(words.earlyExit, 3);
  EXPECT_EQ(words.searchesPerPosition, 2);
  EXPECT_EQ(words.outputName, "out.txt");

  // A fresh object shows the defaults, with no values left over from the first line.
  TestWords plain;
  ASSERT_TRUE(read_test_words("suite.epd 1", plain));
  EXPECT_EQ(plain.earlyExit, kDefaultTestEarlyExit);
  EXPECT_EQ(plain.searchesPerPosition, kDefaultTestSearchesPerPosition);
  EXPECT_EQ(plain.verbose, 0);
  EXPECT_EQ(plain.outputName, "");
}

// A number above the limit is lowered to it and not refused, unlike 0 or a negative one.
TEST(TestModeWords, SearchesPerPositionCappedAtWhatTheRootSearchCanExclude) {
  TestWords words;
  ASSERT_TRUE(read_test_words("suite.epd 1 -N 50", words));
  EXPECT_EQ(words.searchesPerPosition, max_searches_per_position());
  EXPECT_EQ(max_searches_per_position(), 11);
}

TEST(TestModeWords, Refused) {
  const char* const refused[] = {
      "",                       // no file
      "suite.epd",              // no time
      "suite.epd x",            // time not a number
      "suite.epd -3",           // negative time
      "suite.epd 5s",           // trailing text
      "suite.epd 99999999999",  // out of range
      "suite.epd 5 -q",         // unknown switch
      "suite.epd 5 -x",         // switch without its value
      "suite.epd 5 -x many",
      "suite.epd 5 -x 0",
      "suite.epd 5 -N 0",
      "suite.epd 5 -N -2",
  };
  for (const char* args : refused) {
    // Each line gets a new object, so nothing read from an earlier line can affect the next.
    TestWords words;
    EXPECT_FALSE(read_test_words(args, words)) << '"' << args << '"';
  }
}

TEST(TestModeWords, SameFileByDeviceAndInode) {
  const std::string dir = ::testing::TempDir();
  const std::string suite = dir + "testmode_same_suite.epd";
  const std::string link = dir + "testmode_same_link.epd";
  const std::string hard = dir + "testmode_same_hard.epd";
  const std::string other = dir + "testmode_same_other.epd";
  // Both files are empty, so same_file cannot tell them apart by content and has to compare their
  // identity.
  for (const std::string& path : {suite, other}) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  ::unlink(link.c_str());
  ::unlink(hard.c_str());
  // Links left by an earlier run are removed just before, because symlink and link fail when the
  // name exists.
  ASSERT_EQ(::symlink(suite.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(suite.c_str(), hard.c_str()), 0);
  EXPECT_TRUE(same_file(suite.c_str(), suite.c_str()));
  // The symbolic link has an inode of its own, so this holds only if the link is followed to its
  // target. The hard link is a second name for the same inode.
  EXPECT_TRUE(same_file(link.c_str(), suite.c_str()));
  EXPECT_TRUE(same_file(hard.c_str(), suite.c_str()));
  EXPECT_FALSE(same_file(other.c_str(), suite.c_str()));
  // A path that does not exist is the same as no other file, so the answer is false.
  EXPECT_FALSE(same_file((dir + "testmode_same_missing.epd").c_str(), suite.c_str()));
  for (const std::string& path : {suite, link, hard, other}) ::unlink(path.c_str());
}

}  // namespace
