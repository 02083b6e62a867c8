// The whole-list generators of Move_Generator and the fit test of a move
// word; the staged hand-out is in movepicker.cpp.

#include "board/movegen.h"

#include <cstdint>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "board/see.h"

namespace {

// Ends a ray list that holds fewer than eight squares. The walking loops test for it before they
// use an entry as an index into contents, so the order of those conditions matters.
constexpr int NoRay = Bearing::RayEnd;
constexpr int FileA = 1;
constexpr int FileH = 8;

// Row 1, for example, is 0xFF shifted left by 8 and covers squares 8 to 15. The argument must be 0
// to 7.
inline Bitmap rowMask(int row) { return Bitmap{0xFF} << (8 * row); }

// Appends moves to a list with room for capacity moves; a move that would
// not fit is dropped.
class MoveWriter {
 public:
  MoveWriter(Move* moves, int capacity) : moves_(moves), capacity_(capacity) {}
  // Because a full list drops moves silently, count() never exceeds capacity_ and can be returned
  // as the number of valid entries. A capacity of zero writes nothing, so a caller may pass on
  // whatever room is left.
  void add(Move move) {
    if (count_ < capacity_) moves_[count_++] = move;
  }
  int count() const { return count_; }

 private:
  // Borrowed from the caller, who must provide at least capacity_ entries.
  Move* moves_;
  int capacity_;
  int count_ = 0;
};

// Side-dependent geometry of pawn moves.
struct PawnGeometry {
  int forward;      // square difference of a single step
  int lastRow0;     // row0 of the promotion rank
  int seventhRow0;  // row0 from which pawns promote
  // A pawn that reaches this row by a single step came from its starting row, so this value alone
  // decides whether a double step may follow.
  int thirdRow0;    // row0 reached by the first of a double step
  Bitmap shiftForward(Bitmap pawns) const { return forward < 0 ? pawns >> 8 : pawns << 8; }
};

inline PawnGeometry geometry(ColorType side) {
  // White moves toward square 0: a pawn on 52 steps to 44, which is in row 5, and may go on to 36.
  // Black mirrors this, from 12 over 20 in row 2 to 28.
  return side == White ? PawnGeometry{-8, 0, 1, 5} : PawnGeometry{8, 7, 6, 2};
}

inline bool isSlider(int piece) {
  const PieceType type = TypeOfPiece(piece);
  return type == Bishop || type == Rook || type == Queen;
}

// Promotion pieces in the order the capture generator writes them; rook and
// bishop only at ply 0.
constexpr PieceType CapturePromotions[] = {Queen, Knight, Rook, Bishop};
// The order of the evasion generators.
constexpr PieceType EvasionPromotions[] = {Queen, Rook, Knight, Bishop};

// Writes the first count entries of pieces, so a count of 2 with CapturePromotions gives queen and
// knight alone. The count must not exceed four.
void addPromotions(MoveWriter& out, const PieceType (&pieces)[4], int count, int start, int dest,
                   PieceType captured) {
  for (int i = 0; i < count; ++i) {
    out.add(CreateMove(start, dest, pieces[i], Pawn, captured, Promotion));
  }
}

// Each direction reads its own occupancy board, so allOccupied and rotated90 must describe the
// same position. The result can include men of either color; callers mask it with the squares they
// want.
Bitmap rookTargets(const Board& board, int square) {
  return Bearing::rank_blockers(board.allOccupied, square) |
         Bearing::file_blockers(board.rotated90, square);
}

Bitmap bishopTargets(const Board& board, int square) {
  return Bearing::diag_a1h8_blockers(board.rotatedA1H8, square) |
         Bearing::diag_a8h1_blockers(board.rotatedA8H1, square);
}

// King squares next to the side's king; none when it has no king.
Bitmap nearKing(const Board& board, ColorType side) {
  const int king = board.kingPos[side];
  // The test keeps InvalidSquare from being used as a table index.
  return king == InvalidSquare ? Bitmap() : Bearing::king_attacks[king];
}

// Pawn captures (toward the h-file first for White, toward the a-file first
// for Black), then pushes to the last rank; promotionCount pieces of
// CapturePromotions each.
void pawnCaptures(const Board& board, ColorType side, int promotionCount, MoveWriter& out) {
  const PawnGeometry pawn = geometry(side);
  const Bitmap pawns = board.pawn_bits[side];
  const Bitmap enemies = board.occupied[OppositeColor(side)];
  const bool white = side == White;
  // The edge file is masked off before the shift, or a pawn would wrap round to the far side of
  // the board: a White pawn on 55, on the h-file, would appear to capture on 48.
  const Bitmap first = white ? (pawns & ~FileHSquares) >> 7 : (pawns & ~FileASquares) << 7;
  const Bitmap second = white ? (pawns & ~FileASquares) >> 9 : (pawns & ~FileHSquares) << 9;
  // The offset leads from the destination back to the start, hence +7 for White, whose pawns were
  // shifted down by 7, and -7 for Black. A White capture landing on 28 with offset 7 came from 35.
  const auto capture = [&](Bitmap targets, int offset) {
    while (targets) {
      const int dest = targets.pop_first();
      const PieceType captured = TypeOfPiece(board.contents[dest]);
      if (row0(dest) == pawn.lastRow0) {
        addPromotions(out, CapturePromotions, promotionCount, dest + offset, dest, captured);
      } else {
        out.add(CreateMove(dest + offset, dest, InvalidPiece, Pawn, captured, Normal));
      }
    }
  };
  capture(first & enemies, white ? 7 : -7);
  capture(second & enemies, white ? 9 : -9);
  // Pushes to the last row are written here because GenerateNonCaptures masks that row out;
  // between them the two lists hold each push once.
  Bitmap pushes = pawn.shiftForward(pawns & rowMask(pawn.seventhRow0)) & ~board.allOccupied;
  while (pushes) {
    const int dest = pushes.pop_first();
    addPromotions(out, CapturePromotions, promotionCount, dest - pawn.forward, dest, Empty);
  }
}

// Captures of the pawn that has just stepped two squares, from its east
// side first.
void enPassantCaptures(const Board& board, ColorType side, MoveWriter& out) {
  // This is the square the double-stepped pawn stands on, not the one it skipped. With White to
  // move and that pawn on 28, the capturer stands on 27 or 29 and lands on 20.
  const int passed = board.state.epSquare;
  if (passed == InvalidSquare) return;
  const int dest = passed + geometry(side).forward;
  if (board.contents[dest] != Empty) return;
  const int ownPawn = MakePiece(Pawn, side);
  // The file test is needed because the square after the h-file is the a-file of the next row.
  if (File(passed) != FileH && board.contents[passed + 1] == ownPawn) {
    out.add(CreateMove(passed + 1, dest, InvalidPiece, Pawn, Pawn, EnPassant));
  }
  if (File(passed) != FileA && board.contents[passed - 1] == ownPawn) {
    out.add(CreateMove(passed - 1, dest, InvalidPiece, Pawn, Pawn, EnPassant));
  }
}

// The squares a man attacks directly (a king not next to the other king).
Bitmap attackedBy(const Board& board, int start, PieceType type, Bitmap nearEnemyKing) {
  switch (type) {
    case Knight:
      return Bearing::knight_attacks[start];
    case Bishop:
      return bishopTargets(board, start);
    case Rook:
      return rookTargets(board, start);
    case Queen:
      return bishopTargets(board, start) | rookTargets(board, start);
    case King:
      return Bearing::king_attacks[start] & ~nearEnemyKing;
    default:
      return 0;
  }
}

// Captures by every man but the pawns, by ascending square, each with its
// targets ascending.
void pieceCaptures(const Board& board, ColorType side, MoveWriter& out) {
  const ColorType enemy = OppositeColor(side);
  const Bitmap enemies = board.occupied[enemy];
  const Bitmap nearEnemyKing = nearKing(board, enemy);
  Bitmap men = board.occupied[side] & ~board.pawn_bits[side];
  while (men) {
    const int start = men.pop_first();
    const PieceType type = TypeOfPiece(board.contents[start]);
    Bitmap targets = attackedBy(board, start, type, nearEnemyKing) & enemies;
    while (targets) {
      const int dest = targets.pop_first();
      out.add(
          CreateMove(start, dest, InvalidPiece, type, TypeOfPiece(board.contents[dest]), Normal));
    }
  }
}

// The squares strictly between two squares on a line; none when they are
// not on one line.
Bitmap squaresBetween(int from, int to) {
  // The step is 0 when no line joins the squares, and the test below then keeps the loop from
  // running without end. From 4 to 36 the step is 8, which collects 12, 20 and 28.
  const int step = Bearing::directions[from][to];
  Bitmap between = 0;
  if (step == 0) return between;
  for (int square = from + step; square != to; square += step) between |= Bitmap::square(square);
  return between;
}

// Pawn steps and double steps into the checking line, by destination;
// blocks on the last rank promote to queen, rook, knight and bishop.
void pawnBlocks(const Board& board, ColorType side, Bitmap between, MoveWriter& out) {
  const PawnGeometry pawn = geometry(side);
  // Occupancy is not tested yet. Single steps need no test, since the squares between a checking
  // slider and the king are empty; double steps also need the square they pass over to be empty.
  const Bitmap steps = pawn.shiftForward(board.pawn_bits[side]);
  for (Bitmap singles = between & steps; singles;) {
    const int dest = singles.pop_first();
    const int start = dest - pawn.forward;
    // Evasions are promised to be legal, so a man whose move would open its own king to another
    // slider has to be dropped here.
    if (Bearing::is_pinned(board, side, board.contents[start], start, dest)) continue;
    if (row0(dest) == pawn.lastRow0) {
      addPromotions(out, EvasionPromotions, 4, start, dest, Empty);
    } else {
      out.add(CreateMove(start, dest, InvalidPiece, Pawn, Empty, Normal));
    }
  }
  // A double step is a single step onto an empty third row, shifted once more. For White,
  // destination 36 leads back to 36 + 16 = 52.
  const Bitmap thirdRank = steps & ~board.allOccupied & rowMask(pawn.thirdRow0);
  for (Bitmap doubles = between & pawn.shiftForward(thirdRank); doubles;) {
    const int dest = doubles.pop_first();
    const int start = dest - 2 * pawn.forward;
    if (Bearing::is_pinned(board, side, board.contents[start], start, dest)) continue;
    out.add(CreateMove(start, dest, InvalidPiece, Pawn, Empty, Normal));
  }
}

// Blocks by knights, bishops, rooks and queens that are not pinned, by the
// man's square and then by destination.
void pieceBlocks(const Board& board, ColorType side, Bitmap between, MoveWriter& out) {
  // Filled only for the squares in between; the second loop reads no other entries.
  Bitmap reach[64];
  Bitmap blockers = 0;
  // Pawns block by stepping forward, which pawnBlocks handles, and the king cannot block a check
  // on itself.
  const Bitmap pieces =
      board.occupied[side] & ~board.pawn_bits[side] & ~Bitmap::square(board.kingPos[side]);
  for (Bitmap squares = between; squares;) {
    const int dest = squares.pop_first();
    reach[dest] = board.calc_attacks(dest, side) & pieces;
    blockers |= reach[dest];
  }
  // This second pass turns the table by destination into an order by man: bit start of reach[dest]
  // tells whether that man attacks dest.
  while (blockers) {
    const int start = blockers.pop_first();
    const int piece = board.contents[start];
    for (Bitmap squares = between; squares;) {
      const int dest = squares.pop_first();
      if ((reach[dest] >> start & 1) && !Bearing::is_pinned(board, side, piece, start, dest)) {
        out.add(CreateMove(start, dest, InvalidPiece, TypeOfPiece(piece), Empty, Normal));
      }
    }
  }
}

// The squares the pawns of a side attack.
Bitmap pawnAttacks(const Board& board, ColorType side) {
  const Bitmap pawns = board.pawn_bits[side];
  return side == White ? ((pawns & ~FileASquares) >> 9) | ((pawns & ~FileHSquares) >> 7)
                       : ((pawns & ~FileASquares) << 7) | ((pawns & ~FileHSquares) << 9);
}

// King moves out of check, ascending. The capture of a single checker
// belongs to the capture evasions; the square behind the king on a sliding
// checker's line is attacked although the king's own square hides it.
void kingEscapes(const Board& board, ColorType side, Bitmap checkers, int singleChecker,
                 MoveWriter& out) {
  const ColorType enemy = OppositeColor(side);
  // Must be a valid square here; GenerateEvasionsNonCaptures returns early when the side has no
  // king.
  const int king = board.kingPos[side];
  Bitmap targets = Bearing::king_attacks[king] & ~board.occupied[side] &
                   ~pawnAttacks(board, enemy) & ~nearKing(board, enemy);
  while (targets) {
    const int dest = targets.pop_first();
    // In a double check singleChecker is InvalidSquare, so the king may still take an unguarded
    // checker here; GenerateEvasionsCaptures writes nothing in that case.
    if (dest == singleChecker || board.any_attacks(dest, enemy)) continue;
    bool behind = false;
    for (Bitmap lines = checkers; lines && !behind;) {
      const int checker = lines.pop_first();
      // A rook on 4 checking a king on 36 has direction 8 toward square 44, and 36 + 8 = 44, so 44
      // is refused. A destination off the checker's lines has direction 0 and cannot match,
      // because it differs from the king's square.
      behind =
          isSlider(board.contents[checker]) && dest == king + Bearing::directions[checker][dest];
    }
    if (!behind) {
      out.add(
          CreateMove(king, dest, InvalidPiece, King, TypeOfPiece(board.contents[dest]), Normal));
    }
  }
}

// The empty squares from which a slider moving along the given lines (the
// ray lists of the target square) reaches the target.
Bitmap lineApproaches(const Board& board, const int (&rays)[4][8]) {
  Bitmap result = 0;
  for (const auto& ray : rays) {
    for (int i = 0; i < 8 && ray[i] != NoRay; ++i) {
      // The square of the first man met is left out, since GenerateChecks writes only moves to
      // empty squares.
      if (board.contents[ray[i]] != Empty) break;
      result |= Bitmap::square(ray[i]);
    }
  }
  return result;
}

// Whether taking en passant from start, removing the pawn on passed and
// landing on dest, leaves the king on king open to a slider of the enemy.
bool enPassantExposesKing(const Board& board, ColorType side, int start, int passed, int dest) {
  const int king = board.kingPos[side];
  if (king == InvalidSquare) return false;
  const ColorType enemy = OppositeColor(side);
  Bitmap plain = board.allOccupied;
  Bitmap files = board.rotated90;
  Bitmap a1h8 = board.rotatedA1H8;
  Bitmap a8h1 = board.rotatedA8H1;
  constexpr int Off = Bitmap::Complement;
  // Two pawns leave their squares in one move, which a pin test of a single man does not cover:
  // with the king on 24, the pawns on 27 and 28 and an enemy rook on 31, both must go before the
  // rook shows. The work is done on copies, so the board stays unchanged.
  for (int square : {start, passed}) {
    plain &= Bitmap::masks[square][Bitmap::Plain + Off];
    a1h8 &= Bitmap::masks[square][Bitmap::A1H8 + Off];
    a8h1 &= Bitmap::masks[square][Bitmap::A8H1 + Off];
    files &= Bitmap::masks[square][Bitmap::Rot90 + Off];
  }
  // The capturing pawn has to be set on its new square as well, because it may shield the king
  // from there.
  plain |= Bitmap::masks[dest][Bitmap::Plain];
  a1h8 |= Bitmap::masks[dest][Bitmap::A1H8];
  a8h1 |= Bitmap::masks[dest][Bitmap::A8H1];
  files |= Bitmap::masks[dest][Bitmap::Rot90];
  const Bitmap straight = Bearing::rank_blockers(plain, king) | Bearing::file_blockers(files, king);
  const Bitmap diagonal =
      Bearing::diag_a1h8_blockers(a1h8, king) | Bearing::diag_a8h1_blockers(a8h1, king);
  // The lines are followed outward from the king, so an enemy rook or queen in the straight set,
  // or a bishop or queen in the diagonal set, attacks it.
  return (straight & board.rooksqueens[enemy]) != 0 || (diagonal & board.bishopsqueens[enemy]) != 0;
}

// The step must lead from start to dest exactly, or the loop would run past dest. Both end squares
// are left out, so a man to be captured does not block, and neighbouring squares give true at
// once.
bool pathClear(const Board& board, int start, int dest, int step) {
  for (int square = start + step; square != dest; square += step) {
    if (board.contents[square] != Empty) return false;
  }
  return true;
}

// Castling conditions of Move_Generator::GenerateNonCaptures and the killer test.
bool canCastle(const Board& board, ColorType side, bool kingSide) {
  const int status = board.state.castleStatus[side];
  const int king = board.kingPos[side];
  if (king == InvalidSquare || board.contents[king] != MakePiece(King, side)) return false;
  if (kingSide ? (status != CastleBoth && status != CastleKingSideOnly)
               : (status != CastleBoth && status != CastleQueenSideOnly)) {
    return false;
  }
  const int step = kingSide ? 1 : -1;
  // On the queen side three squares must be empty, but only the two the king crosses or lands on
  // are tested for attack. From 60 that means 59, 58 and 57 empty, and 59 and 58 not attacked.
  const int between = kingSide ? 2 : 3;
  for (int i = 1; i <= between; ++i) {
    if (board.contents[king + step * i] != Empty) return false;
  }
  if (board.CheckStatus() == InCheck) return false;
  const ColorType enemy = OppositeColor(side);
  return !board.any_attacks(king + step, enemy) && !board.any_attacks(king + 2 * step, enemy);
}

bool pawnMoveFits(const Board& board, ColorType side, int start, int dest, int captured) {
  const PawnGeometry pawn = geometry(side);
  if (captured == Empty) {
    // The destination needs no test, because captured is Empty only when the caller found nothing
    // standing there.
    if (dest == start + pawn.forward) return true;
    return dest == start + 2 * pawn.forward && Rank(start, side) == 2 &&
           board.contents[start + pawn.forward] == Empty;
  }
  // The table is read from the target: it gives the squares from which a pawn of this side attacks
  // dest. GenerateChecks uses it the same way with the enemy king's square.
  return Bearing::pawn_attacks[dest][side] >> start & 1;
}

bool pieceMoveFits(const Board& board, int type, int start, int dest) {
  switch (type) {
    case Knight:
      return Bearing::knight_attacks[start] >> dest & 1;
    case King:
      return Bearing::king_attacks[start] >> dest & 1;
    default: {
      const int step = Bearing::directions[start][dest];
      // The size of the step names the line: 1 and 8 are straight, 7 and 9 diagonal. Squares on no
      // common line give 0, which matches neither, so pathClear is not called with a zero step.
      const int length = step < 0 ? -step : step;
      const bool straight = length == 1 || length == 8;
      const bool diagonal = length == 7 || length == 9;
      if (!(type == Queen ? straight || diagonal : type == Rook ? straight : diagonal)) {
        return false;
      }
      return pathClear(board, start, dest, step);
    }
  }
}

}  // namespace

