/*
 * Handles input that arrives while a search is running, and the searches made on the opponent's
 * time. check_command acts at once on what the running search can absorb, queues what must wait,
 * and sets *stop when the search has to give way. Afterwards the queue is replayed in order
 * through do_command, and the walking functions halt at commands their caller must handle itself.
 * A ponder result becomes the engine's reply only when game.ponderDone is set and ponderMove is
 * not null: ponder() clears both, a ponder hit sets the flag and the search supplies the move.
 */
#include "frontend/ponder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "board/notation.h"
#include "frontend/bookmoves.h"
#include "frontend/cmdtext.h"
#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "frontend/options.h"
#include "frontend/position.h"
#include "frontend/searchdrv.h"
#include "frontend/trace.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/input.h"
#include "search/searchc.h"

using namespace frontend;

namespace {

// Centiseconds; stands in for a target of zero or less, so a ponder hit always gives the search
// some time.
constexpr int kMinTimeTarget = 30;
// Centiseconds: ponder_loop goes on only while the last time target was at least one second.
constexpr int kPonderMinTarget = 100;
constexpr int kPonderPlies = 99;
constexpr int kUnlimitedPlies = 9999;

// When the running ponder search started, in centiseconds.
int64_t ponderStart = 0;
// "isready" came during a search before the delayed start had run: it runs
// at the next replay, out of the search.
bool delayedStartWanted = false;

// The count alone is not enough: after a ponder hit the same search keeps running, but as the
// engine's own, and ponderDone tells the two apart.
bool pondering_now() { return game.ponderingCount > 0 && !game.ponderDone; }

// The command is queued as well as stopping the search, because the code that runs after the
// search finds its reason to act in the queue.
void stop_for(const char* text, int* stop) {
  add_pending(text);
  *stop = 1;
}

void uci_ponderhit() {
  ++uciPonderhitSeen;
  game.ponderDone = 1;
  // The hit can come at two moments. If the search still runs, it gets a time limit and its result
  // is sent later; if it has already ended, its move has been waiting in ponderMove and goes out
  // now.
  if (game.ponderingCount > 0) {
    set_ponder_hit_time_limit();
  } else if (!IsNull(ponderMove)) {
    uciOut(ponderStats);
    send_move(*mainBoard, ponderMove, ponderStats);
    // Cleared so that the same result cannot be sent a second time.
    ponderMove = NullMove;
  }
  // ponder_search starts its search silent unless tracing is on; from here on its output is
  // wanted.
  controller->set_talk_level(kTalkPonder);
  controller->set_background();
}

void uci_check_command(const char* text, int* stop) {
  if (exact(text, "stop")) {
    stop_for(text, stop);
    ++uciStopSeen;
  } else if (exact(text, "quit")) {
    stop_for(text, stop);
  } else if (exact(text, "ponderhit")) {
    uci_ponderhit();
  } else if (exact(text, "isready")) {
    // Answered at once and not queued, since UCI requires a reply to "isready" even in the middle
    // of a search.
    console::writeLine("readyok");
    if (delayedInitCount == 0) delayedStartWanted = true;
  } else {
    // Other commands wait for the end of the search without stopping it, as *stop stays 0.
    add_pending(text);
  }
}

void status_line() {
  // A search that began as a ponder keeps filling ponderStats after a hit, so the count decides
  // here and not ponderDone.
  const Statistics& stats = game.ponderingCount > 0 ? ponderStats : mainStats;
  console::Line() << "stat01: " << stats.elapsedTime << " " << stats.nodes << " " << stats.depth
                  << " " << stats.rootMovesLeft << " " << stats.rootMoves;
}

// A move that arrives during a search: a ponder hit turns the ponder search
// into the engine's search; anything else stops it and waits in the queue.
void move_during_search(const char* command, const char* text, bool announced, int* stop) {
  const std::string word = strip_move_number(text);
  trace("move text = ", word);
  if (word.size() > kMaxMoveText || !is_move(*mainBoard, word.c_str())) {
    // Only an explicit "usermove" earns an error line; a bare text that is no move may be any
    // unknown command and is dropped silently.
    if (announced) console::Line() << "Illegal move: " << text;
    return;
  }
  const Move move = text_to_move(*mainBoard, word.c_str());
  if (IsNull(move)) {
    console::Line() << "Illegal move: " << word;
    return;
  }
  game.lastMove = move;
  trace("predicted move = ", MoveImage(game.predictedReply),
        " last move = ", MoveImage(game.lastMove));
  // In force or analysis mode the engine owes no reply, so a move is not compared with the
  // prediction and simply stops the search.
  if (!game.forceMode && !analyzeMode && game.ponderingCount > 0) {
    if (MovesEqual(game.predictedReply, game.lastMove)) {
      trace("ponder ok");
      // The search runs on ponderBoard, where ponder() has already made this move; the game board
      // catches up here. The command is not queued and *stop stays 0, so the search goes on as the
      // engine's own.
      execute_move(*mainBoard, game.lastMove);
      game.ponderDone = 1;
      set_ponder_hit_time_limit();
      controller->set_talk_level(kTalkPonder);
      controller->set_background();
      return;
    }
    trace("ponder not ok");
    // With the flag clear, send_ponder_result refuses the result of this search; the queued move
    // is picked up by ponder_loop.
    game.ponderDone = 0;
  }
  stop_for(command, stop);
}

// Returns true when the text was consumed here. False tells check_command to try it as a move.
bool xboard_check_command(const char* text, int* stop) {
  if (exact(text, "quit") || exact(text, "end") || prefix(text, "test", 4)) {
    stop_for(text, stop);
    // Leaving analysis mode here keeps the analysis loop from starting another search.
    analyzeMode = 0;
  } else if (exact(text, "new") || exact(text, "remove") || exact(text, "undo") ||
             exact(text, "edit") || prefix(text, "setboard", 8) || exact(text, "analyze") ||
             exact(text, "go") || exact(text, "exit") || exact(text, "white") ||
             exact(text, "black") || exact(text, "playother")) {
    stop_for(text, stop);
  } else if (exact(text, "?")) {
    // "?" asks for the move now: the search ends, and nothing is queued because nothing remains to
    // be done later.
    trace("terminating.");
    *stop = 1;
  } else if (prefix(text, "ping", 4)) {
    // While the opponent is to move the answer can go out at once. During the engine's own search
    // it is queued, so that "pong" follows the move.
    if (pondering_now()) {
      console::Line() << "pong " << command_argument(text, 5);
    } else {
      add_pending(text);
    }
  } else if (exact(text, "bk")) {
  } else if (exact(text, "resign") || prefix(text, "result", 6)) {
    stop_for(text, stop);
    // Set at once, not at replay, so that send_ponder_result already holds back a finished ponder
    // move.
    game.gameEnd = 1;
  } else if (exact(text, ".")) {
    status_line();
  } else if (prefix(text, "force", 5)) {
    // The flag is the whole effect, so the command is not queued; search() and send_ponder_result
    // test it once the search has ended.
    game.forceMode = 1;
    *stop = 1;
  } else if (settings_command(text, *mainBoard, false)) {
  } else {
    return false;
  }
  return true;
}

// One step of a replay: the oldest command leaves the queue and runs.
bool replay_oldest(Board& board, const char* label) {
  // Copied and removed before it runs: a replayed "go" starts a search, whose QueuedInput empties
  // the queue, and a reference to the front would not survive that.
  const std::string command = pendingCommands.front();
  pendingCommands.pop_front();
  trace(label, command);
  return do_command(command.c_str(), board);
}

bool ends_game(const std::string& command) {
  return starts_with(command, "result") || starts_with(command, "new") ||
         starts_with(command, "quit") || starts_with(command, "resign") || command == "end";
}

bool is_pending_move(const std::string& command, const Board& board) {
  // Anything behind "usermove" counts, even an illegal move; whoever takes it from the queue has
  // to check it.
  return starts_with(command, "usermove") || is_move(board, command.c_str());
}

bool changes_position(const std::string& command) {
  return command == "undo" || command == "remove" || command == "edit" ||
         starts_with(command, "setboard") ||
         (uciMode && (starts_with(command, "position") || command == "ucinewgame"));
}

bool is_quit(const std::string& command) {
  return starts_with(command, "quit") || command == "end";
}

// Replays the queue up to the first move, game-ending or position-changing
// command; with holdPing also up to the first "ping", which must be answered
// after the engine's move and so must everything sent behind it.
int walk_pending(Board& board, bool holdPing) {
  while (!pendingCommands.empty()) {
    // The reference is valid only until replay_oldest removes the entry, so all tests come first.
    // With a settings command, "usermove e2e4" and "ping 3" queued, the first is run and
    // kMovePending returned, with the move still at the front.
    const std::string& command = pendingCommands.front();
    // kQueueReplayed therefore does not imply an empty queue when holdPing is set.
    if (holdPing && starts_with(command, "ping")) return kQueueReplayed;
    if (ends_game(command)) {
      trace("game end signal in pending stack");
      return kGameEndPending;
    }
    if (is_pending_move(command, board)) {
      trace("move in pending stack");
      return kMovePending;
    }
    if (changes_position(command)) {
      trace("position change in pending stack");
      return kPositionPending;
    }
    replay_oldest(board, "pending command: ");
  }
  return kQueueReplayed;
}

// The background search of a ponder: on the game board under UCI (where
// "position" already holds the predicted reply), else on ponderBoard.
void ponder_search(Board& board, bool uci) {
  ++game.ponderingCount;
  // Taken before the search starts, because a ponder hit may arrive at any moment after that and
  // measures from here.
  ponderStart = platform::centiseconds();
  trace("starting to ponder");
  Board& position = uci ? board : *ponderBoard;
  const int talk = doTrace ? kTalkDebug : kTalkSilent;
  // Lives until the function returns, so commands the search did not read are back in the queue
  // when ponder_loop looks at it.
  const QueuedInput queued;
  if (searchType == SearchController::FixedDepth) {
    ponderMove = controller->find_best_move(position, SearchController::FixedDepth, 0, 0,
                                            searchDepth, true, uci, ponderStats, talk);
  } else {
    // No time limit yet: the search runs until it is stopped, completes its plies, or gets a limit
    // from set_ponder_hit_time_limit.
    ponderMove = controller->find_best_move(position, SearchController::FixedTime,
                                            SearchController::OpenEndedTime, 0, kPonderPlies, true,
                                            uci, ponderStats, talk);
  }
  --game.ponderingCount;
  trace("done pondering");
  trace("ponder move = ", MoveImage(ponderMove));
}

// Step 3 of the ponder loop: a ponder hit whose search produced the reply.
bool send_ponder_result(Board& board, Move& move) {
  if (!game.ponderDone || IsNull(ponderMove) || game.gameEnd || game.forceMode || analyzeMode)
    return false;
  trace("sending ponder move");
  // ponder_loop takes the next predicted reply from mainStats, so the statistics must move over
  // along with the move.
  mainStats = ponderStats;
  send_move(board, ponderMove, mainStats);
  post_output(mainStats);
  move = ponderMove;
  ponderMove = NullMove;
  game.predictedReply = NullMove;
  return true;
}

}  // namespace

