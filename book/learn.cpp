/*
 * Reads the game log backwards in steps of two half-moves, so that each walk stays with one side's
 * moves. After an engine move, learn may store the position when its score swung, and may add the
 * score to earlier book moves once the book lies far enough behind. After a game, learn_result
 * adjusts the last book moves by one step up or down. Book changes go through the record kept in
 * the log, which names the entry to update, and each attempt is logged with its outcome.
 */
#include "book/learn.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "book/bookinfo.h"
#include "book/learnlog.h"
#include "book/posnbook.h"
#include "eval/material.h"
#include "search/pinfo.h"

namespace {

// Result learning: an opponent rated this much below teaches nothing, a draw
// with one rated this much above is a good result.
constexpr int kWeakOpponent = -250;
constexpr int kStrongOpponent = 100;
// Position learning: only this early in the game, and the threshold is
// scaled from hundredths of a pawn (once more: the option record did it too).
constexpr int kLastLearnedEntry = 60;
constexpr int kPawnScore = 64;
constexpr int kPercent = 100;
// The log counts depth in plies, the stored record in twelfths of one: 8 plies are stored as 96.
constexpr int kDepthUnit = 12;
constexpr int kLearnedFlags = HashExact | kHashPvFlag;
// Score learning adds pawns to the book.
constexpr float kPawnsPerScore = 0.015625f;
constexpr int kLineSize = 160;

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  // snprintf cuts a line that does not fit, so at most 159 characters reach the log.
  char text[kLineSize];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

}  // namespace

// The log is held by reference and must outlive this object; the settings are copied.
Learning::Learning(Book* book, PositionBook* positions, LearningLog& log,
                   const LearnSettings& settings)
    : book_(book), positions_(positions), log_(log), settings_(settings) {}

bool Learning::from_book(int index) { return log_.book_info(index).hash_code() != 0; }

void Learning::learn(const Board& board, int repetitions) {
  if (log_.current() == 0) return;
  learn_position(board, repetitions);
  learn_score();
}

void Learning::learn_position(const Board& board, int repetitions) {
  const int n = log_.current();
  // The comparison needs the engine's previous move at n - 3, hence three entries. A book move
  // carries no search score, and its 0 would look like a swing.
  if (!settings_.positionLearning || n < 3 || from_book(n - 1) || from_book(n - 3)) return;
  const int value = log_.score(n - 1);
  const int depth = log_.depth(n - 1);
  const int change = std::abs(value - log_.score(n - 3));
  // The move before that is optional: when it is absent or came from the book, it counts as no
  // change.
  const int earlierChange = n >= 5 && !from_book(n - 5) ? std::abs(value - log_.score(n - 5)) : 0;
  // Integer arithmetic: a threshold of 33 gives 33 * 64 / 100 = 21, so a change of 22 is the
  // smallest that counts.
  const int threshold = settings_.positionThreshold * kPawnScore / kPercent;
  if (depth <= settings_.positionMinDepth || n > kLastLearnedEntry) return;
  if (change <= threshold && earlierChange <= threshold) return;
  const int flags = kLearnedFlags | (board.CheckStatus() == InCheck ? kHashInCheckFlag : 0);
  const Position_Info info(value, depth * kDepthUnit, flags, log_.move(n - 1));
  // The board still stands before the move, so the key belongs to the position that was searched
  // and the record's move is the one to play there.
  if (positions_ != nullptr) positions_->add(Hash_Entry(info, board.HashCode(repetitions)));
  char score[ScoreTextSize];
  print_score(value, score);
  log_.write(format("learning position, score = %s depth = %d\n", score, depth));
}

int Learning::score_learning_start() {
  const int n = log_.current();
  // With a horizon of 5 and n = 21, entries 20, 18, 16, 14 and 12 must be searched moves and entry
  // 10 a book move. A book move met sooner, or none at entry 10, gives -1, so later moves do not
  // add the same book exit again.
  for (int step = 0; step <= settings_.scoreHorizon; ++step) {
    const int index = n - 1 - 2 * step;
    if (index < 0) return -1;
    if (from_book(index)) return step == settings_.scoreHorizon ? index : -1;
  }
  return -1;
}

void Learning::learn_score() {
  if (!settings_.scoreLearning || book_ == nullptr) return;
  const int start = score_learning_start();
  if (start < 0) return;
  const int n = log_.current();
  const int value = log_.score(n - 1);
  if (log_.depth(n - 1) < settings_.scoreMinDepth || std::abs(value) < settings_.scoreThreshold) {
    return;
  }
  log_.write("learning");
  log_.write_eol();
  // A score of 96 becomes 1.5 pawns.
  float factor = static_cast<float>(value) * kPawnsPerScore;
  bool first = true;
  for (int k = start; k >= 0; k -= 2) {
    if (!from_book(k)) continue;
    Book_Info& info = log_.book_info(k);
    // A count below 2 divides nothing (a damaged count of 0 included).
    if (!first && info.totalMoves > 1) factor /= static_cast<float>(info.totalMoves);
    first = false;
    const Book_Location& where = info.get_location();
    const char* pattern = book_->update(info, factor)
                              ? "page = %d index = %d factor = %7.2f\n"
                              : "page = %d index = %d factor = %7.2f not written to the book\n";
    log_.write(format(pattern, where.page, int{where.entry}, static_cast<double>(factor)));
  }
}

int Learning::result_delta(bool enginePlaysWhite, int result, int ratingDiff) {
  // Tested before the result, so even a loss to such an opponent changes nothing.
  if (ratingDiff < kWeakOpponent) return 0;
  if (result == 0) return ratingDiff > kStrongOpponent ? 1 : 0;
  // The result is given from White's side and is negated when the engine played Black.
  const int engineResult = enginePlaysWhite ? result : -result;
  return engineResult > 0 ? 1 : -1;
}

void Learning::learn_result(bool enginePlaysWhite, int result, int ratingDiff) {
  if (book_ == nullptr) return;
  int last = log_.current() - 1;
  while (last >= 0 && !from_book(last)) --last;
  if (last < 0) return;
  const int delta = result_delta(enginePlaysWhite, result, ratingDiff);
  if (delta == 0) return;
  // The walk stops above entry 0: the game's first move is never updated.
  for (int k = last; k > 0; k -= 2) {
    if (!from_book(k)) continue;
    Book_Info& info = log_.book_info(k);
    const Book_Location& where = info.get_location();
    // Read before the update, which changes the log's record in place.
    const int before = info.get_learned_result();
    info.update_learned_result(delta);
    if (book_->update(info)) {
      log_.write(
          format("Learning result .. page = %d index = %d current value = %d, new value = %d\n",
                 where.page, int{where.entry}, before, info.get_learned_result()));
    } else {
      log_.write(format("Learning result .. page = %d index = %d not written to the book\n",
                        where.page, int{where.entry}));
    }
    // With more than one weighted move the engine had a choice here, and the lesson ends at it.
    // Otherwise the walk goes back to its previous book move. The count is taken after the update.
    if (book_->book_move_count(info.hash_code(), settings_.book) > 1) return;
  }
}
