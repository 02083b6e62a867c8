/*
 * Appends entries to the fake log; a book move keeps the default score and depth of 0.
 */
#include "learn_fixtures.h"

namespace book_test {

void FakeLog::add_searched(Move move, int score, int depth) {
  Entry entry;
  entry.move = move;
  entry.score = score;
  entry.depth = depth;
  entries.push_back(entry);
}

void FakeLog::add_book(const Book_Info& info) {
  Entry entry;
  entry.move = info.move;
  entry.book = info;
  entries.push_back(entry);
}

}  // namespace book_test
