#pragma once
// SearchController: the front end's handle on the search. One is built at
// start-up and lives for the run (the "eval" command makes a short-lived
// second one). It owns the thread pool and through it the RootSearch and the
// workers' searches, keeps the transposition table's settings and the
// contempt, holds the callbacks through which a search talks to the front
// end and reads the game it plays in, and polls standard input while a
// search runs.

#include <mutex>

#include "board/board.h"
#include "search/relaxed.h"
#include "search/searchoptions.h"
#include "search/stats.h"

class RootSearch;
class ThreadPool;

// Talk levels: how much a search writes while it runs. Status writes a line
// per root pass, debug the "(debug)" trace lines; the ponder level, set while
// pondering, writes what silent writes.
inline constexpr int kTalkSilent = 0;
inline constexpr int kTalkStatus = 1;
inline constexpr int kTalkPonder = 2;
inline constexpr int kTalkDebug = 3;

namespace platform {
class Input;
}

class SearchController {
 public:
  // Receives a line read during a search; sets *terminate to stop it.
  using CommandCallback = void (*)(const char* line, int* terminate);
  // Called after each reported root pass.
  using PostCallback = void (*)(const Statistics& stats);
  // Asked after each root pass; non-zero stops the search.
  using TerminateCallback = int (*)(const Statistics& stats);
  // The game's last move; NullMove when none was played.
  using LastMoveCallback = Move (*)();
  // The score logged with the engine's previous move when that move was
  // searched, not taken from the book; false otherwise.
  using PreviousScoreCallback = bool (*)(int& score);

  // Search types.
  static constexpr int FixedDepth = 0;
  static constexpr int TimedSearch = 1;
  static constexpr int FixedTime = 2;

  // A fixed-time search with a target of at least OpenEndedTime (ponder,
  // analysis, UCI infinite) runs until it is told to stop, or that long.
  // UnlimitedTime is the target of analysis and of UCI "go infinite".
  static constexpr int OpenEndedTime = 99999;
  static constexpr int UnlimitedTime = 999999;

  static constexpr int MaterialLevels = 32;

  // Reads its settings from options, which must outlive it.
  explicit SearchController(const SearchOptions& options);
  virtual ~SearchController();
  SearchController(const SearchController&) = delete;
  SearchController& operator=(const SearchController&) = delete;

  // Applies search.hash_table_size to the transposition table and fills the
  // split-depth table. Run again after the UCI "Hash" option.
  void init();

  void register_command_function(CommandCallback callback) { commandCallback = callback; }
  PostCallback register_post_function(PostCallback callback);
  TerminateCallback register_terminate_function(TerminateCallback callback);
  // Unset, the search plays outside a game: no last move, no previous score.
  void register_game_functions(LastMoveCallback moveOfGame, PreviousScoreCallback scoreOfGame) {
    lastMoveCallback = moveOfGame;
    previousScoreCallback = scoreOfGame;
  }

  // Searches the board; returns the best move (NullMove when there is none).
  // Times in centiseconds; the ply limit counts plies.
  Move find_best_move(const Board& board, int searchType, int timeTarget, int extraTime,
                      int plyLimit, int background, int isUCI, Statistics& stats, int talkLevel);
  // The same with root moves left out of the search (at most 10 are kept).
  Move find_best_move(const Board& board, int searchType, int timeTarget, int extraTime,
                      int plyLimit, int background, int isUCI, Statistics& stats, int talkLevel,
                      const Move* excludedMoves, int excludedCount);

  RootSearch* getRootSearch() const { return rootSearch; }
  ThreadPool* getThreadPool() const { return pool; }

  // Turns the running search into a timed one (a ponder hit).
  void set_time_limit(int timeTarget, int extraTime);
  // Takes the running search out of the background (a ponder hit).
  void set_background();

  void setRatingDiff(int difference);
  void set_talk_level(int level) { talkLevel = level; }
  int get_talk_level() const { return talkLevel; }
  int isUCI() const { return uci; }

  // Empties every search's caches and the transposition table.
  void clearHashTables();

  // The draw value for the engine's side in the position (defined with the
  // node search's draw score).
  int draw_score(const Board& board, ColorType side) const;

  // Polls standard input: hands the lines that arrived to the command
  // callback; 1 when the callback asked to stop the search.
  int check_input(const Board& board);
  // Whether the end of input (or of output) hands "quit" to every search;
  // when off only to those that would otherwise never end. Off while the
  // test mode reads its positions from a file after the input has ended.
  void set_input_end_stops(bool stops) { inputEndStops = stops; }

  // The score logged with the engine's previous move when that move was
  // searched (not from the book). Read under the input lock: a ponder hit
  // appends to the game log from the command callback.
  bool previous_move_score(int& score);
  // The game's last move, from the game callback; NullMove without one.
  Move last_game_move() const;

  const SearchOptions& searchOptions;
  CommandCallback commandCallback = nullptr;
  PostCallback postCallback = nullptr;
  TerminateCallback terminateCallback = nullptr;
  LastMoveCallback lastMoveCallback = nullptr;
  PreviousScoreCallback previousScoreCallback = nullptr;
  RootSearch* rootSearch = nullptr;
  int hashAge = 0;
  int keepExcludedMoves = 0;
  int hashTableEnabled = 0;
  int hashTableSize = 0;
  int ratingDiff = 0;
  int contempt = 0;
  int splitDepths[MaterialLevels] = {};

 private:
  void reinit();
  void fill_split_depths();
  // Hands one line to the command callback; true when it asked to stop.
  bool hand_over(const char* line);
  // A move typed without its line feed is handed over at once.
  int hand_over_move(const Board& board, platform::Input& input);
  // End of input or output: the search is told to quit.
  int end_of_input();
  // A search that would otherwise run until told to stop.
  bool open_ended() const;

  Relaxed<int> uci = 0;
  Relaxed<int> talkLevel = 0;
  bool quitHandedOver = false;
  bool inputEndStops = true;
  std::mutex inputLock;
  ThreadPool* pool = nullptr;
};

// Whether the text looks like a move in the position: coordinates, castling
// or a move the SAN reader finds.
bool is_move(const Board& board, const char* text);