// The range test comes first because both squares index contents. After the color tests, the cases
// below may assume that the mover belongs to the side to move and that the target is empty or an
// enemy. Whether a normal move leaves the own king attacked is not examined.
bool Move_Generator::fits(const Board& position, Move move) {
  const int start = StartSquare(move);
  const int dest = DestSquare(move);
  if (start < 0 || start > 63 || dest < 0 || dest > 63 || start == dest) return false;
  const Board& board = position;
  const ColorType side = board.Side();
  const int piece = board.contents[start];
  if (piece == Empty || PieceColor(piece) != side || TypeOfPiece(piece) != PieceMoved(move)) {
    return false;
  }
  const int target = board.contents[dest];
  if (target != Empty && PieceColor(target) == side) return false;
  const int type = TypeOfMove(move);
  const int promotion = PromoteTo(move);
  // Both Empty and InvalidPiece are accepted as naming no promotion piece.
  if (type != Promotion && promotion != Empty && promotion != InvalidPiece) return false;
  // En passant is exempt because the captured pawn does not stand on dest; its own case tests the
  // captured type.
  if (type != EnPassant && Capture(move) != TypeOfPiece(target)) return false;
  switch (type) {
    case KCastle:
    case QCastle:
      return PieceMoved(move) == King && dest == start + (type == KCastle ? 2 : -2) &&
             canCastle(board, side, type == KCastle);
    case EnPassant: {
      const int passed = board.state.epSquare;
      // The row comparison rejects neighbours by number that lie on another row: for a pawn on 24,
      // square 23 is the end of the row before.
      return PieceMoved(move) == Pawn && passed != InvalidSquare && Capture(move) == Pawn &&
             target == Empty && dest == passed + geometry(side).forward &&
             (start == passed + 1 || start == passed - 1) && row0(start) == row0(passed);
    }
    case Promotion:
      return PieceMoved(move) == Pawn && row0(dest) == geometry(side).lastRow0 &&
             promotion >= Knight && promotion <= Queen &&
             pawnMoveFits(board, side, start, dest, TypeOfPiece(target));
    case Normal:
      if (PieceMoved(move) == Pawn) {
        // A pawn move to the last row must be a Promotion word, so a Normal one is refused.
        return row0(dest) != geometry(side).lastRow0 &&
               pawnMoveFits(board, side, start, dest, TypeOfPiece(target));
      }
      return pieceMoveFits(board, PieceMoved(move), start, dest);
    default:
      return false;
  }
}

