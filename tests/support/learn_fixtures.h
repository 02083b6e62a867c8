#pragma once
// Helpers of the learning tests: a synthetic game log that learning reads
// and writes its lines into.

#include <string>
#include <vector>

#include "board/chess.h"
#include "book/bookinfo.h"
#include "book/learnlog.h"

namespace book_test {

class FakeLog : public LearningLog {
 public:
  struct Entry {
    Move move = NullMove;
    int score = 0;
    int depth = 0;
    Book_Info book;
  };

  // A searched move, and a book move of the entry at the location.
  void add_searched(Move move, int score, int depth);
  void add_book(const Book_Info& info);

  int current() const override { return static_cast<int>(entries.size()); }
  Move move(int index) const override { return entries.at(index).move; }
  int score(int index) const override { return entries.at(index).score; }
  int depth(int index) const override { return entries.at(index).depth; }
  Book_Info& book_info(int index) override { return entries.at(index).book; }
  void write(const std::string& line) override { text += line; }
  void write_eol() override { text += '\n'; }

  std::vector<Entry> entries;
  std::string text;
};

}  // namespace book_test
