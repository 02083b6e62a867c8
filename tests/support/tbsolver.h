#pragma once
// Test-only generator of the three-men tablebases (KQK, KRK, KBK, KNK, KPK):
// retrograde analysis over the engine's own move generator, distance to mate
// in moves, written in the numbering of the index functions (every position
// goes through tb::locate, as a probe does) and the value encoding of the
// table files. Entries no legal position reaches hold 127 (illegal). Used by
// the tablebase tests and by the tovrel-tbgen and tovrel-tbbench tools.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace tbtest {

struct SolvedTable {
  int table = 0;
  // The file contents: one byte per entry, side 0 (the man's side to move)
  // and side 1 (the bare king to move).
  std::vector<int8_t> entries[2];
  uint64_t unreached[2] = {0, 0};  // entries left at 127
  int longestMate = 0;             // moves, over both sides
  std::string longestWinFen;       // a position of the longest win, the man's side to move
};

// The five tables, each solved once per process (later calls return the same
// tables). Needs Bitmap::init and Bearing::init to have run.
const std::vector<SolvedTable>& threeMenTables();

// Writes NAME.nbw and NAME.nbb of every table into the directory; false with
// the reason in error on failure.
bool writeTables(const std::vector<SolvedTable>& tables, const std::string& directory,
                 std::string& error);

// The tablebase value of an entry byte: 0 a draw, 32767 - n a win in n moves,
// -32766 + n a loss in n moves, 32767 illegal.
int valueOfByte(int8_t b);

// The solved value of a position of these tables (White holding the man or
// Black), or 32767 when it is not one of theirs.
int solvedValue(const Board& board);

// Positions whose stored value disagrees with the best of its moves' values,
// over every legal placement of every table (0 for correct tables).
int inconsistentPositions();

// Sets the board to the men (Piece, engine square) with the side to move, no
// castling, no en-passant square and no history.
void setPosition(Board& board, const std::vector<std::pair<Piece, Square>>& men, ColorType side);

}  // namespace tbtest
