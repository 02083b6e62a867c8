/*
 * Runs the engine's own search and carries its result through to the board, the log, the interface
 * and the games file. search() tries the book, works out the time budget and returns a move
 * without playing it; send_move then plays and announces that move, refreshes ponderBoard and,
 * outside UCI, checks whether the game is over. The two share lastStats, bookInfo and
 * lastTimeTarget, which pondering and kibitzing read as well. Times are in centiseconds.
 */
#include "frontend/searchdrv.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "board/notation.h"
#include "eval/draw.h"
#include "eval/material.h"
#include "frontend/bookmoves.h"
#include "frontend/chessio.h"
#include "frontend/eco.h"
#include "frontend/globals.h"
#include "frontend/learning.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "frontend/options.h"
#include "frontend/ponder.h"
#include "frontend/position.h"
#include "frontend/testmode.h"
#include "frontend/trace.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "platform/console.h"
#include "search/calctime.h"
#include "search/searchc.h"

using namespace frontend;

namespace {

constexpr int kUnlimitedPlies = 9999;
constexpr int kExtraTimeMinClock = 1500;
constexpr int kOneSecond = 100;
// Extra time needs a clock of more than this many targets.
constexpr int kTargetsWithoutIncrement = 10;
constexpr int kTargetsWithIncrement = 6;
constexpr int kMatingValue = 9999;
constexpr int kFiftyMoveHalfMoves = 100;
// 20 seconds: with less than this and no increment, the opponent may still lose on time.
constexpr int kResignGuardTime = 2000;
constexpr int kKibitzMinTarget = 300;
constexpr int kTextSize = 128;

int search_talk_level() {
  if (verbose && !uciMode) return kTalkStatus;
  return doTrace ? kTalkDebug : kTalkSilent;
}

void announce(const std::string& text, const Board& after, const Statistics& stats) {
  if (uciMode) {
    std::string line = "bestmove " + text;
    const Move reply = stats.bestLine[1];
    if (!IsNull(stats.bestLine[0]) && !IsNull(reply)) {
      // The reply is written from the board after the engine's move, the position in which it
      // would be played.
      line += " ponder " + move_image(after, reply, true);
    }
    console::writeLine(line);
  } else if (protoverCount > 0) {
    console::writeLine("move " + text);
  } else {
    // The list already holds the engine's move: after 1. e4 e5 it has two entries, which gives "1.
    // ... e5".
    console::Line() << gameMoves->num_moves() / 2 << ". ... " << text;
  }
}

void kibitz(const Statistics& stats) {
  // Chess servers only, and only for targets of three seconds or more; a result without generated
  // moves has no search to report.
  if (!icsMode || lastTimeTarget < kKibitzMinTarget || stats.generatedMoves == 0) return;
  const char* verb = game.computerOpponent ? "kibitz " : "whisper ";
  std::ostringstream text;
  char head[64];
  // 305 centiseconds become "3.05s".
  std::snprintf(head, sizeof head, "%ld.%02lds ", static_cast<long>(stats.elapsedTime / 100),
                static_cast<long>(stats.elapsedTime % 100));
  char score[kTextSize];
  print_score(stats.displayValue, score);
  text << head << score << " d:" << stats.depth;
  if (stats.elapsedTime > 0) {
    char nps[kTextSize];
    format_nps(stats, nps);
    text << " nps:" << nps;
  }
  if (stats.tbHits != 0) text << " egtb:" << stats.tbHits << "/" << stats.tbProbes;
  if (stats.samples != 0 && options.search.ncpus > 1) {
    char usage[32];
    std::snprintf(
        usage, sizeof usage, " cpu:%3.0f%%",
        static_cast<double>(stats.threadsSum) * 100.0 / static_cast<double>(stats.samples));
    text << usage;
  }
  console::Line() << verb << text.str();
  const std::string pv = stats.bestLineImage;
  const auto blank = pv.find(' ');
  // Drops the engine's own move from the line: "e5 Nf3 Nc6" is announced as "Nf3 Nc6". Without a
  // second move nothing is predicted.
  if (!pv.empty() && !game.gameEnd && blank != std::string::npos && blank + 1 < pv.size()) {
    console::Line() << verb << "predicting: " << pv.substr(blank + 1);
  }
}

void end_game(const char* logResult, const char* line) {
  theLog->setResult(logResult);
  console::writeLine(line);
  game.gameEnd = 1;
}

// side is the side that was to move before the engine's move, while after is the board behind it.
// The first matching case wins, so mate takes precedence over the draw rules.
void detect_game_end(const Board& after, ColorType side, Statistics& stats) {
  if (stats.value >= kMatingValue) {
    trace("last_score = mate");
    if (side == White) {
      end_game("1-0", "1-0 {White mates}");
    } else {
      end_game("0-1", "0-1 {Black mates}");
    }
  } else if (stats.state == Checkmate) {
    trace("state = Checkmate");
    if (side == White) {
      end_game("0-1", "0-1 {Black mates}");
    } else {
      end_game("1-0", "1-0 {White mates}");
    }
  } else if (stats.state == Stalemate) {
    // The log result carries the reason in braces, as a PGN comment.
    end_game("1/2-1/2 {stalemate}", "1/2-1/2 {Stalemate}");
  } else if (after.state.moveCount >= kFiftyMoveHalfMoves) {
    end_game("1/2-1/2 {50 move draw}", "1/2-1/2 {50 move rule}");
    trace("50 move draw");
  } else if (material_draw(after)) {
    end_game("1/2-1/2 {insufficient material}", "1/2-1/2 {Insufficient material}");
    trace("material draw");
  } else if (after.rep_count() == 2) {
    end_game("1/2-1/2 {repetition}", "1/2-1/2 {Repetition}");
  } else if (stats.state == Draw) {
    trace("opponent didn't claim repetition?");
    // Only prints the claim: neither the log result nor gameEnd is set.
    console::writeLine("1/2-1/2 {Repetition}");
  } else if (stats.state == Resigns) {
    // Resignation is withdrawn when the opponent is short of time, and both end markers are
    // cleared so that play goes on.
    if (increment == 0 && opponentTime < kResignGuardTime) {
      game.gameEnd = 0;
      stats.endOfGame = 0;
    } else if (!game.computerPlaysWhite) {
      end_game("1-0 {Black resigns}", "1-0 {Black resigns}");
    } else {
      end_game("0-1 {White resigns}", "0-1 {White resigns}");
    }
  }
}

// Appends text to the file in one write, so engines sharing the file never
// interleave their games.
void append_to_file(const std::string& path, const std::string& text) {
  // O_APPEND makes the system place each write at the current end of the file, even when another
  // process has extended it since the open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) {
    console::ErrorLine() << "error opening game file.: " << std::strerror(errno);
    return;
  }
  // A partial write is reported like a failed one and is not retried.
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    console::writeError("warning: error saving game");
  }
  ::close(fd);
}

