#pragma once
// RootSearch: the Search of the main thread with the state of the whole
// search added. It turns a position and a set of limits into a best move:
// iterative deepening with aspiration windows over the root move list, the
// statistics of each pass, the time control's checks and the stop of all
// threads. Made by the thread pool for thread 0; driven by the controller.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "board/history.h"
#include "search/relaxed.h"
#include "search/search.h"
#include "search/stats.h"

class Root_Move_Generator;
struct ScoringCounters;

// The root search's rules in numbers, shared with the tests.
namespace root_rules {

// Half the width of the first window of a pass around the previous score.
inline constexpr int AspirationWidth = 32;
// A fail high re-searches from at most this score.
inline constexpr int HighestFailHighAlpha = 9936;
// Mated within this score (eight plies) the engine resigns.
inline constexpr int MatedSoonScore = -9992;
// The time-check interval is scale x nodes / (divisor x elapsed) at the
// speed measured so far: a check about every 14 centiseconds, or every 6 in
// a background search, which must answer its input sooner.
inline constexpr int ForegroundIntervalScale = 500;
inline constexpr int BackgroundIntervalScale = 200;
inline constexpr int IntervalDivisor = 36;

// The aspiration window of one principal-variation line and its re-search
// rules: a fail high opens the window upward, a fail low downward, and a
// fail low after a fail high opens it fully. The first pass, without a
// score to centre on, gets the full window.
struct Window {
  explicit Window(int around);
  // Widens the window after a pass that returned value; false when the pass
  // stands (inside the window, or nothing wider to try).
  bool widen(int value);

  int alpha;
  int beta;
  int failHighs = 0;
  int failLows = 0;
};

// Extra time and the easy move of a search on the clock.
inline constexpr int ExtensionScoreRange = 319;
inline constexpr int ExtensionScoreDrop = 21;
inline constexpr int EasyMoveScoreDrop = 16;
inline constexpr int EasyMoveIteration = 5;
inline constexpr int EasyMoveMinTarget = 300;

// What the time check weighs on the clock: the target, the time used, the
// score now and the score logged with the engine's previous searched move.
struct ClockState {
  int64_t target;
  int64_t elapsed;
  int value;
  int previousScore;
};

// The extension is granted once a search past half its target scores clearly
// worse than the previous move did, in a balanced position.
bool extension_due(const ClockState& clock, int64_t extraTime);
// An early stop for a recapture that stayed best from the sixth iteration on.
bool easy_move_due(const ClockState& clock, int recapture, int iteration, bool bestIsCandidate,
                   Move candidate);

// A score in hundredths of a pawn, truncated toward zero.
int hundredths(int score);
// The resign rule for the score shown (threshold in hundredths of a pawn).
bool resigns(int displayValue, int threshold);
// Nodes between time checks at the speed measured so far.
int time_check_interval(bool background, uint64_t nodes, int64_t elapsed);

}  // namespace root_rules

class RootSearch : public Search {
 public:
  // Root moves left out of a pass: the caller's and, in multi-PV mode, the
  // best moves of the earlier lines. Also the most multi-PV lines searched.
  static constexpr int MaxExcluded = 10;
  // Last iteration of any search: the node stack and the per-iteration
  // tables hold 64 entries.
  static constexpr int MaxIteration = kMaxPly - 1;

  explicit RootSearch(SearchController* controller);
  ~RootSearch() override;

  // Prepares a new search of the board.
  void init(const Board& position);
  Move findBestMove(int type, int64_t target, int64_t extra, int limit, int isBackground,
                    Statistics* statistics, int talk, const Move* excluded, int excludedCount);

  // Makes the running search a timed one with a new target.
  void set_time_limit(int64_t target, int64_t extra);
  // Ends background mode and reports the current result.
  void set_background();

  int was_terminated() const { return stopFlag; }
  int is_background_search() const { return background; }

  // The time control's check; 1 when the search must stop.
  int check_time(const Board& position, int, int, int iter);
  // Stops the whole search at once.
  void terminate_now();
  // History update of the quiet moves searched at a node.
  void update_history(NodeInfo* n, Move best, int cutoff, int depth, ColorType side);

