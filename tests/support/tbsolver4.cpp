/*
 * Solves tables of two kings and two other men by backward rounds, in compact arrays with one slot
 * for each table entry. solveFourMenTables() goes wave by wave and runs several Solvers on
 * threads, each reading only the three-men tables and the earlier waves. In a Solver, collect()
 * links positions to their children and folds the moves that leave the table into one best value,
 * solve() decides wins and losses round by round, and encode() turns them into bytes.
 */
#include "tests/support/tbsolver4.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "tablebases/tbdescriptor.h"
#include "tablebases/tbenum.h"
#include "tablebases/tblocate.h"

namespace tbtest {

namespace {

constexpr int16_t kUnknown = INT16_MIN;
// Both markers lie below lossIn(0) = -32766, the lowest real value, so they cannot be mistaken for
// one, and a real exit value beats kNoExit in a maximum.
constexpr int16_t kNoExit = INT16_MIN + 1;
constexpr uint32_t kNoPlacement = ~0u;

// Every table of one man against one man in waves that lead only into the
// waves before them: the pawnless tables, whose captures lead into the
// three-men tables, those with one pawn, whose promotions lead into the
// pawnless ones, then "kpkp".
const std::vector<std::vector<int>> kWaves = {
    {20, 19, 18, 17, 15, 14, 13, 11, 10, 8}, {16, 12, 9, 7}, {6}};
// Tables solved at once: each takes a few hundred megabytes.
constexpr size_t kSolvedAtOnce = 5;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "tbsolver4: %s\n", why.c_str());
  std::abort();
}

// The index in the string is the piece type, p being 1 and q 5. The string has no k, which menOf()
// handles before calling.
PieceType typeOfLetter(char c) { return PieceType(std::string(" pnbrq").find(c)); }

// The table's men, White holding the first-named side: the two kings, then
// the other two men.
std::vector<Piece> menOf(const char* name) {
  // "kpkp" gives WhiteKing, BlackKing, WhitePawn, BlackPawn: the first k is skipped and the second
  // switches to Black. setPlacement() pairs squares with men in this order.
  std::vector<Piece> men = {WhiteKing, BlackKing};
  ColorType colour = White;
  for (const char* c = name + 1; *c; ++c) {
    if (*c == 'k') {
      colour = Black;
      continue;
    }
    men.push_back(MakePiece(typeOfLetter(*c), colour));
  }
  return men;
}

// The mover's king on one square of each class of the table's symmetries, so
// that every entry is reached: files a-d with pawns, a1-d1-d4 without.
bool representativeKing(Square sq, bool pawns) {
  // Flips the rank, since engine square 0 is a8 and table squares count from a1: 56 becomes 0.
  const int tbSquare = sq ^ 56;
  return pawns ? tb::tbFile(tbSquare) <= 3 : tb::DiagonalTests[0][tbSquare] != 0;
}

// Six bits for each square, with the side above them: squares 1, 2, 3 and 4 with side 0 give
// 262144 + 8192 + 192 + 4 = 270532. fenOfPlacement() unpacks it.
uint32_t placementCode(ColorType side, const Square (&sqs)[4]) {
  return uint32_t(side) << 24 | uint32_t(sqs[0]) << 18 | uint32_t(sqs[1]) << 12 |
         uint32_t(sqs[2]) << 6 | uint32_t(sqs[3]);
}

class Solver {
 public:
  Solver(int table, const std::vector<SolvedTable>& solved)
      : table_(table), d_(tb::tbDescriptors[table]), solved_(solved), men_(menOf(d_.name)) {}

  SolvedTable run() {
    collect();
    solve();
    return encode();
  }

 private:
  uint64_t nodes() const { return d_.sizes[0] + d_.sizes[1]; }
  // Side 1's entries follow side 0's, so the location alone gives the node number and children can
  // be linked before they are built.
  uint32_t nodeOf(const tb::TbLocation& at) const {
    return uint32_t(at.side == 0 ? at.index : d_.sizes[0] + at.index);
  }

  void setPlacement(Board& board, ColorType side, const Square (&sqs)[4]) const {
    setPosition(board, {{men_[0], sqs[0]}, {men_[1], sqs[1]}, {men_[2], sqs[2]}, {men_[3], sqs[3]}},
                side);
  }

