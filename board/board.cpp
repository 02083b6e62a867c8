// Board state, make and unmake, hash codes, the repetition list and the
// attack, check and pin queries.

#include "board/board.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "board/bearing.h"

namespace {

// clang-format off
constexpr Piece InitialPosition[64] = {
  BlackRook, BlackKnight, BlackBishop, BlackQueen, BlackKing, BlackBishop, BlackKnight, BlackRook,
  BlackPawn, BlackPawn,   BlackPawn,   BlackPawn,  BlackPawn, BlackPawn,   BlackPawn,   BlackPawn,
  0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0,
  WhitePawn, WhitePawn,   WhitePawn,   WhitePawn,  WhitePawn, WhitePawn,   WhitePawn,   WhitePawn,
  WhiteRook, WhiteKnight, WhiteBishop, WhiteQueen, WhiteKing, WhiteBishop, WhiteKnight, WhiteRook};
// clang-format on

constexpr int DoubleStep = 16;
constexpr int RowStep = 8;

// Any value outside 0 to 63 shares entry 0 of ep_codes, which thus stands for no en passant
// square. DoMove stores only double-step destinations, squares 24 to 39, so entry 0 is free for
// this.
inline int epIndex(int epSquare) { return (epSquare >= 0 && epSquare < 64) ? epSquare : 0; }

// Bit 0 is overwritten, not XORed, so it carries nothing but the side to move. The other codes may
// disturb that bit, so this has to be the last step in building a hash.
inline uint64_t withSideBit(uint64_t hash, ColorType toMove) {
  return toMove == Black ? (hash | 1) : (hash & ~uint64_t(1));
}

// Index of a side's pawn hash code (White first).
inline int pawnHashIndex(ColorType s) { return s == White ? 0 : 1; }

// The square of the pawn taken en passant by a move to dest.
inline Square epCaptureSquare(Square dest, ColorType mover) {
  // White moves toward lower square numbers, so its victim stands one row higher in number: a
  // capture landing on d6 (19) removes the pawn on d5 (27).
  return mover == White ? dest + RowStep : dest - RowStep;
}

inline bool isRankOrFile(int direction) {
  return direction == 1 || direction == -1 || direction == 8 || direction == -8;
}

inline bool slidesAlong(PieceType type, int direction) {
  if (direction == 0) return false;
  if (type == Queen) return true;
  return isRankOrFile(direction) ? type == Rook : type == Bishop;
}

}  // namespace

Board::Board() { Reset(); }

Board::Board(const Board& other) { copyFrom(other); }

