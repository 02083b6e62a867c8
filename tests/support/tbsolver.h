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
#include "board/movegen.h"
#include "tablebases/tbcounttree.h"

namespace tbtest {

struct SolvedTable {
  int table = 0;
  // The file contents: one byte per entry, side 0 (the man's side to move)
  // and side 1 (the bare king to move).
  std::vector<int8_t> entries[2];
  uint64_t unreached[2] = {0, 0};  // entries left at 127
  int longestMate = 0;             // moves, over both sides
  std::string longestWinFen;       // a position of the longest win, the man's side to move
  int longestWin = 0;              // its moves
};

// The tablebase value scale: 0 a draw, 32767 - n a win in n moves, -32766 + n
// a loss in n moves, 32767 illegal.
inline constexpr int kIllegal = 32767;
inline constexpr int kMatedNow = -32766;
inline int winIn(int n) { return kIllegal - n; }
inline int lossIn(int n) { return kMatedNow + n; }
inline int movesOf(int v) { return v > 0 ? kIllegal - v : v - kMatedNow; }
// The value for the side to move of a move leading to a position of value v
// for the other side.
int backedUp(int v);
int8_t byteOfValue(int v);

// A count tree holding every table, for numbering positions through locate.
const tb::TbCountTree& everyTable();

// Calls visit() with the board after each legal move.
template <typename Visit>
void forEachLegalMove(Board& board, Visit visit) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateAllMoves(moves, 0);
  const ColorType mover = board.Side();
  for (int i = 0; i < count; ++i) {
    const BoardState saved = board.state;
    board.DoMove(moves[i]);
    if (!board.any_attacks(board.KingPos(mover), board.Side())) visit(board);
    board.UndoMove(moves[i], saved);
  }
}

// Men on the board, kings included.
int men(const Board& board);

// The four FEN fields of a position without castling or en-passant square.
std::string fenOf(const Board& board);

// The five tables, each solved once per process (later calls return the same
// tables). Needs Bitmap::init and Bearing::init to have run.
const std::vector<SolvedTable>& threeMenTables();

// Writes NAME.nbw and NAME.nbb of every table into the directory; false with
// the reason in error on failure.
bool writeTables(const std::vector<SolvedTable>& tables, const std::string& directory,
                 std::string& error);

// The tablebase value of an entry byte.
int valueOfByte(int8_t b);

// The solved value of a position of these tables (White holding the man or
// Black), or 32767 when it is not one of theirs.
int solvedValue(const Board& board);

// count positions of the tables, drawn at random from the seed: a king and
// one other man against a bare king, either side holding the man or to move.
std::vector<Board> randomPositions(int count, unsigned seed);

// Positions whose stored value disagrees with the best of its moves' values,
// over every legal placement of every table (0 for correct tables).
int inconsistentPositions();

// Sets the board to the men (Piece, engine square) with the side to move, no
// castling, no en-passant square and no history.
void setPosition(Board& board, const std::vector<std::pair<Piece, Square>>& men, ColorType side);

}  // namespace tbtest
