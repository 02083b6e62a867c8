/*
 * Computes the geometry tables that the evaluation looks up by square, file or byte, and holds the
 * fixed score tables beside them. init_bitmaps drives the build: the distance table comes first
 * because the outside-square step reads it, then the per-square builders run for squares 0 to 63,
 * and the file sets and the byte table follow. Most sets are cut out by block, which takes a
 * rectangle of files and ranks and drops what falls off the board, so the builders may ask for
 * files or ranks past the edge. Squares run from a8 = 0 to h1 = 63. In paired tables W serves the
 * side that moves toward rank 8 and B the side that moves toward rank 1.
 */
#include "eval/evaltables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace evaltables {

int kingDistance[64][64];
int oppositionCode[64][64];
Bitmap passedMaskW[64];
Bitmap passedMaskB[64];
Bitmap fileAheadW[64];
Bitmap fileAheadB[64];
Bitmap adjacentAheadW[64];
Bitmap adjacentAheadB[64];
Bitmap supportSpanW[64];
Bitmap supportSpanB[64];
Bitmap shieldRow1W[64];
Bitmap shieldRow1B[64];
Bitmap shieldRow2W[64];
Bitmap shieldRow2B[64];
Bitmap rankNeighbours[64];
Bitmap outsideSquarePawnToMove[64];
Bitmap outsideSquareKingToMove[64];
Bitmap kingArea[64];
Bitmap kingReach[64];
Bitmap knightZone[64];
Bitmap stormZoneW[64];
Bitmap stormZoneB[64];
Bitmap filesLeftOf[8];
Bitmap filesRightOf[8];
Bitmap threeFiles[8];
Bitmap threeRanks[8];
int lowBitOfByte[256];
Bitmap rookFiles;
Bitmap queenSideFiles;
Bitmap kingSideFiles;

// Indexed by relative rank, so a passer on its sixth rank gets 48. Pawns never stand on rank 1 or
// 8, which leaves those entries at 0.
const int passerBonus[9] = {0, 0, 9, 15, 24, 33, 48, 75, 0};
const int connectedPasserBonus[9] = {0, 0, 5, 7, 11, 17, 25, 35, 0};
// Indexed by the number of isolated pawns of one side, not by rank, and applied once for the whole
// side: three such pawns give -13 in total. The entries are already negative and are added.
const int isolatedPawnPenalty[9] = {0, -4, -8, -13, -18, -24, -30, -36, -42};
const int blockedPasserPenalty[9] = {0, 0, 3, 5, 8, 11, 12, 10, 0};
const int fullBlockerTypes[8] = {0, 0, 1, 1, 0, 0, 1, 0};
const int castleStatusScore[6] = {-2, -8, -12, 11, 8, -16};
const int outsidePasserBonus[16] = {30, 24, 18, 14, 12, 12, 10, 10, 10, 10, 8, 8, 8, 8, 8, 8};
// Indexed by a side's material level, which has to stay within 0 to 31. Readers multiply by the
// entry and divide by 32, so 32 means full weight and levels 0 to 3 switch the scaled term off.
const int kingSafetyScale[32] = {0,  0,  0,  0,  2,  2,  2,  4,  4,  7,  9,  12, 15, 18, 20, 22,
                                 24, 24, 26, 26, 28, 28, 28, 30, 30, 30, 30, 32, 32, 32, 32, 32};
// Indexed by the rank distance between a king and an enemy pawn. The entries are zero or negative
// and fillCover subtracts them, so a storm total comes out zero or positive.
const int stormPenalty[8] = {-16, -16, -10, -6, -4, 0, 0, 0};

// Tables by square, rank 8 first, files a to h.
const int pawnSquareMidgame[64] = {0, 0, 0,  0,  0,  0,  0, 0,  //
                                   0, 0, 0,  0,  0,  0,  0, 0,  //
                                   0, 0, 0,  0,  0,  0,  0, 0,  //
                                   0, 0, 0,  4,  4,  0,  0, 0,  //
                                   0, 0, 5,  7,  7,  5,  0, 0,  //
                                   0, 0, 3,  4,  4,  3,  0, 0,  //
                                   0, 0, -1, -2, -2, -1, 0, 0,  //
                                   0, 0, 0,  0,  0,  0,  0, 0};

