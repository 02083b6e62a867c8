/*
 * Answers book queries through the reader and supplies the random numbers for its draw. A query
 * for one move first finds the head of the position's chain, and only a non-empty chain goes on to
 * the weighted draw.
 */
#include "book/book.h"

#include <ctime>
#include <memory>
#include <random>

#include "book/booklocn.h"
#include "platform/datapath.h"

Book* theBook = nullptr;

namespace {

constexpr const char* kBookFile = "book.bin";
constexpr unsigned kRandomRange = 32768;

}  // namespace

Book::RandomSource Book::standard_random() {
  auto generator = std::make_shared<std::minstd_rand>(static_cast<unsigned>(std::time(nullptr)));
  // The lambda shares ownership of the generator, so its state outlives this call and copies of
  // the source continue one sequence.
  return [generator] { return static_cast<int>((*generator)() % kRandomRange); };
}

Book::Book() : Book(platform::programDataPath(kBookFile)) {}

Book::Book(const std::string& path) : reader_(path), random_(standard_random()) {}

Move Book::book_move(const Board& board, Book_Info& info, const BookSettings& settings) {
  info = Book_Info();
  if (!reader_.is_open()) return NullMove;
  Book_Location location;
  reader_.head(board, location);
  if (location.empty()) return NullMove;
  return reader_.pick(board, location, info, settings, random_);
}

int Book::book_moves(const Board& board, Move* moves, int* weights, int limit,
                     const BookSettings& settings) {
  if (!reader_.is_open()) return 0;
  return reader_.book_moves(board, moves, weights, limit, settings);
}
