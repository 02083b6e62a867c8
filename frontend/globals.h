#pragma once
// The front end's global state, in namespace frontend: the game in play, the
// records of the engine's searches, the queue of commands that arrived during
// a search, the mode flags, the clocks and the pondering state. The main
// thread changes them between searches; during a search only the command
// callback does, on a search thread, while the main thread waits inside the
// search. Read by the dispatcher, the search driver, pondering, the UCI
// handlers, the game-side commands and the test mode.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/chess.h"
#include "book/bookinfo.h"
#include "search/stats.h"

class Log;
class MoveArray;
class ECO;
class SearchController;

inline constexpr const char* kEngineName = "Tovrel ";
inline constexpr const char* kEngineVersion = "10.2 KV";
inline constexpr int kMaxMultiPV = 10;
inline constexpr int kNoLastScore = 10000;

// One line of a multi-PV iteration, kept until every line of it has arrived.
struct MultiPVEntry {
  unsigned depth = 0;
  int score = 0;
  uint64_t time = 0;
  uint64_t nodes = 0;
  int tbHits = 0;
  uint64_t hashUse = 0;
  std::string pv;

  MultiPVEntry() = default;
  explicit MultiPVEntry(const Statistics& stats);
};

namespace frontend {

// The state of the game in play; "new" starts it over with one assignment.
// The clocks, the level and the modes of the session outlive a "new"; the
// search records below are cleared by "new" with Statistics::clear, which
// keeps their display value.
struct GameState {
  int computerPlaysWhite = 0;
  int forceMode = 0;
  int gameEnd = 0;
  int testMode = 0;
  int computerOpponent = 0;
  Move lastMove = NullMove;
  std::string lastMoveImage;
  Move predictedReply = NullMove;
  int ponderingCount = 0;
  int ponderDone = 0;
  std::string setboardFen;
};

extern GameState game;

extern Statistics mainStats;
extern Statistics ponderStats;
extern Statistics lastStats;
// Unbounded: a dropped "stop" or "quit" would hang the interface.
extern std::deque<std::string> pendingCommands;
// The book-move record of the engine's last move.
extern Book_Info bookInfo;
extern std::string icsSite;
extern MultiPVEntry multiPVEntries[kMaxMultiPV];

// The program's directory with its trailing '/'.
extern std::string programPath;
extern std::unique_ptr<MoveArray> gameMoves;
extern std::unique_ptr<Log> theLog;
extern std::unique_ptr<ECO> ecoClassifier;
// The board of the command loop; main owns it.
extern Board* mainBoard;
extern std::unique_ptr<SearchController> controller;
extern std::string gamePath;
extern int delayedInitCount;

// Modes of the session.
extern int doTrace;
extern int icsMode;
extern int uciMode;
extern int verbose;
extern int analyzeMode;
extern int easyMode;
extern int postMode;
extern int protoverCount;

// Clocks, level and opponent.
extern int searchType;  // SearchController::FixedDepth, TimedSearch or FixedTime
extern int searchDepth;
extern int fixedTime;
extern int levelMoves;
extern int levelMinutes;
// The base time of "level" in seconds (MIN:SEC), for the PGN TimeControl tag.
extern int levelSeconds;
extern int increment;
extern int movesToGo;
extern int computerTime;
extern int opponentTime;
extern int computerRating;
extern int opponentRating;
extern std::string opponentName;
extern int lastTimeTarget;
extern int lastScore;

// Pondering.
extern Move ponderMove;
extern std::unique_ptr<Board> ponderBoard;
extern int uciStopSeen;
extern int uciPonderhitSeen;

}  // namespace frontend

// Sets up the tables, the log and the move list; false when the bitbases
// are missing.
bool init_globals();
void cleanup_globals();
// Opens the tablebases, the book and the position-learning file.
void delayed_init();
// The delayed start as the commands run it: once per run, with the message
// about the tablebases found.
void run_delayed_init();
// A file of the program's directory.
std::string program_directory_file(const char* name);