// Full moves of the game so far.
int moves_played() { return gameMoves != nullptr ? gameMoves->num_moves() / 2 : 0; }

}  // namespace

int clock_time_target() {
  // UCI states the moves left to the time control itself; under xboard they are derived from the
  // moves played and the level settings.
  if (uciMode) {
    return calc_time_limit(movesToGo, increment, computerTime, opponentTime, !easyMode, doTrace);
  }
  return xboard_time_limit(moves_played(), levelMoves, levelMinutes, increment, computerTime,
                           opponentTime, doTrace);
}

Move last_game_move() {
  if (gameMoves == nullptr || gameMoves->num_moves() == 0) return NullMove;
  return gameMoves->last().move;
}

bool previous_searched_score(int& score) {
  // The last entry is the opponent's move and the one before it the engine's, so two entries are
  // needed. On false, score is left untouched.
  if (theLog == nullptr || theLog->current() < 2) return false;
  const Log_Entry& entry = (*theLog)[theLog->current() - 2];
  // A nonzero hash code marks a move taken from the book, which has no searched score.
  if (entry.get_book_info().hash_code() != 0) return false;
  score = entry.score();
  return true;
}

namespace {

// The final result line(s) of a search in the active protocol's form.
void final_search_output(const Statistics& stats) {
  if (verbose) {
    // A search that took no measurable time prints no UCI result line here.
    if (uciMode && stats.elapsedTime != 0) uci_post(stats);
  } else if (postMode) {
    console::writeLine(thinking_line(stats));
  }
}

}  // namespace

