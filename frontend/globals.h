#pragma once
// The front end's global state: the records of the engine's searches, the
// queue of commands that arrived during a search, the mode flags, the clocks
// and the pondering state. The main thread changes them between searches;
// during a search only the command callback does, on a search thread, while
// the main thread waits inside the search. Read by the dispatcher, the search
// driver, pondering, the UCI handlers, the game-side commands and the test mode.

#include <cstdint>
#include <deque>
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
extern MoveArray* gameMoves;
extern Log* theLog;
extern ECO* ecoClassifier;
extern Board* mainBoard;
extern SearchController* controller;
extern std::string gamePath;
extern int delayedInitCount;

// Mode and game state.
extern int doTrace;
extern int icsMode;
extern int uciMode;
extern int verbose;
extern int testMode;
extern int forceMode;
extern int analyzeMode;
extern int easyMode;
extern int postMode;
extern int gameEnd;
extern int computerPlaysWhite;
extern int computerOpponent;
extern int protoverCount;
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
extern Move lastMove;
extern std::string lastMoveImage;
extern std::string setboardFen;

// Pondering.
extern Move ponderMove;
extern Move predictedReply;
extern Board* ponderBoard;
extern int ponderingCount;
extern int ponderDone;
extern int uciStopSeen;
extern int uciPonderhitSeen;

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