void set_ponder_hit_time_limit() {
  // The depth ends such a search, with or without a hit.
  if (searchType == SearchController::FixedDepth) return;
  int target = searchType == SearchController::TimedSearch ? clock_time_target() : fixedTime;
  if (target <= 0) target = kMinTimeTarget;
  // Stored before the next step because calc_extra_time, called from capped_extra_time, works from
  // lastTimeTarget.
  lastTimeTarget = target;
  const int extra = capped_extra_time(target);
  trace("time_target = ", target);
  trace("xtra time = ", extra);
  // The search's clock started with the ponder search; the engine's own time
  // starts now.
  const int64_t pondered = platform::centiseconds() - ponderStart;
  // With a target of 300 and 800 centiseconds already pondered the limit becomes 1100, which
  // leaves 300 from now.
  controller->set_time_limit(target + static_cast<int>(pondered), extra);
}

void check_command(const char* text, int* stop) {
  trace("check_command: ", text);
  if (doTrace && uciMode) {
    theLog->write((std::string("check_command: ") + text).c_str());
    theLog->write_eol();
  }
  *stop = 0;
  if (uciMode) {
    uci_check_command(text, stop);
    return;
  }
  if (xboard_check_command(text, stop)) return;
  if (prefix(text, "usermove", 8)) {
    // The full text is passed for the queue and the part after "usermove " (nine characters) for
    // matching, so a replay sees the command as it was sent.
    move_during_search(text, command_argument(text, 9), true, stop);
  } else {
    move_during_search(text, text, false, stop);
  }
}