const int kingActivityW[64] = {9,   12,  13,  15,  15,  13,  12,  9,    //
                               9,   12,  13,  15,  15,  13,  12,  9,    //
                               6,   9,   10,  12,  12,  10,  9,   6,    //
                               0,   3,   4,   6,   6,   4,   3,   0,    //
                               -6,  -3,  -1,  0,   0,   -1,  -3,  -6,   //
                               -12, -9,  -7,  -6,  -6,  -7,  -9,  -12,  //
                               -18, -15, -13, -12, -12, -13, -15, -18,  //
                               -24, -21, -19, -18, -18, -19, -21, -24};

// The rows of kingActivityW in reverse order. A change to one table has to be repeated in the
// other to keep the two sides equal.
const int kingActivityB[64] = {-24, -21, -19, -18, -18, -19, -21, -24,  //
                               -18, -15, -13, -12, -12, -13, -15, -18,  //
                               -12, -9,  -7,  -6,  -6,  -7,  -9,  -12,  //
                               -6,  -3,  -1,  0,   0,   -1,  -3,  -6,   //
                               0,   3,   4,   6,   6,   4,   3,   0,    //
                               6,   9,   10,  12,  12,  10,  9,   6,    //
                               9,   12,  13,  15,  15,  13,  12,  9,    //
                               9,   12,  13,  15,  15,  13,  12,  9};

// Laid out from White's side. PieceTerms converts the square for Black before the lookup, so one
// copy serves both colours; the outpost, bishop and queen tables below work the same way.
const int knightSquare[64] = {-5,  -5,  -5, -5, -5, -5, -5,  -5,   //
                              -5,  -5,  1,  1,  1,  1,  -5,  -5,   //
                              -5,  3,   7,  7,  7,  7,  3,   -5,   //
                              -5,  3,   7,  7,  7,  7,  3,   -5,   //
                              -5,  1,   4,  4,  4,  4,  1,   -5,   //
                              -5,  1,   3,  2,  2,  3,  1,   -5,   //
                              -16, -16, 1,  1,  1,  1,  -16, -16,  //
                              -20, -12, -7, -7, -7, -7, -12, -20};

// A zero entry also switches the outpost test off for that square, since the knight term checks
// the entry before it looks at pawns.
const int knightOutpost[64] = {0, 0,  0,  0,  0,  0,  0,  0,  //
                               0, 6,  6,  6,  6,  6,  6,  0,  //
                               0, 10, 10, 12, 12, 10, 10, 0,  //
                               0, 0,  6,  10, 10, 6,  0,  0,  //
                               0, 0,  0,  6,  6,  0,  0,  0,  //
                               0, 0,  0,  0,  0,  0,  0,  0,  //
                               0, 0,  0,  0,  0,  0,  0,  0,  //
                               0, 0,  0,  0,  0,  0,  0,  0};

const int bishopSquare[64] = {3,  0,  0,  0,  0,  0,  0,  3,  //
                              0,  3,  0,  0,  0,  0,  3,  0,  //
                              2,  0,  3,  0,  0,  3,  0,  2,  //
                              0,  2,  0,  3,  3,  0,  2,  0,  //
                              0,  0,  2,  3,  3,  2,  0,  0,  //
                              0,  0,  3,  2,  2,  3,  0,  0,  //
                              0,  3,  0,  2,  2,  0,  3,  0,  //
                              -6, -9, -9, -9, -9, -9, -9, -6};

const int queenSquare[64] = {0,  0,  0,  0,  0,  0,  0,  0,  //
                             0,  0,  0,  0,  0,  0,  0,  0,  //
                             0,  0,  3,  4,  4,  3,  0,  0,  //
                             0,  0,  3,  5,  5,  3,  0,  0,  //
                             0,  0,  3,  5,  5,  3,  0,  0,  //
                             0,  0,  3,  2,  2,  3,  0,  0,  //
                             0,  0,  0,  0,  0,  0,  0,  0,  //
                             -2, -2, -2, -2, -2, -2, -2, -2};

