#pragma once
// Board: the position with everything derived from it (piece and occupancy
// sets, rotated sets, material, hash codes) kept up to date incrementally by
// DoMove and restored by UndoMove, plus the list of earlier hash codes for
// repetition tests and the attack, check and pin queries. Every search
// thread works on its own copy; the game board belongs to the main thread.

#include <cstdint>
#include <memory>

#include "board/bitmap.h"
#include "board/chess.h"
#include "board/material.h"

enum CheckStatusType : int { InCheck = 0, NotInCheck = 1, CheckUnknown = 2 };

enum CastleType : int {
  CastleBoth = 0,
  CastleKingSideOnly = 1,
  CastleQueenSideOnly = 2,
  CastledKingSide = 3,
  CastledQueenSide = 4,
  CastleNone = 5
};

// The words a caller saves before a move and hands back to UndoMove.
struct BoardState {
  uint64_t hashCode;
  int epSquare;         // pawn that just double-stepped next to an enemy pawn, or 127
  int moveCount;        // half-moves since the last capture, pawn move or castling
  int checkStatus;      // CheckStatusType of the side to move, filled on demand
  int castleStatus[2];  // CastleType of Black, White

  bool operator==(const BoardState&) const = default;
};

// Zobrist codes. Piece codes by square and Piece; en-passant codes 0..63
// (entry 0 also stands for no en-passant square), White castle codes at
// 64..69 and Black's at 80..85; repetition modifiers by count 0..2.
extern const uint64_t hash_codes[64][16];
extern const uint64_t ep_codes[96];
extern const uint64_t rep_codes[3];
inline constexpr int WhiteCastleCodes = 64;
inline constexpr int BlackCastleCodes = 80;
inline uint64_t castle_code(ColorType side, int status) {
  return ep_codes[(side == White ? WhiteCastleCodes : BlackCastleCodes) + status];
}

class Board {
 public:
  static constexpr int RepListSize = 1024;
  static constexpr int MaxRepetitions = 2;

  Board();
  Board(const Board& other);
  ~Board() = default;
  Board& operator=(const Board& other);

  // The initial position with a fresh repetition list.
  void Reset();
  // Rebuilds sets, material, king squares and hash codes from contents.
  void set_secondary_vars();

  // The hash code computed from scratch.
  uint64_t hashCode() const;
  uint64_t HashCode() const { return state.hashCode; }
  // The hash code combined with a repetition count 0..2 (table key); larger
  // counts use the code of 2.
  uint64_t HashCode(int rep) const {
    return state.hashCode ^ rep_codes[rep < 0 ? 0 : (rep > MaxRepetitions ? MaxRepetitions : rep)];
  }
  // How often the current position occurred before (0..2). Inline: the
  // search asks at every node, and mostly the half-move count answers.
  int rep_count() const {
    constexpr int MinMovesForRepetition = 3;
    if (state.moveCount < MinMovesForRepetition) return 0;
    return repetitions(MaxRepetitions);
  }
  // Earlier occurrences of the current position within the half-move count
  // (entries 2, 4, ... plies back), stopping as soon as the count reaches
  // limit: the search's draw test.
  int repetitions(int limit) const;
  // Empties the repetition list and zeroes the half-move count (a position
  // read from outside is not part of any history).
  void clear_repetitions();
  // Appends the current hash code to the repetition list (after loading a
  // position).
  void append_rep();
  // Number of entries in the repetition list.
  int rep_length() const { return repCount; }
  // Whether the sets, counts and hash code agree with the contents: what
  // make and unmake keep, asserted by them in debug builds.
  bool consistent() const;

  // Makes a move produced for this position by a generator or CreateMove.
  void DoMove(Move move);
  // Takes back the last move; NullMove takes back DoNull.
  void UndoMove(Move move, const BoardState& saved);
  void DoNull();
  // Puts the castled king and rook of the side to move back.
  void undo_castling(Square kingNow, Square kingHome, Square rookNow, Square rookHome) {
    move_castling_men(kingNow, kingHome, rookNow, rookHome);
  }