  // Builds every node reached by a placement, then the positions with a
  // capture en passant open that double steps lead to.
  void collect() {
    value_.assign(nodes(), kUnknown);
    built_.assign(nodes(), false);
    bestExit_.assign(nodes(), kNoExit);
    firstChild_.assign(nodes(), 0);
    childCount_.assign(nodes(), 0);
    placement_.assign(nodes(), kNoPlacement);
    const bool pawns = TypeOfPiece(men_[2]) == Pawn || TypeOfPiece(men_[3]) == Pawn;
    Board board;
    for (ColorType side : {White, Black}) {
      Square sqs[4];
      for (sqs[0] = 0; sqs[0] < 64; ++sqs[0]) {
        for (sqs[1] = 0; sqs[1] < 64; ++sqs[1]) {
          if (!representativeKing(sqs[side == White ? 0 : 1], pawns)) continue;
          if (sqs[0] == sqs[1]) continue;
          for (sqs[2] = 0; sqs[2] < 64; ++sqs[2]) {
            if (sqs[2] == sqs[0] || sqs[2] == sqs[1]) continue;
            for (sqs[3] = 0; sqs[3] < 64; ++sqs[3]) {
              if (sqs[3] == sqs[0] || sqs[3] == sqs[1] || sqs[3] == sqs[2]) continue;
              setPlacement(board, side, sqs);
              tb::TbLocation at;
              if (tb::locate(board, everyTable(), false, at) != tb::TbLocateResult::Found) continue;
              const uint32_t node = nodeOf(at);
              if (built_[node]) continue;
              placement_[node] = placementCode(side, sqs);
              build(board, node);
            }
          }
        }
      }
    }
    // setPosition() clears the en-passant square, so the loops above cannot set up these
    // positions; build() queued them. One may be queued more than once, hence the new check of
    // built_.
    for (size_t i = 0; i < pending_.size(); ++i) {
      tb::TbLocation at;
      tb::locate(pending_[i], everyTable(), false, at);
      if (!built_[nodeOf(at)]) build(pending_[i], nodeOf(at));
    }
  }

  void build(Board& board, uint32_t node) {
    built_[node] = true;
    // One node is built at a time, so its children lie together from here. Nodes are not built in
    // number order, so a count is kept instead of using the next node's start as the end.
    firstChild_[node] = uint32_t(children_.size());
    bool moves = false;
    forEachLegalMove(board, [&](Board& child) {
      moves = true;
      if (men(child) == 2) return addExit(node, 0);
      tb::TbLocation at;
      if (tb::locate(child, everyTable(), false, at) != tb::TbLocateResult::Found)
        fail(std::string(d_.name) + ": a move leaves the tables");
      if (at.table != table_) return addExit(node, valueOf(at));
      children_.push_back(nodeOf(at));
      ++childCount_[node];
      if (child.EnPassantSq() != InvalidSquare && !built_[nodeOf(at)]) pending_.push_back(child);
    });
    if (!moves) value_[node] = int16_t(board.CheckStatus() == InCheck ? lossIn(0) : 0);
  }

  void addExit(uint32_t node, int childValue) {
    // Keeps the mover's best result: children lost in 3, drawn and won in 2 back up to 32763, 0
    // and -32764, and 32763 stays.
    bestExit_[node] = int16_t(std::max<int>(bestExit_[node], backedUp(childValue)));
  }

  int valueOf(const tb::TbLocation& at) const {
    for (const std::vector<SolvedTable>* tables : {&threeMenTables(), &solved_}) {
      for (const SolvedTable& s : *tables) {
        if (s.table == at.table) return valueOfByte(s.entries[at.side][at.index]);
      }
    }
    fail(std::string("table ") + tb::tbDescriptors[at.table].name + " is needed before " + d_.name);
  }

  // An entry that was not built has no exit and no children, which lostIn() would report as lost
  // in 0. Testing built_ keeps it out of the rounds.
  bool open(uint32_t n) const { return built_[n] && value_[n] == kUnknown; }

  bool winsIn(uint32_t n, int r) const {
    if (bestExit_[n] == winIn(r)) return true;
    for (uint32_t c = firstChild_[n]; c < firstChild_[n] + childCount_[n]; ++c) {
      if (value_[children_[c]] == lossIn(r - 1)) return true;
    }
    return false;
  }

  // The loss in moves when every move gives the other side a known win.
  int lostIn(uint32_t n) const {
    // A winning or drawing exit rules out a loss. Otherwise bestExit_ is the longest loss among
    // the exits and starts the maximum over the children.
    if (bestExit_[n] != kNoExit && bestExit_[n] >= 0) return -1;
    int longest = bestExit_[n] == kNoExit ? 0 : movesOf(bestExit_[n]);
    for (uint32_t c = firstChild_[n]; c < firstChild_[n] + childCount_[n]; ++c) {
      const int v = value_[children_[c]];
      if (v == kUnknown || v <= 0) return -1;
      longest = std::max(longest, movesOf(v));
    }
    return longest;
  }