// Indexed by the number of squares counted, so the sizes are the largest reach plus one: 8 squares
// for a knight here, 13 for a bishop in the next table.
const int knightMobility[9] = {-8, -4, -2, 0, 1, 3, 5, 8, 8};
const int bishopMobility[14] = {-8, -4, -2, 0, 0, 2, 4, 6, 8, 10, 12, 12, 12, 12};
// Has three entries because the rook's count is capped at 2 before the lookup; raising that cap
// needs a longer table.
const int rookMobility[3] = {-8, -4, 8};
// One set of files for each file the king can stand on, one bit per file. The king attack term
// intersects it with the pawnless files that hold a defending rook.
const uint8_t fileGroups[8] = {0x07, 0x07, 0x0f, 0x1c, 0x38, 0xf0, 0xe0, 0xe0};

// Highest in the dark corners a1 and h8 and lowest in the light corners a8 and h1, so the sign
// depends on which corner colour is wanted.
const int kbnMateTable[64] = {-20, -15, -10, -3, 3,  10,  15,  20,   //
                              -15, -10, -3,  0,  -1, 3,   10,  15,   //
                              -10, -3,  0,   0,  0,  -1,  3,   10,   //
                              -3,  -3,  0,   -2, -2, 0,   -1,  3,    //
                              3,   -1,  0,   -2, -2, 0,   0,   -3,   //
                              10,  3,   -1,  0,  0,  0,   -3,  -10,  //
                              15,  10,  3,   -1, 0,  -3,  -10, -15,  //
                              20,  15,  10,  3,  -3, -10, -15, -20};

const int centralTable[64] = {0, 0, 1, 1,  1,  1, 0, 0,  //
                              0, 1, 2, 3,  3,  2, 1, 0,  //
                              1, 2, 6, 8,  8,  6, 2, 1,  //
                              1, 3, 8, 10, 10, 8, 3, 1,  //
                              1, 3, 8, 10, 10, 8, 3, 1,  //
                              1, 2, 6, 8,  8,  6, 2, 1,  //
                              0, 1, 2, 3,  3,  2, 1, 0,  //
                              0, 0, 1, 1,  1,  1, 0, 0};

namespace {

// Passed as skipFile when no file is to be left out. File -1 is off the board anyway, so the
// comparison in block then excludes nothing extra.
constexpr int kNoFile = -1;

// Rank 8 comes first: e4 is file 4, rank 4 and gives 4 + 8 * 4 = 36.
int squareAt(int file, int rank) { return file + 8 * (8 - rank); }
bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 1 && rank <= 8; }

// The squares of files [firstFile, lastFile] and ranks [firstRank, lastRank]
// that lie on the board, leaving out the file skipFile.
Bitmap block(int firstFile, int lastFile, int firstRank, int lastRank, int skipFile) {
  // Stays empty when a first bound exceeds its last one. The spans rely on this: a pawn on rank 7
  // asks for ranks 8 to 7 and gets no squares ahead.
  Bitmap set = 0;
  for (int f = firstFile; f <= lastFile; ++f) {
    for (int r = firstRank; r <= lastRank; ++r) {
      if (f != skipFile && onBoard(f, r)) set |= Bitmap::square(squareAt(f, r));
    }
  }
  return set;
}

Bitmap neighbourFiles(int square, int firstRank, int lastRank) {
  int f = file0(square);
  return block(f - 1, f + 1, firstRank, lastRank, f);
}

// Codes how two kings face each other: 2 on one file with one square between them, 1 at another
// even distance on the file or two steps apart on a diagonal, otherwise 0. Kings on e4 and e6 give
// 2, on e2 and e6 give 1, on e4 and g6 give 1.
int oppositionOf(int df, int dr) {
  if (df == 0) {
    if (dr == 2) return 2;
    return dr % 2 == 0 ? 1 : 0;
  }
  return df == 2 && dr == 2 ? 1 : 0;
}

