// Index functions of the five-men tables: worked indexes and sizes, the
// largest legal index of every table side, random placements inside the
// tables (equal men exchanged, board symmetries, the invert flag, the probe's
// own lists) and one probe of each family through a marker file.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/tables.h"
#include "tablebases/tbcounttree.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tblocate.h"
#include "tablebases/tbprobe.h"
#include "tests/support/board_positions.h"
#include "tests/support/tbplacements.h"
#include "tests/support/tbsolver.h"
#include "tests/support/tbtestfiles.h"

namespace {

using namespace tb;

constexpr int kFirstFiveMen = 36, kFirstThreeAgainstOne = 111, kLastFiveMen = 145;

int sq(const std::string& name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

int tableNumber(const std::string& name) {
  for (int j = 1; j <= kTbTables; ++j) {
    if (name == tbDescriptors[j].name) return j;
  }
  return 0;
}

// The men of a table besides the kings, as TbManTypes in the order of its
// name: [0] the first-named side's, [1] the second-named side's.
struct TableMen {
  std::vector<int> types[2];
  std::vector<int> slots[2];  // of each man in its side's TbSquareList
};

TableMen menOf(int table) {
  const std::string name = tbDescriptors[table].name;
  TableMen men;
  int half = -1;
  for (char c : name) {
    if (c == 'k') {
      ++half;
      continue;
    }
    const int type = int(std::string(" pnbrq").find(c));
    const auto& earlier = men.types[half];
    men.slots[half].push_back(tbSlotOf(type) +
                              int(std::count(earlier.begin(), earlier.end(), type)));
    men.types[half].push_back(type);
  }
  return men;
}

bool hasPawns(const TableMen& men) {
  for (const auto& side : men.types) {
    if (std::find(side.begin(), side.end(), kTbPawn) != side.end()) return true;
  }
  return false;
}

bool hasEnPassantBlock(const TableMen& men) {
  const auto pawn = [](const std::vector<int>& t) {
    return std::find(t.begin(), t.end(), kTbPawn) != t.end();
  };
  return pawn(men.types[0]) && pawn(men.types[1]);
}

// Squares of a placement in tablebase numbering, the men in name order, with
// the first-named side White and its pawns moving up.
struct Placement {
  int kings[2] = {0, 0};
  std::vector<int> men[2];
  int ep = kTbNoEnPassant;
};

std::pair<TbSquareList, TbSquareList> listsOf(const TableMen& t, const Placement& p) {
  std::array<TbSquareList, 2> lists{};
  for (int s = 0; s < 2; ++s) {
    lists[s][kTbKingSlot] = p.kings[s];
    for (size_t i = 0; i < t.slots[s].size(); ++i) lists[s][t.slots[s][i]] = p.men[s][i];
  }
  return {lists[0], lists[1]};
}

TbIndex indexOf(int table, int side, const Placement& p, int invert = 0) {
  const auto [first, second] = listsOf(menOf(table), p);
  return PfnIndCalcFun(table, side)(first, second, p.ep, invert);
}

// The placement on a Board with the side to move: the first-named side White,
// or, exchanged, Black with every square turned.
void setBoard(Board& board, const TableMen& t, const Placement& p, int side, bool exchanged) {
  const ColorType colours[2] = {exchanged ? Black : White, exchanged ? White : Black};
  const int turn = exchanged ? 0 : 56;  // tablebase to engine numbering
  std::vector<std::pair<Piece, Square>> men;
  for (int s = 0; s < 2; ++s) {
    men.push_back({MakePiece(King, colours[s]), Square(p.kings[s] ^ turn)});
    for (size_t i = 0; i < p.men[s].size(); ++i) {
      men.push_back({MakePiece(PieceType(t.types[s][i]), colours[s]), Square(p.men[s][i] ^ turn)});
    }
  }
  tbtest::setPosition(board, men, colours[side]);
  if (p.ep != kTbNoEnPassant) {
    // The pawn that has just moved stands behind the capture square.
    const int advanced = side == 0 ? p.ep - 8 : p.ep + 8;
    board.state.epSquare = Square(advanced ^ turn);
  }
}

bool distinct(const Placement& p) {
  uint64_t taken = 0;
  int count = 0;
  for (int s = 0; s < 2; ++s) {
    taken |= uint64_t(1) << p.kings[s];
    for (int m : p.men[s]) taken |= uint64_t(1) << m;
    count += 1 + int(p.men[s].size());
  }
  return std::popcount(taken) == count;
}

bool pawnsOnTheirRanks(const TableMen& t, const Placement& p) {
  for (int s = 0; s < 2; ++s) {
    for (size_t i = 0; i < t.types[s].size(); ++i) {
      if (t.types[s][i] == kTbPawn && (p.men[s][i] < 8 || p.men[s][i] > 55)) return false;
    }
  }
  return true;
}

// Inside the domain of the index functions, as the probe's guard decides.
bool legal(const TableMen& t, const Placement& p, int side) {
  if (!distinct(p) || !pawnsOnTheirRanks(t, p)) return false;
  static Board board;  // built once: a Board costs more to make than to set
  setBoard(board, t, p, side, false);
  return inTablebaseDomain(board);
}

Placement parsePlacement(const std::string& first, const std::string& second, const char* ep) {
  Placement p;
  const std::string texts[2] = {first, second};
  for (int s = 0; s < 2; ++s) {
    std::istringstream in(texts[s]);
    std::string name;
    in >> name;
    p.kings[s] = sq(name);
    while (in >> name) p.men[s].push_back(sq(name));
  }
  if (ep != nullptr) p.ep = sq(ep);
  return p;
}

class TbIndex5Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_board_tables();
    VInitEnumerations();
  }
};

