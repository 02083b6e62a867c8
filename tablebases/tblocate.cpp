/*
 * Maps a board position to a tablebase entry: table number, side and index. The men of each colour
 * are listed by square and counted, the counts pick the table from the tree, and a negative table
 * number means the colours must be exchanged. The checks follow in a fixed order, registration,
 * domain, then index function, and the first that fails names the result. The caller's location is
 * written only once all have passed.
 */
#include "tablebases/tblocate.h"

#include "board/board.h"
#include "tablebases/tbfiles.h"

namespace tb {

namespace {

constexpr uint64_t kFirstAndLastRanks = 0xFF000000000000FFULL;

// The board counts from a8 = 0, the tables from a1 = 0. Flipping the three rank bits converts
// either way, so e4 goes from 36 to 28.
inline int toTbSquare(Square sq) { return sq ^ 56; }

// The double step the board records left the pawn beside an enemy pawn with
// the two squares it crossed empty.
bool enPassantGeometry(const Board& board) {
  const Square pawn = board.EnPassantSq();
  const ColorType mover = board.Side(), other = board.OppositeSide();
  const int step = mover == White ? -8 : 8;  // toward the mover's promotion rank
  if (pawn < 0 || pawn > 63 || Rank(pawn, other) != 4) return false;
  if (!board.PawnBits(other).is_set(pawn)) return false;
  if (board[pawn + step] != EmptyPiece || board[pawn + 2 * step] != EmptyPiece) return false;
  const Bitmap capturers = board.PawnBits(mover);
  // The file tests keep pawn - 1 and pawn + 1 from wrapping onto the neighbouring rank.
  return (File(pawn) > 1 && capturers.is_set(pawn - 1)) ||
         (File(pawn) < 8 && capturers.is_set(pawn + 1));
}

void fillSide(const Board& board, ColorType side, TbSquareList& list, int* counters) {
  initSqCtrs(counters[0], list, Pawn, board.pawn_bits[side]);
  initSqCtrs(counters[1], list, Knight, board.knight_bits[side]);
  initSqCtrs(counters[2], list, Bishop, board.bishop_bits[side]);
  initSqCtrs(counters[3], list, Rook, board.rook_bits[side]);
  initSqCtrs(counters[4], list, Queen, board.queen_bits[side]);
  list[kTbKingSlot] = toTbSquare(board.KingPos(side));
}

}  // namespace

void initSqCtrs(int& count, TbSquareList& list, int pieceType, Bitmap set) {
  const int slot = tbSlotOf(pieceType);
  int n = 0;
  for (Square sq; set.iterate(sq); ++n) {
    // Surplus men are not stored but still counted, so the tree lookup sees the true number.
    if (n < kTbSlotsPerType) list[slot + n] = toTbSquare(sq);
  }
  count = n;
}

int tbEnPassantSquare(const Board& board) {
  if (board.EnPassantSq() == InvalidSquare) return kTbNoEnPassant;
  const int file = File(board.EnPassantSq()) - 1;
  // With a black pawn on d5 and White to move, file is 3 and the result 40 + 3 = 43, which is d6.
  return (board.Side() == White ? 40 : 16) + file;
}

bool inTablebaseDomain(const Board& board) {
  const Square white = board.KingPos(White), black = board.KingPos(Black);
  if (tbAdjacent(toTbSquare(white), toTbSquare(black)) || white == black) return false;
  if ((board.PawnBits(White) | board.PawnBits(Black)) & kFirstAndLastRanks) return false;
  if (board.any_attacks(board.KingPos(board.OppositeSide()), board.Side())) return false;
  return board.EnPassantSq() == InvalidSquare || enPassantGeometry(board);
}

TbLocateResult locate(const Board& board, const TbCountTree& tree, bool registeredOnly,
                      TbLocation& location) {
  TbSquareList white{}, black{};
  TbCounters counters{};
  fillSide(board, White, white, counters.data());
  fillSide(board, Black, black, counters.data() + 5);
  int table = tree.find(counters);
  if (table == 0) return TbLocateResult::NoTable;
  const bool exchanged = table < 0;
  if (exchanged) table = -table;
  // Unexchanged with White to move gives 0. Exchanging the colours or passing the move flips it,
  // and doing both gives 0 again.
  const int side = (board.Side() == White) == exchanged ? 1 : 0;
  if (registeredOnly && !FRegisteredFun(table, side)) return TbLocateResult::NotRegistered;
  if (!inTablebaseDomain(board)) return TbLocateResult::OutsideDomain;
  const IndCalcFun function = PfnIndCalcFun(table, side);
  if (function == nullptr) return TbLocateResult::NoIndexFunction;
  const TbSquareList& first = exchanged ? black : white;
  const TbSquareList& second = exchanged ? white : black;
  location.table = table;
  location.side = side;
  location.index = function(first, second, tbEnPassantSquare(board), exchanged ? 1 : 0);
  return TbLocateResult::Found;
}

}  // namespace tb