  ColorType Side() const { return side; }
  ColorType OppositeSide() const { return OppositeColor(side); }
  int& KingPos(ColorType s) { return kingPos[s]; }
  int KingPos(ColorType s) const { return kingPos[s]; }
  Square EnPassantSq() const { return state.epSquare; }
  int CastleStatus(ColorType s) const { return state.castleStatus[s]; }
  Bitmap PawnBits(ColorType s) const { return pawn_bits[s]; }
  uint64_t PawnHash(ColorType s) const { return pawnHashCodes[s == White ? 0 : 1]; }
  const Material& getMaterial(ColorType s) const { return material[s]; }
  Piece& operator[](Square sq) { return contents[sq]; }
  const Piece& operator[](Square sq) const { return contents[sq]; }

  // Setters write one field only; finish with set_secondary_vars when the
  // placement changed.
  void setSide(ColorType s) { side = s; }
  void setCastleStatus(CastleType status, ColorType s) { state.castleStatus[s] = status; }
  void setContents(Piece piece, Square sq) { contents[sq] = piece; }

  // Attack queries (direct attacks, no x-rays). 0 for square 127.
  int any_attacks(Square sq, ColorType attacker) const;
  Bitmap calc_attacks(Square sq, ColorType attacker) const;
  // The part of the set made of the side's least valuable attacker type.
  Bitmap min_attacker(Bitmap attacks, ColorType attacker) const;
  // Check status of the side to move, cached in state.checkStatus.
  CheckStatusType CheckStatus() const {
    if (state.checkStatus != CheckUnknown) return CheckStatusType(state.checkStatus);
    return storeCheck(fullCheckTest());
  }
  // The same, knowing the move just made.
  CheckStatusType CheckStatus(Move lastMove) const {
    if (state.checkStatus != CheckUnknown) return CheckStatusType(state.checkStatus);
    return storeCheck(lastMoveCheckTest(lastMove));
  }
  // Whether the move (of the side to move) checks the opponent: InCheck,
  // NotInCheck or CheckUnknown.
  CheckStatusType wouldCheck(Move move) const;

  Piece contents[64];
  int kingPos[2];
  Material material[2];
  ColorType side;
  // Only the check tests write it in const queries (a cache).
  mutable BoardState state;
  uint64_t pawnHashCodes[2];  // White first, then Black
  Bitmap pawn_bits[2];
  Bitmap knight_bits[2];
  Bitmap bishop_bits[2];
  Bitmap rook_bits[2];
  Bitmap rooksqueens[2];
  Bitmap bishopsqueens[2];
  Bitmap queen_bits[2];
  Bitmap occupied[2];
  Bitmap allOccupied;
  Bitmap rotated90;
  Bitmap rotatedA1H8;
  Bitmap rotatedA8H1;

 private:
  void move_castling_men(Square kingFrom, Square kingTo, Square rookFrom, Square rookTo);
  void copyFrom(const Board& other);
  void pushRep(uint64_t code);
  void growRepList();
  // XOR a piece into or out of its type sets and its side's occupancy.
  void toggle(PieceType type, ColorType s, Bitmap bits);
  // XOR a square into or out of the three rotated sets.
  void toggleRotated(Square sq);
  void setCastle(uint64_t& hash, ColorType s, int status);
  void rookLeaves(uint64_t& hash, ColorType s, Square sq);
  CheckStatusType fullCheckTest() const;
  CheckStatusType lastMoveCheckTest(Move lastMove) const;
  CheckStatusType storeCheck(CheckStatusType status) const {
    state.checkStatus = status;
    return status;
  }

  std::unique_ptr<uint64_t[]> repList;
  int repCount = 0;
  int repCapacity = 0;
};
