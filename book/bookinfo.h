#pragma once
// Book_Info: the record of a book move chosen for a position: the entry it
// came from, the number of candidates it was chosen among, the entry's place
// in the file and the move. Every game-log entry keeps one, copied as a
// whole; the time control and learning read its hash code to tell book moves
// (non-zero) from searched ones (0).

#include "board/chess.h"
#include "book/bookentr.h"
#include "book/booklocn.h"

struct Book_Info : Book_Entry {
  int totalMoves = 0;
  Book_Location location;
  Move move = NullMove;

  Book_Info() = default;
  // The entry's fields, without count, location or move.
  explicit Book_Info(const Book_Entry& entry) : Book_Entry(entry) {}

  const Book_Location& get_location() const { return location; }
  void set_location(const Book_Location& where) { location = where; }
  void set_move(Move chosen) { move = chosen; }
  void set_total_moves(int count) { totalMoves = count; }
  // Marks the record as holding no book move.
  void clear() { hashCode = 0; }
};