int Move_Generator::GenerateCaptures(Move* moves, int capacity) {
  MoveWriter out(moves, capacity);
  const ColorType side = board->Side();
  pawnCaptures(*board, side, ply == 0 ? 4 : 2, out);
  enPassantCaptures(*board, side, out);
  pieceCaptures(*board, side, out);
  return out.count();
}

int Move_Generator::GenerateNonCaptures(Move* moves, int capacity) {
  const Board& b = *board;
  const ColorType side = b.Side();
  const ColorType enemy = OppositeColor(side);
  const PawnGeometry pawn = geometry(side);
  const Bitmap empty = ~b.allOccupied;
  MoveWriter out(moves, capacity);

  const int king = b.kingPos[side];
  if (king != InvalidSquare) {
    if (canCastle(b, side, true)) {
      out.add(CreateMove(king, king + 2, InvalidPiece, King, Empty, KCastle));
    }
    if (canCastle(b, side, false)) {
      out.add(CreateMove(king, king - 2, InvalidPiece, King, Empty, QCastle));
    }
  }

  const Bitmap nearEnemyKing = nearKing(b, enemy);
  const Bitmap pawns = b.pawn_bits[side];
  Bitmap men = b.occupied[side] & ~pawns;
  while (men) {
    const int start = men.pop_first();
    const PieceType type = TypeOfPiece(b.contents[start]);
    if (type == Knight || type == King) {
      Bitmap targets = type == Knight ? Bearing::knight_attacks[start] & empty
                                      : Bearing::king_attacks[start] & empty & ~nearEnemyKing;
      while (targets) {
        out.add(CreateMove(start, targets.pop_first(), InvalidPiece, type, Empty, Normal));
      }
      continue;
    }
    // Walks each ray outward until the first man or the end of the list. The squares written are
    // therefore empty, and captures stay with pieceCaptures.
    const auto walk = [&](const int(&rays)[4][8]) {
      for (const auto& ray : rays) {
        for (int i = 0; i < 8 && ray[i] != NoRay && b.contents[ray[i]] == Empty; ++i) {
          out.add(CreateMove(start, ray[i], InvalidPiece, type, Empty, Normal));
        }
      }
    };
    if (type == Bishop || type == Queen) walk(Bearing::bishop_rays[start]);
    if (type == Rook || type == Queen) walk(Bearing::rook_rays[start]);
  }

  Bitmap steps = pawn.shiftForward(pawns) & empty & ~rowMask(pawn.lastRow0);
  while (steps) {
    const int dest = steps.pop_first();
    out.add(CreateMove(dest - pawn.forward, dest, InvalidPiece, Pawn, Empty, Normal));
    // The third row shows that the pawn started from its home row, so the start needs no test of
    // its own. After 52 to 44, White also gets 52 to 36 if 36 is empty.
    if (row0(dest) == pawn.thirdRow0 && b.contents[dest + pawn.forward] == Empty) {
      out.add(
          CreateMove(dest - pawn.forward, dest + pawn.forward, InvalidPiece, Pawn, Empty, Normal));
    }
  }
  return out.count();
}