TEST_F(TbIndex5Test, WorkedIndexes) {
  struct Case {
    const char* table;
    int side;
    const char* first;   // king, then the men in name order
    const char* second;  // king, then its man
    const char* ep;
    TbIndex index;
  };
  const Case cases[] = {
      {"knpkp", 0, "d1 e4 c2", "g8 a7", nullptr, 28368487},
      {"knpkp", 1, "d1 e4 c2", "g8 a7", nullptr, 14741320},
      {"knpkp", 0, "d1 b1 e5", "h8 d5", "d6", 218668236},
      {"knpkp", 1, "c1 g1 e4", "a8 d4", "e3", 231570648},
      {"kppkp", 0, "d1 c5 e5", "h8 d5", "d6", 83250767},  // the lower pawn captures
      {"kppkn", 1, "d1 c5 e5", "h8 d5", nullptr, 101233921},
      {"kppkn", 0, "d1 c5 e5", "h8 d5", "d6", 14364033},  // no block: ignored
      {"kppkn", 0, "d1 c5 e5", "h8 d5", nullptr, 14364033},
      {"kbnkn", 0, "d4 g8 f8", "h8 e8", nullptr, 93037199},
      {"kppkp", 0, "d8 f5 h7", "h8 g5", "g6", 84219360},
      {"kppkp", 1, "h8 h4 h7", "d8 g4", "h3", 89391279},
      {"krrkp", 0, "d8 b8 c8", "h8 h7", nullptr, 145901231},
      {"knnkn", 0, "a1 h1 h2", "d4 a6", nullptr, 1719756},
      {"knnkn", 0, "a1 a8 b8", "d4 f1", nullptr, 1783024},  // its diagonal reflection
      {"kbnpk", 0, "b1 e2 c6 g5", "h7", nullptr, 16606484},
      {"krbnk", 1, "c2 a7 d5 f3", "g8", nullptr, 18206439},
      {"kbnnk", 1, "c2 a7 d5 f3", "g8", nullptr, 9103226},
      {"kbbnk", 1, "c2 a7 d5 f3", "g8", nullptr, 9099471},
      {"knnpk", 1, "c2 a7 d5 f3", "g8", nullptr, 9301472},
  };
  for (const Case& c : cases) {
    const int table = tableNumber(c.table);
    ASSERT_NE(table, 0) << c.table;
    const Placement p = parsePlacement(c.first, c.second, c.ep);
    EXPECT_EQ(indexOf(table, c.side, p), c.index) << c.table << " side " << c.side;
  }
}

TEST_F(TbIndex5Test, EveryFiveMenTableHasBothFunctionsAndPlainFlags) {
  for (int j = kFirstFiveMen; j <= kLastFiveMen; ++j) {
    EXPECT_NE(PfnIndCalcFun(j, 0), nullptr) << j;
    EXPECT_NE(PfnIndCalcFun(j, 1), nullptr) << j;
    EXPECT_EQ(tbDescriptors[j].flags, 0) << j;
  }
}

TEST_F(TbIndex5Test, TotalsOfTheTwoMenAndOneManParts) {
  struct Case {
    int x, y;  // y 0: a single man
    int64_t pawns, pawnless;
  };
  const Case cases[] = {
      {1, 1, 1806671, 0},       {2, 1, 4648581, 0},       {2, 2, 2874826, 735304},
      {3, 1, 4817128, 0},       {3, 2, 6062284, 1550621}, {3, 3, 3087990, 789885},
      {4, 1, 4779624, 0},       {4, 2, 6014436, 1538479}, {4, 3, 6233400, 1594560},
      {4, 4, 3039726, 777639},  {5, 1, 4533584, 0},       {5, 2, 5706344, 1459616},
      {5, 3, 5912880, 1512507}, {5, 4, 5866128, 1500642}, {5, 5, 2732826, 699072},
      {1, 0, 81664, 0},         {2, 0, 102748, 26282},    {3, 0, 106500, 27243},
      {4, 0, 105684, 27036},    {5, 0, 100212, 25635},
  };
  for (const Case& c : cases) {
    if (c.y == 0) {
      EXPECT_EQ(SingleTotalsPawns[c.x], c.pawns) << c.x;
      if (c.pawnless) {
        EXPECT_EQ(SingleTotalsPawnless[c.x], c.pawnless) << c.x;
      }
    } else {
      EXPECT_EQ(PairTotalsPawns[c.x][c.y], c.pawns) << c.x << c.y;
      if (c.pawnless) {
        EXPECT_EQ(PairTotalsPawnless[c.x][c.y], c.pawnless) << c.x << c.y;
      }
    }
  }
}

