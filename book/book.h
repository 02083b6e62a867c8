#pragma once
// Book: the engine's opening book, the one object the front end asks for a
// book move of a position and for the weighted book moves to list. It owns
// the reader of "book.bin" and the random source of the draw. Made at the
// delayed start when the book is enabled (theBook), deleted at exit; a book
// whose file cannot be opened or mapped still exists and gives no moves.

#include <string>

#include "board/chess.h"
#include "book/bookinfo.h"
#include "book/bookread.h"
#include "book/booksettings.h"

class Board;

class Book {
 public:
  using RandomSource = Book_Reader::RandomSource;

  // "book.bin" in the program's directory.
  Book();
  explicit Book(const std::string& path);

  bool is_open() const { return reader_.is_open(); }
  // The book move of the position, or NullMove; info is cleared first and
  // filled only when a move is chosen.
  Move book_move(const Board& board, Book_Info& info, const BookSettings& settings);
  // The position's weighted book moves, heaviest first, at most limit of
  // them, with their weights; 0 when the book is not open.
  int book_moves(const Board& board, Move* moves, int* weights, int limit,
                 const BookSettings& settings);
  // The number of the position's entries with a non-zero weight.
  int book_move_count(uint64_t key, const BookSettings& settings) {
    return reader_.book_move_count(key, settings);
  }
  // Learning's write-backs of a record's entry (the reader's update).
  bool update(const Book_Info& info) { return reader_.update(info); }
  bool update(const Book_Info& info, float factor) { return reader_.update(info, factor); }
  // Replaces the draw's random source (tests); it must give 0 to 32767.
  void set_random_source(RandomSource random) { random_ = std::move(random); }
  // The draw the book starts with: 0 to 32767, seeded with the time of day.
  static RandomSource standard_random();

 private:
  Book_Reader reader_;
  RandomSource random_;
};

extern Book* theBook;
