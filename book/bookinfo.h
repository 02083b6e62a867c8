#pragma once
// Book_Info: the record of the book move chosen for a position. Every game-log
// entry keeps one; the time control and result learning read its hash code to
// tell book moves (non-zero) from searched ones (0).

#include <cstdint>

#include "board/chess.h"

struct Book_Info {
  uint64_t hash = 0;   // of the book position the move came from; 0: no book move
  int candidates = 0;  // book moves of the position
  int index = 0;       // the entry's place in the book file
  Move move = NullMove;

  void clear() { hash = 0; }
};
