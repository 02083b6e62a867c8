/*
 * Holds the state shared by the front end and controls its lifetime. init_globals builds the
 * tables, the move list and the log at startup. run_delayed_init opens the tablebases and books
 * later, so that options set in between still count. cleanup_globals releases the books and the
 * game records at the end.
 */
#include "frontend/globals.h"

#include "board/tables.h"
#include "book/book.h"
#include "book/posnbook.h"
#include "eval/bitprobe.h"
#include "eval/scoring.h"
#include "frontend/bookmoves.h"
#include "frontend/eco.h"
#include "frontend/learning.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "frontend/options.h"
#include "platform/console.h"
#include "platform/datapath.h"
#include "search/searchc.h"
#include "tablebases/tbprobe.h"

MultiPVEntry::MultiPVEntry(const Statistics& stats)
    : depth(stats.depth),
      score(stats.value),
      time(stats.elapsedTime),
      nodes(stats.nodes),
      tbHits(stats.tbHits),
      hashUse(stats.hashEntriesUsed),
      pv(stats.bestLineImage) {}

namespace frontend {

GameState game;

Statistics mainStats;
Statistics ponderStats;
Statistics lastStats;
std::deque<std::string> pendingCommands;
Book_Info bookInfo;
std::string icsSite;
MultiPVEntry multiPVEntries[kMaxMultiPV];

std::string programPath;
std::unique_ptr<MoveArray> gameMoves;
std::unique_ptr<Log> theLog;
std::unique_ptr<ECO> ecoClassifier;
// A plain pointer that cleanup_globals does not delete; the board belongs to whoever sets it.
Board* mainBoard = nullptr;
std::unique_ptr<SearchController> controller;
std::string gamePath;
int delayedInitCount = 0;

int doTrace = 0;
int icsMode = 0;
int uciMode = 0;
int verbose = 0;
int analyzeMode = 0;
int easyMode = 0;
int postMode = 0;
int protoverCount = 0;

int searchType = SearchController::TimedSearch;
int searchDepth = 0;
int fixedTime = 0;
int levelMoves = 40;
int levelMinutes = 5;
// The same period as levelMinutes in seconds: 5 * 60 = 300.
int levelSeconds = 300;
int increment = 0;
int movesToGo = -1;
int computerTime = 0;
int opponentTime = 0;
int computerRating = 0;
int opponentRating = 0;
std::string opponentName;
int lastTimeTarget = 0;
// Until a search score replaces this marker, accept_draw declines every offer.
int lastScore = kNoLastScore;

Move ponderMove = NullMove;
std::unique_ptr<Board> ponderBoard;
int uciStopSeen = 0;
int uciPonderhitSeen = 0;

}  // namespace frontend

using namespace frontend;

// Joins the two texts without adding a separator, so programPath must already end with one.
std::string program_directory_file(const char* name) { return programPath + name; }

bool init_globals() {
  init_board_tables();
  programPath = platform::programDirectory();
  gameMoves = std::make_unique<MoveArray>();
  theLog = std::make_unique<Log>();
  theLog->clear();
  theLog->write_header();
  Scoring::init();
  if (!initBitbase()) {
    console::writeError("Error: can't start chess engine, missing bitbase files");
    // The move list and log already exist at this point and remain until cleanup_globals.
    return false;
  }
  return true;
}

void cleanup_globals() {
  // The book goes before the position book.
  delete theBook;
  // Clearing the pointer makes a second cleanup delete nothing.
  theBook = nullptr;
  delete thePositionBook;
  thePositionBook = nullptr;
  ponderBoard.reset();
  gameMoves.reset();
  theLog.reset();
}

void delayed_init() {
  if (options.search.use_tablebases) {
    if (options.search.tablebase_location.empty()) {
      // The default is written back to the options, so the message in run_delayed_init names the
      // directory actually used.
      options.search.tablebase_location = program_directory_file("TB");
    }
    // "Threads" may raise the thread count later, up to the limit.
    tablebaseMen = initTB(options.search.tablebase_location.c_str(), options.search.tb_cache_size,
                          kMaxSearchThreads);
  }
  if (options.book.book_enabled) theBook = new Book();
  thePositionBook = make_position_book();
  // Comes last because both books must have been set up; theBook stays unset when the book option
  // is off.
  connect_position_book();
}

void run_delayed_init() {
  // Only the first call does the work, so changing the tablebase or book options afterwards has no
  // effect through this path.
  if (delayedInitCount != 0) return;
  delayed_init();
  ++delayedInitCount;
  if (tablebaseMen > 0) {
    console::ErrorLine() << "found " << tablebaseMen << "-man tablebases in directory "
                         << options.search.tablebase_location;
  }
}
