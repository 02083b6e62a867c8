#pragma once
// Material: the running count of one side's men, kept by the Board (Black's
// record, then White's) through every make and unmake, and read by the
// evaluation's balance, draw rules, endgame recognisers and phase terms.

#include <cstdint>

#include "board/chess.h"

class Material {
 public:
  // Bits of the piece-count word.
  static constexpr int32_t PawnMask = 0xf;
  static constexpr int32_t KnightMask = 0xf0;
  static constexpr int32_t BishopMask = 0xf00;
  static constexpr int32_t RookMask = 0xf000;
  static constexpr int32_t QueenMask = 0xf0000;
  static constexpr int32_t KingBit = 0x100000;
  static constexpr int32_t MenMask = 0xfffff;
  static constexpr int32_t PiecesMask = 0x1ffff0;
  static constexpr int MaxLevel = 31;

  // Whole-word signatures (pawns included unless masked first).
  static constexpr int32_t KING_ONLY = 0x100000;
  static constexpr int32_t KP = 0x100001;
  static constexpr int32_t KN = 0x100010;
  static constexpr int32_t KNN = 0x100020;
  static constexpr int32_t KB = 0x100100;
  static constexpr int32_t KBP = 0x100101;
  static constexpr int32_t KBN = 0x100110;
  static constexpr int32_t KR = 0x101000;
  static constexpr int32_t KQ = 0x110000;

  constexpr Material() = default;

  constexpr int32_t infobits() const { return info; }
  constexpr int pawn_count() const { return info & PawnMask; }
  constexpr int knight_count() const { return (info & KnightMask) >> 4; }
  constexpr int bishop_count() const { return (info & BishopMask) >> 8; }
  constexpr int rook_count() const { return (info & RookMask) >> 12; }
  constexpr int queen_count() const { return (info & QueenMask) >> 16; }
  constexpr int minor_count() const { return knight_count() + bishop_count(); }
  constexpr int value() const { return total; }
  constexpr int material_level() const { return level < MaxLevel ? level : MaxLevel; }
  constexpr int men() const { return count; }
  constexpr bool king_only() const { return (info & MenMask) == 0; }
  constexpr bool no_pawns() const { return (info & PawnMask) == 0; }

  // Updates made by the Board.
  constexpr void add_piece(PieceType type) {
    info += infoIncrement[type];
    total += PieceValue(type);
    level += levelIncrement[type];
    ++count;
  }
  constexpr void remove_piece(PieceType type) {
    info -= infoIncrement[type];
    total -= PieceValue(type);
    level -= levelIncrement[type];
    --count;
  }
  // A pawn becomes a piece of the type; the number of men stays.
  constexpr void add_promotion(PieceType type) {
    info += infoIncrement[type] - infoIncrement[Pawn];
    total += PieceValue(type) - PAWN_VALUE;
    level += levelIncrement[type];
  }
  constexpr void remove_promotion(PieceType type) {
    info -= infoIncrement[type] - infoIncrement[Pawn];
    total -= PieceValue(type) - PAWN_VALUE;
    level -= levelIncrement[type];
  }
  constexpr void clear() { info = total = level = count = 0; }

  constexpr bool operator==(const Material&) const = default;

 private:
  static constexpr int32_t infoIncrement[8] = {0, 1, 16, 256, 4096, 65536, KingBit, 0};
  static constexpr int levelIncrement[8] = {0, 0, 3, 3, 5, 9, 0, 0};

  int32_t info = 0;
  int32_t total = 0;
  int32_t level = 0;
  int32_t count = 0;
};