// The total of the part of a two-against-one table combined with its king
// pair: the first-named side's two men, or the second-named side's man.
int64_t partTotal(int table, int side) {
  const TableMen t = menOf(table);
  const bool pawns = hasPawns(t);
  if (side == 1) {
    const int z = t.types[1][0];
    return pawns ? SingleTotalsPawns[z] : SingleTotalsPawnless[z];
  }
  const int x = t.types[0][0], y = t.types[0][1];
  return pawns ? PairTotalsPawns[x][y] : PairTotalsPawnless[x][y];
}

// Total x radix of a side of a table of three men against the bare king.
int64_t threeMenRange(int table, int side) {
  const TableMen t = menOf(table);
  const auto& a = t.types[0];
  const bool pawns = hasPawns(t);
  if (side == 0) {
    return pawns ? TripleTotalsPawns[a[0]][a[1]][a[2]] : TripleTotalsPawnless[a[0]][a[1]][a[2]];
  }
  if (!pawns) {
    const int64_t radix = a[0] == a[2] ? 37820 : a[0] == a[1] || a[1] == a[2] ? 113460 : 226920;
    return kKingPairsPawnless * radix;
  }
  switch (std::count(a.begin(), a.end(), kTbPawn)) {
    case 3:
      return TripleTotalsPawns[0][0][0];
    case 2:
      return PairTotalsPawns[0][0] * 60;
    default:
      return SingleTotalsPawns[0] * (a[0] == a[1] ? 1830 : 3660);
  }
}

