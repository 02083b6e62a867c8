#pragma once
// LearningLog: the game as learning sees it, and the place for its lines.
// The front end puts its game log behind it; learning reads each half-move's
// move, search score and depth and book record, changes the book records in
// place, and writes what it learned. The position book writes its creation
// line through it. Main thread only.

#include <string>

#include "board/chess.h"
#include "book/bookinfo.h"

class LearningLog {
 public:
  virtual ~LearningLog() = default;

  // Half-moves from the start of the game to the current position.
  virtual int current() const = 0;
  virtual Move move(int index) const = 0;
  // The search score of the move, from the side that moved (0 unsearched).
  virtual int score(int index) const = 0;
  // Plies of that search (0 unsearched).
  virtual int depth(int index) const = 0;
  // The move's book record; its hash code is 0 for a move not from the book.
  virtual Book_Info& book_info(int index) = 0;
  // Text goes out as it stands (lines end with '\n'); write_eol ends a line.
  virtual void write(const std::string& text) = 0;
  virtual void write_eol() = 0;
};