  // Shared with the node search and the worker threads.
  Statistics* stats = nullptr;
  Relaxed<int> nodeCounter = 0;
  Relaxed<int> iteration = 0;
  int nullMoveReduction = 0;
  ColorType rootSide = White;
  SearchContext context;

  // Limits of the running search; a ponder hit changes them mid-search.
  Relaxed<int> searchType = 0;
  Relaxed<int64_t> timeTarget = 0;
  Relaxed<int64_t> extraTime = 0;

  // A root split's worker reports its fail high this way too.
  void print_lower_bound(int value) const;

 private:
  int talk_level() const;
  // A trace line written at talk level 3 only.
  void debug(const char* text) const;
  void set_limits(int type, int64_t target, int64_t extra, int limit, int isBackground,
                  Statistics* statistics, int talk, const Move* excluded, int count);
  bool root_is_draw(const Board& position) const;
  void use_root_moves(Root_Move_Generator& generator);
  void apply_resign_rule();
  void clear_evaluation_counters();
  ScoringCounters evaluation_counters() const;

  void iterate();
  // Principal-variation lines of each iteration: the multi-PV count, at most
  // one per root move.
  int line_count() const;
  void probe_root_tablebase(const Board& position, int& value, int& tablebaseHit);
  // One principal-variation line of an iteration with its re-searches; false
  // when the iteration must end (a mate or tablebase stop).
  bool search_line(const Board& position, int index, int& value, int tablebaseHit);
  // The stop tests after a pass; true when the root is mated or stalemated.
  bool stop_tests(const Board& position);
  bool final_stops(const Board& position, int value, int tablebaseHit);

  int ply0_search(int alpha, int beta, int depth, const Move* excluded, int count, int index);
  void mark_excluded(const Move* excluded, int count);
  void mark_losing(Move move);
  NodeInfo* prepare_root_node(int alpha, int beta, int depth);
  int search_root_move(NodeInfo* rootNode, int depth);
  int no_move_score(bool inCheck, int alpha, int beta);
  void print_current_move(Move move, int number);

  void update_stats(int value, int alpha, int beta, int index);
  // The first line's result is kept, and reported at the end of a multi-PV
  // search in place of the last line searched.
  void keep_first_line();
  void report_first_line();
  // Centiseconds since the search started.
  int64_t elapsed_now() const;
  size_t write_best_line(Board& position, const NodeInfo* rootNode);
  bool line_ends_in_draw(const Board& position) const;
  void add_ponder_move(const Board& position, int moveIndex, size_t& length);
  void showStatus(const Board& position, Move best, int failedLow, int failedHigh);
  void print_status_line(const Board& position, Move best, int failedLow, int failedHigh) const;
  static std::string move_image(Move move);

  // Extension and easy move of a search on the clock; true when it stops.
  bool clock_decisions(int64_t elapsed, int iter);
  void print_progress(int64_t now);

  // The result fields of the first line's last pass with a line of moves.
  struct LineResult {
    int value = 0;
    int displayValue = 0;
    int depth = 0;
    Move bestLine[Statistics::MaxLine];
    char bestLineImage[Statistics::LineImageSize] = {};
  };

  Move excludedMoves[MaxExcluded];
  int excludedCount = 0;
  int callerExcludedCount = 0;
  int easyRecapture = 0;
  Move easyMove = NullMove;
  Move firstLineBest = NullMove;  // best move of the first principal variation
  LineResult firstLine;
  int rootMoveCount = 0;
  Move rootMoves[MaxMoves];
  int64_t startTime = 0;
  Relaxed<int> timeControlState = 0;
  Relaxed<int64_t> lastInfoTime = 0;
  int plyLimit = 0;
  Relaxed<int> background = 0;
  Relaxed<int> stopFlag = 0;
  Relaxed<int> timeUp = 0;
  Board rootBoard;
  int rootState = NoState;
  Root_Move_Generator* rootMoveGenerator = nullptr;
  std::mutex historyLock;
};
