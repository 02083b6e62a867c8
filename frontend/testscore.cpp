/*
 * Keeps the score of a test run in testState and reads the texts that set one up. During a search
 * post_test adds each reported pass to the history and tracks how long the solution has held;
 * terminate does the same and tells the search whether to stop. Afterwards add_result judges the
 * final move and updates the totals, which format_summary turns into text. The solutions must be
 * collected before the first pass is reported, and start_search must run before each search.
 */
#include "frontend/testscore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "board/notation.h"
#include "frontend/cmdtext.h"
#include "frontend/epdrec.h"
#include "search/rootsearch.h"
#include "search/stats.h"

int testEarlyExit = kDefaultTestEarlyExit;
int testSearchesPerPosition = kDefaultTestSearchesPerPosition;
TestModeState testState;

namespace {

constexpr std::size_t kMaxMoveToken = 10;
// A solution iteration counts towards the early exit once this much time has
// passed, or at once when it scores a mate.
constexpr int64_t kCountingTime = 200;
constexpr int kCentiseconds = 100;
constexpr int kTableColumns = 10;
constexpr uint64_t kThousand = 1000;
constexpr uint64_t kMillion = 1000000;

const char* skip_blanks(const char* text) {
  while (*text != '\0' && is_blank(*text)) ++text;
  return text;
}

// A whole word holding a decimal number from 0 to limit.
bool read_number(const std::string& word, int limit, int& value) {
  // Asking for a leading digit shuts out the blanks and signs that strtol would accept, so the
  // number cannot be negative.
  if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(word.c_str(), &end, 10);
  // errno catches a value beyond long, and limit, at most INT_MAX, keeps the cast below exact.
  // "12x" fails because end stops at the "x".
  if (errno != 0 || *end != '\0' || number > limit) return false;
  value = static_cast<int>(number);
  return true;
}

bool read_switch_value(std::istringstream& in, int& value) {
  std::string word;
  return static_cast<bool>(in >> word) && read_number(word, INT_MAX, value);
}

std::string table_cell(int centiseconds) {
  // -1 marks a search without a standing solution. Both forms are seven characters wide: 1234
  // gives " 12.34 ".
  if (centiseconds == -1) return "  ***  ";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%6.2f ", centiseconds / static_cast<double>(kCentiseconds));
  return buffer;
}

std::string row_label(int row) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "% 4d |", row);
  return buffer;
}

void write_table(std::ostream& out, const TovrelVector<int>& times) {
  // Nine blanks pass the six-character row label and put each digit over the fourth character of
  // its seven-character column.
  out << "\nsolution times:\n" << std::string(9, ' ');
  for (int digit = 0; digit < kTableColumns; ++digit) out << digit << std::string(6, ' ');
  out << "\n";
  for (int i = 0; i < times.length(); ++i) {
    // Searches are numbered from 1, with tens as the row and units as the column: index 11 is
    // number 12, in row 1 under digit 2.
    const int number = i + 1;
    // Row 0 has no cell for number 0.
    if (i == 0) out << "\n" << row_label(0) << std::string(7, ' ');
    if (number % kTableColumns == 0) out << "\n" << row_label(number / kTableColumns);
    out << table_cell(times[i]);
  }
}

void write_totals(std::ostream& out, const TestModeState& state) {
  out << "\n\ncorrect : " << state.correct << "/" << state.searches << "\n";
  // Leaves before the averages, which divide by the number of correct searches.
  if (state.correct == 0) return;
  const char* prefix = state.correct > 1 ? "avg. " : "";
  // A search that was right from its first pass adds nothing to the sum but still counts in the
  // divisor.
  const uint64_t nodes = state.nodesToSolution / static_cast<uint64_t>(state.correct);
  out << prefix << "nodes to solution : ";
  if (nodes <= kMillion) {
    out << static_cast<float>(nodes) / kThousand << "K\n";
  } else {
    out << static_cast<float>(nodes) / kMillion << "M\n";
  }
  out << prefix << "depth to solution : "
      << static_cast<float>(state.depthToSolution) / static_cast<float>(state.correct) << "\n";
  // Turns centiseconds into seconds within the average: 450 over 3 correct searches gives 450 /
  // 300 = 1.5.
  out << prefix << "time to solution  : "
      << static_cast<float>(state.timeToSolution) /
             static_cast<float>(state.correct * kCentiseconds)
      << " sec.\n";
}

}  // namespace

void TestModeState::start_record() {
  start_search();
  // The solutions and avoidMode stay untouched, since collect_solutions has already filled them
  // for this record.
  history.clear();
  history.reserve(InitialHistoryCapacity);
}

void TestModeState::start_search() {
  lastCountedDepth = -1;
  solutionTime = -1;
  solvedIterations = 0;
  solved = 0;
}

void TestModeState::clear_totals() {
  searches = 0;
  correct = 0;
  nodesToSolution = 0;
  depthToSolution = 0;
  timeToSolution = 0;
  solutionTimes.removeAll();
}

bool TestModeState::is_solution(Move move) const {
  return std::any_of(solutions.begin(), solutions.end(),
                     [move](Move solution) { return MovesEqual(solution, move); });
}

bool TestModeState::is_correct(Move move) const {
  return avoidMode ? !is_solution(move) : is_solution(move);
}

