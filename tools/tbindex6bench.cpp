// Index function speed: for one table of each six-men family and each side to
// move, computes the entry indexes of a fixed set of random legal positions
// (a quarter with an en-passant capture where the table has one) many times
// and prints index computations per second.
//
// Usage: tovrel-tbindex6bench [ROUNDS]   (default 2000 rounds over 4096 positions)

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "tablebases/tbdescriptor.h"
#include "tests/support/tbplacements.h"

namespace {

constexpr int kDefaultRounds = 2000;
constexpr int kPositions = 4096;
const char* const kTables[] = {"kbnknn", "kbpknp", "kqrnkb", "kbnpkp"};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  if (rounds < 1) {
    console::writeError("usage: tovrel-tbindex6bench [ROUNDS]  (ROUNDS >= 1)");
    return 2;
  }
  std::mt19937_64 rng(19);
  for (const char* name : kTables) {
    const int table = tbtest::tableNamed(name);
    for (int side = 0; side < 2; ++side) {
      std::vector<tbtest::TbPlacement> placements;
      for (int i = 0; i < kPositions; ++i) {
        Board board;
        const bool ep = name[3] == 'p' && name[5] == 'p' && i % 4 == 0;
        if (!tbtest::randomPosition(table, side, ep, rng, board)) {
          console::ErrorLine() << "no position of " << name;
          return 1;
        }
        placements.push_back(tbtest::placementOf(board));
      }
      const tb::IndCalcFun function = tb::PfnIndCalcFun(table, side);
      uint64_t checksum = 0;
      const int64_t start = platform::milliseconds();
      for (int r = 0; r < rounds; ++r) {
        for (const tbtest::TbPlacement& p : placements) {
          checksum += function(p.first, p.second, p.epSquare, p.invert);
        }
      }
      const int64_t elapsed = platform::milliseconds() - start;
      const double seconds = elapsed > 0 ? double(elapsed) / 1000.0 : 0.001;
      const double calls = double(rounds) * kPositions;
      console::Line() << name << " side " << side << ": " << int64_t(calls / seconds)
                      << " indexes per second (checksum " << checksum << ")";
    }
  }
  return 0;
}