void buildDistances() {
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      int df = std::abs(file0(a) - file0(b));
      int dr = std::abs(Rank(a, White) - Rank(b, White));
      // A king covers a file step and a rank step in one diagonal move, so the larger difference
      // is the distance: a1 to d8 takes max(3, 7) = 7.
      kingDistance[a][b] = std::max(df, dr);
      oppositionCode[a][b] = oppositionOf(df, dr);
    }
  }
}

void buildPawnSpans(int s) {
  int f = file0(s);
  int r = Rank(s, White);
  // The spans end at rank 7 or rank 2 since no pawn stands beyond. For e4 the White mask is d5 to
  // f7, nine squares; an enemy pawn on one of them stops the pawn from being passed.
  passedMaskW[s] = block(f - 1, f + 1, r + 1, 7, kNoFile);
  passedMaskB[s] = block(f - 1, f + 1, 2, r - 1, kNoFile);
  fileAheadW[s] = block(f, f, r + 1, 7, kNoFile);
  fileAheadB[s] = block(f, f, 2, r - 1, kNoFile);
  adjacentAheadW[s] = neighbourFiles(s, r + 1, 7);
  adjacentAheadB[s] = neighbourFiles(s, 2, r - 1);
  // Includes the pawn's own rank, unlike the masks ahead, so a pawn standing directly beside
  // counts as support.
  supportSpanW[s] = neighbourFiles(s, 2, r);
  supportSpanB[s] = neighbourFiles(s, r, 7);
  rankNeighbours[s] = neighbourFiles(s, r, r);
}

// The corner kings of a rook file also count the pawn two files in.
void buildShields(int s) {
  int f = file0(s);
  int r = Rank(s, White);
  shieldRow1W[s] = r < 8 ? block(f - 1, f + 1, r + 1, r + 1, kNoFile) : Bitmap();
  shieldRow1B[s] = r > 1 ? block(f - 1, f + 1, r - 1, r - 1, kNoFile) : Bitmap();
  shieldRow2W[s] = r < 7 ? block(f - 1, f + 1, r + 2, r + 2, kNoFile) : Bitmap();
  shieldRow2B[s] = r > 2 ? block(f - 1, f + 1, r - 2, r - 2, kNoFile) : Bitmap();
  constexpr int kFileA = 0, kFileC = 2, kFileF = 5, kFileH = 7;
  // A king on the a- or h-file has just two files of shield, so a third square is added. For a
  // White king on h1 the first row becomes f2, g2, h2 and the second f3, g3, h3.
  if (f == kFileA || f == kFileH) {
    int inner = f == kFileA ? kFileC : kFileF;
    if (r == 1) shieldRow1W[s] |= Bitmap::square(squareAt(inner, 2));
    if (r == 8) shieldRow1B[s] |= Bitmap::square(squareAt(inner, 7));
    if (r == 1 || r == 2) shieldRow2W[s] |= Bitmap::square(squareAt(inner, 3));
    if (r == 8 || r == 7) shieldRow2B[s] |= Bitmap::square(squareAt(inner, 6));
  }
}

// Marks for a king on k the squares t from which a pawn running to rank 8 cannot be caught. Needs
// kingDistance to be filled already.
void buildOutsideSquares(int k) {
  outsideSquarePawnToMove[k] = 0;
  outsideSquareKingToMove[k] = 0;
  for (int t = 0; t < 64; ++t) {
    int d = kingDistance[k][squareAt(file0(t), 8)];
    // The pawn's single steps to rank 8, compared with the king's distance d to the promotion
    // square. Pawn a5 has m = 3; a king on e5 has d = 4, which is too far when the pawn moves
    // first (4 >= 4) but near enough when the king does (4 < 5).
    int m = 8 - Rank(t, White);
    // The king needs at least m + behind moves to reach rank 8, so the rank tests agree with the
    // distance tests.
    int behind = Rank(t, White) - Rank(k, White);
    if (behind >= 1 || d >= m + 1) outsideSquarePawnToMove[k] |= Bitmap::square(t);
    if (behind >= 2 || d >= m + 2) outsideSquareKingToMove[k] |= Bitmap::square(t);
  }
}