Move search(SearchController* ctl, Board& board, Statistics& stats) {
  // Results of the previous move are cleared before the book is tried, so a book move leaves with
  // no score and empty statistics.
  lastStats.clear();
  lastScore = kNoLastScore;
  bookInfo = Book_Info();
  ponderMove = NullMove;
  trace("in search()");
  stats.clear();
  // Test mode is there to exercise the search, so the book must not answer for it.
  if (!game.testMode) {
    const Move bookMove = find_book_move(board, bookInfo);
    if (!IsNull(bookMove)) {
      // No time target: lastTimeTarget keeps the last search's.
      if (uciMode || icsMode) announce_book_move(board, bookMove);
      return bookMove;
    }
  }
  const int talk = search_talk_level();
  Move move = NullMove;
  // Declared after the book lookup, so a book move leaves the queue as it is.
  const QueuedInput queued;
  if (searchType == SearchController::FixedDepth) {
    move = ctl->find_best_move(board, SearchController::FixedDepth, 0, 0, searchDepth, false,
                               uciMode, stats, talk);
  } else {
    // A fixed time per move is used as it stands, without an extension.
    int target = fixedTime;
    int extra = 0;
    if (searchType == SearchController::TimedSearch) {
      target = clock_time_target();
      extra = capped_extra_time(target);
      trace("entering search, time_target = ", target);
      trace("xtra time = ", extra);
    }
    lastTimeTarget = target;
    move = ctl->find_best_move(board, searchType, target, extra, kUnlimitedPlies, false, uciMode,
                               stats, talk);
  }
  trace("search done : move = ", MoveImage(move));
  lastStats = stats;
  // "force" came during the search: the move is returned, but no score is recorded and no result
  // line printed.
  if (game.forceMode) return move;
  if (game.testMode) {
    post_test(stats);
    return move;
  }
  lastScore = stats.value;
  final_search_output(stats);
  return move;
}

namespace {

// Whether the engine's clock holds at least 15 seconds and more targets than
// the moves still due can take from it: then an extension cannot make the
// engine lose on time.
bool clock_covers(int target) {
  if (computerTime < kExtraTimeMinClock || increment < 0) return false;
  const int targets = increment == 0 ? kTargetsWithoutIncrement : kTargetsWithIncrement;
  // Without an increment a target of 200 needs a clock above 2000, with one above 1200. The
  // product is formed in 64 bits so that a large target cannot overflow.
  return computerTime > int64_t{targets} * target;
}

}  // namespace

int calc_extra_time() {
  if (searchType != SearchController::TimedSearch || computerTime < kExtraTimeMinClock) return 0;
  // Targets of up to one second get a flat second, which may exceed the target itself.
  if (lastTimeTarget <= kOneSecond) return kOneSecond;
  // Longer targets may double: after a target of 300 with 4000 on the clock and no increment, 4000
  // is above 3000 and the extra is 300.
  return clock_covers(lastTimeTarget) ? lastTimeTarget : 0;
}

int capped_extra_time(int target) {
  const int extra = calc_extra_time();
  // A clock this full needs no cap, so the moves left to the control are not looked at.
  if (clock_covers(target)) return extra;
  int movesLeft = 0;
  if (uciMode) {
    movesLeft = movesToGo;
  } else if (levelMoves > 0) {
    movesLeft = xboard_moves_left(moves_played(), levelMoves);
  }
  // Without a known time control there is no share to compute, and the extra stays as it was.
  if (movesLeft <= 0) return extra;
  // Target and extra together stay within this move's share of the clock: a share of 500, a target
  // of 300 and an extra of 300 leave 200. A share below the target leaves 0.
  return std::clamp(control_share(movesLeft, increment, computerTime) - target, 0, extra);
}