void register_callbacks() {
  controller->register_command_function(check_command);
  controller->register_post_function(post_output);
  controller->register_game_functions(last_game_move, previous_searched_score);
}

void add_pending(const std::string& text) {
  trace("adding to pending list ", text, ", list size=", pendingCommands.size());
  pendingCommands.push_back(text);
}

bool do_pending(Board& board) {
  // The flag is cleared as it is read, so one request runs the delayed start once.
  if (std::exchange(delayedStartWanted, false)) run_delayed_init();
  trace("in do_pending, list size=", pendingCommands.size());
  while (!pendingCommands.empty()) {
    if (!replay_oldest(board, "pending command: ")) {
      trace("still pending:");
      for (const auto& command : pendingCommands) trace(command);
      trace("out of do_pending, list size=", pendingCommands.size());
      return false;
    }
  }
  trace("out of do_pending, list size=", pendingCommands.size());
  return true;
}

int check_pending(Board& board) { return walk_pending(board, false); }

int check_pending_before_reply(Board& board) { return walk_pending(board, true); }

int do_all_pending(Board& board) {
  trace("in do_all_pending");
  int result = 0;
  while (!pendingCommands.empty()) {
    const std::string command = pendingCommands.front();
    // The quit command stays at the front for the caller, and everything behind it is left
    // unplayed.
    if (is_quit(command)) {
      trace("out of do_all_pending, list size=", pendingCommands.size());
      return kQuitPending;
    }
    replay_oldest(board, "pending command(a): ");
    // Later commands do not reset the result: "new" followed by others still reports
    // kNewGameReplayed.
    if (starts_with(command, "new")) result = kNewGameReplayed;
  }
  trace("out of do_all_pending, list size=", pendingCommands.size());
  return result;
}

