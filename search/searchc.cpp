/*
 * Sets up the search, starts it and lets console input interrupt it. Construction builds the
 * thread pool, sizes the transposition table and fills the split-depth table; find_best_move then
 * resets the per-search state and passes the board to the RootSearch. While that runs, check_input
 * drains standard input under a lock and hands lines, moves without a line feed and a final quit
 * to the command callback, whose terminate flag decides the return value. That callback must be
 * registered before input is polled, as hand_over calls it unconditionally.
 */
#include "search/searchc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "board/notation.h"
#include "platform/console.h"
#include "platform/input.h"
#include "search/hash.h"
#include "search/rootsearch.h"
#include "search/threadp.h"

namespace {

constexpr int MaxHashAge = 3;
// Rating differences within this band give no contempt; beyond it the
// contempt grows by a pawn per hundred rating points, up to one pawn.
constexpr int ContemptFreeBand = 100;
constexpr int RatingPointsPerPawn = 100;
constexpr int MaxContempt = PAWN_VALUE;
constexpr char UserMove[] = "usermove";
constexpr size_t UserMoveArgument = 9;  // where the move follows "usermove "
// Least depth of a split by the material level of the side to move: deep
// with little material left, where the tablebases and the endgame decide.
constexpr int LowMaterialLevel = 6;
constexpr int MiddleMaterialLevel = 8;
// In twelfths of a ply: 126 is ten and a half plies, 90 is seven and a half.
constexpr int LowMaterialSplitDepth = 126;
constexpr int MiddleMaterialSplitDepth = 90;
// 4 plies, not 6: with 6 the workers of a 4-thread search sat idle a third
// of the time waiting for a node deep enough to split; with 4 that halves
// and the time to depth drops by about a tenth despite the extra nodes.
constexpr int SplitDepth = 48;

// A text shorter than the prefix is no error: substr clamps the length and the comparison fails.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool coordinate_form(const char* text) {
  // The cast matters: the ctype functions are undefined for negative char values other than EOF.
  auto is = [](char c, int (*test)(int)) { return test(static_cast<unsigned char>(c)) != 0; };
  return is(text[0], isalpha) && is(text[1], isdigit) && is(text[2], isalpha) &&
         is(text[3], isdigit);
}

}  // namespace

SearchController::SearchController(const SearchOptions& options)
    : searchOptions(options), hashTableSize(options.hash_table_size) {
  // The pool has to come first: rootSearch is null until it is built, and is dereferenced just
  // below.
  pool = new ThreadPool(this, options.ncpus);
  ThreadInfo* mainThread = pool->mainThread();
  mainThread->state = ThreadInfo::Busy;
  mainThread->splitNode = rootSearch->getNode();
  init();
}

SearchController::~SearchController() {
  delete rootSearch;
  delete pool;
}

void SearchController::init() {
  const int size = searchOptions.hash_table_size;
  hashTableEnabled = size > 0;
  // The constructor presets hashTableSize to the option's value, so the first run frees nothing; a
  // later run with another size drops the old table before allocating.
  if (size != hashTableSize) reinit();
  if (hashTableEnabled) {
    // The size counts units of 1000 bytes. The product is taken in 64 bits because an int would
    // overflow from a size of 2147484 on.
    const int64_t entries = int64_t{size} * 1000 / int64_t{sizeof(Hash_Entry)};
    if (initHash(entries)) {
      hashTableSize = size;
    } else {
      // A failed allocation leaves the search to run without a table; hashTableSize keeps its
      // former value.
      hashTableEnabled = 0;
    }
  }
  fill_split_depths();
}

void SearchController::fill_split_depths() {
  for (int level = 0; level < MaterialLevels; ++level) {
    // Levels 0 to 6 get 126, 7 and 8 get 90, and 9 to 31 get 48.
    splitDepths[level] = level <= LowMaterialLevel      ? LowMaterialSplitDepth
                         : level <= MiddleMaterialLevel ? MiddleMaterialSplitDepth
                                                        : SplitDepth;
  }
}

void SearchController::reinit() { freeHash(); }

SearchController::PostCallback SearchController::register_post_function(PostCallback callback) {
  PostCallback previous = postCallback;
  postCallback = callback;
  return previous;
}

SearchController::TerminateCallback SearchController::register_terminate_function(
    TerminateCallback callback) {
  TerminateCallback previous = terminateCallback;
  terminateCallback = callback;
  return previous;
}

Move SearchController::find_best_move(const Board& board, int searchType, int timeTarget,
                                      int extraTime, int plyLimit, int background, int isUCI,
                                      Statistics& stats, int talk) {
  // Cleared here only: the overload below sets the flag for a non-empty list but leaves it alone
  // for an empty one.
  keepExcludedMoves = 0;
  return find_best_move(board, searchType, timeTarget, extraTime, plyLimit, background, isUCI,
                        stats, talk, nullptr, 0);
}