void send_move(Board& board, Move move, const Statistics& stats) {
  if (!IsNull(move) && !is_legal_move(board, move)) {
    // A reply found for another position is never played.
    debug_line("warning : move is not legal in this position");
    // UCI expects a "bestmove" for every search, so the null move is sent; board, log and move
    // list are left alone.
    if (uciMode) console::writeLine("bestmove 0000");
    return;
  }
  game.lastMove = move;
  // Later steps work on this copy, so detect_game_end can clear endOfGame without touching the
  // caller's statistics.
  lastStats = stats;
  const ColorType side = board.Side();
  if (IsNull(move)) {
    debug_line("warning : move is null");
    if (uciMode) console::writeLine("bestmove 0000");
  } else {
    const int repetitions = board.rep_count();
    // The SAN text, the log entry, the learning step and the announced text all need the position
    // before the move, so they come ahead of DoMove.
    game.lastMoveImage = san_image(board, move);
    theLog->add_move(board, move, game.lastMoveImage, &lastStats, &bookInfo, true);
    learn_from_move(board, repetitions);
    const std::string text = move_image(board, move, uciMode);
    // The move list takes the state from before the move, which DoMove is about to change.
    const BoardState state = board.state;
    board.DoMove(move);
    gameMoves->add_move(board, state, move, game.lastMoveImage);
    ponderBoard.reset();
    // A fresh copy of the game after the engine's move, on which ponder() then makes the predicted
    // reply; any reply left over from an earlier ponder is discarded with the old board.
    ponderBoard = std::make_unique<Board>(board);
    announce(text, board, lastStats);
  }
  // Runs before the end of the game is detected, because kibitz prints its prediction only while
  // gameEnd is clear.
  kibitz(lastStats);
  // Under UCI the interface decides when a game is over.
  if (uciMode) return;
  // Also reached with a null move: an engine that is mated or stalemated has no move, and
  // stats.state tells which it is.
  detect_game_end(board, side, lastStats);
}

namespace {

// The PGN text of the current game: its tags and moves.
std::string game_pgn_text() {
  PgnHeaders headers;
  if (ecoClassifier != nullptr) {
    trace("calling classify");
    std::string code;
    std::string name;
    ecoClassifier->classify(*gameMoves, code, name);
    add_header(headers, "ECO", code);
  }
  if (!icsSite.empty()) add_header(headers, "Site", icsSite);
  const std::string opponent = opponentName.empty() ? "?" : opponentName;
  const int whiteElo = game.computerPlaysWhite ? computerRating : opponentRating;
  const int blackElo = game.computerPlaysWhite ? opponentRating : computerRating;
  // Only the opponent is named here, under the colour the engine does not play; store_pgn is told
  // the engine's side separately.
  add_header(headers, game.computerPlaysWhite ? "Black" : "White", opponent);
  // A rating of 0 means unknown, and its tag is left out.
  if (whiteElo != 0) add_header(headers, "WhiteElo", std::to_string(whiteElo));
  if (blackElo != 0) add_header(headers, "BlackElo", std::to_string(blackElo));
  if (!game.setboardFen.empty()) {
    add_header(headers, "FEN", game.setboardFen);
  }
  add_header(headers, "TimeControl", time_control_tag(levelMoves, levelSeconds, increment));
  std::ostringstream text;
  store_pgn(text, *gameMoves, game.computerPlaysWhite != 0, theLog->result(), headers);
  return text.str();
}

}  // namespace

void save_game() {
  if (uciMode) return;
  trace("in save_game");
  // A game without moves is neither learned from nor written, and turning off store_games disables
  // both steps.
  if (gameMoves->num_moves() > 0 && options.store_games) {
    // Learning from the result does not depend on the games file.
    if (options.learning.result_learning) learn_from_result();
    if (!gamePath.empty()) append_to_file(gamePath, game_pgn_text());
  }
  trace("out of save_game");
}
