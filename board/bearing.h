#pragma once
// Bearing: the attack tables, built once at start-up by Bearing::init and
// read without locks by the board, the generators, the evaluation, the
// exchange estimate and the search. Sliding attacks come from the rotated
// occupancy sets: the byte of a line indexes a table of nearest-blocker
// patterns, so no query walks a ray square by square. The nearest blocker in
// one direction is the first occupied square of a ray, found by a bit scan.

#include <bit>
#include <cstdint>

#include "board/bitmap.h"
#include "board/chess.h"

// Lookup record of one square on one diagonal family.
struct DiagInfo2 {
  int byte;             // byte of the rotated set holding the diagonal
  int shift;            // first bit of the diagonal inside that byte
  int position;         // index of the square along the diagonal, from the eighth rank
  int mask;             // 2^length - 1
  const Bitmap* table;  // the diagonal's squares for each pattern number
};

class Bearing {
 public:
  // Indices of Bearing::rays.
  enum RayDirection : int { TowardRank1 = 0, TowardRank8 = 1, TowardHFile = 2, TowardAFile = 3 };
  // Directions of Bearing::bishop_rays.
  enum BishopRay : int { TowardH8 = 0, TowardA8 = 1, TowardH1 = 2, TowardA1 = 3 };
  // Directions of Bearing::rook_rays.
  enum RookRay : int { RookUp = 0, RookDown = 1, RookRight = 2, RookLeft = 3 };

  static constexpr int PatternCount = 36;
  static constexpr int RayEnd = 255;

  // Builds every table; Bitmap::init must have run.
  static void init();

  static Bitmap king_attacks[64];
  static Bitmap knight_attacks[64];
  // The squares from which a pawn of the side attacks the square.
  static Bitmap pawn_attacks[64][2];
  static Bitmap file_mask[8];
  static Bitmap rank_mask[8];
  static Bitmap diag_a1h8_mask[64];
  static Bitmap diag_a8h1_mask[64];
  static Bitmap rays[4][64];
  // The squares from a square outward along each BishopRay, by ray.
  static Bitmap diagonal_rays[4][64];
  static Bitmap light_squares;
  static Bitmap dark_squares;
  // Per file and side that just double-stepped: squares of enemy pawns that
  // could take en passant.
  static Bitmap ep_mask[8][2];
  // Step from the first square to the second along a line, 0 if none.
  static int8_t directions[64][64];
  static const int square_color[64];
  // Squares along each direction, nearest first, ended by 255.
  static int bishop_rays[64][4][8];
  static int rook_rays[64][4][8];

  static uint8_t pattern_of[256][8];
  static uint8_t pattern_bits[PatternCount];
  static Bitmap file_pattern_bits[PatternCount];
  // Squares from a square outward along each of the eight steps, by
  // StepSlots[step + 9]; the last slot (no direction) is empty.
  static constexpr int8_t StepSlots[19] = {0, 1, 2, 8, 8, 8, 8, 8, 3, 8, 4, 8, 8, 8, 8, 8, 5, 6, 7};
  static Bitmap step_rays[9][64];

  static DiagInfo2 diag_a1h8_info[64];
  static DiagInfo2 diag_a8h1_info[64];

  // Nearest occupied square on each side along the square's line (the
  // square itself does not count).
  static Bitmap rank_blockers(Bitmap occupied, Square sq) {
    const int row = sq >> 3;
    const int slice = occupied.rank_bits(row);
    return Bitmap(uint64_t(pattern_bits[pattern_of[slice][sq & 7]]) << (8 * row));
  }
  static Bitmap file_blockers(Bitmap rotated90, Square sq) {
    const int file0 = sq & 7;
    const int slice = rotated90.rank_bits(7 - file0);
    return Bitmap(file_pattern_bits[pattern_of[slice][sq >> 3]].value() >> (7 - file0));
  }
  static Bitmap diag_a1h8_blockers(Bitmap rotatedA1H8, Square sq) {
    return diag_blockers(diag_a1h8_info[sq], rotatedA1H8);
  }
  static Bitmap diag_a8h1_blockers(Bitmap rotatedA8H1, Square sq) {
    return diag_blockers(diag_a8h1_info[sq], rotatedA8H1);
  }

  // First occupied square from sq in one of the eight directions (+-1, +-7,
  // +-8, +-9; 0 finds none), as a set of at most one square. Along a
  // rising step the nearest square is the lowest one, along a falling step
  // the highest.
  static Bitmap nearest_blocker(Bitmap occupied, Square sq, int direction) {
    const uint64_t hit = step_rays[StepSlots[direction + 9]][sq].value() & occupied.value();
    if (direction > 0) return Bitmap(hit & (~hit + 1));
    return hit == 0 ? Bitmap() : Bitmap::square(63 - std::countl_zero(hit));
  }
  static Bitmap nearest_blocker(const Board& board, Square sq, int direction);

  // 1 when moving the piece from start to dest uncovers an attack on the
  // side's king; 0 when the side has no king.
  static int is_pinned(const Board& board, ColorType side, Piece piece, Square start, Square dest);
  static int is_pinned(const Board& board, ColorType side, Move move);

 private:
  static Bitmap diag_blockers(const DiagInfo2& info, Bitmap rotated) {
    const int slice = int((rotated.value() >> (8 * info.byte + info.shift)) & info.mask);
    return info.table[pattern_of[slice][info.position]];
  }
};