  void solve() {
    // The last round in which a value known so far can still create a win. An exit that wins in 20
    // takes effect in round 20, so quiet rounds before it must not end the loop.
    int horizon = 0;
    for (uint32_t n = 0; n < nodes(); ++n) {
      if (built_[n] && bestExit_[n] > 0) horizon = std::max(horizon, movesOf(bestExit_[n]));
    }
    for (int r = 1;; ++r) {
      bool changed = false;
      for (uint32_t n = 0; n < nodes(); ++n) {
        if (open(n) && winsIn(n, r)) {
          value_[n] = int16_t(winIn(r));
          changed = true;
        }
      }
      for (uint32_t n = 0; n < nodes(); ++n) {
        if (!open(n)) continue;
        const int moves = lostIn(n);
        if (moves < 0) continue;
        value_[n] = int16_t(lossIn(moves));
        horizon = std::max(horizon, moves + 1);
        changed = true;
      }
      if (!changed && r > horizon) break;
    }
  }

  SolvedTable encode() const {
    SolvedTable out;
    out.table = table_;
    int longestWin = 0;
    for (int side = 0; side < 2; ++side) {
      out.entries[side].assign(d_.sizes[side], int8_t(kIllegal));
      const uint64_t first = side == 0 ? 0 : d_.sizes[0];
      for (uint64_t i = 0; i < d_.sizes[side]; ++i) {
        const uint32_t n = uint32_t(first + i);
        if (!built_[n]) {
          ++out.unreached[side];
          continue;
        }
        const int v = value_[n] == kUnknown ? 0 : value_[n];
        out.entries[side][i] = byteOfValue(v);
        if (v != 0) out.longestMate = std::max(out.longestMate, movesOf(v));
        // Positions built from pending_ have no placement code, and fenOf() could not write their
        // en-passant square, so they count towards longestMate but not as the example.
        if (side == 0 && v > 0 && movesOf(v) > longestWin && placement_[n] != kNoPlacement) {
          longestWin = out.longestWin = movesOf(v);
          out.longestWinFen = fenOfPlacement(placement_[n]);
        }
      }
    }
    return out;
  }

  std::string fenOfPlacement(uint32_t code) const {
    const Square sqs[4] = {Square(code >> 18 & 63), Square(code >> 12 & 63), Square(code >> 6 & 63),
                           Square(code & 63)};
    Board board;
    setPlacement(board, ColorType(code >> 24), sqs);
    return fenOf(board);
  }

  const int table_;
  const tb::TbDescriptor& d_;
  const std::vector<SolvedTable>& solved_;
  const std::vector<Piece> men_;
  std::vector<int16_t> value_, bestExit_;
  std::vector<bool> built_;
  std::vector<uint32_t> firstChild_, placement_;
  // Eight bits are enough: a king has at most 8 moves and a queen 27, so 35 together.
  std::vector<uint8_t> childCount_;
  std::vector<uint32_t> children_;
  std::vector<Board> pending_;
};

}  // namespace

std::vector<SolvedTable> solveFourMenTables(const std::vector<std::vector<int>>& waves) {
  tb::VInitEnumerations();
  threeMenTables();
  std::vector<SolvedTable> solved;
  for (const std::vector<int>& wave : waves) {
    // A copy, so that the threads read a list that stays unchanged while solved grows. Tables of
    // one wave therefore do not see each other, even across batches.
    const std::vector<SolvedTable> before = solved;
    for (size_t first = 0; first < wave.size(); first += kSolvedAtOnce) {
      std::vector<std::future<SolvedTable>> running;
      for (size_t i = first; i < std::min(wave.size(), first + kSolvedAtOnce); ++i) {
        running.push_back(std::async(std::launch::async, [&before, table = wave[i]] {
          return Solver(table, before).run();
        }));
      }
      for (auto& r : running) solved.push_back(r.get());
    }
  }
  return solved;
}

const std::vector<SolvedTable>& fourMenTables() {
  static const std::vector<SolvedTable> tables = solveFourMenTables(kWaves);
  return tables;
}

int solvedFourMenValue(const Board& board) {
  tb::TbLocation at;
  if (tb::locate(board, everyTable(), false, at) != tb::TbLocateResult::Found) return kIllegal;
  // Both lists are fetched before the search starts, so the first located position has all the
  // four-men tables solved, even if it has three men itself.
  for (const std::vector<SolvedTable>* tables : {&threeMenTables(), &fourMenTables()}) {
    for (const SolvedTable& t : *tables) {
      if (t.table == at.table) return valueOfByte(t.entries[at.side][at.index]);
    }
  }
  return kIllegal;
}

}  // namespace tbtest
