// Solves king and pawn against king by retrograde analysis and writes the two
// bitbase files the evaluation loads: "kpk-w.bit" (the pawn side to move) and
// "kpk-b.bit" (the bare king to move). Squares run from a8 (0) to h1 (63); the
// pawn is White and moves toward square 0. Bit i of a table, with
// i = ((pawn - 8) * 64 + pawn side's king) * 64 + bare king, is set when the
// pawn side wins: it promotes to a queen (or a rook where a queen would
// stalemate) that the bare king cannot take at once and that does not
// stalemate it. Illegal positions stay 0.
//
// Usage: tovrel-kpkgen OUTPUT_DIRECTORY

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kPawnSquares = 48;
constexpr int kFirstPawnSquare = 8;
constexpr int kPositions = kPawnSquares * 64 * 64;
constexpr int kFileBytes = kPositions / 8;

int fileOf(int square) { return square % 8; }
int rowOf(int square) { return square / 8; }
bool onBoard(int file, int row) { return file >= 0 && file < 8 && row >= 0 && row < 8; }

bool adjacent(int a, int b) {
  int df = fileOf(a) - fileOf(b);
  int dr = rowOf(a) - rowOf(b);
  return a != b && df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// Squares next to a square, ended by -1.
std::array<std::array<int, 9>, 64> buildNeighbours() {
  std::array<std::array<int, 9>, 64> table{};
  for (int sq = 0; sq < 64; ++sq) {
    int n = 0;
    for (int df = -1; df <= 1; ++df) {
      for (int dr = -1; dr <= 1; ++dr) {
        if ((df != 0 || dr != 0) && onBoard(fileOf(sq) + df, rowOf(sq) + dr)) {
          table[sq][n++] = sq + df + 8 * dr;
        }
      }
    }
    table[sq][n] = -1;
  }
  return table;
}

const std::array<std::array<int, 9>, 64> kNeighbours = buildNeighbours();

// A White pawn on pawn attacks target.
bool pawnAttacks(int pawn, int target) {
  return rowOf(target) == rowOf(pawn) - 1 &&
         (fileOf(target) == fileOf(pawn) - 1 || fileOf(target) == fileOf(pawn) + 1);
}

int indexOf(int pawn, int whiteKing, int blackKing) {
  return ((pawn - kFirstPawnSquare) * 64 + whiteKing) * 64 + blackKing;
}

// Whether a slider on from reaches target along its lines, with only the
// White king as a blocker (the Black king never shields a square behind it).
bool sliderReaches(int from, int target, int whiteKing, bool diagonals) {
  int df = fileOf(target) - fileOf(from);
  int dr = rowOf(target) - rowOf(from);
  bool straight = df == 0 || dr == 0;
  bool diagonal = df == dr || df == -dr;
  if (from == target || !(straight || (diagonals && diagonal))) return false;
  int stepFile = (df > 0) - (df < 0);
  int stepRow = (dr > 0) - (dr < 0);
  for (int f = fileOf(from) + stepFile, r = rowOf(from) + stepRow;
       f != fileOf(target) || r != rowOf(target); f += stepFile, r += stepRow) {
    if (f + 8 * r == whiteKing) return false;
  }
  return true;
}

// After a promotion to a queen or rook on square piece, Black to move: is it
// a win (Black can neither take the piece nor is stalemated)?
bool promotionWins(int piece, int whiteKing, int blackKing, bool queen) {
  if (adjacent(piece, blackKing) && !adjacent(piece, whiteKing)) return false;
  bool inCheck = sliderReaches(piece, blackKing, whiteKing, queen);
  if (inCheck) return true;
  for (const int* to = kNeighbours[blackKing].data(); *to >= 0; ++to) {
    if (*to == whiteKing || adjacent(*to, whiteKing)) continue;
    if (!sliderReaches(piece, *to, whiteKing, queen)) return true;
  }
  return false;
}

bool legalWhiteToMove(int pawn, int whiteKing, int blackKing) {
  return pawn != whiteKing && pawn != blackKing && whiteKing != blackKing &&
         !adjacent(whiteKing, blackKing) && !pawnAttacks(pawn, blackKing);
}

bool legalBlackToMove(int pawn, int whiteKing, int blackKing) {
  return pawn != whiteKing && pawn != blackKing && whiteKing != blackKing &&
         !adjacent(whiteKing, blackKing);
}

class KpkSolver {
 public:
  KpkSolver() : whiteToMove_(kPositions, 0), blackToMove_(kPositions, 0) {}

  void solve() {
    bool changed = true;
    while (changed) {
      changed = false;
      for (int pawn = kFirstPawnSquare; pawn < kFirstPawnSquare + kPawnSquares; ++pawn) {
        for (int wk = 0; wk < 64; ++wk) {
          for (int bk = 0; bk < 64; ++bk) {
            int i = indexOf(pawn, wk, bk);
            if (!whiteToMove_[i] && legalWhiteToMove(pawn, wk, bk) && whiteWins(pawn, wk, bk)) {
              whiteToMove_[i] = 1;
              changed = true;
            }
            if (!blackToMove_[i] && legalBlackToMove(pawn, wk, bk) && blackLoses(pawn, wk, bk)) {
              blackToMove_[i] = 1;
              changed = true;
            }
          }
        }
      }
    }
  }

  bool write(const std::string& path, bool pawnSideToMove) const {
    const std::vector<uint8_t>& table = pawnSideToMove ? whiteToMove_ : blackToMove_;
    std::vector<char> bytes(kFileBytes, 0);
    for (int i = 0; i < kPositions; ++i) {
      if (table[i]) bytes[i / 8] = static_cast<char>(bytes[i / 8] | (1 << (i % 8)));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  }

 private:
  bool whiteWins(int pawn, int wk, int bk) const {
    for (const int* to = kNeighbours[wk].data(); *to >= 0; ++to) {
      if (*to != pawn && !adjacent(*to, bk) && blackToMove_[indexOf(pawn, *to, bk)]) return true;
    }
    int front = pawn - 8;
    if (front == wk || front == bk) return false;
    if (rowOf(front) == 0) {
      return promotionWins(front, wk, bk, true) || promotionWins(front, wk, bk, false);
    }
    if (blackToMove_[indexOf(front, wk, bk)]) return true;
    int doubleStep = front - 8;
    bool onSecondRank = rowOf(pawn) == 6;
    return onSecondRank && doubleStep != wk && doubleStep != bk &&
           blackToMove_[indexOf(doubleStep, wk, bk)];
  }

  // Every Black reply leads to a White win (mate counts, stalemate does not).
  bool blackLoses(int pawn, int wk, int bk) const {
    bool anyMove = false;
    for (const int* to = kNeighbours[bk].data(); *to >= 0; ++to) {
      if (*to == wk || adjacent(*to, wk) || pawnAttacks(pawn, *to)) continue;
      if (*to == pawn) return false;
      anyMove = true;
      if (!whiteToMove_[indexOf(pawn, wk, *to)]) return false;
    }
    return anyMove || pawnAttacks(pawn, bk);
  }

  std::vector<uint8_t> whiteToMove_;
  std::vector<uint8_t> blackToMove_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string directory = argv[1];
  KpkSolver solver;
  solver.solve();
  if (!solver.write(directory + "/kpk-w.bit", true) ||
      !solver.write(directory + "/kpk-b.bit", false)) {
    std::fprintf(stderr, "kpkgen: cannot write the bitbase files in %s\n", directory.c_str());
    return 1;
  }
  return 0;
}