TEST_F(TbIndex5Test, SizesOfTheTwoMenAgainstOne) {
  struct Case {
    const char* name;
    int64_t radix[2];
    uint64_t sizes[2];
    int64_t short0, short1;  // values the files end short of total x radix
  };
  const Case cases[] = {
      {"kppkp", {46, 1081}, {84219361, 89391280}, -1, -1},
      {"kppkn", {60, 1128}, {108400260, 115899744}, 0, 0},
      {"kppkb", {60, 1128}, {108400260, 120132000}, 0, 0},
      {"kppkr", {60, 1128}, {108400260, 119209296}, 0, 2256},
      {"kppkq", {60, 1128}, {108400260, 113036880}, 0, 2256},
      {"knpkp", {47, 2820}, {219921779, 231758952}, -1, -1},
      {"knpkn", {60, 2880}, {278914860, 295914240}, 0, 0},
      {"knpkb", {60, 2880}, {278914860, 306720000}, 0, 0},
      {"knpkr", {60, 2880}, {278914860, 304369920}, 0, 0},
      {"knpkq", {60, 2880}, {278914860, 288610560}, 0, 0},
      {"knnkp", {48, 1830}, {137991648, 149445120}, 0, 0},
      {"knnkn", {60, 1830}, {44118240, 48096060}, 0, 0},
      {"knnkb", {60, 1830}, {44118240, 49854690}, 0, 0},
      {"knnkr", {60, 1830}, {44118240, 49475880}, 0, 0},
      {"knnkq", {60, 1830}, {44118240, 46912050}, 0, 0},
      {"kbpkp", {47, 2820}, {227896016, 231758952}, -1, -1},
      {"kbpkn", {60, 2880}, {289027680, 295914240}, 0, 0},
      {"kbpkb", {60, 2880}, {289027680, 306720000}, 0, 0},
      {"kbpkr", {60, 2880}, {289027680, 304369920}, 0, 0},
      {"kbpkq", {60, 2880}, {289027680, 288610560}, 0, 0},
      {"kbnkp", {48, 3660}, {290989584, 298890240}, 48, 0},
      {"kbnkn", {60, 3660}, {93037200, 96192120}, 60, 0},
      {"kbnkb", {60, 3660}, {93037200, 99709380}, 60, 0},
      {"kbnkr", {60, 3660}, {93037200, 98951760}, 60, 0},
      {"kbnkq", {60, 3660}, {93037200, 93824100}, 60, 0},
      {"kbbkp", {48, 1830}, {148223520, 149445120}, 0, 0},
      {"kbbkn", {60, 1830}, {47393100, 48096060}, 0, 0},
      {"kbbkb", {60, 1830}, {47393100, 49854690}, 0, 0},
      {"kbbkr", {60, 1830}, {47393100, 49475880}, 0, 0},
      {"kbbkq", {60, 1830}, {47393100, 46912050}, 0, 0},
      {"krpkp", {47, 2820}, {226121876, 231758952}, -1, -1},
      {"krpkn", {60, 2880}, {286777440, 295914240}, 0, 0},
      {"krpkb", {60, 2880}, {286777440, 306720000}, 0, 0},
      {"krpkr", {60, 2880}, {286777440, 304369920}, 0, 0},
      {"krpkq", {60, 2880}, {286777440, 288610560}, 0, 0},
      {"krnkp", {48, 3660}, {288692928, 298890240}, 0, 0},
      {"krnkn", {60, 3660}, {92308740, 96192120}, 0, 0},
      {"krnkb", {60, 3660}, {92308740, 99709380}, 0, 0},
      {"krnkr", {60, 3660}, {92308740, 98951760}, 0, 0},
      {"krnkq", {60, 3660}, {92308740, 93824100}, 0, 0},
      {"krbkp", {48, 3660}, {299203200, 298890240}, 0, 0},
      {"krbkn", {60, 3660}, {95673600, 96192120}, 0, 0},
      {"krbkb", {60, 3660}, {95673600, 99709380}, 0, 0},
      {"krbkr", {60, 3660}, {95673600, 98951760}, 0, 0},
      {"krbkq", {60, 3660}, {95673600, 93824100}, 0, 0},
      {"krrkp", {48, 1830}, {145901232, 149445120}, 5616, 0},
      {"krrkn", {60, 1830}, {46658340, 48096060}, 0, 0},
      {"krrkb", {60, 1830}, {46658340, 49854690}, 0, 0},
      {"krrkr", {60, 1830}, {46658340, 49475880}, 0, 0},
      {"krrkq", {60, 1830}, {46658340, 46912050}, 0, 0},
      {"kqpkp", {47, 2820}, {214481388, 231758952}, -1, -1},
      {"kqpkn", {60, 2880}, {272015040, 295914240}, 0, 0},
      {"kqpkb", {60, 2880}, {272015040, 306720000}, 0, 0},
      {"kqpkr", {60, 2880}, {272015040, 304369920}, 0, 0},
      {"kqpkq", {60, 2880}, {272015040, 288610560}, 0, 0},
      {"kqnkp", {48, 3660}, {273904512, 298890240}, 0, 0},
      {"kqnkn", {60, 3660}, {87576960, 96192120}, 0, 0},
      {"kqnkb", {60, 3660}, {87576960, 99709380}, 0, 0},
      {"kqnkr", {60, 3660}, {87576960, 98951760}, 0, 0},
      {"kqnkq", {60, 3660}, {87576960, 93824100}, 0, 0},
      {"kqbkp", {48, 3660}, {283818240, 298890240}, 0, 0},
      {"kqbkn", {60, 3660}, {90750420, 96192120}, 0, 0},
      {"kqbkb", {60, 3660}, {90750420, 99709380}, 0, 0},
      {"kqbkr", {60, 3660}, {90750420, 98951760}, 0, 0},
      {"kqbkq", {60, 3660}, {90750420, 93824100}, 0, 0},
      {"kqrkp", {48, 3660}, {281568240, 298890240}, 5904, 0},
      {"kqrkn", {60, 3660}, {90038460, 96192120}, 60, 0},
      {"kqrkb", {60, 3660}, {90038460, 99709380}, 60, 0},
      {"kqrkr", {60, 3660}, {90038460, 98951760}, 60, 0},
      {"kqrkq", {60, 3660}, {90038460, 93824100}, 60, 0},
      {"kqqkp", {48, 1830}, {131170128, 149445120}, 5520, 0},
      {"kqqkn", {60, 1830}, {41944320, 48096060}, 0, 0},
      {"kqqkb", {60, 1830}, {41944320, 49854690}, 0, 0},
      {"kqqkr", {60, 1830}, {41944320, 49475880}, 0, 0},
      {"kqqkq", {60, 1830}, {41944320, 46912050}, 0, 0},
  };
  ASSERT_EQ(std::size(cases), 75u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int table = kFirstFiveMen + int(i);
    const TbDescriptor& d = tbDescriptors[table];
    ASSERT_EQ(std::string(d.name), c.name);
    EXPECT_EQ(d.sizes[0], c.sizes[0]) << c.name;
    EXPECT_EQ(d.sizes[1], c.sizes[1]) << c.name;
    if (c.short0 < 0) continue;  // the en-passant block ends these files
    EXPECT_EQ(partTotal(table, 0) * c.radix[0] - c.short0, int64_t(c.sizes[0])) << c.name;
    EXPECT_EQ(partTotal(table, 1) * c.radix[1] - c.short1, int64_t(c.sizes[1])) << c.name;
  }
}