Move SearchController::find_best_move(const Board& board, int searchType, int timeTarget,
                                      int extraTime, int plyLimit, int background, int isUCI,
                                      Statistics& stats, int talk, const Move* excludedMoves,
                                      int excludedCount) {
  uci = isUCI;
  if (excludedCount != 0) keepExcludedMoves = 1;
  // Cycles through 0, 1 and 2, so the first search runs with age 1 and the fourth with age 1
  // again.
  hashAge = (hashAge + 1) % MaxHashAge;
  // Rearms end_of_input, which hands over quit at most once per search.
  quitHandedOver = false;
  // Without workers no other thread meets this search in the table.
  const TableUse tableUse(pool->count() == 1);
  // tableUse is destroyed only after the return expression below is evaluated, so it covers the
  // whole search.
  rootSearch->init(board);
  return rootSearch->findBestMove(searchType, timeTarget, extraTime, plyLimit, background, &stats,
                                  talk, excludedMoves, excludedCount);
}

void SearchController::set_time_limit(int timeTarget, int extraTime) {
  rootSearch->set_time_limit(timeTarget, extraTime);
}

void SearchController::set_background() { rootSearch->set_background(); }

void SearchController::setRatingDiff(int difference) {
  ratingDiff = difference;
  if (difference < -ContemptFreeBand) {
    // Multiplying before dividing keeps fractions of a pawn: -150 gives minus half a pawn, -200 a
    // full one, and anything lower is capped there.
    contempt =
        std::max(PAWN_VALUE * (difference + ContemptFreeBand) / RatingPointsPerPawn, -MaxContempt);
  } else if (difference > ContemptFreeBand) {
    contempt =
        std::min(PAWN_VALUE * (difference - ContemptFreeBand) / RatingPointsPerPawn, MaxContempt);
  } else {
    contempt = 0;
  }
}

int SearchController::draw_score(const Board& board, ColorType side) const {
  if (ratingDiff == 0) return 0;
  // The sign follows the side to move: with a contempt of 50 the result is 50 when side is to move
  // and -50 when its opponent is.
  return board.Side() == side ? contempt : -contempt;
}

void SearchController::clearHashTables() {
  for (int i = 0; i < pool->count(); ++i) {
    Search* search = pool->thread(i)->work;
    // Threads without a search, and searches whose caches were never allocated, are passed over.
    if (search != nullptr && search->ready()) search->clearHashTables();
  }
  clearHash();
}

bool SearchController::previous_move_score(int& score) {
  // check_input holds this non-recursive mutex while the command callback runs, so the callback
  // must not call this method or check_input on the same thread.
  std::lock_guard<std::mutex> guard(inputLock);
  return previousScoreCallback != nullptr && previousScoreCallback(score);
}

Move SearchController::last_game_move() const {
  return lastMoveCallback != nullptr ? lastMoveCallback() : NullMove;
}

int SearchController::check_input(const Board& board) {
  std::lock_guard<std::mutex> guard(inputLock);
  if (console::outputFailed()) return end_of_input();
  platform::Input& input = platform::standardInput();
  std::string line;
  // Lines are handed over in order until one asks to stop, which ends the poll at once, or until
  // no complete line is left and the unfinished one is examined.
  while (true) {
    const platform::Input::PollResult result = input.pollLine(line);
    const size_t arrived = input.takeArrived();
    if (arrived > 0 && talkLevel == kTalkDebug) {
      console::Line() << "(debug) got console input nchar=" << arrived;
    }
    switch (result) {
      case platform::Input::PollResult::Line:
        if (hand_over(line.c_str())) return 1;
        break;
      case platform::Input::PollResult::Nothing:
        return hand_over_move(board, input);
      case platform::Input::PollResult::EndOfInput:
        return end_of_input();
    }
  }
}

int SearchController::hand_over_move(const Board& board, platform::Input& input) {
  std::string text(input.partialLine());
  if (text.empty()) return 0;
  // Accepts a bare move or one after the usermove prefix; the size test ensures that at least one
  // character follows the space.
  bool move = is_move(board, text.c_str()) ||
              (starts_with(text, UserMove) && text.size() > UserMoveArgument &&
               is_move(board, text.c_str() + UserMoveArgument));
  if (!move) return 0;
  if (talkLevel == kTalkDebug) console::Line() << "(debug) got move w/o <CR>: " << text;
  return hand_over(input.takePartialLine().c_str());
}

bool SearchController::hand_over(const char* line) {
  int terminate = 0;
  commandCallback(line, &terminate);
  if (terminate != 0 && talkLevel == kTalkDebug) console::writeLine("(debug) terminating");
  return terminate != 0;
}

int SearchController::end_of_input() {
  // With inputEndStops off, a search that ends by itself is left to finish. The flag is set before
  // the callback runs, so later polls return 0 even if quit did not stop the search.
  if (quitHandedOver || (!inputEndStops && !open_ended())) return 0;
  quitHandedOver = true;
  return hand_over("quit");
}

bool SearchController::open_ended() const {
  // The target is in centiseconds, so the threshold is about 1000 seconds. A TimedSearch never
  // counts by its target, however large.
  return rootSearch->is_background_search() ||
         (rootSearch->searchType == FixedTime && rootSearch->timeTarget >= OpenEndedTime);
}

bool is_move(const Board& board, const char* text) {
  // Only the pattern letter, digit, letter, digit is tested, not legality or board range: z9z9
  // passes, and so does any text after the first four characters.
  if (std::strlen(text) >= 4 && coordinate_form(text)) return true;
  if (starts_with(text, "o-o") || starts_with(text, "O-O")) return true;
  return !IsNull(Notation::Value(board, board.Side(), text));
}
