// Slow reference helpers for the board's tests.

#include "tests/support/board_positions.h"

#include <cstring>
#include <sstream>

#include "board/bearing.h"

namespace boardtest {

namespace {

// Offsets are kept as file and row, not as one square difference, so that target() can notice a
// step over the board's edge. Row 0 is the eighth rank, so White's pawns move by -1.
struct Step {
  int dfile;
  int drow;
};
constexpr Step KingSteps[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                               {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
constexpr Step KnightSteps[8] = {{-2, -1}, {-1, -2}, {1, -2}, {2, -1},
                                 {-2, 1},  {-1, 2},  {1, 2},  {2, 1}};
constexpr Step BishopSteps[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Step RookSteps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Returns -1 off the board. From h4 (39) one file to the right gives file 8 and so -1, where plain
// addition would wrap to 40, the a-file square of the next row.
int target(Square from, Step step, int times = 1) {
  const int f = (from & 7) + step.dfile * times;
  const int r = (from >> 3) + step.drow * times;
  return (f >= 0 && f < 8 && r >= 0 && r < 8) ? 8 * r + f : -1;
}

bool isOwn(const Board& board, Square sq, ColorType side) {
  return board[sq] != EmptyPiece && PieceColor(board[sq]) == side;
}

// Adds pseudo-legal pawn moves; whether the own king is left attacked is decided later in
// legalMoves(). A move to the last rank, pushed or capturing, becomes four moves, one for each
// promotion piece.
void addPawnMoves(const Board& board, Square from, std::vector<Move>& out) {
  const ColorType side = board.Side();
  const int forward = side == White ? -1 : 1;
  auto add = [&](Square to) {
    if (Rank(to, side) == 8) {
      for (PieceType p : {Queen, Rook, Bishop, Knight})
        out.push_back(CreateMove(board, from, to, p));
    } else {
      out.push_back(CreateMove(board, from, to, InvalidPiece));
    }
  };
  const int one = target(from, {0, forward});
  if (one >= 0 && board[one] == EmptyPiece) {
    add(one);
    const int two = target(from, {0, forward}, 2);
    // The rank test must come first: a pawn one step from promotion has two == -1, which must not
    // index the board. The double step is reached only if the square in between is empty.
    if (Rank(from, side) == 2 && board[two] == EmptyPiece) add(two);
  }
  for (int df : {-1, 1}) {
    const int to = target(from, {df, forward});
    if (to < 0) continue;
    if (board[to] != EmptyPiece && PieceColor(board[to]) != side) add(to);
    // The en passant square is that of the pawn to be taken, not the empty square behind it. With
    // a black pawn on d5 (27), White's capture lands on 27 - 8 = 19, d6.
    const Square ep = board.EnPassantSq();
    if (ep != InvalidSquare && board[to] == EmptyPiece && to == ep + 8 * forward)
      out.push_back(CreateMove(board, from, to, InvalidPiece));
  }
}

void addSteps(const Board& board, Square from, const Step* steps, int count, bool slide,
              std::vector<Move>& out) {
  for (int i = 0; i < count; ++i) {
    // The loop has no bound of its own: it ends at the edge, before an own piece, on an enemy
    // piece after adding the capture, or after one step for knight and king.
    for (int n = 1;; ++n) {
      const int to = target(from, steps[i], n);
      if (to < 0 || isOwn(board, to, board.Side())) break;
      out.push_back(CreateMove(board, from, to, InvalidPiece));
      if (!slide || board[to] != EmptyPiece) break;
    }
  }
}

// The castling status alone is not enough: king and rook must also stand on their home squares.
// The king may not start on, cross or reach an attacked square, so these moves are tested here and
// not only by the final king check in legalMoves().
void addCastling(const Board& board, std::vector<Move>& out) {
  const ColorType side = board.Side();
  const ColorType enemy = OppositeColor(side);
  const Square king = side == White ? E1 : E8;
  const int status = board.CastleStatus(side);
  if (board[king] != MakePiece(King, side) || board.any_attacks(king, enemy)) return;
  const Piece rook = MakePiece(Rook, side);
  if ((status == CastleBoth || status == CastleKingSideOnly) && board[king + 3] == rook &&
      board[king + 1] == EmptyPiece && board[king + 2] == EmptyPiece &&
      !board.any_attacks(king + 1, enemy) && !board.any_attacks(king + 2, enemy))
    out.push_back(CreateMove(king, king + 2, InvalidPiece, King, Empty, KCastle));
  // The b-file square must be empty for the rook to pass, but it may be attacked, since the king
  // does not cross it.
  if ((status == CastleBoth || status == CastleQueenSideOnly) && board[king - 4] == rook &&
      board[king - 1] == EmptyPiece && board[king - 2] == EmptyPiece &&
      board[king - 3] == EmptyPiece && !board.any_attacks(king - 1, enemy) &&
      !board.any_attacks(king - 2, enemy))
    out.push_back(CreateMove(king, king - 2, InvalidPiece, King, Empty, QCastle));
}

}  // namespace

// Reads only the first four FEN fields; move counters are ignored. On false the board may already
// be partly overwritten, so the caller must not go on using it.
bool loadFen(Board& board, const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, sideText, castling, ep;
  if (!(in >> placement >> sideText >> castling >> ep)) return false;
  board.Reset();
  // Digits in the placement only advance sq and write nothing, so the squares they skip have to be
  // empty beforehand.
  for (Square sq = 0; sq < 64; ++sq) board[sq] = EmptyPiece;
  Square sq = 0;
  for (char c : placement) {
    if (c == '/') continue;
    if (c >= '1' && c <= '8') {
      sq += c - '0';
      continue;
    }
    const char* letters = "pnbrqk";
    const char* found = std::strchr(letters, c | 0x20);
    if (!found || sq > 63) return false;
    // The position in letters plus one is the piece type, so the string must keep the order of the
    // PieceType values. In "4k3" the digit moves sq to 4 (e8), and k at index 5 gives type 6,
    // black because bit 0x20 is set.
    const PieceType type = PieceType(found - letters + 1);
    board[sq++] = MakePiece(type, (c & 0x20) ? Black : White);
  }
  board.setSide(sideText == "b" ? Black : White);
  int white = 0, black = 0;
  for (char c : castling) {
    if (c == 'K') white |= 1;
    if (c == 'Q') white |= 2;
    if (c == 'k') black |= 1;
    if (c == 'q') black |= 2;
  }
  // Indexed by the bits gathered above, 1 for king side and 2 for queen side: "KQ" gives 3, both,
  // and "-" leaves 0, none.
  const CastleType byRights[4] = {CastleNone, CastleKingSideOnly, CastleQueenSideOnly, CastleBoth};
  board.setCastleStatus(byRights[white], White);
  board.setCastleStatus(byRights[black], Black);
  board.set_secondary_vars();
  if (ep != "-") {
    const Square epTarget = SquareValue(ep.c_str());
    if (epTarget == InvalidSquare) return false;
    const ColorType mover = board.OppositeSide();
    // FEN names the square behind the pawn, the board stores the pawn's own square: with White to
    // move, d6 (19) becomes d5 (27).
    const Square pawn = board.Side() == White ? epTarget + 8 : epTarget - 8;
    // The square is recorded only if the side to move has a pawn within the mask for that file.
    // The hash code is then recomputed, because epSquare changed after the secondary values were
    // set.
    if (TEST_MASK(Bearing::ep_mask[pawn & 7][mover], board.pawn_bits[board.Side()])) {
      board.state.epSquare = pawn;
      board.state.hashCode = board.hashCode();
    }
  }
  board.append_rep();
  return true;
}

// Generates all pseudo-legal moves by simple stepping, then plays each on a copy and keeps those
// that leave the mover's king unattacked. Castling moves come last in the pseudo-legal list, and
// the filter keeps the order.
std::vector<Move> legalMoves(const Board& board) {
  std::vector<Move> pseudo;
  for (Square from = 0; from < 64; ++from) {
    if (!isOwn(board, from, board.Side())) continue;
    switch (TypeOfPiece(board[from])) {
      case Pawn:
        addPawnMoves(board, from, pseudo);
        break;
      case Knight:
        addSteps(board, from, KnightSteps, 8, false, pseudo);
        break;
      case Bishop:
        addSteps(board, from, BishopSteps, 4, true, pseudo);
        break;
      case Rook:
        addSteps(board, from, RookSteps, 4, true, pseudo);
        break;
      case Queen:
        addSteps(board, from, BishopSteps, 4, true, pseudo);
        addSteps(board, from, RookSteps, 4, true, pseudo);
        break;
      case King:
        addSteps(board, from, KingSteps, 8, false, pseudo);
        break;
      default:
        break;
    }
  }
  addCastling(board, pseudo);
  std::vector<Move> legal;
  Board copy = board;
  for (Move move : pseudo) {
    // State and mover are taken before DoMove: UndoMove needs the old state, and afterwards Side()
    // is the opponent, whose attacks on the mover's king are then tested.
    const BoardState saved = copy.state;
    const ColorType mover = copy.Side();
    copy.DoMove(move);
    if (!copy.any_attacks(copy.KingPos(mover), copy.Side())) legal.push_back(move);
    copy.UndoMove(move, saved);
  }
  return legal;
}

// Returns the name of the first member that differs, or an empty string if none does. The squares
// come first, so a wrong piece placement is reported as such and not as a bitboard mismatch.
std::string firstDifference(const Board& a, const Board& b) {
  if (std::memcmp(a.contents, b.contents, sizeof(a.contents)) != 0) return "contents";
  if (a.kingPos[0] != b.kingPos[0] || a.kingPos[1] != b.kingPos[1]) return "kingPos";
  if (!(a.material[0] == b.material[0]) || !(a.material[1] == b.material[1])) return "material";
  if (a.side != b.side) return "side";
  if (!(a.state == b.state)) return "state";
  if (a.pawnHashCodes[0] != b.pawnHashCodes[0] || a.pawnHashCodes[1] != b.pawnHashCodes[1])
    return "pawnHashCodes";
  for (int s = 0; s < 2; ++s) {
    if (a.pawn_bits[s] != b.pawn_bits[s]) return "pawn_bits";
    if (a.knight_bits[s] != b.knight_bits[s]) return "knight_bits";
    if (a.bishop_bits[s] != b.bishop_bits[s]) return "bishop_bits";
    if (a.rook_bits[s] != b.rook_bits[s]) return "rook_bits";
    if (a.rooksqueens[s] != b.rooksqueens[s]) return "rooksqueens";
    if (a.bishopsqueens[s] != b.bishopsqueens[s]) return "bishopsqueens";
    if (a.queen_bits[s] != b.queen_bits[s]) return "queen_bits";
    if (a.occupied[s] != b.occupied[s]) return "occupied";
  }
  if (a.allOccupied != b.allOccupied) return "allOccupied";
  if (a.rotated90 != b.rotated90) return "rotated90";
  if (a.rotatedA1H8 != b.rotatedA1H8) return "rotatedA1H8";
  if (a.rotatedA8H1 != b.rotatedA8H1) return "rotatedA8H1";
  // Only the lengths of the repetition lists are compared, not their entries.
  if (a.rep_length() != b.rep_length()) return "repList";
  return "";
}

}  // namespace boardtest