TEST_F(TbIndex5Test, SizesOfTheThreeMenAgainstTheBareKing) {
  struct Case {
    const char* name;
    int64_t range[2];  // total x radix of each side
    uint64_t sizes[2];
    int64_t shortBy;  // of the first-named side's file
  };
  const Case cases[] = {
      {"kpppk", {26061704, 28388716}, {26061704, 28388716}, 0},
      {"knppk", {102898651, 1912372LL * 60}, {102898651, 114742320}, 0},
      {"knnpk", {130135501, 84012LL * 1830}, {130135501, 153741960}, 0},
      {"knnnk", {13486227, 462LL * 37820}, {13486227, 17472840}, 0},
      {"kbppk", {106602156, 1912372LL * 60}, {106602156, 114742320}, 0},
      {"kbnpk", {274352986, 84012LL * 3660}, {274352939, 307483920}, 47},
      {"kbnnk", {43406296, 462LL * 113460}, {43406294, 52418520}, 2},
      {"kbbpk", {139715040, 84012LL * 1830}, {139715040, 153741960}, 0},
      {"kbbnk", {44983620, 462LL * 113460}, {44983618, 52418520}, 2},
      {"kbbbk", {15010230, 462LL * 37820}, {15010230, 17472840}, 0},
      {"krppk", {105758668, 1912372LL * 60}, {105758666, 114742320}, 2},
      {"krnpk", {272153675, 84012LL * 3660}, {272153675, 307483920}, 0},
      {"krnnk", {43056199, 462LL * 113460}, {43056198, 52418520}, 1},
      {"krbpk", {281991360, 84012LL * 3660}, {281991360, 307483920}, 0},
      {"krbnk", {90787360, 462LL * 226920}, {90787358, 104837040}, 2},
      {"krbbk", {46242090, 462LL * 113460}, {46242089, 52418520}, 1},
      {"krrpk", {137496696, 84012LL * 1830}, {137491197, 153741960}, 5499},
      {"krrnk", {44265261, 462LL * 113460}, {44265261, 52418520}, 0},
      {"krrbk", {45873720, 462LL * 113460}, {45873720, 52418520}, 0},
      {"krrrk", {14654106, 462LL * 37820}, {14644690, 17472840}, 9416},
      {"kqppk", {100347222, 1912372LL * 60}, {100347220, 114742320}, 2},
      {"kqnpk", {258294639, 84012LL * 3660}, {258294639, 307483920}, 0},
      {"kqnnk", {40873647, 462LL * 113460}, {40873646, 52418520}, 1},
      {"kqbpk", {267576632, 84012LL * 3660}, {267576632, 307483920}, 0},
      {"kqbnk", {86166719, 462LL * 226920}, {86166717, 104837040}, 2},
      {"kqbbk", {43879680, 462LL * 113460}, {43879679, 52418520}, 1},
      {"kqrpk", {265427688, 84012LL * 3660}, {265421907, 307483920}, 5781},
      {"kqrnk", {85470663, 462LL * 226920}, {85470603, 104837040}, 60},
      {"kqrbk", {88558020, 462LL * 226920}, {88557959, 104837040}, 61},
      {"kqrrk", {43177698, 462LL * 113460}, {43157690, 52418520}, 20008},
      {"kqqpk", {123694264, 84012LL * 1830}, {123688859, 153741960}, 5405},
      {"kqqnk", {39840787, 462LL * 113460}, {39840787, 52418520}, 0},
      {"kqqbk", {41270973, 462LL * 113460}, {41270973, 52418520}, 0},
      {"kqqrk", {40936806, 462LL * 113460}, {40916820, 52418520}, 19986},
      {"kqqqk", {12489057, 462LL * 37820}, {12479974, 17472840}, 9083},
  };
  ASSERT_EQ(std::size(cases), 35u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int table = kFirstThreeAgainstOne + int(i);
    const TbDescriptor& d = tbDescriptors[table];
    ASSERT_EQ(std::string(d.name), c.name);
    EXPECT_EQ(d.sizes[0], c.sizes[0]) << c.name;
    EXPECT_EQ(d.sizes[1], c.sizes[1]) << c.name;
    EXPECT_EQ(c.range[0] - c.shortBy, int64_t(c.sizes[0])) << c.name;
    EXPECT_EQ(c.range[1], int64_t(c.sizes[1])) << c.name;
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(threeMenRange(table, side), c.range[side]) << c.name << " side " << side;
    }
  }
}

// The king pair that ends a table side's numbering, as the squares of the
// first- and the second-named king: the last pair of the frame the function
// numbers king pairs in (mover d4 and other h8 without pawns, mover d8 and
// other h8 with them, d1 and h1 where the pair is seen on the turned board).
// The en-passant blocks that end their tables take the unturned board.
std::array<int, 2> lastKingPair(int table, const TableMen& t, int side) {
  const bool turned = side == 1 && (table >= kFirstThreeAgainstOne
                                        ? hasPawns(t)
                                        : t.types[1][0] == kTbPawn && !hasEnPassantBlock(t));
  const int mover = !hasPawns(t) ? sq("d4") : turned ? sq("d1") : sq("d8");
  const int other = turned ? sq("h1") : sq("h8");
  return side == 0 ? std::array<int, 2>{mover, other} : std::array<int, 2>{other, mover};
}

