#pragma once
// The score keeping of the EPD test mode: the solutions of the record being
// searched, the history of its root passes kept by the search callbacks
// post_test and terminate, the totals of the run with their closing table,
// and the readers of the "test" command's words and of "bm"/"am" moves. The
// test mode (frontend/testmode.h) drives it; the search driver reports
// through post_test while testMode is set.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/chess.h"
#include "board/tovrvec.h"

class EPDRecord;
struct Statistics;

// Counted iterations with a solution move after which a search stops ("-x").
extern int testEarlyExit;
// Searches per record, each leaving out the moves found before it ("-N").
extern int testSearchesPerPosition;

inline constexpr int kDefaultTestEarlyExit = 64;
inline constexpr int kDefaultTestSearchesPerPosition = 1;

// One reported root pass of a test search.
struct TestIteration {
  Move move;  // first move of the best line
  int value;
  int64_t elapsed;  // centiseconds
  int depth;        // the statistics' depth minus 1
  uint64_t nodes;
};

// The state of a test run: the current record's solutions and the history of
// its searches, and the totals of the whole run. Changed by the main thread
// between searches and by the test callbacks during them; no lock.
struct TestModeState {
  static constexpr int InitialTimesCapacity = 200;
  static constexpr int InitialHistoryCapacity = 128;

  std::vector<Move> solutions;
  int avoidMode = 0;
  std::vector<TestIteration> history;
  int64_t solutionTime = -1;
  int solvedIterations = 0;
  int lastCountedDepth = -1;
  int solved = 0;
  // Per search: centiseconds to the solution, or -1.
  TovrelVector<int> solutionTimes{InitialTimesCapacity};
  int searches = 0;
  int correct = 0;
  uint64_t nodesToSolution = 0;
  int depthToSolution = 0;
  int64_t timeToSolution = 0;

  // Before the searches of a record.
  void start_record();
  // Before each search: the early-exit count starts again, so a later search
  // of the record is not stopped at its first pass; the history carries over.
  void start_search();
  // Before the first record of a run.
  void clear_totals();
  bool is_solution(Move move) const;
  // The judgement of a search's final move.
  bool is_correct(Move move) const;
  // Counts a search's final move: its solution time goes into the table and
  // a correct one adds the figures of the pass that began the final run of
  // good choices. Returns whether it was correct.
  bool add_result(Move move);
};

extern TestModeState testState;

// The words of the "test" command.
struct TestWords {
  std::string fileName;
  int seconds = 0;
  int verbose = 0;
  int earlyExit = kDefaultTestEarlyExit;
  int searchesPerPosition = kDefaultTestSearchesPerPosition;
  std::string outputName;  // empty: standard output
};

// Most searches of one record: search k leaves out the k moves found before.
int max_searches_per_position();
// Reads "FILE SECONDS [-v] [-x N] [-N N] [OUTFILE]"; false for a missing file
// or time, an unknown switch or a bad number ("-x" and "-N" need at least 1).
// "-N" is capped at max_searches_per_position().
bool read_test_words(const char* args, TestWords& words);
// Whether both paths name the same existing file (device and inode).
bool same_file(const char* first, const char* second);

// Collects the "bm"/"am" moves of a record into testState and its "id";
// false when a token is not a legal move.
bool collect_solutions(const EPDRecord& record, const Board& board, std::string& id);
// Parses the next move of a "bm" or "am" operand into move (NullMove when
// the token is not a legal move) and returns the rest of the text.
const char* get_move(const char* text, const Board& board, Move& move);
// The table of solution times and the totals written after the last record.
std::string format_summary(const TestModeState& state);
// The post callback of a test search.
void post_test(const Statistics& stats);
// The terminate callback: post_test, then non-zero once the search is solved.
int terminate(const Statistics& stats);
