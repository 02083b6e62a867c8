/*
 * Solves the five tables of a king and one man against a bare king backwards from the mates, and
 * turns the results into file bytes, lookups of single positions and a self-check. A Solver
 * numbers the positions, lists their moves as links to other positions or as fixed values, repeats
 * win and loss rounds, then encodes what it found. The index tree and the solved tables are local
 * statics, built on first use and shared by later callers.
 */
#include "tests/support/tbsolver.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <random>

#include "tablebases/tbdescriptor.h"
#include "tablebases/tbenum.h"
#include "tablebases/tblocate.h"

namespace tbtest {

namespace {

constexpr int kUnknown = INT_MIN;
// Tables in the order they are solved: a pawn's promotions need the others.
constexpr int kSolveOrder[] = {5, 4, 3, 2, 1};

bool isWin(int v) { return v > 0 && v != kUnknown; }

// One table's positions, White holding the man, numbered through locate.
struct Placement {
  ColorType side;
  Square whiteKing, man, blackKing;
};

// The table number doubles as the piece type: table 1 is the pawn's and table 5 the queen's, so
// White's man follows from the number alone.
void setPlacement(Board& board, int table, const Placement& p) {
  setPosition(board,
              {{WhiteKing, p.whiteKing},
               {MakePiece(PieceType(table), White), p.man},
               {BlackKing, p.blackKing}},
              p.side);
}

template <typename Visit>
void forEachPlacement(int table, Visit visit) {
  Board board;
  for (ColorType side : {White, Black}) {
    for (Square wk = 0; wk < 64; ++wk) {
      for (Square x = 0; x < 64; ++x) {
        for (Square bk = 0; bk < 64; ++bk) {
          if (wk == x || x == bk || wk == bk) continue;
          const Placement p{side, wk, x, bk};
          setPlacement(board, table, p);
          tb::TbLocation at;
          if (tb::locate(board, everyTable(), false, at) != tb::TbLocateResult::Found) continue;
          visit(board, p, at);
        }
      }
    }
  }
}

struct Child {
  int node;   // a position of this table, or -1
  int value;  // the value of a position outside it
};

class Solver {
 public:
  Solver(int table, const std::vector<SolvedTable>& solved) : table_(table), solved_(solved) {}

  SolvedTable run() {
    collect();
    solve();
    return encode();
  }

 private:
  // Numbers the positions first, then lists each one's moves from a
  // representative placement.
  void collect() {
    const tb::TbDescriptor& d = tb::tbDescriptors[table_];
    for (int side = 0; side < 2; ++side) nodeOf_[side].assign(d.sizes[side], -1);
    forEachPlacement(table_, [&](Board&, const Placement& p, const tb::TbLocation& at) {
      if (at.table != table_ || at.index >= nodeOf_[at.side].size()) {
        std::fprintf(stderr, "tbsolver: %s numbers a position outside its file\n", d.name);
        std::abort();
      }
      int& node = nodeOf_[at.side][at.index];
      // The first placement found stands for later ones with the same side and index, so each
      // entry becomes exactly one node.
      if (node >= 0) return;
      node = int(placements_.size());
      placements_.push_back(p);
      sides_.push_back(at.side);
      indexes_.push_back(at.index);
    });
    Board board;
    // Listing moves needs the finished numbering, because childOf() looks up nodes that may come
    // later than this one.
    for (size_t n = 0; n < placements_.size(); ++n) {
      setPlacement(board, table_, placements_[n]);
      firstChild_.push_back(int(children_.size()));
      inCheck_.push_back(board.CheckStatus() == InCheck);
      forEachLegalMove(board, [&](Board& child) { children_.push_back(childOf(child)); });
    }
    // One extra entry closes the last range: the moves of n run from firstChild_[n] up to, not
    // including, firstChild_[n + 1], and equal bounds mean no legal move.
    firstChild_.push_back(int(children_.size()));
  }

  Child childOf(const Board& child) {
    if (men(child) == 2) return {-1, 0};
    tb::TbLocation at;
    if (tb::locate(child, everyTable(), false, at) != tb::TbLocateResult::Found) {
      std::fprintf(stderr, "tbsolver: a move leaves the tables\n");
      std::abort();
    }
    if (at.table == table_) return {nodeOf_[at.side][at.index], 0};
    for (const SolvedTable& s : solved_) {
      if (s.table == at.table) return {-1, valueOfByte(s.entries[at.side][at.index])};
    }
    std::fprintf(stderr, "tbsolver: table %d is needed first\n", at.table);
    std::abort();
  }

  int childValue(const Child& c) const { return c.node < 0 ? c.value : value_[c.node]; }

