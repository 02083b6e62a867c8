/*
 * Translates UCI commands into the engine's globals and calls, and writes search results as "info"
 * lines. "position" sets up the board; "go" reads its words into the clock and limit globals,
 * searches, and either announces the move or holds it until "stop" or "ponderhit". ponderMove,
 * ponderStats and resultWaiting carry a held result between commands, and a new "position" or "go"
 * drops it. During a search uci_post gathers the lines of a MultiPV block and writes them
 * together. A changed thread count takes effect at the next "go".
 */
#include "frontend/uci.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "eval/material.h"
#include "frontend/cmdtext.h"
#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/options.h"
#include "frontend/ponder.h"
#include "frontend/position.h"
#include "frontend/searchdrv.h"
#include "frontend/trace.h"
#include "frontend/xboard.h"
#include "platform/console.h"
#include "search/calctime.h"
#include "search/hash.h"
#include "search/searchc.h"

using namespace frontend;

namespace {

constexpr const char* kAuthor = "the Tovrel developers";
constexpr int kHashMinMB = 4;
constexpr int kHashMaxMB = 1000;
constexpr int kKilobytesPerMB = 1000;
constexpr int kCacheMinMB = 1;
constexpr int kCacheMaxMB = 32;
// In centiseconds, like the times passed to uciOut; up to this time no speed is shown.
constexpr int kNpsMinTime = 30;
constexpr int kHashfullScale = 1000;
constexpr int kScoreTextSize = 16;

// The Threads option changed: the controller is rebuilt before the next search.
bool threadsChanged = false;
// A "go ponder" or "go infinite" search ended on its own: its result, in
// ponderMove and ponderStats, waits for "stop" or "ponderhit".
bool resultWaiting = false;

void send_waiting_result(Board& board) {
  // "stop" and "ponderhit" call this unconditionally, so one that arrives with nothing held has no
  // effect here.
  if (!resultWaiting) return;
  // Cleared before the move is sent, so that a result is announced once.
  resultWaiting = false;
  uciOut(ponderStats);
  send_move(board, ponderMove, ponderStats);
  ponderMove = NullMove;
}

// An integer value within [low, high]; false when the text is no number.
bool read_clamped(const std::string& text, int low, int high, int& value) {
  int number = 0;
  if (!read_int(text.c_str(), number)) return false;
  value = std::clamp(number, low, high);
  return true;
}

void apply_option(const std::string& name, const std::string& value) {
  int number = 0;
  if (name == "Hash") {
    // A value that is no number leaves the option alone; one out of range is pulled in, so 2000
    // becomes 1000 and is stored as 1000000.
    if (!read_clamped(value, kHashMinMB, kHashMaxMB, number)) return;
    options.search.hash_table_size = number * kKilobytesPerMB;
    controller->init();
  } else if (name == "Ponder") {
    // easyMode is the reverse of the option: "true" stores 0, and any other text 1.
    easyMode = value == "true" ? 0 : 1;
  } else if (name == "NalimovCache") {
    if (!read_clamped(value, kCacheMinMB, kCacheMaxMB, number)) return;
    options.search.tb_cache_size = number * kKilobytesPerMB;
  } else if (name == "NalimovPath") {
    options.search.tablebase_location = value;
  } else if (name == "OwnBook") {
    options.book.book_enabled = value == "true" ? 1 : 0;
  } else if (name == "MultiPV") {
    if (!read_clamped(value, 1, kMaxMultiPV, number)) return;
    options.search.multipv_count = number;
    // uci_post drops an index at or above the line count, so one left from a larger setting must
    // not remain.
    mainStats.pvIndex = 0;
  } else if (name == "Threads") {
    if (!read_clamped(value, 1, kMaxSearchThreads, number)) return;
    // Stays set even if the count is changed back before the next "go"; the controller is then
    // rebuilt once all the same.
    if (number != options.search.ncpus) threadsChanged = true;
    options.search.ncpus = number;
  }
}

// "setoption name NAME value VALUE"; a missing value changes nothing.
void uci_setoption(const char* command) {
  const char* cursor = command_argument(command, 9);
  std::string word;
  std::string name;
  std::string value;
  if (!get_value(cursor, word) || word != "name" || !get_value(cursor, name)) return;
  if (!get_value(cursor, word) || word != "value" || !get_value(cursor, value)) return;
  apply_option(name, value);
}

void rebuild_controller_if_needed() {
  if (!threadsChanged) return;
  threadsChanged = false;
  // The old pool and table go before the new ones are allocated.
  controller.reset();
  controller = std::make_unique<SearchController>(options.search);
  // The callbacks belong to the controller object, so the new one needs them registered again.
  register_callbacks();
}

// Plays the move words at the cursor; stops at the first that is not a
// legal move.
void play_moves(const char* cursor, Board& board) {
  std::string word;
  while (get_value(cursor, word)) {
    // A move is read against the board as it stands, so each has to be played before the next is
    // read. Those before a bad word stay played.
    const Move move = uci_text_to_move(board, word.c_str());
    if (IsNull(move)) {
      console::Line() << "info string Illegal move: " << word;
      return;
    }
    board.DoMove(move);
  }
}

void set_position(const char* command, Board& board) {
  // A held result belongs to the old position and must not be announced on the new one.
  ponderMove = NullMove;
  resultWaiting = false;
  const char* text = command_argument(command, 9);
  // With neither "startpos" nor "fen" the moves are played from the current board.
  const char* moves = text;
  if (prefix(text, "startpos", 8)) {
    board.Reset();
    moves = command_argument(text, 9);
  } else if (prefix(text, "fen", 3)) {
    const char* fen = command_argument(text, 4);
    // The word "moves" cannot occur inside a FEN, so it marks where the position text ends.
    const char* movesWord = std::strstr(fen, "moves");
    std::string fenText(fen, movesWord == nullptr ? std::strlen(fen) : movesWord - fen);
    trace("read fen");
    if (!set_position_from_fen(fenText, board)) {
      console::writeLine("info string Illegal position");
      // The moves are skipped as well, since they were meant for the position that was refused.
      return;
    }
    moves = movesWord == nullptr ? "" : movesWord;
  }
  while (*moves == ' ') ++moves;
  if (prefix(moves, "moves", 5)) play_moves(moves + 5, board);
}

// The clock words of "go"; false when a word lacks its value.
bool read_go_word(const std::string& word, const char*& cursor, const Board& board,
                  int& ponderCount) {
  if (word == "infinite") {
    searchType = SearchController::FixedTime;
    fixedTime = SearchController::UnlimitedTime;
    return true;
  }
  if (word == "ponder") {
    ++ponderCount;
    uciStopSeen = 0;
    uciPonderhitSeen = 0;
    return true;
  }
  static const char* const kValued[] = {"wtime",     "btime", "winc",    "binc",
                                        "movestogo", "depth", "movetime"};
  if (std::find_if(std::begin(kValued), std::end(kValued),
                   [&](const char* w) { return word == w; }) == std::end(kValued)) {
    // An unknown word is passed over by itself, and reading goes on with the next one.
    return true;
  }
  std::string valueText;
  int value = 0;
  if (!get_value(cursor, valueText)) return false;
  // A value that is no number is used up and ignored; a missing one, above, ends the reading of
  // the command.
  if (!read_int(valueText.c_str(), value)) return true;
  // The engine plays the side to move, so this decides whose clock is whose: with Black to move
  // "wtime" sets opponentTime. UCI sends milliseconds and the clocks hold centiseconds, so 300000
  // becomes 30000.
  const bool whiteToMove = board.Side() == White;
  if (word == "wtime") {
    (whiteToMove ? computerTime : opponentTime) = clamp_clock(value / 10);
  } else if (word == "btime") {
    (whiteToMove ? opponentTime : computerTime) = clamp_clock(value / 10);
  } else if (word == "winc") {
    // Kept in whole seconds, unlike the clocks: 2500 becomes 2. The other side's increment is
    // ignored.
    if (whiteToMove) increment = value / 1000;
  } else if (word == "binc") {
    if (!whiteToMove) increment = value / 1000;
  } else if (word == "movestogo") {
    movesToGo = value;
  } else if (word == "depth") {
    // "depth", "movetime" and "infinite" each set searchType, so the last of them in the command
    // decides.
    searchType = SearchController::FixedDepth;
    searchDepth = value;
  } else if (word == "movetime") {
    searchType = SearchController::FixedTime;
    fixedTime = value / 10;
  }
  return true;
}

void go(const char* command, Board& board) {
  // Has to come before anything uses the controller, as the old object may be destroyed here.
  rebuild_controller_if_needed();
  resultWaiting = false;
  searchType = SearchController::TimedSearch;
  // -1 stands for a command without "movestogo"; the values set here would otherwise carry over
  // from the previous "go".
  movesToGo = -1;
  increment = 0;
  // Cleared before the search, so that a "stop" or "ponderhit" meant for an earlier one does not
  // release this result.
  uciStopSeen = 0;
  uciPonderhitSeen = 0;
  int ponderCount = 0;
  const char* cursor = command_argument(command, 2);
  std::string word;
  while (get_value(cursor, word)) {
    if (!read_go_word(word, cursor, board, ponderCount)) break;
  }
  game.forceMode = 0;
  // Tested after the whole command is read, so a "movetime" following "infinite" makes the search
  // an ordinary one.
  const bool infinite =
      searchType == SearchController::FixedTime && fixedTime == SearchController::UnlimitedTime;
  if (ponderCount > 0) {
    ponder(board, NullMove, NullMove, true);
    resultWaiting = true;
    // If "stop" or "ponderhit" came during the search, the answer is due at once; otherwise the
    // result stays held until one arrives.
    if (uciPonderhitSeen != 0 || uciStopSeen != 0) send_waiting_result(board);
    return;
  }
  const Move move = search(controller.get(), board, mainStats);
  // UCI allows no best move for an infinite search before "stop", so a search that ended by itself
  // keeps its result.
  if (infinite && uciStopSeen == 0) {
    ponderMove = move;
    ponderStats = mainStats;
    resultWaiting = true;
    return;
  }
  uciOut(mainStats);
  send_move(board, move, mainStats);
}

std::string trimmed(const char* text) {
  std::string result = text;
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

}  // namespace

void uci_start() {
  uciMode = 1;
  verbose = 1;
  options.learning.position_learning = 0;
  options.learning.score_learning = 0;
  console::Line() << "id name " << kEngineName << kEngineVersion << " (SMP)";
  console::Line() << "id author " << kAuthor;
  console::Line() << "option name Hash type spin default 8 min " << kHashMinMB << " max "
                  << kHashMaxMB;
  console::writeLine("option name Ponder type check default false");
  console::writeLine("option name NalimovPath type string");
  console::Line() << "option name NalimovCache type spin default 1 min " << kCacheMinMB << " max "
                  << kCacheMaxMB;
  console::Line() << "option name MultiPV type spin default 1 min 1 max " << kMaxMultiPV;
  console::writeLine("option name OwnBook type check default true");
  // The default shown is the current setting, so a count given with "-c" appears here.
  console::Line() << "option name Threads type spin default " << options.search.ncpus
                  << " min 1 max " << kMaxSearchThreads;
  console::writeLine("uciok");
}

// The return value says whether the command was taken; result turns false just for "quit", to end
// the session.
bool uci_first_block(const char* command, Board& board, bool& result) {
  result = true;
  if (exact(command, "quit")) {
    result = false;
  } else if (prefix(command, "setoption", 9)) {
    uci_setoption(command);
  } else if (exact(command, "ucinewgame")) {
    do_command("new", board);
  } else if (exact(command, "isready")) {
    // The delayed start-up work is done before the answer, so that an interface waiting for
    // "readyok" does not start its clock too early.
    run_delayed_init();
    console::writeLine("readyok");
  } else if (prefix(command, "position", 8)) {
    set_position(command, board);
  } else {
    return false;
  }
  return true;
}

bool uci_second_block(const char* command, Board& board) {
  if (exact(command, "stop")) {
    send_waiting_result(board);
  } else if (prefix(command, "go", 2)) {
    go(command, board);
  } else if (exact(command, "ponderhit")) {
    // Counted before the held result is sent; without one, the count is cleared by the next "go".
    ++uciPonderhitSeen;
    send_waiting_result(board);
  } else {
    return false;
  }
  return true;
}

void uciOut(unsigned depth, int score, uint64_t time, uint64_t nodes, int tbHits, uint64_t hashUse,
            const std::string& pv, int multiPV) {
  std::string line = "info";
  // 0 means a single line, written without the "multipv" word.
  if (multiPV != 0) line += " multipv " + std::to_string(multiPV);
  char scoreText[kScoreTextSize];
  print_score_uci(score, scoreText);
  line += " depth " + std::to_string(depth) + " score " + scoreText;
  line += " time " + std::to_string(time * 10) + " nodes " + std::to_string(nodes);
  // The test also keeps zero out of the division. With time in centiseconds, 50000 nodes in 200
  // give 50000 * 100 / 200 = 25000 per second.
  if (time > kNpsMinTime)
    line += " nps " + std::to_string(static_cast<uint32_t>(nodes * 100 / time));
  if (tbHits != 0) line += " tbhits " + std::to_string(tbHits);
  // In thousandths, as UCI expects: 2000 of 8000 entries give 250. An empty table gives 0 instead
  // of a division by zero.
  const uint64_t hashfull = hashSize == 0 ? 0 : hashUse * kHashfullScale / hashSize;
  line += " hashfull " + std::to_string(hashfull);
  const std::string moves = trimmed(pv.c_str());
  if (!moves.empty()) line += " pv " + moves;
  console::writeLine(line);
  if (doTrace) {
    theLog->write(line.c_str());
    theLog->write_eol();
  }
}

void uciOut(const Statistics& stats) {
  uciOut(stats.depth, stats.value, stats.elapsedTime, stats.nodes, stats.tbHits,
         stats.hashEntriesUsed, stats.bestLineImage, 0);
}

void uci_post(const Statistics& stats) {
  // The search runs one line for each root move at most.
  const int count =
      std::clamp(std::min(options.search.multipv_count, int{stats.rootMoves}), 1, kMaxMultiPV);
  if (count < 2) {
    // With a single line, reports from the first centisecond are left out.
    if (stats.elapsedTime != 0) uciOut(stats);
    return;
  }
  const int index = stats.pvIndex;
  // Guards the array access below, since count is at most kMaxMultiPV.
  if (index < 0 || index >= count) return;
  // Every line is kept, also those of the first centisecond, so that a block
  // never shows a line of an earlier iteration or search.
  multiPVEntries[index] = MultiPVEntry(stats);
  // The block goes out with its last line: with three lines, indexes 0 and 1 are just stored and
  // index 2 writes all three.
  if (index + 1 != count || stats.elapsedTime == 0) return;
  for (int i = 0; i < count; ++i) {
    const MultiPVEntry& e = multiPVEntries[i];
    // An entry left from another depth is skipped, so the lines of a block share one depth.
    if (e.depth != static_cast<unsigned>(stats.depth)) continue;
    uciOut(e.depth, e.score, e.time, e.nodes, e.tbHits, e.hashUse, e.pv, i + 1);
  }
}
