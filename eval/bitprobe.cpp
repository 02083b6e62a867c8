/*
 * Reads two win tables for king and pawn against king from disk and answers probes by turning
 * three squares, seen from a White pawn side, into one bit index.
 */
#include "eval/bitprobe.h"

#include <fstream>

#include "board/chess.h"
#include "platform/datapath.h"

Bitbase kpkPawnSideToMove;
Bitbase kpkBareKingToMove;

namespace {

constexpr int kFirstPawnSquare = 8;
constexpr int kLastPawnSquare = 55;
constexpr int kMirrorRanks = 56;

bool readTable(const std::string& path, Bitbase& table) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(table), kBitbaseBytes);
  return in.gcount() == kBitbaseBytes;
}

bool isSquare(int square) { return square >= 0 && square < 64; }

}  // namespace

int loadBitbases(const std::string& pawnSideToMovePath, const std::string& bareKingToMovePath) {
  if (!readTable(pawnSideToMovePath, kpkPawnSideToMove)) return 0;
  if (!readTable(bareKingToMovePath, kpkBareKingToMove)) return 0;
  return 1;
}

int initBitbase() {
  return loadBitbases(platform::programDataPath("kpk-w.bit"),
                      platform::programDataPath("kpk-b.bit"));
}

int lookupBitbase(const Bitbase& table, int index) { return (table[index / 8] >> (index % 8)) & 1; }

int lookupBitbase(int pawnSideKing, int pawn, int otherKing, int pawnSide, int sideToMove) {
  if (!isSquare(pawnSideKing) || !isSquare(pawn) || !isSquare(otherKing)) return 0;
  // Xor with 56 flips the rank only: a Black pawn on e2 (52) is probed as one on e7 (12).
  if (pawnSide == Black) {
    pawnSideKing ^= kMirrorRanks;
    pawn ^= kMirrorRanks;
    otherKing ^= kMirrorRanks;
  }
  // A pawn on an end rank would index outside the table. The highest index, (47 * 64 + 63) * 64 +
  // 63 = 196607, falls in byte 24575, the last one.
  if (pawn < kFirstPawnSquare || pawn > kLastPawnSquare) return 0;
  int index = ((pawn - kFirstPawnSquare) * 64 + pawnSideKing) * 64 + otherKing;
  return lookupBitbase(sideToMove == pawnSide ? kpkPawnSideToMove : kpkBareKingToMove, index);
}
