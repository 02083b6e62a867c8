#pragma once
// The position book: positions learned in earlier games, consulted by the
// transposition-table probe of the node search and by the ponder-move lookup
// when no table entry has the key. Only the lookup the search calls exists so
// far; the learning file itself comes with the book subsystem, and until then
// thePositionBook stays null, so the search never reaches it.

#include <cstdint>

#include "search/pinfo.h"

class Board;

class PositionBook {
 public:
  // Fills info from the learned record of the key and returns 1, or returns 0
  // when no record has the key.
  int lookup(const Board& board, uint64_t key, Position_Info& info);
};

extern PositionBook* thePositionBook;