int Move_Generator::GenerateEvasions(Move* moves, int capacity) {
  // This call has to come first: it sets the checker fields that the second one reads, and its
  // result tells where the second list begins and how much room it has.
  const int captures = GenerateEvasionsCaptures(moves, capacity);
  return captures + GenerateEvasionsNonCaptures(moves + captures, capacity - captures);
}

int Move_Generator::GenerateEvasionsCaptures(Move* moves, int capacity) {
  const Board& b = *board;
  const ColorType side = b.Side();
  const ColorType enemy = OppositeColor(side);
  const int king = b.kingPos[side];
  // Cleared before any return, so that checkers from an earlier call do not linger. checkerSquare
  // keeps its old value, which does no harm because it is read only while checkerCount is 1.
  checkers = Bitmap();
  checkerCount = 0;
  if (king == InvalidSquare) return 0;
  checkers = b.calc_attacks(king, enemy);
  checkerCount = checkers.bitCount();
  // No capture by another man can end two checks at once, so a double check leaves only king
  // moves, which GenerateEvasionsNonCaptures writes.
  if (checkerCount != 1) return 0;
  const int checker = checkers.first_one();
  checkerSquare = checker;
  const PieceType captured = TypeOfPiece(b.contents[checker]);
  MoveWriter out(moves, capacity);

  Bitmap attackers = b.calc_attacks(checker, side);
  while (attackers) {
    const int start = attackers.pop_first();
    const int piece = b.contents[start];
    const PieceType type = TypeOfPiece(piece);
    if (type == King) {
      if (captured == King || !b.any_attacks(checker, enemy)) {
        out.add(CreateMove(start, checker, InvalidPiece, King, captured, Normal));
      }
      continue;
    }
    if (Bearing::is_pinned(b, side, piece, start, checker)) continue;
    if (type == Pawn && Rank(checker, side) == 8) {
      addPromotions(out, EvasionPromotions, 4, start, checker, captured);
    } else {
      out.add(CreateMove(start, checker, InvalidPiece, type, captured, Normal));
    }
  }

  const int passed = b.state.epSquare;
  // En passant removes the checker only if the checker is the pawn that just double-stepped. The
  // attackers loop cannot find this capture, because it does not land on the checker's square.
  if (checker == passed) {
    const int dest = passed + geometry(side).forward;
    const int ownPawn = MakePiece(Pawn, side);
    for (int start : {passed + 1, passed - 1}) {
      const bool onBoard = start == passed + 1 ? File(passed) != FileH : File(passed) != FileA;
      if (onBoard && b.contents[start] == ownPawn &&
          !enPassantExposesKing(b, side, start, passed, dest)) {
        out.add(CreateMove(start, dest, InvalidPiece, Pawn, Pawn, EnPassant));
      }
    }
  }
  return out.count();
}

