// Building the attack tables, and the two queries that need a Board.

#include "board/bearing.h"

#include "board/board.h"

// Fills the geometry and sliding-attack tables once and answers two questions about a Board from
// them: which man is nearest in a direction, and whether a move leaves a pin line. Bearing::init
// runs the builders, which find rays and single steps with stepFrom and its check for the board
// edge. initPatterns numbers the nearest-blocker patterns of an eight-bit line, and initDiagFamily
// turns those numbers into square sets per diagonal, so it has to run later. Until init has run
// the tables are zero and the diagonal records hold null table pointers, so queries must wait for
// it.
constinit Bitmap Bearing::king_attacks[64];
constinit Bitmap Bearing::knight_attacks[64];
constinit Bitmap Bearing::pawn_attacks[64][2];
constinit Bitmap Bearing::file_mask[8];
constinit Bitmap Bearing::rank_mask[8];
constinit Bitmap Bearing::diag_a1h8_mask[64];
constinit Bitmap Bearing::diag_a8h1_mask[64];
constinit Bitmap Bearing::rays[4][64];
constinit Bitmap Bearing::diagonal_rays[4][64];
constinit Bitmap Bearing::light_squares;
constinit Bitmap Bearing::dark_squares;
constinit Bitmap Bearing::ep_mask[8][2];
constinit int8_t Bearing::directions[64][64];
constinit int Bearing::bishop_rays[64][4][8];
constinit int Bearing::rook_rays[64][4][8];
constinit uint8_t Bearing::pattern_of[256][8];
constinit uint8_t Bearing::pattern_bits[PatternCount];
constinit Bitmap Bearing::file_pattern_bits[PatternCount];
constinit Bitmap Bearing::step_rays[9][64];
constinit DiagInfo2 Bearing::diag_a1h8_info[64];
constinit DiagInfo2 Bearing::diag_a8h1_info[64];

