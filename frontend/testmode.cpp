/*
 * Drives a run of an EPD test suite from the command words to the closing message. test_command
 * sends standard output to a file when one is named, copies the words into the search globals and
 * calls do_test, which walks the suite record by record and writes the summary. For a usable
 * record the solutions go into testState first; then the callbacks note the passes of each search
 * there, and add_result judges its final move. Since testState is shared throughout, the totals
 * are cleared before the first record and the search fields before each search.
 */
#include "frontend/testmode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "board/notation.h"
#include "eval/material.h"
#include "frontend/epdrec.h"
#include "frontend/globals.h"
#include "frontend/movearr.h"
#include "frontend/options.h"
#include "frontend/ponder.h"
#include "frontend/position.h"
#include "frontend/xboard.h"
#include "platform/console.h"
#include "search/searchc.h"
#include "search/stats.h"

using namespace frontend;

namespace {

// Counted without the line end. A longer line ends the whole suite, not just its own record.
constexpr std::size_t kMaxLineLength = 510;
constexpr int kCentiseconds = 100;

const char* const kInvalidCommand = "invalid command";
const char* const kBadFile = "File not found, or bad format.";

// Standard output goes to a file while the suite runs.
class OutputRedirect {
 public:
  OutputRedirect() = default;
  OutputRedirect(const OutputRedirect&) = delete;
  OutputRedirect& operator=(const OutputRedirect&) = delete;
  ~OutputRedirect() { restore(); }

  bool open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    // Keeps a second descriptor for the original output, since dup2 is about to replace descriptor
    // 1.
    saved_ = ::dup(STDOUT_FILENO);
    const bool redirected = saved_ >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0;
    ::close(fd);
    if (!redirected) {
      restore();
      return false;
    }
    console::beginFileOutput();
    return true;
  }

  void restore() {
    // -1 means nothing is redirected, so the destructor does nothing after an explicit restore.
    if (saved_ < 0) return;
    // Runs while descriptor 1 still refers to the file; its result is what written() reports
    // afterwards.
    written_ = console::endFileOutput();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  // False when a write to the file failed.
  bool written() const { return written_; }

 private:
  int saved_ = -1;
  bool written_ = true;
};

// The suite runs with the test callbacks and without the book.
void run_with_test_callbacks(const char* fileName) {
  // Registering returns the callback it replaces, which is held here and put back after the run.
  const SearchController::PostCallback previousPost = controller->register_post_function(post_test);
  const SearchController::TerminateCallback previousTerminate =
      controller->register_terminate_function(terminate);
  const int bookEnabled = options.book.book_enabled;
  options.book.book_enabled = 0;
  controller->set_input_end_stops(false);
  do_test(fileName);
  controller->set_input_end_stops(true);
  options.book.book_enabled = bookEnabled;
  controller->register_post_function(previousPost);
  controller->register_terminate_function(previousTerminate);
}

void write_record_header(const Board& board, const std::string& id) {
  console::Line line;
  line << id << ' ';
  // Avoid mode shows just the first solution, the other mode all of them. front() needs a
  // non-empty list, which run_record has checked.
  if (testState.avoidMode) {
    line << "am " << san_image(board, testState.solutions.front());
  } else {
    line << "bm";
    for (Move move : testState.solutions) line << ' ' << san_image(board, move);
  }
}

void search_record(const Board& board, const std::string& id) {
  testState.start_record();
  game.testMode = 1;
  write_record_header(board, id);
  searchType = SearchController::FixedTime;
  // Cleared once per record, so no record profits from the one before it; the later searches of
  // the same record keep what the first one stored.
  controller->clearHashTables();
  std::vector<Move> results;
  // The excluded list grows by one move per search, so the count is capped here too, whatever
  // value the global holds.
  const int searches = std::min(testSearchesPerPosition, max_searches_per_position());
  for (int k = 0; k < searches && !quit_pending(); ++k) {
    // Search k leaves out the k moves in results. data() is fetched anew each time because
    // push_back may move the array. A null move ends the record without entering the totals.
    const Move move = search_for_test(board, searchDepth, fixedTime, mainStats, results.data(), k);
    if (IsNull(move)) break;
    results.push_back(move);
    console::writeLine(testState.add_result(move) ? "\t++ correct" : "\t** error");
    console::writeLine(mainStats.bestLineImage);
  }
}

// A record with a bad token or without solutions gets an error line and is not searched, so the
// totals stay as they were.
void run_record(const EPDRecord& record, const Board& board) {
  std::string id;
  if (!collect_solutions(record, board, id)) {
    console::ErrorLine() << "illegal or invalid solution move(s) for EPD record " << id;
  } else if (testState.solutions.empty()) {
    console::ErrorLine() << "no solution move(s) for EPD record " << id;
  } else {
    search_record(board, id);
  }
}

void skip_white_space(std::istream& in) {
  while (in.peek() != std::char_traits<char>::eof() &&
         std::isspace(static_cast<unsigned char>(in.peek())) != 0) {
    in.get();
  }
}

// Runs the records of the suite; false when the file cannot be opened or
// holds an overlong line.
bool run_suite(const char* fileName) {
  std::ifstream file(fileName);
  if (!file.is_open()) return false;
  Board board;
  std::string line;
  // Blank lines and a trailing line end are skipped here and after each record, so peek meets the
  // end of the file instead of an empty record.
  skip_white_space(file);
  while (file.peek() != std::char_traits<char>::eof() && !quit_pending()) {
    // After an overlong line do_test writes kBadFile in place of the summary, though earlier
    // records have already printed their results.
    if (!std::getline(file, line) || line.size() > kMaxLineLength) return false;
    // The line end tells the record reader where the record stops.
    std::istringstream in(line + '\n');
    const std::unique_ptr<EPDRecord> record = readEPDRecord(in, board);
    if (record != nullptr) {
      if (record->hasError()) {
        console::ErrorLine() << "error in EPD record : " << record->getError();
      } else {
        board.clear_repetitions();
        run_record(*record, board);
      }
    }
    skip_white_space(file);
  }
  return true;
}

}  // namespace