// The en-passant squares a placement could have: behind the second-named
// side's pawn on rank 5 with the first-named side to move, behind a
// first-named pawn on rank 4 with the second-named side to move.
std::vector<int> enPassantCandidates(const TableMen& t, const Placement& p, int side) {
  std::vector<int> squares;
  for (int s = 0; s < 2; ++s) {
    for (size_t i = 0; i < t.types[s].size(); ++i) {
      if (t.types[s][i] != kTbPawn) continue;
      const int pawn = p.men[s][i];
      if (side == 0 && s == 1 && tbRank(pawn) == 4) squares.push_back(pawn + 8);
      if (side == 1 && s == 0 && tbRank(pawn) == 3) squares.push_back(pawn - 8);
    }
  }
  return squares;
}

// The squares a man of the type may take.
std::vector<int> squaresOf(int type) {
  std::vector<int> squares;
  for (int s = type == kTbPawn ? 8 : 0; s < (type == kTbPawn ? 56 : 64); ++s) squares.push_back(s);
  return squares;
}

// The three men of a table in one order (the first-named side's, then the
// other's): each man's side, place in its side's list and type.
struct Man {
  int side, place, type;
};

std::array<Man, 3> menInOrder(const TableMen& t) {
  std::array<Man, 3> men{};
  int n = 0;
  for (int s = 0; s < 2; ++s) {
    for (size_t i = 0; i < t.types[s].size(); ++i) men[n++] = {s, int(i), t.types[s][i]};
  }
  return men;
}

// A man of the side to move where it would take the other king at once:
// outside the domain, and quicker to see than through a Board. The
// second-named side's pawn moves down, so its ordinals are read turned.
bool takesTheKing(const TableMen& t, const Placement& p, int side) {
  const int turn = side == 1 ? 56 : 0, king = p.kings[1 - side] ^ turn;
  for (size_t i = 0; i < t.types[side].size(); ++i) {
    if (SquareOrdinals[t.types[side][i]][king][p.men[side][i] ^ turn] == kNoOrdinal) return true;
  }
  return false;
}

struct Largest {
  TbIndex index = 0;  // the largest of a legal placement
  int beyond = 0;     // legal placements at or past the size
};

// Every placement of the three men beside the last king pair of a table side,
// where the largest indexes lie. Men of one type are placed in rising order
// only: the other orders give the same indexes.
Largest largestLegal(int table, int side) {
  const TableMen t = menOf(table);
  const std::array<Man, 3> order = menInOrder(t);
  const bool enPassant = hasEnPassantBlock(t);
  const uint64_t size = tbDescriptors[table].sizes[side];
  const IndCalcFun function = PfnIndCalcFun(table, side);
  const std::array<int, 2> kings = lastKingPair(table, t, side);
  Placement p;
  p.kings[0] = kings[0], p.kings[1] = kings[1];
  p.men[0].resize(t.types[0].size());
  p.men[1].resize(t.types[1].size());
  auto [first, second] = listsOf(t, p);
  TbSquareList* lists[2] = {&first, &second};
  Largest result;
  const auto consider = [&] {
    const TbIndex index = function(first, second, p.ep, 0);
    if (index + 1 < size || takesTheKing(t, p, side) || !legal(t, p, side)) return;
    result.index = std::max(result.index, index);
    result.beyond += index >= size;
  };
  int placed[3];
  const auto place = [&](int i, int sq) {
    placed[i] = sq;
    p.men[order[i].side][order[i].place] = sq;
    (*lists[order[i].side])[t.slots[order[i].side][order[i].place]] = sq;
  };
  const auto alike = [&](int i) {
    return order[i].side == order[i - 1].side && order[i].type == order[i - 1].type;
  };
  const uint64_t kingSquares = (uint64_t(1) << kings[0]) | (uint64_t(1) << kings[1]);
  const std::vector<int> squares[3] = {squaresOf(order[0].type), squaresOf(order[1].type),
                                       squaresOf(order[2].type)};
  for (int a : squares[0]) {
    place(0, a);
    for (int b : squares[1]) {
      if (alike(1) && b <= a) continue;
      place(1, b);
      for (int c : squares[2]) {
        if (alike(2) && c <= b) continue;
        place(2, c);
        uint64_t taken = kingSquares;
        for (int sq : placed) taken |= uint64_t(1) << sq;
        if (std::popcount(taken) != 5) continue;
        p.ep = kTbNoEnPassant;
        consider();
        if (!enPassant) continue;
        for (int e : enPassantCandidates(t, p, side)) {
          p.ep = e;
          consider();
        }
      }
    }
  }
  return result;
}

// No legal placement reaches the size of its file, and the largest legal
// index is the size less 1.
TEST_F(TbIndex5Test, TheLargestLegalIndexEndsEveryFile) {
  for (int table = kFirstFiveMen; table <= kLastFiveMen; ++table) {
    for (int side = 0; side < 2; ++side) {
      const Largest largest = largestLegal(table, side);
      EXPECT_EQ(largest.beyond, 0) << tbDescriptors[table].name << " side " << side;
      EXPECT_EQ(largest.index + 1, tbDescriptors[table].sizes[side])
          << tbDescriptors[table].name << " side " << side;
    }
  }
}