namespace {

// The 15 lines of a family have lengths 1 to 8, for which patternsOfLength gives 2, 4, 7, 11, 16,
// 22, 29 and 36. Lengths below 8 occur twice, so 2 * 91 + 36 = 218 entries are used.
constexpr int DiagTableSize = 220;
constexpr int DiagKeys = 15;

// The lower and upper blocker of each pattern: the keys that tell patterns
// apart while they are numbered.
constinit uint8_t pattern_low[Bearing::PatternCount];
constinit uint8_t pattern_high[Bearing::PatternCount];

constinit Bitmap diag_a1h8_tables[DiagTableSize];
constinit Bitmap diag_a8h1_tables[DiagTableSize];

struct Step {
  int dfile;
  int drow;
};
// Also the order of Bearing::step_rays: the steps -9, -8, -7, -1, 1, 7, 8, 9.
constexpr Step KingSteps[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                               {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
constexpr Step KnightSteps[8] = {{-2, -1}, {-1, -2}, {1, -2}, {2, -1},
                                 {-2, 1},  {-1, 2},  {1, 2},  {2, 1}};
// Orders of Bearing::rays, Bearing::bishop_rays and Bearing::rook_rays.
constexpr Step RaySteps[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr Step BishopSteps[4] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
constexpr Step RookSteps[4] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};

constexpr bool inside(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Square from sq by one step, or -1 off the board.
int stepFrom(Square sq, Step step) {
  const int f = file0(sq) + step.dfile;
  const int r = row0(sq) + step.drow;
  return inside(f, r) ? 8 * r + f : -1;
}

// Collects the squares from sq to the board edge, sq itself excluded. A list needs room for eight
// entries: up to seven squares and the RayEnd mark.
Bitmap walkRay(Square sq, Step step, int* list) {
  Bitmap ray;
  int n = 0;
  for (int next = stepFrom(sq, step); next >= 0; next = stepFrom(next, step)) {
    ray.set(next);
    if (list) list[n++] = next;
  }
  if (list) list[n] = Bearing::RayEnd;
  return ray;
}

Bitmap stepSet(Square sq, const Step* steps, int count) {
  Bitmap set;
  for (int i = 0; i < count; ++i) {
    const int next = stepFrom(sq, steps[i]);
    if (next >= 0) set.set(next);
  }
  return set;
}

void initSquareTables() {
  for (Square sq = 0; sq < 64; ++sq) {
    Bearing::file_mask[file0(sq)].set(sq);
    Bearing::rank_mask[row0(sq)].set(sq);
    for (int dir = 0; dir < 4; ++dir) {
      Bearing::rays[dir][sq] = walkRay(sq, RaySteps[dir], nullptr);
      walkRay(sq, BishopSteps[dir], Bearing::bishop_rays[sq][dir]);
      walkRay(sq, RookSteps[dir], Bearing::rook_rays[sq][dir]);
    }
    (Bearing::square_color[sq] ? Bearing::light_squares : Bearing::dark_squares).set(sq);
    Bearing::king_attacks[sq] = stepSet(sq, KingSteps, 8);
    Bearing::knight_attacks[sq] = stepSet(sq, KnightSteps, 8);
    // A White pawn attacks from one row nearer rank 1, a Black one from one
    // row nearer rank 8.
    const Step whiteFrom[2] = {{-1, 1}, {1, 1}};
    const Step blackFrom[2] = {{-1, -1}, {1, -1}};
    Bearing::pawn_attacks[sq][White] = stepSet(sq, whiteFrom, 2);
    Bearing::pawn_attacks[sq][Black] = stepSet(sq, blackFrom, 2);
    // Unlike the rays, the diagonal masks include the square itself.
    Bitmap a1h8 = Bitmap::square(sq), a8h1 = Bitmap::square(sq);
    for (int dir = 0; dir < 4; ++dir) {
      const Bitmap ray = walkRay(sq, BishopSteps[dir], nullptr);
      Bearing::diagonal_rays[dir][sq] = ray;
      // Toward h8 and a1 the squares are 7 apart, toward a8 and h1 9 apart.
      if (dir == Bearing::TowardH8 || dir == Bearing::TowardA1)
        a1h8 |= ray;
      else
        a8h1 |= ray;
    }
    Bearing::diag_a1h8_mask[sq] = a1h8;
    Bearing::diag_a8h1_mask[sq] = a8h1;
  }
}

void initStepRays() {
  for (Square sq = 0; sq < 64; ++sq) {
    for (int slot = 0; slot < 8; ++slot)
      Bearing::step_rays[slot][sq] = walkRay(sq, KingSteps[slot], nullptr);
  }
}

void initDirections() {
  for (Square a = 0; a < 64; ++a) {
    for (Square b = 0; b < 64; ++b) {
      int step = 0;
      if (a == b)
        step = 0;
      else if (file0(a) == file0(b))
        step = 8;
      else if (row0(a) == row0(b))
        step = 1;
      else if (file0(a) + row0(a) == file0(b) + row0(b))
        step = 7;
      else if (file0(a) - row0(a) == file0(b) - row0(b))
        step = 9;
      // Squares count up from a8, so a lower b makes the step negative. From e1 (60) to h4 (39)
      // file and row add up to 11 on both squares, which gives 7 and then -7; three such steps
      // lead from 60 to 39.
      Bearing::directions[a][b] = int8_t(b < a ? -step : step);
    }
  }
}

// Nearest set bit below and above position n of a slice, as bit values.
uint8_t lowBlocker(int slice, int n) {
  for (int i = n - 1; i >= 0; --i)
    if (slice & (1 << i)) return uint8_t(1 << i);
  return 0;
}
uint8_t highBlocker(int slice, int n) {
  for (int i = n + 1; i < 8; ++i)
    if (slice & (1 << i)) return uint8_t(1 << i);
  return 0;
}

// Bit i becomes square 8 * i + 7. file_blockers shifts the set right by 7 - file0, which stays
// within each row: bit 3 gives 31, and for the e-file 31 - 3 = 28.
Bitmap spreadOnHFile(uint8_t bits) {
  Bitmap set;
  for (int i = 0; i < 8; ++i)
    if (bits & (1 << i)) set.set(8 * i + 7);
  return set;
}

void initPatterns() {
  int patterns = 0;
  for (int slice = 0; slice < 256; ++slice) {
    for (int n = 0; n < 8; ++n) {
      const uint8_t low = lowBlocker(slice, n);
      const uint8_t high = highBlocker(slice, n);
      int p = 0;
      while (p < patterns && !(pattern_low[p] == low && pattern_high[p] == high)) ++p;
      // The pair is compared, not the union, since a lone bit may lie on either side of the
      // square. There are 21 pairs with both blockers, 7 with only a lower one, 7 with only an
      // upper one and one with none: exactly PatternCount.
      if (p == patterns) {
        pattern_low[p] = low;
        pattern_high[p] = high;
        Bearing::pattern_bits[p] = uint8_t(low | high);
        ++patterns;
      }
      Bearing::pattern_of[slice][n] = uint8_t(p);
    }
  }
  for (int p = 0; p < Bearing::PatternCount; ++p) {
    Bearing::file_pattern_bits[p] = spreadOnHFile(Bearing::pattern_bits[p]);
  }
}

// Patterns that fit a line of the length (their bits all below it).
int patternsOfLength(int length) {
  // A pattern is first met in the slice made of just its own bits, and slices are visited in
  // rising order, so pattern_bits never falls as the number grows. The patterns of a shorter line
  // are therefore a prefix, and counting can stop at the first misfit.
  int n = 0;
  while (n < Bearing::PatternCount && Bearing::pattern_bits[n] < (1 << length)) ++n;
  return n;
}

// One diagonal family: the square of a key and row (-1 when off the board).
using DiagSquare = Square (*)(int key, int row);
Square a1h8Square(int key, int row) { return inside(key - row, row) ? 8 * row + key - row : -1; }
// Solves the key of rotation::rot_a8h1_index for the file; the two must agree, or slices would be
// read from the wrong byte.
Square a8h1Square(int key, int row) {
  const int f = 7 - key + row;
  return inside(f, row) ? 8 * row + f : -1;
}

void initDiagFamily(DiagSquare squareOf, Bitmap* tables, DiagInfo2* info) {
  int offset = 0;
  for (int key = 0; key < DiagKeys; ++key) {
    // Keys 8 apart share a byte of the rotated set. Key 3 uses bits 0 to 3 and key 11 bits 4 to 7,
    // so a shift of 4 brings the first square of key 11 down to bit 0.
    const int shift = key < 8 ? 0 : key - 7;
    Square line[8];
    int length = 0;
    for (int row = shift; row < 8 && squareOf(key, row) >= 0; ++row)
      line[length++] = squareOf(key, row);
    Bitmap* table = tables + offset;
    const int count = patternsOfLength(length);
    for (int p = 0; p < count; ++p)
      for (int i = 0; i < length; ++i)
        if (Bearing::pattern_bits[p] & (1 << i)) table[p].set(line[i]);
    offset += count;
    for (int i = 0; i < length; ++i) {
      DiagInfo2& record = info[line[i]];
      record.byte = key % 8;
      record.shift = shift;
      record.position = i;
      record.mask = (1 << length) - 1;
      record.table = table;
    }
  }
}

void initEpMasks() {
  constexpr int WhiteDoubleRow = 4;
  constexpr int BlackDoubleRow = 3;
  for (int f = 0; f < 8; ++f) {
    for (int df : {-1, 1}) {
      // Only the file can leave the board here, so any valid row will do; the edge files get a
      // single neighbour.
      if (!inside(f + df, 0)) continue;
      Bearing::ep_mask[f][White].set(8 * WhiteDoubleRow + f + df);
      Bearing::ep_mask[f][Black].set(8 * BlackDoubleRow + f + df);
    }
  }
}

}  // namespace

// clang-format off
const int Bearing::square_color[64] = {
  1, 0, 1, 0, 1, 0, 1, 0,
  0, 1, 0, 1, 0, 1, 0, 1,
  1, 0, 1, 0, 1, 0, 1, 0,
  0, 1, 0, 1, 0, 1, 0, 1,
  1, 0, 1, 0, 1, 0, 1, 0,
  0, 1, 0, 1, 0, 1, 0, 1,
  1, 0, 1, 0, 1, 0, 1, 0,
  0, 1, 0, 1, 0, 1, 0, 1};
// clang-format on

void Bearing::init() {
  initSquareTables();
  initStepRays();
  initDirections();
  initPatterns();
  initDiagFamily(a1h8Square, diag_a1h8_tables, diag_a1h8_info);
  initDiagFamily(a8h1Square, diag_a8h1_tables, diag_a8h1_info);
  initEpMasks();
}

Bitmap Bearing::nearest_blocker(const Board& board, Square sq, int direction) {
  return nearest_blocker(board.allOccupied, sq, direction);
}

int Bearing::is_pinned(const Board& board, ColorType side, Piece piece, Square start, Square dest) {
  // Only the king of the given side is excluded. wouldCheck passes a man of the other colour, and
  // that colour's king can uncover a line.
  if (piece == EmptyPiece || piece == MakePiece(King, side)) return 0;
  const Square king = board.KingPos(side);
  if (king == InvalidSquare) return 0;
  const int t = directions[start][king];
  if (t == 0) return 0;
  // Looks away from the king for the pinning slider, with the move not yet made. With a White king
  // on e1 (60), a White rook on e2 (52) and a Black rook on e8 (4), t is 8 and the scan by -8
  // finds 4.
  const Bitmap beyond = nearest_blocker(board.allOccupied, start, -t);
  const ColorType enemy = OppositeColor(side);
  const Bitmap sliders = (t == 1 || t == -1 || t == 8 || t == -8) ? board.rooksqueens[enemy]
                                                                  : board.bishopsqueens[enemy];
  if (!TEST_MASK(beyond, sliders)) return 0;
  // With another man between the piece and the king, moving the piece uncovers nothing.
  if (nearest_blocker(board.allOccupied, start, t) != Bitmap::square(king)) return 0;
  // Moving along the pin line keeps the king covered.
  const int along = directions[start][dest];
  return (along == t || along == -t) ? 0 : 1;
}

int Bearing::is_pinned(const Board& board, ColorType side, Move move) {
  return is_pinned(board, side, board[StartSquare(move)], StartSquare(move), DestSquare(move));
}
