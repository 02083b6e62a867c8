// Search benchmark: a fixed list of middlegame and endgame positions, each
// searched to a fixed depth with one thread and an emptied table. Prints the
// nodes of every position, then the total nodes, the time and the nodes per
// second. The total is a signature of the search: it changes only when the
// search does.
//
//   tovrel-searchbench [extra plies]

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/notation.h"
#include "board/tables.h"
#include "eval/bitprobe.h"
#include "eval/scoring.h"
#include "frontend/options.h"
#include "platform/clock.h"
#include "search/hash.h"
#include "search/searchc.h"
#include "search/stats.h"

namespace {

struct BenchPosition {
  const char* fen;
  int plies;
};

const BenchPosition kPositions[] = {
    // Middlegames.
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 10},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 9},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 10},
    {"rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5", 10},
    {"2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11", 9},
    // Endgames.
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 13},
    {"6k1/5pp1/4p2p/8/3R4/6P1/5PKP/1r6 w - - 0 1", 11},
    {"8/8/1p1k4/p1p5/P1P2K2/1P6/8/8 w - - 0 1", 15},
    {"8/5k2/3n2p1/p4p2/P4P2/1N4P1/5K2/8 w - - 0 1", 13},
    {"8/5pk1/6p1/8/4Q3/6P1/5PK1/3q4 w - - 0 1", 10},
};

uint64_t searchPosition(SearchController& controller, const BenchPosition& position,
                        int extraPlies) {
  Board board;
  if (read_checked_fen(board, position.fen) != PositionStatus::Accepted) {
    std::fprintf(stderr, "bad position: %s\n", position.fen);
    std::exit(1);
  }
  clearHash();
  controller.clearHashTables();
  Statistics stats;
  const Move best = controller.find_best_move(board, SearchController::FixedDepth, 0, 0,
                                              position.plies + extraPlies, 0, 0, stats, 0);
  char text[Notation::UciSize];
  Notation::UCIMoveImage(best, text);
  std::printf("%-72s %2d plies %-6s %6d %12llu nodes\n", position.fen, position.plies + extraPlies,
              text, static_cast<int>(stats.value), static_cast<unsigned long long>(stats.nodes));
  return stats.nodes;
}

}  // namespace

int main(int argc, char** argv) {
  const int extraPlies = argc > 1 ? std::atoi(argv[1]) : 0;
  init_board_tables();
  Scoring::init();
  if (!initBitbase())
    std::fprintf(stderr, "warning: no king and pawn bitbases next to the program\n");
  options.search.ncpus = 1;
  SearchController controller(options.search);

  uint64_t nodes = 0;
  const int64_t start = platform::milliseconds();
  for (const BenchPosition& position : kPositions)
    nodes += searchPosition(controller, position, extraPlies);
  const int64_t elapsed = platform::milliseconds() - start;
  const uint64_t nps = elapsed > 0 ? nodes * 1000 / static_cast<uint64_t>(elapsed) : 0;
  std::printf("total %llu nodes, %lld ms, %llu nodes/second\n",
              static_cast<unsigned long long>(nodes), static_cast<long long>(elapsed),
              static_cast<unsigned long long>(nps));
  return 0;
}
