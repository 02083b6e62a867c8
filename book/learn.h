#pragma once
// Learning: what the engine learns from its games. Result learning raises or
// lowers the learned result of the book moves that led to a finished game;
// score learning adds a clear search score, a few moves after the book, to
// the learned score of the book moves behind it; position learning stores
// positions whose score swung sharply in the position book. Everything is
// read from the game log, written to the book file at once, and reported in
// the game log. The front end makes one for each call, on the main thread
// while no search runs.

#include "book/booksettings.h"

class Board;
class Book;
class LearningLog;
class PositionBook;

// The learning options as the option record holds them (thresholds in score
// units), and the book options that weigh a position's book moves.
struct LearnSettings {
  bool positionLearning = true;
  int positionThreshold = 33;
  int positionMinDepth = 7;
  bool scoreLearning = true;
  int scoreHorizon = 5;
  int scoreThreshold = 33;
  int scoreMinDepth = 7;
  BookSettings book;
};

class Learning {
 public:
  // The book and the position book may be null: nothing is learned into them.
  Learning(Book* book, PositionBook* positions, LearningLog& log, const LearnSettings& settings);

  // Position and score learning for the engine's move, the last entry of the
  // log, about to be made on board (the position before it, seen
  // repetitions times before).
  void learn(const Board& board, int repetitions);
  // Result learning for a finished game: result 1 White won, -1 Black won,
  // 0 a draw; ratingDiff is the opponent's rating minus the engine's.
  void learn_result(bool enginePlaysWhite, int result, int ratingDiff);

 private:
  bool from_book(int index);
  void learn_position(const Board& board, int repetitions);
  // The entry of the engine's last book move when it lies exactly the
  // horizon of own moves back, else -1.
  int score_learning_start();
  void learn_score();
  // The delta of result learning, or 0 when the game teaches nothing.
  static int result_delta(bool enginePlaysWhite, int result, int ratingDiff);

  Book* book_;
  PositionBook* positions_;
  LearningLog& log_;
  LearnSettings settings_;
};