Board& Board::operator=(const Board& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

// Copies field by field, since the repetition list is held by a unique_ptr and needs storage of
// its own. A field added to Board has to be added here too, or copies will lack its value.
void Board::copyFrom(const Board& other) {
  std::memcpy(contents, other.contents, sizeof(contents));
  kingPos[0] = other.kingPos[0];
  kingPos[1] = other.kingPos[1];
  material[0] = other.material[0];
  material[1] = other.material[1];
  side = other.side;
  state = other.state;
  for (int i = 0; i < 2; ++i) {
    pawnHashCodes[i] = other.pawnHashCodes[i];
    pawn_bits[i] = other.pawn_bits[i];
    knight_bits[i] = other.knight_bits[i];
    bishop_bits[i] = other.bishop_bits[i];
    rook_bits[i] = other.rook_bits[i];
    rooksqueens[i] = other.rooksqueens[i];
    bishopsqueens[i] = other.bishopsqueens[i];
    queen_bits[i] = other.queen_bits[i];
    occupied[i] = other.occupied[i];
  }
  allOccupied = other.allOccupied;
  rotated90 = other.rotated90;
  rotatedA1H8 = other.rotatedA1H8;
  rotatedA8H1 = other.rotatedA8H1;
  // Own storage, the same history.
  const int needed = std::max(RepListSize, other.repCount + 1);
  // Existing storage is reused when it is large enough, with room for at least one more entry.
  if (!repList || repCapacity < needed) {
    repList = std::make_unique<uint64_t[]>(needed);
    repCapacity = needed;
  }
  std::copy(other.repList.get(), other.repList.get() + other.repCount, repList.get());
  repCount = other.repCount;
}

void Board::Reset() {
  std::memcpy(contents, InitialPosition, sizeof(contents));
  side = White;
  state.epSquare = InvalidSquare;
  state.castleStatus[Black] = state.castleStatus[White] = CastleBoth;
  state.checkStatus = CheckUnknown;
  state.moveCount = 0;
  if (!repList) {
    repList = std::make_unique<uint64_t[]>(RepListSize);
    repCapacity = RepListSize;
  }
  repCount = 0;
  // Computes state.hashCode from the side, en passant and castling values set above, so it cannot
  // move up. append_rep then records that code, which makes the starting position the first entry
  // of the list.
  set_secondary_vars();
  append_rep();
}

// Per type: the set of its own (kings have none: the mask is 0), and
// whether it joins the rooks-and-queens and bishops-and-queens sets. Table
// lookups instead of a switch keep make and unmake free of branches here.
constexpr uint64_t All = ~uint64_t(0);
// Types without a set of their own point at pawn_bits just to have a valid target; their zero mask
// makes the XOR do nothing. This table and the three masks are indexed by PieceType and must
// follow its numbering.
constexpr Bitmap (Board::*TypeSets[8])[2] = {
    &Board::pawn_bits, &Board::pawn_bits,  &Board::knight_bits, &Board::bishop_bits,
    &Board::rook_bits, &Board::queen_bits, &Board::pawn_bits,   &Board::pawn_bits};
constexpr uint64_t OwnSetMask[8] = {0, All, All, All, All, All, 0, 0};
constexpr uint64_t RooksQueensMask[8] = {0, 0, 0, 0, All, All, 0, 0};
constexpr uint64_t BishopsQueensMask[8] = {0, 0, 0, All, 0, All, 0, 0};

inline Bitmap bitOf(Square sq) { return Bitmap::masks[sq][Bitmap::Plain]; }

// The same XOR adds and removes, so DoMove and UndoMove share it. Passing start and dest together
// moves a man in one call, provided exactly one of the two bits is set. The rotated sets,
// contents, material, kingPos and allOccupied are left to the caller.
[[gnu::always_inline]] inline void Board::toggle(PieceType type, ColorType s, Bitmap bits) {
  occupied[s] ^= bits;
  (this->*TypeSets[type])[s] ^= Bitmap(bits.value() & OwnSetMask[type]);
  rooksqueens[s] ^= Bitmap(bits.value() & RooksQueensMask[type]);
  bishopsqueens[s] ^= Bitmap(bits.value() & BishopsQueensMask[type]);
}

// These sets do not tell colours apart, so a square is flipped only when it changes between empty
// and occupied. In an ordinary capture dest stays occupied and must not be flipped.
[[gnu::always_inline]] inline void Board::toggleRotated(Square sq) {
  rotated90 ^= Bitmap::masks[sq][Bitmap::Rot90];
  rotatedA1H8 ^= Bitmap::masks[sq][Bitmap::A1H8];
  rotatedA8H1 ^= Bitmap::masks[sq][Bitmap::A8H1];
}

// Rebuilds what is derived from contents. The sets and pawn codes are cleared first because the
// loop XORs into them, and leftovers would cancel new bits. A side without a king keeps
// InvalidSquare.
void Board::set_secondary_vars() {
  for (int s = 0; s < 2; ++s) {
    pawn_bits[s] = knight_bits[s] = bishop_bits[s] = rook_bits[s] = Bitmap();
    rooksqueens[s] = bishopsqueens[s] = queen_bits[s] = occupied[s] = Bitmap();
    material[s].clear();
    kingPos[s] = InvalidSquare;
    pawnHashCodes[s] = 0;
  }
  rotated90 = rotatedA1H8 = rotatedA8H1 = Bitmap();
  for (Square sq = 0; sq < 64; ++sq) {
    const Piece piece = contents[sq];
    const PieceType type = TypeOfPiece(piece);
    if (piece == EmptyPiece || type == InvalidPiece) continue;
    const ColorType color = PieceColor(piece);
    toggle(type, color, bitOf(sq));
    toggleRotated(sq);
    material[color].add_piece(type);
    if (type == King) kingPos[color] = sq;
    if (type == Pawn) pawnHashCodes[pawnHashIndex(color)] ^= hash_codes[sq][piece];
  }
  allOccupied = occupied[Black] | occupied[White];
  state.hashCode = hashCode();
}

// Computes from scratch the value that DoMove reaches by small changes; consistent compares the
// two. One en passant code is always included, entry 0 when there is no such square, which is why
// the moves swap entries instead of just adding one.
uint64_t Board::hashCode() const {
  uint64_t hash = 0;
  for (Square sq = 0; sq < 64; ++sq)
    if (contents[sq] != EmptyPiece) hash ^= hash_codes[sq][contents[sq] & 15];
  hash ^= ep_codes[epIndex(state.epSquare)];
  hash ^= castle_code(White, state.castleStatus[White]);
  hash ^= castle_code(Black, state.castleStatus[Black]);
  return withSideBit(hash, side);
}

// Cross-checks the derived data for the assertions after a move and its undo. A missing king is
// accepted, and rotated90 is compared by its count alone.
bool Board::consistent() const {
  for (ColorType s : {Black, White}) {
    if (kingPos[s] != InvalidSquare && contents[kingPos[s]] != MakePiece(King, s)) return false;
    if (material[s].men() != occupied[s].bitCount()) return false;
  }
  return (occupied[Black] & occupied[White]) == 0 &&
         allOccupied == (occupied[Black] | occupied[White]) &&
         rotated90.bitCount() == allOccupied.bitCount() && state.hashCode == hashCode();
}

void Board::append_rep() { pushRep(state.hashCode); }

void Board::pushRep(uint64_t code) {
  if (repCount >= repCapacity) growRepList();
  repList[repCount++] = code;
}

// Rare: a game plus a search deeper than the list. Entries are kept.
void Board::growRepList() {
  // The maximum also covers a capacity of 0, which doubling would leave at 0.
  const int bigger = std::max(RepListSize, 2 * repCapacity);
  auto fresh = std::make_unique<uint64_t[]>(bigger);
  std::copy(repList.get(), repList.get() + repCount, fresh.get());
  repList = std::move(fresh);
  repCapacity = bigger;
}

// Drops the current position as well, so repetitions returns 0 until a code is pushed again.
void Board::clear_repetitions() {
  repCount = 0;
  state.moveCount = 0;
}

// Counts earlier entries equal to the current position, whose own code is the last entry, and
// stops at limit. Steps of two keep to the same side to move, and moveCount bounds the search
// because captures, pawn moves and castling reset it. With 9 entries and a moveCount of 4, the
// entries at indices 6 and 4 are compared.
int Board::repetitions(int limit) const {
  if (repCount == 0) return 0;
  // Never look before the first entry, whatever moveCount says.
  const int reach = std::min(state.moveCount, repCount - 1);
  const uint64_t* current = repList.get() + repCount - 1;
  int count = 0;
  for (int back = 2; back <= reach; back += 2) {
    if (*(current - back) == state.hashCode && ++count >= limit) break;
  }
  return count;
}

// Changes status and hash together; writing castleStatus alone during a move would leave the old
// status in the code.
inline void Board::setCastle(uint64_t& hash, ColorType s, int status) {
  hash ^= castle_code(s, state.castleStatus[s]) ^ castle_code(s, status);
  state.castleStatus[s] = status;
}

// A rook leaving (or taken on) a corner loses that side's castling.
void Board::rookLeaves(uint64_t& hash, ColorType s, Square sq) {
  // Read once, so the two tests for a corner cannot both fire: when CastleBoth becomes
  // CastleKingSideOnly, the second test still sees CastleBoth.
  const int status = state.castleStatus[s];
  if (status > CastleQueenSideOnly) return;
  const Square queenCorner = s == White ? A1 : A8;
  const Square kingCorner = s == White ? H1 : H8;
  if (sq == queenCorner) {
    if (status == CastleBoth) setCastle(hash, s, CastleKingSideOnly);
    if (status == CastleQueenSideOnly) setCastle(hash, s, CastleNone);
  } else if (sq == kingCorner) {
    if (status == CastleBoth) setCastle(hash, s, CastleQueenSideOnly);
    if (status == CastleKingSideOnly) setCastle(hash, s, CastleNone);
  }
}

// The hash is kept in a local until the end: the sets are words too, so
// writing it through the board after every set update would reload it.
void Board::DoMove(Move move) {
  // Castling status, en passant square and move count are overwritten without a backup, so the
  // caller has to copy the state beforehand and hand it to UndoMove.
  const ColorType m = side;
  const ColorType o = OppositeColor(m);
  const Square start = StartSquare(move);
  const Square dest = DestSquare(move);
  const MoveType moveType = TypeOfMove(move);
  assert(OnBoard(start) && OnBoard(dest));
  assert(contents[start] != EmptyPiece && PieceColor(contents[start]) == side);
  assert(moveType == EnPassant || IsCastling(move) || Capture(move) == TypeOfPiece(contents[dest]));
  // Replaces the old en passant code by the one for none; if there was no old square, the two
  // entries cancel. A double step further down swaps entry 0 out again.
  uint64_t hash = state.hashCode ^ ep_codes[epIndex(state.epSquare)] ^ ep_codes[0];
  state.checkStatus = CheckUnknown;
  state.epSquare = InvalidSquare;

  if (moveType == KCastle || moveType == QCastle) {
    const bool kingSide = moveType == KCastle;
    // From e1 (60), the king side moves the king to 62 and the rook from 63 to 61; the queen side
    // moves the king to 58 and the rook from 56 to 59.
    const Square kingTo = kingSide ? start + 2 : start - 2;
    const Square rookFrom = kingSide ? start + 3 : start - 4;
    const Square rookTo = kingSide ? start + 1 : start - 1;
    const Piece king = contents[start];
    const Piece rook = contents[rookFrom];
    hash ^= hash_codes[start][king] ^ hash_codes[kingTo][king] ^ hash_codes[rookFrom][rook] ^
            hash_codes[rookTo][rook];
    move_castling_men(start, kingTo, rookFrom, rookTo);
    setCastle(hash, m, kingSide ? CastledKingSide : CastledQueenSide);
    state.moveCount = 0;
  } else {
    int moveCount = state.moveCount + 1;
    const Piece piece = contents[start];
    const PieceType type = TypeOfPiece(piece);
    const PieceType captured = Capture(move);
    const bool promotion = moveType == Promotion;
    const Piece arriving = promotion ? MakePiece(PromoteTo(move), m) : piece;

    hash ^= hash_codes[start][piece] ^ hash_codes[dest][arriving];
    contents[start] = EmptyPiece;
    contents[dest] = arriving;
    // start always becomes empty, while dest is flipped only in the branches where it was empty
    // before.
    toggleRotated(start);
    if (promotion) {
      toggle(Pawn, m, bitOf(start));
      toggle(TypeOfPiece(arriving), m, bitOf(dest));
    } else {
      toggle(type, m, bitOf(start) | bitOf(dest));
    }

    if (captured != Empty) {
      const Square where = moveType == EnPassant ? epCaptureSquare(dest, m) : dest;
      const Piece victim = MakePiece(captured, o);
      hash ^= hash_codes[where][victim];
      toggle(captured, o, bitOf(where));
      material[o].remove_piece(captured);
      moveCount = 0;
      if (moveType == EnPassant) {
        contents[where] = EmptyPiece;
        toggleRotated(where);
        toggleRotated(dest);
      }
      if (captured == Pawn) {
        pawnHashCodes[pawnHashIndex(o)] ^= hash_codes[where][victim];
      } else if (captured == Rook) {
        rookLeaves(hash, o, where);
      } else if (captured == King) {
        // Taking a king is carried out like any capture. With InvalidSquare here the attack and
        // check queries pass over this king, and UndoMove sets its square again.
        kingPos[o] = InvalidSquare;
        setCastle(hash, o, CastleNone);
      }
    } else {
      toggleRotated(dest);
    }

    switch (type) {
      case Pawn:
        moveCount = 0;
        if (promotion) {
          pawnHashCodes[pawnHashIndex(m)] ^= hash_codes[start][piece];
          material[m].add_promotion(PromoteTo(move));
        } else {
          pawnHashCodes[pawnHashIndex(m)] ^= hash_codes[start][piece] ^ hash_codes[dest][piece];
          // The square is kept only if an enemy pawn stands beside the arrived pawn, so a double
          // step that no pawn can answer does not set the position apart in the hash. For e2-e4,
          // 52 to 36, the mask holds 35 and 37. The stored square is the pawn's own, not the one
          // it passed over.
          if ((dest - start == DoubleStep || start - dest == DoubleStep) &&
              TEST_MASK(Bearing::ep_mask[dest & 7][m], pawn_bits[o])) {
            state.epSquare = dest;
            hash ^= ep_codes[0] ^ ep_codes[dest];
          }
        }
        break;
      case Rook:
        rookLeaves(hash, m, start);
        break;
      case King:
        kingPos[m] = dest;
        // A king that has castled keeps its castled status; otherwise its move gives up both
        // sides.
        if (state.castleStatus[m] != CastledKingSide && state.castleStatus[m] != CastledQueenSide)
          setCastle(hash, m, CastleNone);
        break;
      default:
        break;
    }
    state.moveCount = moveCount;
  }

  state.hashCode = withSideBit(hash, o);
  pushRep(state.hashCode);
  side = o;
  // Needs both colours' sets in their final form, and consistent reads the result along with side
  // and hashCode, so the assertion comes last.
  allOccupied = occupied[Black] | occupied[White];
  assert(consistent());
}

// Moves the king and rook of the side to move; castling and its undo both
// use it (the hash code is the caller's).
void Board::move_castling_men(Square kingFrom, Square kingTo, Square rookFrom, Square rookTo) {
  // The men moved are those of side, so DoMove calls this before changing side, and an undo has to
  // restore side first.
  const ColorType m = side;
  contents[kingTo] = contents[kingFrom];
  contents[rookTo] = contents[rookFrom];
  contents[kingFrom] = contents[rookFrom] = EmptyPiece;
  toggle(King, m, bitOf(kingFrom) | bitOf(kingTo));
  toggle(Rook, m, bitOf(rookFrom) | bitOf(rookTo));
  toggleRotated(kingFrom);
  toggleRotated(kingTo);
  toggleRotated(rookFrom);
  toggleRotated(rookTo);
  kingPos[m] = kingTo;
}

void Board::UndoMove(Move move, const BoardState& saved) {
  // Comes first so that m is again the side that made the move; the castling undo relies on it
  // too.
  side = OppositeColor(side);
  const ColorType m = side;
  const ColorType o = OppositeColor(m);
  const Square start = StartSquare(move);
  const Square dest = DestSquare(move);
  const MoveType moveType = TypeOfMove(move);

  if (IsNull(move)) {
    // A null move changes nothing but the state.
  } else if (moveType == KCastle) {
    undo_castling(start + 2, start, start + 1, start + 3);
  } else if (moveType == QCastle) {
    undo_castling(start - 2, start, start - 1, start - 4);
  } else {
    const Piece arrived = contents[dest];
    assert(arrived != EmptyPiece && PieceColor(arrived) == m);
    const bool promotion = moveType == Promotion;
    const Piece piece = promotion ? MakePiece(Pawn, m) : arrived;
    const PieceType type = TypeOfPiece(piece);
    const PieceType captured = Capture(move);

    // dest is settled further down: emptied after a quiet move or en passant, overwritten by the
    // victim after an ordinary capture.
    contents[start] = piece;
    toggleRotated(start);
    if (promotion) {
      toggle(TypeOfPiece(arrived), m, bitOf(dest));
      toggle(Pawn, m, bitOf(start));
      pawnHashCodes[pawnHashIndex(m)] ^= hash_codes[start][piece];
      material[m].remove_promotion(PromoteTo(move));
    } else {
      toggle(type, m, bitOf(start) | bitOf(dest));
      if (type == Pawn)
        pawnHashCodes[pawnHashIndex(m)] ^= hash_codes[start][piece] ^ hash_codes[dest][piece];
      else if (type == King)
        kingPos[m] = start;
    }

    if (captured == Empty) {
      contents[dest] = EmptyPiece;
      toggleRotated(dest);
    } else {
      const Square where = moveType == EnPassant ? epCaptureSquare(dest, m) : dest;
      const Piece victim = MakePiece(captured, o);
      // Here the landing square empties and the victim's square, one row away, fills, so both are
      // flipped.
      if (moveType == EnPassant) {
        contents[dest] = EmptyPiece;
        toggleRotated(dest);
        toggleRotated(where);
      }
      contents[where] = victim;
      toggle(captured, o, bitOf(where));
      material[o].add_piece(captured);
      if (captured == Pawn)
        pawnHashCodes[pawnHashIndex(o)] ^= hash_codes[where][victim];
      else if (captured == King)
        kingPos[o] = where;
    }
  }

  // Brings back hash code, castling, en passant, check status and move count at once, which is why
  // nothing above updates them. saved must be the state from just before the matching DoMove or
  // DoNull.
  state = saved;
  // The guard matters if clear_repetitions emptied the list between the move and its undo.
  if (repCount > 0) --repCount;
  allOccupied = occupied[Black] | occupied[White];
  assert(consistent());
}

// Passes the turn without moving a man, so the sets and material stay valid. It pushes an entry of
// its own because UndoMove, which also takes back null moves, drops one.
void Board::DoNull() {
  state.checkStatus = CheckUnknown;
  ++state.moveCount;
  state.hashCode ^= ep_codes[epIndex(state.epSquare)] ^ ep_codes[0];
  state.epSquare = InvalidSquare;
  side = OppositeColor(side);
  state.hashCode = withSideBit(state.hashCode, side);
  pushRep(state.hashCode);
}

// Looks outward from sq, asking whether a man of the attacker stands where it would hit sq, and
// returns at the first hit. Pins are ignored, and sq may be empty or hold either colour.
int Board::any_attacks(Square sq, ColorType attacker) const {
  if (!OnBoard(sq)) return 0;
  const ColorType a = attacker;
  if (TEST_MASK(Bearing::pawn_attacks[sq][a], pawn_bits[a])) return 1;
  if (TEST_MASK(Bearing::knight_attacks[sq], knight_bits[a])) return 1;
  if (kingPos[a] != InvalidSquare && Bearing::king_attacks[sq].is_set(kingPos[a])) return 1;
  const Bitmap rq = rooksqueens[a];
  // The mask test is a cheap filter. The second test takes the nearest man on each side and asks
  // whether it is a rook or queen: for e4, with a rook on a4 and a pawn on c4, that side yields
  // c4, so the rook does not count.
  if (TEST_MASK(rq, Bearing::rank_mask[sq >> 3]) &&
      TEST_MASK(Bearing::rank_blockers(allOccupied, sq), rq))
    return 1;
  // The squares of a file are scattered in allOccupied but adjacent in rotated90, so the rotated
  // set supplies the slice.
  if (TEST_MASK(rq, Bearing::file_mask[sq & 7]) &&
      TEST_MASK(Bearing::file_blockers(rotated90, sq), rq))
    return 1;
  const Bitmap bq = bishopsqueens[a];
  if (TEST_MASK(bq, Bearing::diag_a1h8_mask[sq]) &&
      TEST_MASK(Bearing::diag_a1h8_blockers(rotatedA1H8, sq), bq))
    return 1;
  if (TEST_MASK(bq, Bearing::diag_a8h1_mask[sq]) &&
      TEST_MASK(Bearing::diag_a8h1_blockers(rotatedA8H1, sq), bq))
    return 1;
  return 0;
}

// Makes the tests of any_attacks but gathers every hit. In each direction only the nearest slider
// can appear; one lined up behind it is left out while the front man stands there.
Bitmap Board::calc_attacks(Square sq, ColorType attacker) const {
  if (!OnBoard(sq)) return Bitmap();
  const ColorType a = attacker;
  Bitmap result = Bearing::pawn_attacks[sq][a].And(pawn_bits[a]);
  result |= Bearing::knight_attacks[sq].And(knight_bits[a]);
  if (kingPos[a] != InvalidSquare && Bearing::king_attacks[sq].is_set(kingPos[a]))
    result.set(kingPos[a]);
  const Bitmap rq = rooksqueens[a];
  if (TEST_MASK(rq, Bearing::rank_mask[sq >> 3]))
    result |= Bearing::rank_blockers(allOccupied, sq).And(rq);
  if (TEST_MASK(rq, Bearing::file_mask[sq & 7]))
    result |= Bearing::file_blockers(rotated90, sq).And(rq);
  const Bitmap bq = bishopsqueens[a];
  if (TEST_MASK(bq, Bearing::diag_a1h8_mask[sq]))
    result |= Bearing::diag_a1h8_blockers(rotatedA1H8, sq).And(bq);
  if (TEST_MASK(bq, Bearing::diag_a8h1_mask[sq]))
    result |= Bearing::diag_a8h1_blockers(rotatedA8H1, sq).And(bq);
  return result;
}

// Returns all men of the first type found in the order pawn to queen, so the result may hold
// several squares. attacks should hold men of the attacker only, as calc_attacks gives; then only
// the king's square can be left at the end, and the set is returned whole.
Bitmap Board::min_attacker(Bitmap attacks, ColorType attacker) const {
  const ColorType a = attacker;
  const Bitmap* const byValue[] = {&pawn_bits[a], &knight_bits[a], &bishop_bits[a], &rook_bits[a],
                                   &queen_bits[a]};
  for (const Bitmap* set : byValue) {
    const Bitmap cheapest = attacks.And(*set);
    if (!cheapest.is_clear()) return cheapest;
  }
  if (kingPos[a] != InvalidSquare && attacks.is_set(kingPos[a])) return attacks;
  return Bitmap();
}

CheckStatusType Board::fullCheckTest() const {
  const Square king = kingPos[side];
  if (king == InvalidSquare) return NotInCheck;
  return any_attacks(king, OppositeSide()) ? InCheck : NotInCheck;
}

// The move just made gives check directly or by uncovering a slider.
CheckStatusType Board::lastMoveCheckTest(Move lastMove) const {
  // Runs after the move, so side is the one that may be in check. For normal moves only the moved
  // man and the line through its start square are examined; an older attack by another man is not
  // looked for.
  const Square king = kingPos[side];
  if (king == InvalidSquare) return NotInCheck;
  const MoveType moveType = TypeOfMove(lastMove);
  // Castling also moves a rook, a promotion changes the man and en passant empties two squares, so
  // these take the full test; after a null move there is no moved man to examine.
  if (IsNull(lastMove) || moveType != Normal) return fullCheckTest();

  const ColorType mover = OppositeSide();
  const Square start = StartSquare(lastMove);
  const Square dest = DestSquare(lastMove);
  const Bitmap kingBit = Bitmap::square(king);
  const PieceType type = PieceMoved(lastMove);
  switch (type) {
    case Pawn:
      if (Bearing::pawn_attacks[king][mover].is_set(dest)) return InCheck;
      break;
    case Knight:
      if (Bearing::knight_attacks[dest].is_set(king)) return InCheck;
      break;
    case King:
      if (Bearing::king_attacks[dest].is_set(king)) return InCheck;
      break;
    default: {
      const int direction = Bearing::directions[dest][king];
      if (slidesAlong(type, direction) &&
          Bearing::nearest_blocker(allOccupied, dest, direction).value() == kingBit.value())
        return InCheck;
      break;
    }
  }
  // Discovered: the first piece seen from the king through the vacated
  // square is a slider of the mover along that line.
  const int direction = Bearing::directions[king][start];
  // start is empty by now, so the scan passes over it. With a king on e8 (4) and a White bishop
  // gone from e5 (28), the step is 8 and can reach a rook on e1 (60).
  if (direction != 0) {
    const Bitmap sliders = isRankOrFile(direction) ? rooksqueens[mover] : bishopsqueens[mover];
    if (TEST_MASK(Bearing::nearest_blocker(allOccupied, king, direction), sliders)) return InCheck;
  }
  return NotInCheck;
}

CheckStatusType Board::wouldCheck(Move move) const {
  // Runs before the move: side is the mover, king is the opponent's, and the moving man still
  // stands on start in the sets.
  const ColorType mover = side;
  const Square king = kingPos[OppositeSide()];
  if (king == InvalidSquare) return NotInCheck;
  const MoveType moveType = TypeOfMove(move);
  const Square start = StartSquare(move);
  const Square dest = DestSquare(move);
  if (moveType == KCastle || moveType == QCastle || moveType == Promotion) return CheckUnknown;
  // A hit by the arriving pawn is certain. Otherwise two squares empty at once and may open a
  // line, so the answer stays open.
  if (moveType == EnPassant)
    return Bearing::pawn_attacks[king][mover].is_set(dest) ? InCheck : CheckUnknown;

  const PieceType type = TypeOfPiece(contents[start]);
  const Bitmap kingBit = Bitmap::square(king);
  switch (type) {
    case Pawn:
      if (Bearing::pawn_attacks[king][mover].is_set(dest)) return InCheck;
      break;
    case Knight:
      if (Bearing::knight_attacks[dest].is_set(king)) return InCheck;
      break;
    case King:
      if (Bearing::king_attacks[dest].is_set(king)) return InCheck;
      break;
    default: {
      const int direction = Bearing::directions[dest][king];
      if (slidesAlong(type, direction)) {
        // The scan starts beyond dest, so a man captured there does not block it.
        Bitmap first = Bearing::nearest_blocker(allOccupied, dest, direction);
        // The start square will be empty: look past it.
        if (first.value() == Bitmap::square(start).value())
          first = Bearing::nearest_blocker(allOccupied, start, direction);
        if (first.value() == kingBit.value()) return InCheck;
      }
      break;
    }
  }
  // A discovered check is a pin seen from the other side: with the opponent passed as the side,
  // is_pinned looks for the mover's own slider behind the man and returns 1 if the move leaves the
  // line. The direction test saves the call when start is not in line with the king.
  if (Bearing::directions[king][start] != 0 && Bearing::is_pinned(*this, OppositeSide(), move))
    return InCheck;
  return NotInCheck;
}
