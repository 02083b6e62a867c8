// tovrel-bookbench BOOK [ROUNDS]: times the book's two probes on a book file
// (for example the fixture book that build/tovrel-bookfixture writes): the
// book step of the search driver (Book::book_move) and the listing behind
// "bk" and "hint" (Book::book_moves), over positions in the book, on
// different pages, and out of it. Each probe maps at most one page and walks
// one chain, so both must stay far below a millisecond.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "board/tables.h"
#include "book/book.h"

namespace {

constexpr int kDefaultRounds = 20000;
constexpr int kListSize = 20;

const char* const kLines[] = {"",          "e4",    "d4",       "c4",           "Nf3",
                              "e4 e5",     "e4 c5", "d4 Nf6",   "d4 d5",        "e4 e6",
                              "e4 e5 Nf3", "g4",    "a3 a6 h3", "e4 e5 Ke2 Ke7"};

Board after(const char* moves) {
  Board board;
  std::istringstream words(moves);
  std::string word;
  while (words >> word) {
    const Move move = Notation::Value(board, board.Side(), word.c_str());
    if (IsNull(move)) break;
    board.DoMove(move);
  }
  return board;
}

template <typename Probe>
double microseconds_per_probe(const std::vector<Board>& boards, int rounds, Probe probe) {
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const Board& board : boards) probe(board);
  }
  const std::chrono::duration<double, std::micro> elapsed =
      std::chrono::steady_clock::now() - start;
  return elapsed.count() / (double(rounds) * double(boards.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tovrel-bookbench BOOK [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  init_board_tables();
  Book book(argv[1]);
  if (!book.is_open()) return 1;
  std::vector<Board> boards;
  for (const char* line : kLines) boards.push_back(after(line));
  const BookSettings settings;
  int found = 0;
  const double step = microseconds_per_probe(boards, rounds, [&](const Board& board) {
    Book_Info info;
    found += IsNull(book.book_move(board, info, settings)) ? 0 : 1;
  });
  int listed = 0;
  const double listing = microseconds_per_probe(boards, rounds, [&](const Board& board) {
    Move moves[kListSize];
    int weights[kListSize];
    listed += book.book_moves(board, moves, weights, kListSize, settings);
  });
  std::printf("%zu positions, %d rounds: %d book moves found, %d moves listed\n", boards.size(),
              rounds, found, listed);
  std::printf("book step (book_move): %.2f us a probe\n", step);
  std::printf("listing (book_moves, bk and hint): %.2f us a probe\n", listing);
  return 0;
}
