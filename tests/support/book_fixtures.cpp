/*
 * Gives book tests a private temporary folder and boards built from FEN text or SAN moves, with
 * table set-up and move legality delegated to the movegen fixtures. Both board makers build the
 * tables before they touch a board.
 */
#include "book_fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "board/notation.h"
#include "movegen_fixtures.h"

namespace book_test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tovrel-book.XXXXXX").string();
  // mkdtemp rewrites the X characters in place, so it needs the string's own buffer; on failure
  // path_ stays empty and the destructor removes nothing.
  const char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? made : "";
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

Board position(const char* fen) {
  movegen_test::initTables();
  Board board;
  movegen_test::setPosition(board, fen);
  return board;
}

Board after_moves(const char* moves) {
  movegen_test::initTables();
  Board board;
  std::istringstream words(moves);
  std::string word;
  while (words >> word) {
    const Move move = Notation::Value(board, board.Side(), word.c_str());
    EXPECT_FALSE(IsNull(move)) << word;
    // Stops at the first unreadable word, so the board returned holds just the moves before it.
    if (IsNull(move)) break;
    board.DoMove(move);
  }
  return board;
}

bool is_legal_move(const Board& board, Move move) {
  // The legal-move list plays moves on the board it is given, hence the copy.
  Board copy(board);
  for (Move legal : movegen_test::legalMoves(copy)) {
    if (MovesEqual(legal, move)) return true;
  }
  return false;
}

}  // namespace book_test