bool quit_pending() { return std::any_of(pendingCommands.begin(), pendingCommands.end(), is_quit); }

bool position_change_pending() {
  return std::any_of(pendingCommands.begin(), pendingCommands.end(), changes_position);
}

// Moves the whole queue to the input and leaves pendingCommands empty, so check_command can queue
// commands afresh during the search without duplicating them.
QueuedInput::QueuedInput() { platform::standardInput().unread(std::exchange(pendingCommands, {})); }

QueuedInput::~QueuedInput() {
  // Commands that check_command queued during the search were read earlier, so the unread rest
  // goes behind them and the order of arrival is kept.
  for (std::string& command : platform::standardInput().takeUnread()) {
    pendingCommands.push_back(std::move(command));
  }
}

void ponder(Board& board, Move move, Move predicted, bool uci) {
  game.ponderDone = 0;
  ponderMove = NullMove;
  ponderStats.clear();
  trace("predicted reply = ", MoveImage(predicted));
  if (!uci) {
    // Under xboard a ponder needs the engine's move, a predicted reply and a board after that move
    // on which the reply is legal; without one of these nothing is searched and ponderMove stays
    // null.
    if (IsNull(move) || IsNull(predicted) || ponderBoard == nullptr ||
        !is_legal_move(*ponderBoard, predicted)) {
      trace("out of ponder()");
      return;
    }
    game.predictedReply = predicted;
    const BoardState state = ponderBoard->state;
    ponderBoard->DoMove(predicted);
    // The empty image marks this entry as an assumed move. At the end of ponder() the last entry
    // is removed only if its image is still empty.
    gameMoves->add_move(*ponderBoard, state, predicted, "");
  }
  // Under xboard the game board is the opponent's to move: while it is in
  // the book the engine does not ponder. Under UCI it is the engine's, and
  // its book move is the result that waits for "stop" or "ponderhit".
  const Move bookMove = find_book_move(board, bookInfo);
  if (IsNull(bookMove)) {
    ponder_search(board, uci);
  } else if (uci) {
    ponderMove = bookMove;
  }
  if (!uci && gameMoves->num_moves() > 0 &&
      (*gameMoves)[gameMoves->num_moves() - 1].image().empty()) {
    gameMoves->remove_move();
  }
  trace("out of ponder()");
}