void test_command(const char* args) {
  TestWords words;
  if (!read_test_words(args, words)) {
    console::writeLine(kInvalidCommand);
    return;
  }
  // Must come before open, whose O_TRUNC would empty the suite before it is read.
  if (!words.outputName.empty() && same_file(words.outputName.c_str(), words.fileName.c_str())) {
    console::writeLine("output file is the test suite itself, not overwritten: " +
                       words.outputName);
    return;
  }
  OutputRedirect redirect;
  if (!words.outputName.empty() && !redirect.open(words.outputName)) {
    console::writeLine("cannot open output file " + words.outputName);
    return;
  }
  // Cannot overflow, as read_test_words limits the seconds to INT_MAX / 100; 5 seconds become 500.
  fixedTime = words.seconds * kCentiseconds;
  testEarlyExit = words.earlyExit;
  testSearchesPerPosition = words.searchesPerPosition;
  verbose = words.verbose;
  do_command("new", *mainBoard);
  run_with_test_callbacks(words.fileName.c_str());
  // Restored before the closing messages, so that they reach the original output and written() has
  // its final value.
  redirect.restore();
  if (!redirect.written()) {
    console::writeLine("error writing output file " + words.outputName);
  } else if (quit_pending()) {
    console::writeLine("test aborted");
  } else {
    console::writeLine("test complete");
  }
}

void do_test(const char* fileName) {
  run_delayed_init();
  // Saved and switched off here as well, so that a direct call of do_test also runs without the
  // book.
  const int bookEnabled = options.book.book_enabled;
  options.book.book_enabled = 0;
  testState.clear_totals();
  if (run_suite(fileName)) {
    console::write(format_summary(testState));
  } else {
    console::writeLine(kBadFile);
  }
  options.book.book_enabled = bookEnabled;
}

Move search_for_test(const Board& board, int plyLimit, int timeTarget, Statistics& stats,
                     const Move* excluded, int index) {
  testState.start_search();
  const Move move =
      controller->find_best_move(board, searchType, timeTarget, 0, plyLimit, 0, 0, stats,
                                 verbose != 0 ? kTalkStatus : kTalkSilent, excluded, index);
  // No move, no result line: the record ends without a verdict.
  if (!IsNull(move)) {
    std::ostringstream line;
    // The first search is labelled "result:", the one with index 1 "result(2):".
    if (index == 0) {
      line << "result:";
    } else {
      line << "result(" << index + 1 << "):";
    }
    line << "\t" << san_image(board, move) << "\t" << stats.elapsedTime / kCentiseconds
         << " seconds.\tscore:" << score_image(stats.displayValue) << "\t" << stats.nodes
         << " nodes.";
    // The line is left open: search_record appends the verdict to it.
    console::write(line.str());
  }
  gameMoves->removeAll();
  return move;
}
