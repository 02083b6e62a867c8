/*
 * Asks the opening book for moves and turns its lists into text for the user. find_book_move and
 * list_book_moves both test book_in_use first and build the settings anew, so a changed option
 * counts from the next call; the three writers all go through list_book_moves.
 * connect_position_book must run again when the position book is made or dropped, since the
 * callback it installs uses that pointer unchecked.
 */
#include "frontend/bookmoves.h"

#include <string>

#include "book/book.h"
#include "book/booksettings.h"
#include "book/posnbook.h"
#include "frontend/globals.h"
#include "frontend/options.h"
#include "frontend/position.h"
#include "platform/console.h"
#include "search/hash.h"

using namespace frontend;

namespace {

// The pointer test guards the calls through theBook in both callers.
bool book_in_use() { return options.book.book_enabled && theBook != nullptr; }

}  // namespace

BookSettings book_settings() {
  return BookSettings(options.book.selectivity, options.book.random,
                      options.learning.result_learning, options.learning.score_learning);
}

namespace {

bool learned_position(const Board& board, uint64_t key, Position_Info& info) {
  // The option is read at each probe, so switching position learning off works without connecting
  // again.
  return options.learning.position_learning && thePositionBook->lookup(board, key, info) != 0;
}

}  // namespace

void connect_position_book() {
  setLearnedPositionLookup(thePositionBook != nullptr ? learned_position : nullptr);
}

Move find_book_move(const Board& board, Book_Info& info) {
  info.clear();
  if (!book_in_use()) return NullMove;
  return theBook->book_move(board, info, book_settings());
}

int list_book_moves(const Board& board, Move* moves, int* weights) {
  if (!book_in_use()) return 0;
  return theBook->book_moves(board, moves, weights, kBookListSize, book_settings());
}

void announce_book_move(const Board& board, Move chosen) {
  Move moves[kBookListSize];
  int weights[kBookListSize];
  const int n = list_book_moves(board, moves, weights);
  // UCI wins over the other two wordings; a full line reads "info string book moves: (e4 50, d4
  // 30), choosing e4".
  std::string line = uciMode ? "info string " : game.computerOpponent ? "kibitz " : "whisper ";
  line += "book moves: (";
  for (int i = 0; i < n; ++i) {
    if (i > 0) line += ", ";
    line += san_image(board, moves[i]);
    line += ' ';
    line += std::to_string(weights[i]);
  }
  console::writeLine(line + "), choosing " + san_image(board, chosen));
}

void write_book_moves(const Board& board) {
  Move moves[kBookListSize];
  int weights[kBookListSize];
  const int n = list_book_moves(board, moves, weights);
  if (n == 0) console::writeLine("\tNo book moves for this position.");
  for (int i = 0; i < n; ++i) {
    console::Line() << "\t" << san_image(board, moves[i]) << " " << weights[i];
  }
  console::writeLine("");
}

bool write_book_hint(const Board& board) {
  Move moves[kBookListSize];
  // The weights only serve the call; the hint leaves them out.
  int weights[kBookListSize];
  const int n = list_book_moves(board, moves, weights);
  if (n == 0) return false;
  std::string line = n == 1 ? "Book move:" : "Book moves:";
  for (int i = 0; i < n; ++i) {
    line += ' ';
    line += san_image(board, moves[i]);
  }
  console::writeLine(line);
  return true;
}
