#pragma once
// The enumeration tables every tablebase index function reads: the fixed
// board transforms (mirror, inversion, reflection in the long diagonal), the
// numbering of the allowed king pairs, and, built once at start-up, the
// ordinal of each square a man may take beside a king and the first index of
// every king pair for one, two or three men. The table files are laid out by
// these numbers, so they must agree entry for entry. Squares are in tablebase
// numbering (a1 = 0, h1 = 7, a8 = 56, h8 = 63).

#include <array>
#include <cstdint>

namespace tb {

// Men types of the enumeration: a pawn of the side not to move, a pawn of the
// side to move, then the pieces.
enum TbManType : int {
  kTbPawnNotToMove = 0,
  kTbPawn = 1,
  kTbKnight = 2,
  kTbBishop = 3,
  kTbRook = 4,
  kTbQueen = 5
};
inline constexpr int kTbManTypes = 6;

inline constexpr int kNoKingPair = 4000;
inline constexpr uint8_t kNoOrdinal = 255;
inline constexpr int kKingPairsPawns = 1806;
inline constexpr int kKingPairsPawnless = 462;

inline constexpr int tbFile(int sq) { return sq & 7; }
inline constexpr int tbRank(int sq) { return sq >> 3; }
inline constexpr bool tbAdjacent(int a, int b) {
  const int df = tbFile(a) - tbFile(b), dr = tbRank(a) - tbRank(b);
  return a != b && df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

using SquareTable = std::array<int32_t, 64>;
using KingPairTable = std::array<std::array<int16_t, 64>, 64>;

namespace detail {

constexpr SquareTable squareTable(int32_t (*rule)(int)) {
  SquareTable table{};
  for (int sq = 0; sq < 64; ++sq) table[sq] = rule(sq);
  return table;
}

constexpr KingPairTable kingPairTable(bool (*allowed)(int row, int column)) {
  KingPairTable table{};
  int next = 0;
  for (int r = 0; r < 64; ++r) {
    for (int k = 0; k < 64; ++k) {
      const bool ok = k != r && !tbAdjacent(r, k) && allowed(r, k);
      table[r][k] = int16_t(ok ? next++ : kNoKingPair);
    }
  }
  return table;
}

constexpr bool inLowTriangle(int sq) { return tbRank(sq) <= tbFile(sq) && tbFile(sq) <= 3; }

}  // namespace detail

// Reflects the board left to right when the chosen king is on files e-h.
inline constexpr SquareTable MirrorMaskPawns =
    detail::squareTable([](int sq) -> int32_t { return tbFile(sq) >= 4 ? 7 : 0; });
// Brings the chosen king into the quarter a1-d4.
inline constexpr SquareTable MirrorMaskPawnless = detail::squareTable(
    [](int sq) -> int32_t { return (tbFile(sq) >= 4 ? 7 : 0) + (tbRank(sq) >= 4 ? 56 : 0); });
// Indexed by the invert flag: turns the board upside down.
inline constexpr std::array<uint32_t, 2> InvertMask = {0, 56};
// The square reflected in the long diagonal a1-h8.
inline constexpr SquareTable DiagonalReflect =
    detail::squareTable([](int sq) -> int32_t { return 8 * tbFile(sq) + tbRank(sq); });
// Row 0: the triangle a1-d1-d4; row 1: off the long diagonal; row 2: on or
// below it.
inline constexpr std::array<std::array<uint8_t, 64>, 3> DiagonalTests = [] {
  std::array<std::array<uint8_t, 64>, 3> rows{};
  for (int sq = 0; sq < 64; ++sq) {
    rows[0][sq] = detail::inLowTriangle(sq);
    rows[1][sq] = tbFile(sq) != tbRank(sq);
    rows[2][sq] = tbFile(sq) >= tbRank(sq);
  }
  return rows;
}();

// [row king][column king]: 0..1805 with the row king on files a-d, else 4000.
inline constexpr KingPairTable KingPairIndexPawns =
    detail::kingPairTable([](int r, int) { return tbFile(r) <= 3; });
// [row king][column king]: 0..461 with the row king in the triangle a1-d1-d4
// (and the column king on or below the diagonal when the row king is on it).
inline constexpr KingPairTable KingPairIndexPawnless = detail::kingPairTable([](int r, int k) {
  return detail::inLowTriangle(r) && (tbFile(r) != tbRank(r) || tbRank(k) <= tbFile(k));
});

// Built by VInitEnumerations.
// [type][column king][square]: ordinal among the squares allowed for the type
// beside that king, kNoOrdinal where not allowed.
extern uint8_t SquareOrdinals[kTbManTypes][64][64];
extern uint8_t SquareCounts[kTbManTypes][64];
// First index of every king pair, by men types with the larger type first;
// null for combinations that no table has.
extern int32_t* SingleBasesPawns[kTbManTypes];
extern int32_t* SingleBasesPawnless[kTbManTypes];
extern int32_t* PairBasesPawns[kTbManTypes][kTbManTypes];
extern int32_t* PairBasesPawnless[kTbManTypes][kTbManTypes];
extern int32_t* TripleBasesPawns[kTbManTypes][kTbManTypes][kTbManTypes];
extern int32_t* TripleBasesPawnless[kTbManTypes][kTbManTypes][kTbManTypes];
extern int64_t SingleTotalsPawns[kTbManTypes];
extern int64_t SingleTotalsPawnless[kTbManTypes];
extern int64_t PairTotalsPawns[kTbManTypes][kTbManTypes];
extern int64_t PairTotalsPawnless[kTbManTypes][kTbManTypes];
extern int64_t TripleTotalsPawns[kTbManTypes][kTbManTypes][kTbManTypes];
extern int64_t TripleTotalsPawnless[kTbManTypes][kTbManTypes][kTbManTypes];

// Squares allowed for the type beside the column king k, less the row king's
// square r when it is one of them.
inline int avail(int type, int r, int k) {
  return SquareCounts[type][k] - (SquareOrdinals[type][k][r] != kNoOrdinal ? 1 : 0);
}

// Builds the tables above; later calls do nothing.
void VInitEnumerations();

}  // namespace tb