int Move_Generator::GenerateEvasionsNonCaptures(Move* moves, int capacity) {
  const ColorType side = board->Side();
  const int king = board->kingPos[side];
  if (king == InvalidSquare) return 0;
  MoveWriter out(moves, capacity);
  // Only a slider's line can be blocked. Against a knight, a pawn or two checkers, the king moves
  // below are all that this method adds.
  if (checkerCount == 1 && isSlider(board->contents[checkerSquare])) {
    const Bitmap between = squaresBetween(checkerSquare, king);
    pawnBlocks(*board, side, between, out);
    pieceBlocks(*board, side, between, out);
  }
  kingEscapes(*board, side, checkers, checkerCount == 1 ? checkerSquare : InvalidSquare, out);
  return out.count();
}

int Move_Generator::GenerateChecks(Move* moves, int capacity) {
  const Board& b = *board;
  const ColorType side = b.Side();
  const ColorType enemy = OppositeColor(side);
  const int enemyKing = b.kingPos[enemy];
  if (enemyKing == InvalidSquare) return 0;
  const PawnGeometry pawn = geometry(side);
  const Bitmap empty = ~b.allOccupied;
  // Found once by looking outward from the enemy king, so that each slider only has to test
  // whether its destination lies in the set for its kind of line.
  const Bitmap diagonalChecks = lineApproaches(b, Bearing::bishop_rays[enemyKing]);
  const Bitmap straightChecks = lineApproaches(b, Bearing::rook_rays[enemyKing]);
  MoveWriter out(moves, capacity);

  const Bitmap pawns = b.pawn_bits[side];
  Bitmap men = b.occupied[side] & ~pawns;
  while (men) {
    const int start = men.pop_first();
    const PieceType type = TypeOfPiece(b.contents[start]);
    if (type == Knight) {
      // Knight jumps work both ways, so the squares a jump away from the enemy king are those from
      // which a knight checks it.
      Bitmap targets = Bearing::knight_attacks[start] & Bearing::knight_attacks[enemyKing] & empty;
      while (targets) {
        out.add(CreateMove(start, targets.pop_first(), InvalidPiece, Knight, Empty, Normal));
      }
      continue;
    }
    const auto walk = [&](const int(&rays)[4][8], Bitmap checks) {
      for (const auto& ray : rays) {
        for (int i = 0; i < 8 && ray[i] != NoRay && b.contents[ray[i]] == Empty; ++i) {
          if (checks >> ray[i] & 1) {
            out.add(CreateMove(start, ray[i], InvalidPiece, type, Empty, Normal));
          }
        }
      }
    };
    // The king gets an empty set and takes neither walk, since it cannot give check directly.
    const Bitmap checks = type == Bishop  ? diagonalChecks
                          : type == Rook  ? straightChecks
                          : type == Queen ? Bitmap(diagonalChecks | straightChecks)
                                          : Bitmap();
    if (type == Bishop || type == Queen) walk(Bearing::bishop_rays[start], checks);
    if (type == Rook || type == Queen) walk(Bearing::rook_rays[start], checks);
  }

  const Bitmap pawnChecks = Bearing::pawn_attacks[enemyKing][side];
  const Bitmap singles = pawn.shiftForward(pawns) & empty & ~rowMask(pawn.lastRow0);
  for (Bitmap targets = singles & pawnChecks; targets;) {
    const int dest = targets.pop_first();
    out.add(CreateMove(dest - pawn.forward, dest, InvalidPiece, Pawn, Empty, Normal));
  }
  // Built from singles rather than from the checking steps above, because the square passed over
  // need not give check itself.
  for (Bitmap targets = pawn.shiftForward(singles & rowMask(pawn.thirdRow0)) & empty & pawnChecks;
       targets;) {
    const int dest = targets.pop_first();
    out.add(CreateMove(dest - 2 * pawn.forward, dest, InvalidPiece, Pawn, Empty, Normal));
  }
  return out.count();
}