void buildKingZones(int s) {
  int f = file0(s);
  int r = Rank(s, White);
  // Holds the king's own square as well as its neighbours, nine squares away from the edge.
  kingArea[s] = block(f - 1, f + 1, r - 1, r + 1, kNoFile);
  constexpr int kAttackReach = 2;
  kingReach[s] =
      block(f - kAttackReach, f + kAttackReach, r - kAttackReach, r + kAttackReach, kNoFile);
  constexpr int jumps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                               {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  knightZone[s] = 0;
  // Collects the knight jumps from the king's square and its neighbours. Jumps work both ways, so
  // the result is the squares from which a knight hits that area.
  for (int df = -1; df <= 1; ++df) {
    for (int dr = -1; dr <= 1; ++dr) {
      int from = f + df, fromRank = r + dr;
      if (!onBoard(from, fromRank)) continue;
      for (const auto& jump : jumps) {
        int tf = from + jump[0], tr = fromRank + jump[1];
        if (onBoard(tf, tr)) knightZone[s] |= Bitmap::square(squareAt(tf, tr));
      }
    }
  }
}

// Kings on the two outer files of a wing look at that whole wing.
void buildStormZones(int s) {
  int f = file0(s);
  int r = Rank(s, White);
  // Two files to each side, held on the board before the wing rule below may replace the range.
  int first = std::max(f - 2, 0), last = std::min(f + 2, 7);
  if (f <= 1) first = 0, last = 3;
  if (f >= 6) first = 4, last = 7;
  stormZoneW[s] = 0;
  stormZoneB[s] = 0;
  for (int file = first; file <= last; ++file) {
    // Files next to the king's are watched four ranks deep, farther ones two. For a White king on
    // g1 the zone is f1 to h5 plus e1 to e3.
    int reach = std::abs(file - f) <= 1 ? 4 : 2;
    stormZoneW[s] |= block(file, file, r, std::min(r + reach, 8), kNoFile);
    stormZoneB[s] |= block(file, file, std::max(r - reach, 1), r, kNoFile);
  }
}

void buildFileSets() {
  for (int i = 0; i < 8; ++i) {
    filesLeftOf[i] = block(0, i - 1, 1, 8, kNoFile);
    filesRightOf[i] = block(i + 1, 7, 1, 8, kNoFile);
    // The window keeps three files at the edge by sliding inward: the a-file gives a to c and the
    // h-file f to h.
    int first = std::clamp(i - 1, 0, 5);
    threeFiles[i] = block(first, first + 2, 1, 8, kNoFile);
    // Index i is the row counted from rank 8, as in square numbers, so readers pass a row and not
    // a rank. The edge rows get two ranks.
    int rank = 8 - i;
    threeRanks[i] = block(0, 7, rank - 1, rank + 1, kNoFile);
  }
  rookFiles = block(0, 0, 1, 8, kNoFile) | block(7, 7, 1, 8, kNoFile);
  queenSideFiles = block(0, 3, 1, 8, kNoFile);
  kingSideFiles = block(4, 7, 1, 8, kNoFile);
}

void buildLowBits() {
  // Byte 0 has no set bit, and its entry equals that of byte 1, so callers have to test for zero
  // first. The search below starts at 1 because it ends on finding a set bit; 12 gives 2.
  lowBitOfByte[0] = 0;
  for (int i = 1; i < 256; ++i) {
    int b = 0;
    while (!(i & (1 << b))) ++b;
    lowBitOfByte[i] = b;
  }
}

}  // namespace

// The builders assign or clear an entry before adding bits to it, so a second call yields the same
// tables.
void init_bitmaps() {
  buildDistances();
  for (int s = 0; s < 64; ++s) {
    buildPawnSpans(s);
    buildShields(s);
    buildOutsideSquares(s);
    buildKingZones(s);
    buildStormZones(s);
  }
  buildFileSets();
  buildLowBits();
}

}  // namespace evaltables