Placement transformed(const Placement& p, int g) {
  Placement q = p;
  for (int s = 0; s < 2; ++s) {
    q.kings[s] = tbtest::transformedSquare(p.kings[s], g);
    for (int& m : q.men[s]) m = tbtest::transformedSquare(m, g);
  }
  if (p.ep != kTbNoEnPassant) q.ep = tbtest::transformedSquare(p.ep, g);
  return q;
}

bool onOneLongDiagonal(int a, int b) {
  const bool main = tbFile(a) == tbRank(a) && tbFile(b) == tbRank(b);
  const bool anti = tbFile(a) + tbRank(a) == 7 && tbFile(b) + tbRank(b) == 7;
  return main || anti;
}

int randomSquare(std::mt19937& random, int type) {
  return type == kTbPawn ? 8 + int(random() % 48) : int(random() % 64);
}

// A legal placement of the table with the side to move; with enPassant, one
// in which that side can capture en passant.
Placement randomPlacement(const TableMen& t, int side, bool enPassant, std::mt19937& random) {
  for (;;) {
    Placement p;
    for (int s = 0; s < 2; ++s) {
      p.kings[s] = int(random() % 64);
      for (int type : t.types[s]) p.men[s].push_back(randomSquare(random, type));
    }
    if (enPassant) {
      // The pawn that moved (rank 5 of the second-named side or rank 4 of the
      // first) and a capturer beside it; the second-named side has one man.
      const int rank = side == 0 ? 4 : 3;
      const int file = 1 + int(random() % 6);
      const int beside = file + (random() % 2 ? 1 : -1);
      int& other = p.men[1][0];
      int& own = p.men[0][t.types[0][0] == kTbPawn ? random() % 2 : 1];
      (side == 0 ? other : own) = 8 * rank + file;
      (side == 0 ? own : other) = 8 * rank + beside;
      p.ep = side == 0 ? other + 8 : own - 8;
    }
    if (legal(t, p, side)) return p;
  }
}

