// Evaluation speed: evaluates a fixed set of positions (openings, middle
// games, endings) many times with one search's caches, as a search does, and
// prints evaluations per second.
//
// Usage: tovrel-evalbench [ROUNDS]   (default 200000 rounds over the set)

#include <cstdlib>
#include <string>
#include <vector>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "board/notation.h"
#include "eval/bitprobe.h"
#include "eval/scoring.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "tools/evaltool.h"

namespace {

// Start-up and the parsing of every position come before the clock starts, so the timed part holds
// only evalu8 calls and the loop around them. The default makes 200000 * 12 = 2,400,000
// evaluations.
constexpr int kDefaultRounds = 200000;

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ - 2 9",
    "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1N1P3/1P2QPPP/2RR2K1 b - - 0 18",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "8/2k5/3p4/p2P1p2/P2P1P2/8/3K4/8 w - - 0 1",
    "8/8/4k3/8/2p5/8/B2K4/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 b - - 0 40",
    "8/8/8/4k3/8/4K3/4P3/8 w - - 0 1",
};

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, so such an argument ends in the usage message too.
  int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  if (rounds < 1) {
    console::writeError("usage: tovrel-evalbench [ROUNDS]  (ROUNDS >= 1)");
    return 2;
  }
  ScoringCaches caches;
  // Runs before the first FEN is read, as it builds the board tables; it has already reported the
  // reason when it returns false.
  if (!evaltool::start(caches)) return 1;
  std::vector<Board> boards(std::size(kPositions));
  for (size_t i = 0; i < boards.size(); ++i) {
    if (read_checked_fen(boards[i], kPositions[i]) != PositionStatus::Accepted) {
      console::ErrorLine() << "bad benchmark position: " << kPositions[i];
      return 1;
    }
  }

  // Printing the sum keeps the evaluation results in use, so the calls cannot be optimized away.
  // It grows with ROUNDS, so compare it only between runs of equal rounds.
  int64_t checksum = 0;
  int64_t start = platform::milliseconds();
  for (int r = 0; r < rounds; ++r) {
    for (const Board& board : boards) checksum += evalu8(board, caches);
  }
  int64_t elapsed = platform::milliseconds() - start;

  // Widened before multiplying: 200,000,000 rounds over 12 positions make 2.4 billion, too many
  // for a 32-bit int.
  int64_t evaluations = int64_t{rounds} * static_cast<int64_t>(boards.size());
  // A run too short for the clock counts as 1 ms, which avoids dividing by zero. With 1500 ms,
  // 2,400,000 evaluations give 1,600,000 per second.
  double seconds = elapsed > 0 ? static_cast<double>(elapsed) / 1000.0 : 0.001;
  console::Line() << "positions " << boards.size() << ", evaluations " << evaluations << ", time "
                  << elapsed << " ms, checksum " << checksum;
  console::Line() << "evaluations per second: "
                  << static_cast<int64_t>(static_cast<double>(evaluations) / seconds);
  return 0;
}