bool TestModeState::add_result(Move move) {
  // Appended for wrong moves too, so that a place in the table matches the number of the search.
  solutionTimes.append(static_cast<int>(solutionTime));
  ++searches;
  if (!is_correct(move)) return false;
  ++correct;
  // The final run of good choices; with avoid moves, of choices that avoid
  // them. A history that is one run from its start adds nothing.
  std::size_t first = history.size();
  while (first > 0 && is_correct(history[first - 1].move)) --first;
  // With passes bad, good, bad, good, good, first stops at 3 and the figures of that pass are
  // added. If the last pass was bad, first equals the size and nothing is added.
  if (first > 0 && first < history.size()) {
    const TestIteration& pass = history[first];
    nodesToSolution += pass.nodes;
    depthToSolution += pass.depth;
    timeToSolution += pass.elapsed;
  }
  return true;
}

int max_searches_per_position() { return RootSearch::MaxExcluded + 1; }

bool read_test_words(const char* args, TestWords& words) {
  std::istringstream in(args);
  std::string seconds;
  if (!(in >> words.fileName >> seconds)) return false;
  // The limit leaves room for the later conversion to centiseconds within int.
  if (!read_number(seconds, INT_MAX / kCentiseconds, words.seconds)) return false;
  std::string word;
  // The first word without a dash becomes the output name and ends the loop, so switches have to
  // stand before it.
  while (words.outputName.empty() && in >> word) {
    if (word == "-v") {
      ++words.verbose;
    } else if (word == "-x") {
      if (!read_switch_value(in, words.earlyExit) || words.earlyExit < 1) return false;
    } else if (word == "-N") {
      if (!read_switch_value(in, words.searchesPerPosition) || words.searchesPerPosition < 1) {
        return false;
      }
      words.searchesPerPosition = std::min(words.searchesPerPosition, max_searches_per_position());
    } else if (word[0] == '-') {
      return false;
    } else {
      words.outputName = word;
    }
  }
  return true;
}

bool same_file(const char* first, const char* second) {
  struct stat a;
  struct stat b;
  // An output file that does not exist yet fails here and counts as different. stat follows
  // symbolic links, so a link to the suite is recognized.
  if (::stat(first, &a) != 0 || ::stat(second, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool collect_solutions(const EPDRecord& record, const Board& board, std::string& id) {
  testState.solutions.clear();
  id.clear();
  bool valid = true;
  std::string opcode;
  std::string operand;
  for (int i = 0; record.getData(i, opcode, operand); ++i) {
    if (opcode == "id") {
      id = operand;
    } else if (opcode == "bm" || opcode == "am") {
      const char* text = operand.c_str();
      // Ends, because get_move takes at least one character from any text that is not blank, be it
      // just a "+".
      while (*skip_blanks(text) != '\0') {
        Move move = NullMove;
        text = get_move(text, board, move);
        if (IsNull(move)) {
          // Reading goes on after a bad token, so an "id" further on can still name the record in
          // the error message.
          valid = false;
        } else {
          testState.solutions.push_back(move);
        }
        testState.avoidMode = opcode == "am" ? 1 : 0;
      }
    }
  }
  return valid;
}

const char* get_move(const char* text, const Board& board, Move& move) {
  move = NullMove;
  if (*text == '\0') return text;
  text = skip_blanks(text);
  if (*text == '\0') return text;
  std::string token;
  // A "+" ends the token and is skipped below: "Nf3+ Qd5" yields "Nf3" and leaves " Qd5".
  while (*text != '\0' && !is_blank(*text) && *text != '+' && token.size() < kMaxMoveToken) {
    token += *text++;
  }
  if (!token.empty()) move = Notation::Value(board, board.Side(), token.c_str());
  if (*text == '+') ++text;
  return text;
}

std::string format_summary(const TestModeState& state) {
  std::ostringstream out;
  write_table(out, state.solutionTimes);
  write_totals(out, state);
  return out.str();
}

void post_test(const Statistics& stats) {
  const Move move = stats.bestLine[0];
  const int64_t elapsed = stats.elapsedTime;
  const int depth = stats.depth;
  const int value = stats.value;
  if (!IsNull(move)) testState.history.push_back({move, value, elapsed, depth - 1, stats.nodes});
  if (testState.avoidMode) {
    if (testState.is_solution(move)) {
      // Choosing a move to avoid wipes the time, so the time kept is that of the first pass after
      // the last such choice. solved is not set in this mode, so terminate does not stop the
      // search.
      testState.solutionTime = -1;
      return;
    }
  } else {
    if (!testState.is_solution(move)) {
      // Leaving the solution restarts both the count and the time.
      testState.solvedIterations = 0;
      testState.solutionTime = -1;
      return;
    }
    // A depth counts once, however often it is reported. Depth 8 first seen at 150 is marked but
    // not counted, and a repeat at 210 changes nothing; depth 9 at 260 counts.
    if (depth > testState.lastCountedDepth) {
      if (elapsed >= kCountingTime || value > kMateThreshold) ++testState.solvedIterations;
      testState.lastCountedDepth = depth;
    }
    if (testState.solvedIterations >= testEarlyExit) testState.solved = 1;
  }
  // Keeps the start of the current run: solution at 120 and 300, another move at 400, solution
  // again at 700 leaves 700.
  if (testState.solutionTime == -1) testState.solutionTime = elapsed;
}

int terminate(const Statistics& stats) {
  post_test(stats);
  return testState.solved;
}
