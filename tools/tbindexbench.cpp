// Speed of the four-men index functions: computes the index of a fixed set of
// random placements (kings apart, men on distinct squares, pawns on ranks 2-7)
// of "kqkr", "krkp" and "kpkp" (also with an en-passant square) for each side
// to move, many times over, and prints index computations per second.
//
// Usage: tovrel-tbindexbench [ROUNDS]   (default 200 rounds of 65536 placements)

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "tablebases/tbdescriptor.h"

namespace {

constexpr int kDefaultRounds = 200;
constexpr int kPlacements = 65536;

struct Lists {
  tb::TbSquareList first{}, second{};
  int ep = tb::kTbNoEnPassant;
};

bool pawnSquare(int sq) { return sq >= 8 && sq < 56; }

// Men X (first list) and Y (second list) of the table, by slot.
std::vector<Lists> placements(int xSlot, int ySlot, bool enPassant) {
  std::mt19937 random(4);
  std::vector<Lists> out;
  while (out.size() < kPlacements) {
    int sqs[4];
    for (int& s : sqs) s = int(random() % 64);
    const bool apart = sqs[0] != sqs[1] && !tb::tbAdjacent(sqs[0], sqs[1]);
    const bool distinct = sqs[2] != sqs[3] && sqs[2] != sqs[0] && sqs[2] != sqs[1] &&
                          sqs[3] != sqs[0] && sqs[3] != sqs[1];
    if (!apart || !distinct) continue;
    if ((xSlot == tb::kTbPawnSlot && !pawnSquare(sqs[2])) ||
        (ySlot == tb::kTbPawnSlot && !pawnSquare(sqs[3])))
      continue;
    Lists l;
    l.first[tb::kTbKingSlot] = sqs[0];
    l.second[tb::kTbKingSlot] = sqs[1];
    l.first[xSlot] = sqs[2];
    l.second[ySlot] = sqs[3];
    // A capture toward the a-file from the first pawn's square, one rank up.
    if (enPassant) l.ep = sqs[2] + 7;
    out.push_back(l);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  if (rounds < 1) {
    console::writeError("usage: tovrel-tbindexbench [ROUNDS]  (ROUNDS >= 1)");
    return 2;
  }
  tb::VInitEnumerations();
  struct Case {
    const char* what;
    int table, xSlot, ySlot;
    bool enPassant;
  };
  const Case cases[] = {
      {"kqkr", 19, tb::kTbQueenSlot, tb::kTbRookSlot, false},
      {"krkp", 12, tb::kTbRookSlot, tb::kTbPawnSlot, false},
      {"kpkp", 6, tb::kTbPawnSlot, tb::kTbPawnSlot, false},
      {"kpkp en passant", 6, tb::kTbPawnSlot, tb::kTbPawnSlot, true},
  };
  for (const Case& c : cases) {
    const std::vector<Lists> lists = placements(c.xSlot, c.ySlot, c.enPassant);
    for (int side = 0; side < 2; ++side) {
      const tb::IndCalcFun function = tb::PfnIndCalcFun(c.table, side);
      uint64_t checksum = 0;
      const int64_t start = platform::milliseconds();
      for (int r = 0; r < rounds; ++r) {
        for (const Lists& l : lists) checksum += function(l.first, l.second, l.ep, r & 1);
      }
      const int64_t elapsed = platform::milliseconds() - start;
      const double seconds = elapsed > 0 ? double(elapsed) / 1000.0 : 0.001;
      const double calls = double(rounds) * double(lists.size());
      console::Line() << c.what << " side " << side << ": " << int64_t(calls / seconds)
                      << " index computations per second (" << elapsed << " ms, checksum "
                      << checksum << ")";
    }
  }
  return 0;
}
