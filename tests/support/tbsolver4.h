#pragma once
// Test-only generator of four-men tablebases, next to the three-men solver
// and over its helpers: distance to mate in moves by retrograde rounds over
// the engine's own move generator, every position numbered through tb::locate
// as a probe numbers it, entries no legal position reaches left at 127.
//
// Positions with a capture en passant open ("kpkp") have entries of their
// own; the generator reaches them as the children of double steps and values
// them like any other position, by the best of all their moves, the capture
// en passant included. Used by the tablebase tests and by tovrel-tbgen.

#include <vector>

#include "tests/support/tbsolver.h"

namespace tbtest {

// Solves four-men tables wave by wave, the tables of one wave at once: the
// captures and promotions of each must lead into the three-men tables or into
// the waves before its own.
std::vector<SolvedTable> solveFourMenTables(const std::vector<std::vector<int>>& waves);

// The fifteen tables of one man against one man (KQKR, KRKP, KPKP and the
// others their promotions lead to), solved once per process. Needs
// Bitmap::init and Bearing::init.
const std::vector<SolvedTable>& fourMenTables();

// The solved value of a position of the three- or four-men tables solved so
// far, or 32767 when it is none of theirs.
int solvedFourMenValue(const Board& board);

}  // namespace tbtest