  void solve() {
    const int count = int(placements_.size());
    value_.assign(count, kUnknown);
    int longestLoss = 0;
    for (int n = 0; n < count; ++n) {
      // Without a legal move it is mate when in check and stalemate otherwise. Setting these now
      // seeds round 1 and keeps them out of the loss pass, where an empty move list would count as
      // lost.
      if (firstChild_[n] == firstChild_[n + 1]) value_[n] = inCheck_[n] ? lossIn(0) : 0;
      for (int c = firstChild_[n]; c < firstChild_[n + 1]; ++c) {
        const Child& child = children_[c];
        if (child.node < 0 && child.value < 0)
          longestLoss = std::max(longestLoss, movesOf(child.value));
      }
    }
    // Round r finds the wins in r moves from children lost in r - 1. A quiet round does not prove
    // the end, since losses in other tables are fixed from the start: a promotion into a position
    // lost in 9 moves first counts in round 10, however little happens before.
    for (int r = 1;; ++r) {
      bool changed = false;
      for (int n = 0; n < count; ++n) {
        if (value_[n] != kUnknown) continue;
        for (int c = firstChild_[n]; c < firstChild_[n + 1]; ++c) {
          if (childValue(children_[c]) == lossIn(r - 1)) {
            value_[n] = winIn(r);
            changed = true;
            break;
          }
        }
      }
      // Runs after the win pass, so wins in r already count. The loser picks the longest
      // resistance: moves that allow wins in 3, 5 and 4 give lossIn(5) = -32761. A single drawn,
      // lost or undecided child keeps the position out of this pass.
      for (int n = 0; n < count; ++n) {
        if (value_[n] != kUnknown) continue;
        int longest = 0;
        bool lost = true;
        for (int c = firstChild_[n]; c < firstChild_[n + 1] && lost; ++c) {
          const int v = childValue(children_[c]);
          lost = isWin(v);
          if (lost) longest = std::max(longest, movesOf(v));
        }
        if (!lost) continue;
        value_[n] = lossIn(longest);
        longestLoss = std::max(longestLoss, longest);
        changed = true;
      }
      if (!changed && r > longestLoss + 1) break;
    }
    // What no round decided is a position where neither side can force mate, hence a draw.
    for (int& v : value_) {
      if (v == kUnknown) v = 0;
    }
  }

  SolvedTable encode() const {
    SolvedTable out;
    out.table = table_;
    for (int side = 0; side < 2; ++side) {
      // Entries start as illegal and counted as unreached. The loop below takes one off for each
      // node, which is exact because no two nodes share an entry.
      out.entries[side].assign(nodeOf_[side].size(), int8_t(127));
      out.unreached[side] = nodeOf_[side].size();
    }
    int longestWin = 0;
    for (size_t n = 0; n < value_.size(); ++n) {
      const int v = value_[n];
      out.entries[sides_[n]][indexes_[n]] = byteOfValue(v);
      --out.unreached[sides_[n]];
      if (v != 0) out.longestMate = std::max(out.longestMate, movesOf(v));
      if (sides_[n] == 0 && v > 0 && movesOf(v) > longestWin) {
        longestWin = out.longestWin = movesOf(v);
        Board board;
        setPlacement(board, table_, placements_[n]);
        out.longestWinFen = fenOf(board);
      }
    }
    return out;
  }

  const int table_;
  const std::vector<SolvedTable>& solved_;
  std::vector<int> nodeOf_[2];
  std::vector<Placement> placements_;
  std::vector<int> sides_;
  std::vector<uint64_t> indexes_;
  std::vector<int> firstChild_;
  std::vector<bool> inCheck_;
  std::vector<Child> children_;
  std::vector<int> value_;
};

}  // namespace

// Only the winner's moves are counted. A child lost in 3 is a win in 4 for the side that moved
// there, while a child won in 3 is a loss in 3, the loser's own move adding nothing.
int backedUp(int v) {
  if (v == 0) return 0;
  return v < 0 ? winIn(movesOf(v) + 1) : lossIn(movesOf(v));
}

const tb::TbCountTree& everyTable() {
  static const std::unique_ptr<tb::TbCountTree> tree = [] {
    auto t = std::make_unique<tb::TbCountTree>();
    t->build();
    for (int j = 1; j <= tb::kTbTables; ++j) t->registerTable(tb::tbDescriptors[j]);
    return t;
  }();
  return *tree;
}

int men(const Board& board) {
  return board.getMaterial(White).men() + board.getMaterial(Black).men();
}

std::string fenOf(const Board& board) {
  std::string fen;
  // Row 0 is written first, as FEN starts with rank 8, so square 0 is a8. An empty row becomes the
  // single digit 8.
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const Piece piece = board[row * 8 + file];
      if (piece == EmptyPiece) {
        ++empty;
        continue;
      }
      if (empty > 0) fen += char('0' + empty);
      empty = 0;
      const char letter = " pnbrqk"[TypeOfPiece(piece)];
      fen += PieceColor(piece) == White ? char(letter - 'a' + 'A') : letter;
    }
    if (empty > 0) fen += char('0' + empty);
    if (row < 7) fen += '/';
  }
  return fen + (board.Side() == White ? " w - -" : " b - -");
}

