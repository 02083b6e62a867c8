#pragma once
// The first steps of a tablebase probe: a Board becomes two TbSquareLists,
// the table that covers its men, the table side, the invert flag and the
// entry index. probe_tb reads the entry this finds; the test generator writes
// its tables through it, so the two cannot disagree on the numbering.

#include <cstdint>

#include "board/bitmap.h"
#include "tablebases/tbcounttree.h"
#include "tablebases/tbindex.h"

class Board;

namespace tb {

struct TbLocation {
  int table = 0;
  int side = 0;  // 0: the table's first-named side is to move
  TbIndex index = 0;
};

enum class TbLocateResult {
  Found,
  NoTable,          // no table covers the men on the board
  NotRegistered,    // no registered file of that table side (only with that check)
  OutsideDomain,    // a position the index functions are not defined for
  NoIndexFunction,  // the table's family has no index functions yet
};

// Writes the number of men in the set to count and their squares, in
// tablebase numbering, into the type's three slots (pawn 1 ... queen 5).
void initSqCtrs(int& count, TbSquareList& list, int pieceType, Bitmap set);

// Whether the position lies inside the index functions' domain: kings apart,
// pawns on ranks 2-7, the side not to move not in check, and an en-passant
// square with the geometry of a real double step.
bool inTablebaseDomain(const Board& board);

// The target of the en-passant capture open to the side to move, in
// tablebase numbering as the board stands, or kTbNoEnPassant.
int tbEnPassantSquare(const Board& board);

// Finds the entry of the position in the tables of the tree; with
// registeredOnly, table sides without a registered file are NotRegistered.
TbLocateResult locate(const Board& board, const TbCountTree& tree, bool registeredOnly,
                      TbLocation& location);

}  // namespace tb
