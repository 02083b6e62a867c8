#pragma once
// Commands during a search, the queue of commands that wait for its end,
// pondering on the opponent's expected reply, and xboard's analysis mode.
// check_command runs on a search thread under the controller's input lock
// while the main thread waits in the search; everything else runs on the
// main thread.

#include <string>

#include "board/board.h"
#include "board/chess.h"
#include "search/stats.h"

class SearchController;

// Results of check_pending.
inline constexpr int kQueueReplayed = 0;
inline constexpr int kGameEndPending = 1;
inline constexpr int kMovePending = 2;
inline constexpr int kPositionPending = 3;
// Results of do_all_pending.
inline constexpr int kNewGameReplayed = 1;
inline constexpr int kQuitPending = 2;

// The command callback of the search controller.
void check_command(const char* text, int* stop);
// Installs the front end's callbacks in the controller.
void register_callbacks();

void add_pending(const std::string& text);
// Replays the whole queue; false when a replayed command ends the run.
bool do_pending(Board& board);
// Replays the queue up to the first move, game-ending command or command
// that changes the position (which cancels a reply not yet sent).
int check_pending(Board& board);
// check_pending before the engine's reply is sent: a "ping" and the commands
// behind it stay queued for after the move.
int check_pending_before_reply(Board& board);
// Replays the queue; kQuitPending at "quit", kNewGameReplayed after "new".
int do_all_pending(Board& board);

// Whether a "quit" or "end" waits in the queue.
bool quit_pending();
// Whether a command that changes the position waits in the queue.
bool position_change_pending();

// Held around a search: the commands still queued reach the search's input
// poll as if they had just arrived (a "stop" or "quit" queued behind a
// replayed "go" stops it); those the poll did not reach are queued again.
class QueuedInput {
 public:
  QueuedInput();
  ~QueuedInput();
  QueuedInput(const QueuedInput&) = delete;
  QueuedInput& operator=(const QueuedInput&) = delete;
};

// One ponder search on the predicted reply (xboard) or on the position set
// by "position" (UCI).
void ponder(Board& board, Move move, Move predicted, bool uci);
// The xboard ponder loop that follows the engine's move.
void ponder_loop(Board& board, Move move);
// The analysis loop: searches until a command ends it.
void analyze(Board& board);
// One analysis search.
Move analyze(SearchController* ctl, Board& board, Statistics& stats);
// The time target for a ponder search that has become the real one.
void set_ponder_hit_time_limit();
