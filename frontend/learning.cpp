/*
 * Hands the game log, the options and the players' ratings to the learning code whenever a move or
 * a result is ready to learn from. learn_from_move and learn_from_result each wrap theLog in a
 * GameLogView, take fresh settings and run a temporary Learning object, so this code keeps no
 * state between calls. theLog must exist before any of these functions runs.
 */
#include "frontend/learning.h"

#include <string>

#include "book/book.h"
#include "book/learn.h"
#include "book/learnlog.h"
#include "book/posnbook.h"
#include "frontend/bookmoves.h"
#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/options.h"

using namespace frontend;

namespace {

// The game log as learning reads it.
class GameLogView : public LearningLog {
 public:
  explicit GameLogView(Log& log) : log_(log) {}

  int current() const override { return log_.current(); }
  Move move(int index) const override { return log_[index].move(); }
  int score(int index) const override { return log_[index].score(); }
  int depth(int index) const override { return log_[index].depth(); }
  // The reference leads into the log's own entry, so a change made through it stays in the game
  // record.
  Book_Info& book_info(int index) override { return log_[index].get_book_info(); }
  void write(const std::string& text) override { log_.write(text); }
  void write_eol() override { log_.write_eol(); }

 private:
  Log& log_;
};

// Built anew for each run, so an option changed during the session counts from the next move or
// result.
LearnSettings learn_settings() {
  const LearningOptions& o = options.learning;
  LearnSettings settings;
  settings.positionLearning = o.position_learning != 0;
  settings.positionThreshold = o.position_learning_threshold;
  settings.positionMinDepth = o.position_learning_minDepth;
  settings.scoreLearning = o.score_learning != 0;
  settings.scoreHorizon = o.score_learning_horizon;
  settings.scoreThreshold = o.score_learning_threshold;
  settings.scoreMinDepth = o.score_learning_minDepth;
  settings.book = book_settings();
  return settings;
}

bool starts_with(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

}  // namespace

void learn_from_move(const Board& board, int repetitions) {
  GameLogView view(*theLog);
  Learning(theBook, thePositionBook, view, learn_settings()).learn(board, repetitions);
}

void learn_from_result() {
  const std::string text = theLog->result();
  int result = 0;
  // Only the start is compared, so a result followed by other text still counts.
  if (starts_with(text, "1/2-1/2")) {
    result = 0;
  } else if (starts_with(text, "1-0")) {
    result = 1;
  } else if (starts_with(text, "0-1")) {
    result = -1;
  } else {
    return;
  }
  // The result is seen from White's side, so the engine's colour goes with it. The rating
  // difference is positive against a stronger opponent: 2400 against the engine's 2300 gives 100.
  GameLogView view(*theLog);
  Learning(theBook, thePositionBook, view, learn_settings())
      .learn_result(game.computerPlaysWhite != 0, result, opponentRating - computerRating);
}

PositionBook* make_position_book() {
  // The view is a local object, so the pointer to it is valid only until this function returns.
  GameLogView view(*theLog);
  return new PositionBook(&view);
}