int Move_Generator::GenerateAllMoves(Move* moves, int repeatable) {
  const Board& b = *board;
  int count;
  if (b.CheckStatus() == InCheck) {
    count = GenerateEvasions(moves);
  } else {
    count = GenerateCaptures(moves);
    // Appended behind the captures with only the remaining room, so the caller's array must hold
    // MaxMoves entries.
    count += GenerateNonCaptures(moves + count, MaxMoves - count);
  }
  if (repeatable) {
    // Keys of the opening book's numbering; the promotion masks are part of it.
    constexpr int QueenMask = 0xB000;
    constexpr int RookMask = 0x8000;
    constexpr int BishopMask = 0x4000;
    constexpr int DestWeight = 128;
    int keys[MaxMoves];
    for (int i = 0; i < count; ++i) {
      // The start stays below 64, so the destination always outweighs it: 52 to 36 gives 52 + 128
      // * 36 = 4660.
      int key = StartSquare(moves[i]) + DestWeight * DestSquare(moves[i]);
      if (TypeOfMove(moves[i]) == Promotion) {
        switch (PromoteTo(moves[i])) {
          case Queen:
            key &= QueenMask;
            break;
          case Rook:
            key &= RookMask;
            break;
          case Bishop:
            key &= BishopMask;
            break;
          default:
            break;
        }
      }
      keys[i] = key;
    }
    sort_moves(moves, keys, count);
  }
  return count;
}