// The first-named side's men exchanged among their slots in every way that
// keeps each man's type.
std::vector<Placement> equalMenExchanged(const TableMen& t, const Placement& p) {
  std::vector<int> order(t.types[0].size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::vector<Placement> result;
  while (std::next_permutation(order.begin(), order.end())) {
    bool sameTypes = true;
    for (size_t i = 0; i < order.size(); ++i) sameTypes &= t.types[0][order[i]] == t.types[0][i];
    if (!sameTypes) continue;
    Placement q = p;
    for (size_t i = 0; i < order.size(); ++i) q.men[0][i] = p.men[0][order[i]];
    result.push_back(q);
  }
  return result;
}

constexpr int kSamplesPerSide = 150;

TEST_F(TbIndex5Test, RandomPlacementsStayInsideAndAgreeWithTheirImages) {
  TbCountTree tree;
  tree.build();
  for (int j = 1; j <= kTbTables; ++j) tree.registerTable(tbDescriptors[j]);
  std::mt19937 random(20261226);
  for (int table = kFirstFiveMen; table <= kLastFiveMen; ++table) {
    const TableMen t = menOf(table);
    const bool pawns = hasPawns(t), enPassant = hasEnPassantBlock(t);
    for (int side = 0; side < 2; ++side) {
      int outside = 0, permuted = 0, symmetric = 0, inverted = 0, probed = 0;
      for (int n = 0; n < kSamplesPerSide; ++n) {
        const Placement p = randomPlacement(t, side, enPassant && n % 2 == 1, random);
        const TbIndex index = indexOf(table, side, p);
        outside += index >= tbDescriptors[table].sizes[side];
        for (const Placement& q : equalMenExchanged(t, p)) {
          permuted += indexOf(table, side, q) != index;
        }
        if (pawns) {
          symmetric += indexOf(table, side, transformed(p, 1)) != index;
          Placement turned = p;
          for (int s = 0; s < 2; ++s) {
            turned.kings[s] ^= 56;
            for (int& m : turned.men[s]) m ^= 56;
          }
          if (p.ep != kTbNoEnPassant) turned.ep ^= 56;
          inverted += indexOf(table, side, turned, 1) != index;
        } else if (!onOneLongDiagonal(p.kings[0], p.kings[1])) {
          for (int g = 1; g < 8; ++g) symmetric += indexOf(table, side, transformed(p, g)) != index;
        }
        for (bool exchanged : {false, true}) {
          Board board;
          setBoard(board, t, p, side, exchanged);
          TbLocation at;
          const bool found = locate(board, tree, false, at) == TbLocateResult::Found;
          probed += !found || at.table != table || at.side != side || at.index != index;
        }
      }
      const std::string what =
          std::string(tbDescriptors[table].name) + " side " + std::to_string(side);
      EXPECT_EQ(outside, 0) << what;
      EXPECT_EQ(permuted, 0) << what;
      EXPECT_EQ(symmetric, 0) << what;
      EXPECT_EQ(inverted, 0) << what;
      EXPECT_EQ(probed, 0) << what;
    }
  }
}

// The signed table number of the board's men: negative when the table's
// first-named side is Black, which the probe reads with the invert flag.
int signedTable(const Board& board) {
  TbCounters counters{};
  for (Square s = 0; s < 64; ++s) {
    const Piece piece = board[s];
    const int type = TypeOfPiece(piece);
    if (piece == EmptyPiece || type == King) continue;
    counters[(PieceColor(piece) == White ? 0 : 5) + type - 1] += 1;
  }
  return IDescFindFromCounters(counters);
}

// One probe of each family through a file of the table side's exact size
// holding one known byte at the worked index, from the board of the example
// and from its twin with the colours exchanged and the board turned.
TEST(TbIndex5ProbeTest, WorkedIndexesReadThroughTheirFiles) {
  init_board_tables();
  struct Case {
    const char* table;
    int side;
    TbIndex index;
    const char* fen;
    const char* twin;
  };
  const Case cases[] = {
      {"knpkp", 1, 231570648, "k7/8/8/8/3pP3/8/8/2K3N1 b - e3 0 1",
       "2k3n1/8/8/3Pp3/8/8/8/K7 w - e6 0 1"},
      {"kbnpk", 0, 16606484, "8/7k/2N5/6P1/8/8/4B3/1K6 w - - 0 1",
       "1k6/4b3/8/8/6p1/2n5/7K/8 b - - 0 1"},
  };
  constexpr uint8_t kMarker = 0x7E;  // a win in one move
  constexpr int kMarkerScore = 9998;
  for (const Case& c : cases) {
    const int table = tableNumber(c.table);
    const TbDescriptor& d = tbDescriptors[table];
    ASSERT_FALSE(d.split()) << c.table;
    tbtest::TempDir dir;
    ASSERT_TRUE(tbtest::writeSparse(tbExtentPath(dir.path(), table, c.side, 0), d.sizes[c.side],
                                    {{c.index, kMarker}}));
    ASSERT_EQ(initTB(dir.path().c_str(), 1024), 5);
    for (const char* fen : {c.fen, c.twin}) {
      Board board;
      ASSERT_TRUE(boardtest::loadFen(board, fen)) << fen;
      TbLocation at;
      ASSERT_EQ(locate(board, tbCountTree, true, at), TbLocateResult::Found) << fen;
      EXPECT_EQ(at.table, table) << fen;
      EXPECT_EQ(at.side, c.side) << fen;
      EXPECT_EQ(at.index, c.index) << fen;
      EXPECT_EQ(signedTable(board), fen == c.fen ? table : -table) << fen;
      int score = 0;
      EXPECT_EQ(probe_tb(board, &score, 0), 1) << fen;
      EXPECT_EQ(score, kMarkerScore) << fen;
    }
  }
}

// Five-men positions outside the domain of the index functions stop at the
// probe's guard (their kings or pawns would read outside the base tables);
// the same men inside it go on.
TEST(TbIndex5ProbeTest, PositionsOutsideTheDomainComputeNoIndex) {
  init_board_tables();
  VInitEnumerations();
  TbCountTree tree;
  tree.build();
  for (int j = 1; j <= kTbTables; ++j) tree.registerTable(tbDescriptors[j]);
  struct Case {
    const char* fen;
    Square moved;  // the pawn the board says has just advanced two squares
    TbLocateResult result = TbLocateResult::OutsideDomain;
  };
  const Case cases[] = {
      {"8/8/8/8/8/2N5/1KB5/k6P w - - 0 1", InvalidSquare},    // kings side by side
      {"6P1/7k/2N5/8/8/8/4B3/1K6 w - - 0 1", InvalidSquare},  // a pawn on the last rank
      {"8/7k/2N5/8/8/8/4B3/1K4P1 b - - 0 1", InvalidSquare},  // and on the first
      {"8/7k/2N5/6P1/8/3B4/8/1K6 w - - 0 1", InvalidSquare},  // the bare king in check
      {"k7/8/8/8/3pP3/8/8/2K3N1 b - - 0 1", D4},              // the side to move's own pawn
      {"k7/8/8/8/3pP3/4N3/8/2K5 b - - 0 1", E4},              // the square it crossed taken
      {"k7/8/8/8/2p1P3/8/8/2K3N1 b - - 0 1", E4},             // no pawn beside it
  };
  for (const Case& c : cases) {
    Board board;
    ASSERT_TRUE(boardtest::loadFen(board, c.fen)) << c.fen;
    board.state.epSquare = c.moved;
    TbLocation at;
    EXPECT_EQ(locate(board, tree, false, at), c.result) << c.fen;
  }
}

}  // namespace
