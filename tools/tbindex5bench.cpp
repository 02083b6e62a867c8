// Speed of the five-men index functions: index computations per second for
// a table with pawns and a pawnless one of each family, both sides to move,
// over random legal placements (with en-passant captures among them where
// the table has its block).
//
//   tovrel-tbindex5bench [ROUNDS]   (default 2000 rounds over 10000 placements)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/tables.h"
#include "platform/clock.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tblocate.h"
#include "tests/support/tbsolver.h"

namespace {

constexpr int kPlacements = 10000;
constexpr int kDefaultRounds = 2000;
const char* const kTables[] = {"knpkp", "kbnkn", "kbnpk", "krbnk"};

struct Call {
  tb::TbSquareList first{}, second{};
  int ep = tb::kTbNoEnPassant;
};

int tableNumber(const std::string& name) {
  for (int j = 1; j <= tb::kTbTables; ++j) {
    if (name == tb::tbDescriptors[j].name) return j;
  }
  return 0;
}

// One random placement of the table's men with the side to move, the
// first-named side White; false when it lies outside the tables' domain.
bool randomCall(int table, int side, std::mt19937& random, Board& board, Call& call) {
  const std::string name = tb::tbDescriptors[table].name;
  tb::TbSquareList* lists[2] = {&call.first, &call.second};
  std::vector<std::pair<Piece, Square>> men;
  int half = -1, used[King + 1] = {}, pawnOf[2] = {-1, -1};
  uint64_t taken = 0;
  for (char c : name) {
    const int type = int(std::string(" pnbrqk").find(c));
    if (type == King) {
      ++half;
      std::fill(std::begin(used), std::end(used), 0);
    }
    const int sq = type == Pawn ? 8 + int(random() % 48) : int(random() % 64);
    if (taken & (uint64_t(1) << sq)) return false;
    taken |= uint64_t(1) << sq;
    (*lists[half])[type == King ? tb::kTbKingSlot : tb::tbSlotOf(type) + used[type]++] = sq;
    if (type == Pawn) pawnOf[half] = sq;
    men.push_back({MakePiece(PieceType(type), half == 0 ? White : Black), Square(sq ^ 56)});
  }
  tbtest::setPosition(board, men, side == 0 ? White : Black);
  // In a table with a pawn on each side, half the placements whose other pawn
  // can just have advanced two squares say so (kept when a capture is open).
  const int advanced = pawnOf[1 - side];
  if (pawnOf[0] >= 0 && pawnOf[1] >= 0 && random() % 2 &&
      tb::tbRank(advanced) == (side == 0 ? 4 : 3)) {
    board.state.epSquare = Square(advanced ^ 56);
    call.ep = side == 0 ? advanced + 8 : advanced - 8;
  }
  return tb::inTablebaseDomain(board);
}

void measure(int table, int side, int rounds) {
  std::mt19937 random(table * 2 + side);
  Board board;
  std::vector<Call> calls;
  int enPassant = 0;
  while (int(calls.size()) < kPlacements) {
    Call call;
    if (!randomCall(table, side, random, board, call)) continue;
    enPassant += call.ep != tb::kTbNoEnPassant;
    calls.push_back(call);
  }
  const tb::IndCalcFun function = tb::PfnIndCalcFun(table, side);
  uint64_t checksum = 0;
  const int64_t start = platform::milliseconds();
  for (int r = 0; r < rounds; ++r) {
    for (const Call& c : calls) checksum += function(c.first, c.second, c.ep, 0);
  }
  const int64_t elapsed = std::max<int64_t>(1, platform::milliseconds() - start);
  const double count = double(rounds) * double(calls.size());
  std::printf(
      "%-6s side %d %12.0f indexes/second (%d of %d placements en passant, checksum %llu)\n",
      tb::tbDescriptors[table].name, side, count * 1000.0 / double(elapsed), enPassant, kPlacements,
      static_cast<unsigned long long>(checksum));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: tovrel-tbindex5bench [ROUNDS]  (ROUNDS >= 1)\n");
    return 2;
  }
  init_board_tables();
  tb::VInitEnumerations();
  for (const char* name : kTables) {
    for (int side = 0; side < 2; ++side) measure(tableNumber(name), side, rounds);
  }
  return 0;
}
