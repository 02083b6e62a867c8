/*
 * Builds the counting tables once, in two layers. VInitSquaresTable first numbers the squares each
 * type may take beside a column king; the singles, pairs and triples then take their counts
 * through avail, so they must come second. buildBases adds those counts up over the king pairs,
 * which gives each pair a range of indexes of its own. Pointers and totals land in the globals,
 * which must be complete before an index function reads them.
 */
#include "tablebases/tbenum.h"

#include <cstdlib>

#include "tablebases/tbfatal.h"

namespace tb {

uint8_t SquareOrdinals[kTbManTypes][64][64];
uint8_t SquareCounts[kTbManTypes][64];
int32_t* SingleBasesPawns[kTbManTypes];
int32_t* SingleBasesPawnless[kTbManTypes];
int32_t* PairBasesPawns[kTbManTypes][kTbManTypes];
int32_t* PairBasesPawnless[kTbManTypes][kTbManTypes];
int32_t* TripleBasesPawns[kTbManTypes][kTbManTypes][kTbManTypes];
int32_t* TripleBasesPawnless[kTbManTypes][kTbManTypes][kTbManTypes];
int64_t SingleTotalsPawns[kTbManTypes];
int64_t SingleTotalsPawnless[kTbManTypes];
int64_t PairTotalsPawns[kTbManTypes][kTbManTypes];
int64_t PairTotalsPawnless[kTbManTypes][kTbManTypes];
int64_t TripleTotalsPawns[kTbManTypes][kTbManTypes][kTbManTypes];
int64_t TripleTotalsPawnless[kTbManTypes][kTbManTypes][kTbManTypes];

namespace {

bool enumerationsBuilt = false;

bool knightStep(int a, int b) {
  const int df = std::abs(tbFile(a) - tbFile(b)), dr = std::abs(tbRank(a) - tbRank(b));
  return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}

// Whether a man of the type on s would capture a king on k at close range.
bool attacksKingClosely(int type, int s, int k) {
  // Sliding pieces count only from adjacent squares: further off, another man could stand between.
  const bool diagonal = tbAdjacent(s, k) && tbFile(s) != tbFile(k) && tbRank(s) != tbRank(k);
  const bool orthogonal = tbAdjacent(s, k) && !diagonal;
  switch (type) {
    case kTbPawn:
      // The file tests stop wrapping: from a4 (24), 24 + 7 is h4, not a capture.
      return (k == s + 7 && tbFile(s) != 0) || (k == s + 9 && tbFile(s) != 7);
    case kTbKnight:
      return knightStep(s, k);
    case kTbBishop:
      return diagonal;
    case kTbRook:
      return orthogonal;
    case kTbQueen:
      return diagonal || orthogonal;
    default:
      return false;
  }
}

void VInitSquaresTable(int type, uint8_t ordinals[64][64], uint8_t counts[64]) {
  const bool pawn = type == kTbPawnNotToMove || type == kTbPawn;
  for (int k = 0; k < 64; ++k) {
    int next = 0;
    for (int s = 0; s < 64; ++s) {
      ordinals[k][s] = kNoOrdinal;
      if (pawn && (s < 8 || s > 55)) continue;
      if (s == k || attacksKingClosely(type, s, k)) continue;
      // Ordinals have no gaps: with the king on a1 a queen gets 0 to 59, as a1, b1, a2 and b2 are
      // left out.
      ordinals[k][s] = uint8_t(next++);
    }
    counts[k] = uint8_t(next);
  }
}

int32_t* allocateBases(const KingPairTable& pairs) {
  // Told apart by address, so callers must pass the named table itself; a copy of the pawn table
  // would get too few entries.
  const int count = &pairs == &KingPairIndexPawns ? kKingPairsPawns : kKingPairsPawnless;
  return static_cast<int32_t*>(PvMalloc(count * sizeof(int32_t)));
}

// Walks the king pairs in their numbering order and gives each the running
// sum of the placements before it; placements(r, k) counts one pair's.
template <typename Placements>
int32_t* buildBases(const KingPairTable& pairs, int64_t& total, Placements placements) {
  int32_t* bases = allocateBases(pairs);
  int64_t sum = 0;
  for (int r = 0; r < 64; ++r) {
    for (int k = 0; k < 64; ++k) {
      if (pairs[r][k] == kNoKingPair) continue;
      // For one knight, a1 with c1 is pair 0 and has 58 placements, so pair 1 starts at 58. Sums
      // fit 32 bits: at most 1806 pairs times 63^3 placements.
      bases[pairs[r][k]] = int32_t(sum);
      sum += placements(r, k);
    }
  }
  total = sum;
  return bases;
}

int32_t* VInitSingle(const KingPairTable& pairs, int t, int64_t& total) {
  return buildBases(pairs, total, [t](int r, int k) -> int64_t { return avail(t, r, k); });
}

int32_t* VInitPair(const KingPairTable& pairs, int i, int j, int64_t& total) {
  return buildBases(pairs, total, [i, j](int r, int k) -> int64_t {
    const int64_t x = avail(i, r, k), y = avail(j, r, k);
    // Like men are interchangeable, so 58 squares give 58 * 57 / 2 = 1653 pairs; unlike men count
    // every combination, even both on one square.
    return i == j ? x * (x - 1) / 2 : x * y;
  });
}

int32_t* VInitTriple(const KingPairTable& pairs, int i, int j, int l, int64_t& total) {
  return buildBases(pairs, total, [i, j, l](int r, int k) -> int64_t {
    const int64_t x = avail(i, r, k), y = avail(j, r, k), z = avail(l, r, k);
    // Types come in falling order, so comparing neighbours finds every repeat; three alike on 58
    // squares give 30856.
    if (i == j && j == l) return x * (x - 1) * (x - 2) / 6;
    if (i == j) return x * (x - 1) / 2 * z;
    if (j == l) return x * y * (y - 1) / 2;
    return x * y * z;
  });
}

void buildTriples(int i, int j) {
  // Type 0 combines only with itself: i = 0 gives just 0, 0, 0, and a larger i starts from type 1.
  for (int k = (i == 0 ? 0 : 1); k <= j; ++k) {
    if (i >= 2 && j >= 2 && k >= 2) {
      TripleBasesPawnless[i][j][k] =
          VInitTriple(KingPairIndexPawnless, i, j, k, TripleTotalsPawnless[i][j][k]);
    }
    TripleBasesPawns[i][j][k] =
        VInitTriple(KingPairIndexPawns, i, j, k, TripleTotalsPawns[i][j][k]);
  }
}

}  // namespace

void VInitEnumerations() {
  if (enumerationsBuilt) return;
  for (int t = 0; t < kTbManTypes; ++t) VInitSquaresTable(t, SquareOrdinals[t], SquareCounts[t]);
  for (int i = 0; i < kTbManTypes; ++i) {
    SingleBasesPawns[i] = VInitSingle(KingPairIndexPawns, i, SingleTotalsPawns[i]);
    // Pieces get bases for both king numberings, since they also occur alongside pawns; pawns need
    // only the first.
    if (i >= 2)
      SingleBasesPawnless[i] = VInitSingle(KingPairIndexPawnless, i, SingleTotalsPawnless[i]);
    for (int j = (i == 0 ? 0 : 1); j <= i; ++j) {
      PairBasesPawns[i][j] = VInitPair(KingPairIndexPawns, i, j, PairTotalsPawns[i][j]);
      if (i >= 2 && j >= 2) {
        PairBasesPawnless[i][j] = VInitPair(KingPairIndexPawnless, i, j, PairTotalsPawnless[i][j]);
      }
      buildTriples(i, j);
    }
  }
  enumerationsBuilt = true;
}

}  // namespace tb