void ponder_loop(Board& board, Move move) {
  while (lastTimeTarget >= kPonderMinTarget) {
    game.ponderDone = 0;
    int pending = check_pending(board);
    if (pending == kGameEndPending) return;
    // With a move or a position change already waiting there is nothing to predict, so the ponder
    // search is skipped.
    if (pending == kQueueReplayed) {
      ponder(board, move, mainStats.bestLine[1], false);
      // Commands that came during the search are handled before its result is sent, so that "new"
      // or "undo" cancels the reply.
      pending = check_pending(board);
      if (pending == kGameEndPending || pending == kPositionPending) return;
    }
    if (send_ponder_result(board, move)) {
      // Sending the move may itself have ended the game, for instance by mate or a draw.
      if (game.forceMode || analyzeMode || game.gameEnd || easyMode) return;
      continue;
    }
    if (pendingCommands.empty() || check_pending(board) != kMovePending) return;
    trace("ponder failed, move in stack");
    // This result answers a move the opponent did not play.
    ponderMove = NullMove;
    std::string text = pendingCommands.front();
    pendingCommands.pop_front();
    if (starts_with(text, "usermove")) text = command_argument(text.c_str(), 9);
    text = strip_move_number(text.c_str());
    if (!is_move(board, text.c_str()) || !opponent_reply(board, text.c_str(), move)) return;
  }
}

Move analyze(SearchController* ctl, Board& board, Statistics& stats) {
  lastStats.clear();
  lastScore = kNoLastScore;
  stats.clear();
  trace("entering analysis search");
  const QueuedInput queued;
  const Move move =
      ctl->find_best_move(board, SearchController::FixedTime, SearchController::UnlimitedTime, 0,
                          kUnlimitedPlies, false, uciMode, stats, kTalkPonder);
  trace("search done : move = ", MoveImage(move));
  lastStats = stats;
  post_output(stats);
  return move;
}

void analyze(Board& board) {
  while (analyzeMode) {
    const Move move = analyze(controller.get(), board, mainStats);
    // A search that ended without a command (a mate found, a single move)
    // would end the same way again: wait for the next command instead.
    const bool commandArrived = !pendingCommands.empty();
    const int pending = check_pending(board);
    // The command is left in the queue for the caller; a position change does not end the loop but
    // is replayed below, and the next round searches the new position.
    if (pending == kGameEndPending || pending == kMovePending) {
      trace("exiting analysis loop");
      return;
    }
    if (do_all_pending(board) == kQuitPending) return;
    if (IsNull(move) || game.gameEnd || !analyzeMode) {
      trace("no move returned from analyze");
      return;
    }
    trace("analyze result: ", MoveImage(move));
    post_output(mainStats);
    // Returning here leaves analyzeMode set, so analysis is still on when the next command is
    // read.
    if (std::abs(mainStats.value) >= kMateThreshold || !commandArrived) return;
  }
}
