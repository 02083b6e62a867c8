#pragma once
// Random positions of a tablebase inside the index functions' domain, their
// images under the board's symmetries, and their entries found the way a
// probe finds them. Used by the tests of the index functions of many men.

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "board/board.h"
#include "tablebases/tbindex.h"

namespace tbtest {

// Both lists of a table's men with the side to move, as tb::locate hands them
// to the index function.
struct TbPlacement {
  tb::TbSquareList first{}, second{};
  int epSquare = tb::kTbNoEnPassant;
  int invert = 0;
};

// A random legal position of the table with that side to move (0: the
// first-named side), the first-named side's colour drawn too. With
// enPassant, a pawn of the side to move stands beside an enemy pawn that has
// just advanced two squares (false when the table cannot have one).
bool randomPosition(int table, int side, bool enPassant, std::mt19937_64& rng, Board& board);

// The board under a symmetry g: bit 0 mirrors the files, bit 1 turns the ranks
// and exchanges the colours and the side to move, bit 2 exchanges files and
// ranks (a symmetry of pawnless positions only).
Board transformed(const Board& board, int g);

// The square (0 a1 .. 63 h8) under a symmetry g of the board alone: bit 0
// mirrors the files, bit 1 the ranks, bit 2 exchanges files and ranks.
int transformedSquare(int square, int g);

// Whether both kings stand on one long diagonal.
bool kingsOnALongDiagonal(const Board& board);

// The entry of the position, through tb::locate over a tree of every table;
// false when it is outside the tables or their domain.
bool entryOf(const Board& board, int& table, int& side, tb::TbIndex& index);

// The lists, en-passant square and invert flag tb::locate gives the function.
TbPlacement placementOf(const Board& board);

// The number of the table of that name, 0 for none.
int tableNamed(const char* name);

// The lists of a table's men on the squares ("g6", ...) given in the order of
// the name, each side's king first.
TbPlacement placementOf(int table, std::initializer_list<const char*> first,
                        std::initializer_list<const char*> second, const char* epSquare = nullptr);

// The index of the table side's function for the placement.
tb::TbIndex indexOf(int table, int side, const TbPlacement& p);

// Checks random positions of the table side: the entry lies inside the file,
// equal men in any slot order, the images under the table's symmetries (all
// eight without pawns, save when both kings share a long diagonal; the files
// mirrored and the board turned with the colours exchanged with pawns), the
// invert flag as the turned board, and the W function with the lists
// exchanged in symmetric tables. Returns the first fault found, empty when
// none; about a quarter of the positions of tables with pawns on both sides
// have an en-passant capture.
std::string surveyRandomPositions(int table, int side, int count, std::mt19937_64& rng);

}  // namespace tbtest