// Wins in 1 to 126 become 126 down to 1, and losses in 0 to 125 become -126 up to -1. A win in 127
// or a loss in 126 would land on 0, the draw, so they take the spare bytes -128 and -127. Longer
// mates do not fit.
int8_t byteOfValue(int v) {
  if (v == 0) return 0;
  const int n = movesOf(v);
  if (v > 0) return int8_t(n == 127 ? -128 : 127 - n);
  return int8_t(n == 126 ? -127 : n - 126);
}

void setPosition(Board& board, const std::vector<std::pair<Piece, Square>>& men, ColorType side) {
  for (Square sq = 0; sq < 64; ++sq) board.setContents(EmptyPiece, sq);
  for (const auto& [piece, sq] : men) board.setContents(piece, sq);
  board.setSide(side);
  board.setCastleStatus(CastleNone, White);
  board.setCastleStatus(CastleNone, Black);
  board.state.epSquare = InvalidSquare;
  board.state.moveCount = 0;
  board.state.checkStatus = CheckUnknown;
  board.set_secondary_vars();
  board.clear_repetitions();
}

int valueOfByte(int8_t b) {
  if (b == 0) return 0;
  if (b == 127) return kIllegal;
  if (b == -128) return winIn(127);
  if (b == -127) return lossIn(126);
  return b > 0 ? b + 32640 : b - 32640;
}

const std::vector<SolvedTable>& threeMenTables() {
  static const std::vector<SolvedTable> tables = [] {
    tb::VInitEnumerations();
    std::vector<SolvedTable> solved;
    // The Solver holds a reference to solved, which grows only after run() has returned.
    for (int table : kSolveOrder) solved.push_back(Solver(table, solved).run());
    return solved;
  }();
  return tables;
}

// error must be empty on entry, since any text in it ends the loop with false. The directory must
// already exist.
bool writeTables(const std::vector<SolvedTable>& tables, const std::string& directory,
                 std::string& error) {
  for (const SolvedTable& t : tables) {
    // A symmetric table has only the file of its first-named side.
    for (int side = 0; side < (tb::tbDescriptors[t.table].symmetric() ? 1 : 2); ++side) {
      const std::string path =
          directory + "/" + tb::tbDescriptors[t.table].name + (side == 0 ? ".nbw" : ".nbb");
      std::FILE* file = std::fopen(path.c_str(), "wb");
      const std::vector<int8_t>& bytes = t.entries[side];
      const bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      // Buffered bytes may be written out only on closing, so a failed fclose counts as a failure
      // too.
      if (file && std::fclose(file) != 0) error = "cannot close " + path;
      if (!ok) error = "cannot write " + path;
      if (!error.empty()) return false;
    }
  }
  return true;
}

int solvedValue(const Board& board) {
  tb::TbLocation at;
  if (tb::locate(board, everyTable(), false, at) != tb::TbLocateResult::Found) return kIllegal;
  for (const SolvedTable& t : threeMenTables()) {
    if (t.table == at.table) return valueOfByte(t.entries[at.side][at.index]);
  }
  return kIllegal;
}

// Draws and rejects until count positions pass, so the same seed gives the same list. Overlapping
// men, placements that cannot be located and entries stored as illegal are rejected.
std::vector<Board> randomPositions(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Board> positions;
  Board board;
  while (int(positions.size()) < count) {
    const PieceType type = PieceType(1 + random() % 5);
    const ColorType strong = random() % 2 ? White : Black;
    const Square a = random() % 64, x = random() % 64, b = random() % 64;
    if (a == x || x == b || a == b) continue;
    setPosition(board,
                {{MakePiece(King, strong), a},
                 {MakePiece(type, strong), x},
                 {MakePiece(King, OppositeColor(strong)), b}},
                random() % 2 ? White : Black);
    if (solvedValue(board) != kIllegal) positions.push_back(board);
  }
  return positions;
}

int inconsistentPositions() {
  int wrong = 0;
  for (int table = 1; table <= 5; ++table) {
    // Goes through all placements, not one per entry, so those sharing an entry are each checked
    // against it.
    forEachPlacement(table, [&](Board& board, const Placement&, const tb::TbLocation&) {
      int best = kUnknown;
      forEachLegalMove(board, [&](Board& child) {
        // The scale ranks results for the mover, with quick wins above slow ones and slow losses
        // above quick ones, so the maximum is the best move.
        best = std::max(best, backedUp(men(child) == 2 ? 0 : solvedValue(child)));
      });
      if (best == kUnknown) best = board.CheckStatus() == InCheck ? lossIn(0) : 0;
      if (best != solvedValue(board)) ++wrong;
    });
  }
  return wrong;
}

}  // namespace tbtest
