#pragma once
// Helpers of the book tests: a private temporary folder for book files, the
// tables the boards need, positions from FEN and the legality test of a move.

#include <string>

#include "board/board.h"
#include "board/chess.h"

namespace book_test {

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A board set to the FEN text (tables built on first use).
Board position(const char* fen);
// The board after the moves (SAN, blank-separated) from the start.
Board after_moves(const char* moves);
// True when move is one of the legal moves of board.
bool is_legal_move(const Board& board, Move move);

}  // namespace book_test
