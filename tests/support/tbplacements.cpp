/*
 * Draws random positions of a tablebase and checks that equivalent placements reach the same
 * entry. surveyRandomPositions drives the work: randomPosition draws a board, entryOf finds its
 * entry through tb::locate, placementOf rebuilds the lists, and the index is computed again for
 * reordered, mirrored and turned forms. These steps share one tree of the tables, whose first use
 * also initialises the board tables and enumerations. Two square numberings meet here: boards
 * count from a8 = 0 and the lists from a1 = 0, and XOR with 56 converts one into the other.
 */
#include "tests/support/tbplacements.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "board/bitmap.h"
#include "board/tables.h"
#include "tablebases/tbcounttree.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbenum.h"
#include "tablebases/tblocate.h"
#include "tests/support/tbsolver.h"

namespace tbtest {

namespace {

// Built once on first use and kept until the process ends. Tables are numbered from 1, so the loop
// runs up to and including kTbTables.
const tb::TbCountTree& treeOfEveryTable() {
  static const tb::TbCountTree* tree = [] {
    init_board_tables();
    tb::VInitEnumerations();
    auto* t = new tb::TbCountTree;
    t->build();
    for (int j = 1; j <= tb::kTbTables; ++j) t->registerTable(tb::tbDescriptors[j]);
    return t;
  }();
  return *tree;
}

PieceType typeOfLetter(char c) {
  switch (c) {
    case 'p':
      return Pawn;
    case 'n':
      return Knight;
    case 'b':
      return Bishop;
    case 'r':
      return Rook;
    default:
      return Queen;
  }
}

// The men of the table's name, first-named side first.
void menOfTable(int table, ColorType firstColour, std::vector<Piece>& men) {
  ColorType colour = firstColour;
  for (const char* c = tb::tbDescriptors[table].name; *c; ++c) {
    if (*c == 'k') {
      // The name starts with a king, so only the second k changes the colour: in "kbnkp" the men
      // k, b, n get firstColour and k, p the opposite one.
      if (c != tb::tbDescriptors[table].name) colour = OppositeColor(firstColour);
      men.push_back(MakePiece(King, colour));
    } else {
      men.push_back(MakePiece(typeOfLetter(*c), colour));
    }
  }
}

// Puts a pawn of the side to move beside an enemy pawn on the rank a double
// step reaches, with the squares it crossed empty; false when none can.
bool openEnPassant(Board& board, std::mt19937_64& rng) {
  const ColorType mover = board.Side(), other = board.OppositeSide();
  std::vector<Square> own, theirs;
  for (Square sq = 0; sq < 64; ++sq) {
    if (board[sq] == MakePiece(Pawn, mover)) own.push_back(sq);
    if (board[sq] == MakePiece(Pawn, other)) theirs.push_back(sq);
  }
  if (own.empty() || theirs.empty()) return false;
  // Engine squares: rank 5 for White's capturer is row 3 (a8 = 0).
  const int row = mover == White ? 3 : 4, back = mover == White ? -8 : 8;
  const int file = int(rng() % 8), beside = file == 0   ? 1
                                            : file == 7 ? 6
                                                        : file + (rng() % 2 ? 1 : -1);
  const Square capturer = Square(row * 8 + file), advanced = Square(row * 8 + beside);
  const Square p = own[rng() % own.size()], q = theirs[rng() % theirs.size()];
  // The two pawns about to be moved do not count as obstacles, since they leave their squares. The
  // board is changed only after this loop, so a false result leaves it as it was.
  for (Square s : {capturer, advanced, Square(advanced + back), Square(advanced + 2 * back)}) {
    if (s != p && s != q && board[s] != EmptyPiece) return false;
  }
  board.setContents(EmptyPiece, p);
  board.setContents(EmptyPiece, q);
  board.setContents(MakePiece(Pawn, mover), capturer);
  board.setContents(MakePiece(Pawn, other), advanced);
  board.set_secondary_vars();
  // epSquare holds the square of the advanced pawn, not the one it crossed. The check status is
  // reset because the men have moved.
  board.state.epSquare = advanced;
  board.state.checkStatus = CheckUnknown;
  return true;
}

Bitmap bitsOf(const Board& board, PieceType type, ColorType side) {
  switch (type) {
    case Pawn:
      return board.pawn_bits[side];
    case Knight:
      return board.knight_bits[side];
    case Bishop:
      return board.bishop_bits[side];
    case Rook:
      return board.rook_bits[side];
    default:
      return board.queen_bits[side];
  }
}

}  // namespace

// Draws whole positions until one is accepted, at most 10000 times. A table without pawns on both
// sides fails each en-passant attempt, so the result is then false.
bool randomPosition(int table, int side, bool enPassant, std::mt19937_64& rng, Board& board) {
  // Called for its initialisation alone; the tree is not used in this function.
  treeOfEveryTable();
  for (int attempt = 0; attempt < 10000; ++attempt) {
    // A symmetric table's first-named side is always White.
    const bool drawn = rng() % 2 && !tb::tbDescriptors[table].symmetric();
    const ColorType firstColour = drawn ? Black : White;
    std::vector<Piece> men;
    menOfTable(table, firstColour, men);
    std::vector<std::pair<Piece, Square>> placed;
    uint64_t used = 0;
    for (Piece man : men) {
      Square sq;
      do {
        // Pawns get 8 to 55, which leaves out the first and last rows; an occupied square is drawn
        // again.
        sq = Square(TypeOfPiece(man) == Pawn ? 8 + rng() % 48 : rng() % 64);
      } while (used >> sq & 1);
      used |= uint64_t(1) << sq;
      placed.push_back({man, sq});
    }
    // Only distinct squares and pawn rows are ensured up to here, so inTablebaseDomain below
    // decides whether the position counts.
    setPosition(board, placed, side == 0 ? firstColour : OppositeColor(firstColour));
    if (enPassant && !openEnPassant(board, rng)) continue;
    if (tb::inTablebaseDomain(board)) return true;
  }
  return false;
}

// The mirrors come before the exchange, and the order matters: for b1 = 1 and g = 5 the file
// becomes 6, then file and rank swap to 0 and 6, giving 48 (a7).
int transformedSquare(int square, int g) {
  int file = tb::tbFile(square), rank = tb::tbRank(square);
  if (g & 1) file = 7 - file;
  if (g & 2) rank = 7 - rank;
  if (g & 4) std::swap(file, rank);
  return 8 * rank + file;
}

Board transformed(const Board& board, int g) {
  std::vector<std::pair<Piece, Square>> men;
  // Rows count from rank 8 here, so bit 2 reflects in the a8-h1 diagonal, whereas
  // transformedSquare reflects in a1-h8.
  auto image = [g](Square sq) {
    int file = sq & 7, row = sq >> 3;
    if (g & 1) file = 7 - file;
    if (g & 2) row = 7 - row;
    if (g & 4) std::swap(file, row);
    return Square(8 * row + file);
  };
  for (Square sq = 0; sq < 64; ++sq) {
    Piece piece = board[sq];
    if (piece == EmptyPiece) continue;
    // Turning the ranks reverses the direction of the pawns, so the colours change with it, as
    // does the side to move below.
    if (g & 2) piece = MakePiece(TypeOfPiece(piece), OppositeColor(PieceColor(piece)));
    men.push_back({piece, image(sq)});
  }
  Board result;
  setPosition(result, men, g & 2 ? board.OppositeSide() : board.Side());
  if (board.EnPassantSq() != InvalidSquare) result.state.epSquare = image(board.EnPassantSq());
  return result;
}

// Turning the ranks only exchanges the two diagonals, so the answer is the same in either square
// numbering.
bool kingsOnALongDiagonal(const Board& board) {
  const int a = board.KingPos(White), b = board.KingPos(Black);
  auto main = [](int s) { return (s & 7) == (s >> 3); };
  auto anti = [](int s) { return (s & 7) + (s >> 3) == 7; };
  return (main(a) && main(b)) || (anti(a) && anti(b));
}

bool entryOf(const Board& board, int& table, int& side, tb::TbIndex& index) {
  tb::TbLocation at;
  if (tb::locate(board, treeOfEveryTable(), false, at) != tb::TbLocateResult::Found) return false;
  table = at.table;
  side = at.side;
  index = at.index;
  return true;
}

TbPlacement placementOf(const Board& board) {
  TbPlacement p;
  tb::TbSquareList white{}, black{};
  tb::TbCounters counters{};
  const PieceType types[] = {Pawn, Knight, Bishop, Rook, Queen};
  // Counters 0 to 4 belong to White and 5 to 9 to Black, each in the order of types.
  for (int i = 0; i < 5; ++i) {
    tb::initSqCtrs(counters[i], white, types[i], bitsOf(board, types[i], White));
    tb::initSqCtrs(counters[5 + i], black, types[i], bitsOf(board, types[i], Black));
  }
  white[tb::kTbKingSlot] = board.KingPos(White) ^ 56;
  black[tb::kTbKingSlot] = board.KingPos(Black) ^ 56;
  // A negative result means no table has White as its first-named side with these men, so the
  // lists are exchanged and invert is set.
  const bool exchanged = treeOfEveryTable().find(counters) < 0;
  p.first = exchanged ? black : white;
  p.second = exchanged ? white : black;
  p.epSquare = tb::tbEnPassantSquare(board);
  p.invert = exchanged ? 1 : 0;
  return p;
}

int tableNamed(const char* name) {
  for (int j = 1; j <= tb::kTbTables; ++j) {
    if (std::strcmp(tb::tbDescriptors[j].name, name) == 0) return j;
  }
  return 0;
}

namespace {

// "g6" gives 5 * 8 + 6 = 46, in the numbering with a1 = 0.
int squareOf(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Fills the list from the letters of one side's part of the name ("kbn").
void fillList(const char* letters, std::initializer_list<const char*> squares,
              tb::TbSquareList& list) {
  // Counts the men of each type placed so far, so the second b of "kbbn" goes to the slot after
  // the first.
  int next[6] = {};
  const char* const* sq = squares.begin();
  for (const char* c = letters; *c && sq != squares.end(); ++c, ++sq) {
    if (*c == 'k') {
      list[tb::kTbKingSlot] = squareOf(*sq);
      continue;
    }
    const int type = typeOfLetter(*c);
    list[tb::tbSlotOf(type) + next[type]++] = squareOf(*sq);
  }
}

bool pawnsInTable(int table) { return std::strchr(tb::tbDescriptors[table].name, 'p') != nullptr; }

// Every order of the slots of each type of which the list holds two or three.
template <typename Check>
bool everySlotOrder(const tb::TbSquareList& list, const char* letters, Check check) {
  for (int type = Pawn; type <= Queen; ++type) {
    // The string is indexed by piece type, with a blank at 0, so it relies on Pawn to Queen being
    // 1 to 5 in this order.
    const int n = int(std::count(letters, letters + std::strlen(letters), " pnbrq"[type]));
    if (n < 2) continue;
    tb::TbSquareList permuted = list;
    int* slots = permuted.data() + tb::tbSlotOf(type);
    // next_permutation visits every order only when it starts from the sorted one; three equal men
    // give six orders. Each type is permuted while the others keep their given order.
    std::sort(slots, slots + n);
    do {
      if (!check(permuted)) return false;
    } while (std::next_permutation(slots, slots + n));
  }
  return true;
}

// Flips the ranks of the king and of the slots the letters account for; unused slots keep their
// values.
tb::TbSquareList turned(const tb::TbSquareList& list, const char* letters) {
  tb::TbSquareList result = list;
  result[tb::kTbKingSlot] ^= 56;
  int next[6] = {};
  for (const char* c = letters; *c; ++c) {
    if (*c == 'k') continue;
    const int type = typeOfLetter(*c);
    result[tb::tbSlotOf(type) + next[type]++] ^= 56;
  }
  return result;
}

}  // namespace

TbPlacement placementOf(int table, std::initializer_list<const char*> first,
                        std::initializer_list<const char*> second, const char* epSquare) {
  TbPlacement p;
  const std::string name = tb::tbDescriptors[table].name;
  // The search starts at 1 to skip the leading king, so "kbnkp" splits at 3 into "kbn" and "kp".
  const size_t split = name.find('k', 1);
  fillList(name.substr(0, split).c_str(), first, p.first);
  fillList(name.substr(split).c_str(), second, p.second);
  if (epSquare) p.epSquare = squareOf(epSquare);
  return p;
}

tb::TbIndex indexOf(int table, int side, const TbPlacement& p) {
  return tb::PfnIndCalcFun(table, side)(p.first, p.second, p.epSquare, p.invert);
}

std::string surveyRandomPositions(int table, int side, int count, std::mt19937_64& rng) {
  const tb::TbDescriptor& d = tb::tbDescriptors[table];
  const std::string name = d.name;
  const size_t split = name.find('k', 1);
  const std::string firstLetters = name.substr(0, split), secondLetters = name.substr(split);
  const bool pawns = pawnsInTable(table);
  const bool bothPawns =
      firstLetters.find('p') != std::string::npos && secondLetters.find('p') != std::string::npos;
  const int symmetries[] = {1, 2, 3, 4, 5, 6, 7};
  const int pawnSymmetries[] = {1, 2, 3};
  for (int n = 0; n < count; ++n) {
    Board board;
    // Every fourth case, starting with the first, asks for an en-passant position when both sides
    // have pawns.
    const bool ep = bothPawns && n % 4 == 0;
    if (!randomPosition(table, side, ep, rng, board)) return "no position of " + name;
    const std::string at = name + " side " + std::to_string(side) + " case " + std::to_string(n);
    int t = 0, s = 0;
    tb::TbIndex index = 0;
    if (!entryOf(board, t, s, index) || t != table || s != side) return "not located: " + at;
    if (index >= d.sizes[d.fileSide(side)]) return "beyond the file: " + at;
    const TbPlacement p = placementOf(board);
    // Compares with the index from tb::locate, so the lists rebuilt by placementOf are tested
    // along with the slot order wherever a type occurs twice or more.
    const auto same = [&](const tb::TbSquareList& first, const tb::TbSquareList& second) {
      return tb::PfnIndCalcFun(table, side)(first, second, p.epSquare, p.invert) == index;
    };
    if (!everySlotOrder(p.first, firstLetters.c_str(),
                        [&](const tb::TbSquareList& l) { return same(l, p.second); }) ||
        !everySlotOrder(p.second, secondLetters.c_str(),
                        [&](const tb::TbSquareList& l) { return same(p.first, l); })) {
      return "slot order matters: " + at;
    }
    const bool longDiagonal = kingsOnALongDiagonal(board);
    for (int g : pawns ? std::vector<int>(pawnSymmetries, pawnSymmetries + 3)
                       : std::vector<int>(symmetries, symmetries + 7)) {
      // A reflection in the shared diagonal leaves both kings in place, so they cannot tell the
      // two images apart; such positions skip the symmetry check entirely.
      if (!pawns && longDiagonal) break;
      tb::TbIndex other = 0;
      // Exchanging the colours also exchanges the side to move. In an asymmetric table the
      // first-named side changes colour with its men, so side stays; in a symmetric one White
      // remains first and side flips.
      const int imageSide = d.symmetric() && (g & 2) ? 1 - side : side;
      if (!entryOf(transformed(board, g), t, s, other) || t != table || s != imageSide ||
          other != index) {
        return "symmetry " + std::to_string(g) + " differs: " + at;
      }
    }
    // The no-capture value is a marker and not a square, so it must not be flipped.
    const int ep2 = p.epSquare == tb::kTbNoEnPassant ? p.epSquare : p.epSquare ^ 56;
    if (pawns && tb::PfnIndCalcFun(table, side)(turned(p.first, firstLetters.c_str()),
                                                turned(p.second, secondLetters.c_str()), ep2,
                                                1 - p.invert) != index) {
      return "the invert flag is not the turned board: " + at;
    }
    // Side 1 must agree with side 0 when the lists trade places. With pawns the invert flag flips
    // too, because the list now given first has pawns moving the other way.
    if (d.symmetric()) {
      const tb::TbIndex exchanged = tb::PfnIndCalcFun(table, 0)(p.second, p.first, p.epSquare,
                                                                pawns ? 1 - p.invert : p.invert);
      if (tb::PfnIndCalcFun(table, 1)(p.first, p.second, p.epSquare, p.invert) != exchanged)
        return "the lists exchanged differ: " + at;
    }
  }
  return "";
}

}  // namespace tbtest
