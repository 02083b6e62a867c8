// The engine's main program: start-up, the command loop and the end of the run.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "frontend/eco.h"
#include "frontend/globals.h"
#include "frontend/options.h"
#include "frontend/ponder.h"
#include "frontend/position.h"
#include "frontend/searchdrv.h"
#include "frontend/trace.h"
#include "frontend/xboard.h"
#include "platform/console.h"
#include "platform/datapath.h"
#include "platform/input.h"
#include "search/searchc.h"

using namespace frontend;

namespace {

constexpr int kStartupFailure = -1;
constexpr int kMaxSwitchThreads = 16;

// The whole text as a number, saturated to the range of long long; false
// when it is no number.
bool read_switch_number(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  // No digits at all, as in an empty text, leave end at text; "12x" leaves it at the "x". Both are
  // refused.
  return end != text && *end == '\0';
}

bool read_threads_switch(const char* text) {
  long long threads = 0;
  if (!read_switch_number(text, threads) || threads < 1) {
    console::writeError("-c parameter must be >=1");
    return false;
  }
  // Too many threads are cut, not refused: 64 gives a warning and becomes 16.
  if (threads > kMaxSwitchThreads) {
    console::ErrorLine() << "warning: -c parameter " << text << " is above " << kMaxSwitchThreads
                         << ", set to " << kMaxSwitchThreads;
  }
  options.search.ncpus = static_cast<int>(std::min<long long>(threads, kMaxSwitchThreads));
  return true;
}

bool read_table_switch(const char* text) {
  long long size = 0;
  if (!read_switch_number(text, size)) {
    console::ErrorLine() << "-H parameter must be a number: " << text;
    return false;
  }
  if (size < 0) {
    console::ErrorLine() << "-H parameter must be >=0: " << text;
    return false;
  }
  const int largest = max_table_size();
  if (size > largest) {
    console::ErrorLine() << "warning: -H parameter " << text
                         << " is more than half the machine's memory, set to " << largest;
  }
  // largest is an int, so the smaller of the two fits the cast however large the typed number was.
  options.search.hash_table_size = static_cast<int>(std::min<long long>(size, largest));
  return true;
}

// The command-line switches; false ends the run with kStartupFailure.
bool read_switches(int argc, char** argv, int& next) {
  // Ends at the first argument without a dash, which main takes as the position file: "-c 4 -t
  // start.fen" moves next from 1 to 3 to 4.
  next = 1;
  while (next < argc && argv[next][0] == '-') {
    const char* text = argv[next] + 1;
    const bool hasValue = next + 1 < argc;
    // "-c" or "-H" as the last argument has no value to read and falls through to the unknown
    // option warning.
    if ((text[0] == 'c' || text[0] == 'H') && hasValue) {
      const char* value = argv[next + 1];
      if (!(text[0] == 'c' ? read_threads_switch(value) : read_table_switch(value))) return false;
      next += 2;
      continue;
    }
    if (std::strcmp(text, "ics") == 0) {
      icsMode = 1;
    } else if (text[0] == 't') {
      doTrace = 1;
    } else {
      console::ErrorLine() << "Warning: unknown option: " << text;
    }
    ++next;
  }
  return true;
}

bool load_position_file(const char* name, Board& board) {
  console::Line() << "loading " << name;
  std::FILE* file = std::fopen(name, "r");
  if (file == nullptr) {
    console::Line() << "file not found: " << name;
    return false;
  }
  std::string line;
  // Reads just the first line of the file as the position.
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) line += char(c);
  std::fclose(file);
  // An illegal position is reported but the run goes on; only a file that cannot be opened makes
  // this function return false.
  if (!set_position_from_fen(line, board)) console::writeLine("tellusererror Illegal position");
  return true;
}

void settle_game_path() {
  if (!options.store_games) return;
  gamePath =
      options.game_pathname.empty() ? program_directory_file("games.pgn") : options.game_pathname;
}

void command_loop(Board& board) {
  platform::Input& input = platform::standardInput();
  std::string command;
  // The output is checked first, so that a session whose reader has gone does not wait for another
  // command.
  while (!console::outputFailed() && input.readLine(command)) {
    trace("got cmd (main): ", command);
    if (!do_command(command.c_str(), board)) return;
    if (!do_pending(board)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Chess interfaces may send SIGINT to get attention; ignoring it keeps the process alive to read
  // the command that follows.
  std::signal(SIGINT, SIG_IGN);
  // An interface that closes our output ends the session, not the process.
  std::signal(SIGPIPE, SIG_IGN);
  console::Line() << kEngineName << kEngineVersion << " (SMP build) for Linux";
  init_options(platform::programDirectory());
  if (!init_globals()) {
    // Called by hand, because the exit handler is registered only after this succeeds.
    cleanup_globals();
    std::exit(kStartupFailure);
  }
  std::atexit(cleanup_globals);
  ecoClassifier = std::make_unique<ECO>();
  Board board;
  // Points at a local of main, which is destroyed on return before the exit handlers run, so no
  // handler may follow it then.
  mainBoard = &board;
  int next = 1;
  if (!read_switches(argc, argv, next)) std::exit(kStartupFailure);
  if (next < argc && !load_position_file(argv[next], board)) return kStartupFailure;
  settle_game_path();
  // Built after the switches are read, so that the thread count and table size given there are
  // already in the options.
  controller = std::make_unique<SearchController>(options.search);
  register_callbacks();
  command_loop(board);
  save_game();
  // Released here, while the globals that cleanup_globals handles at exit are still in place.
  controller.reset();
  ecoClassifier.reset();
  if (!game.testMode) console::writeLine("quit");
  return 0;
}
