// tovrel-perft [--divide] DEPTH [FEN]: counts the legal move paths of a
// position with the engine's own generators, make and unmake. A benchmark of
// move generation and a check of its correctness against published counts.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/bearing.h"
#include "board/board.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/tables.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

constexpr int BadArguments = 2;
constexpr int MaxDepth = 20;
constexpr int64_t MillisecondsPerSecond = 1000;

// Outside check only a king move, an en-passant capture or a man on a line
// through its own king can leave the king attacked; evasions never do.
bool mayExposeKing(const Board& board, Move move, bool inCheck) {
  if (inCheck) return false;
  const int king = board.KingPos(board.Side());
  return PieceMoved(move) == King || TypeOfMove(move) == EnPassant || king == InvalidSquare ||
         Bearing::directions[king][StartSquare(move)] != 0;
}

// Calls visit() for every legal move with that move made on the board. The
// generator is a ply-0 one, so all promotion pieces are generated; moves that
// leave the own king attacked are dropped after making them.
template <typename Visit>
void forEachLegalMove(Board& board, Visit visit) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateAllMoves(moves, 0);
  const bool inCheck = board.CheckStatus() == InCheck;
  const ColorType mover = board.Side();
  for (int i = 0; i < count; ++i) {
    const bool test = mayExposeKing(board, moves[i], inCheck);
    const BoardState saved = board.state;
    board.DoMove(moves[i]);
    if (!test || !board.any_attacks(board.KingPos(mover), board.Side())) visit(moves[i]);
    board.UndoMove(moves[i], saved);
  }
}

// Legal move paths of the given depth.
uint64_t perft(Board& board, int depth) {
  uint64_t nodes = 0;
  forEachLegalMove(board, [&](Move) { nodes += depth > 1 ? perft(board, depth - 1) : 1; });
  return nodes;
}

uint64_t divide(Board& board, int depth) {
  uint64_t nodes = 0;
  forEachLegalMove(board, [&](Move move) {
    const uint64_t below = depth > 1 ? perft(board, depth - 1) : 1;
    char text[Notation::UciSize];
    Notation::UCIMoveImage(move, text);
    console::Line() << text << ": " << below;
    nodes += below;
  });
  return nodes;
}

int usage(const char* message) {
  console::ErrorLine() << "tovrel-perft: " << message;
  console::ErrorLine() << "usage: tovrel-perft [--divide] DEPTH [FEN]";
  return BadArguments;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  const bool divided = arg < argc && std::strcmp(argv[arg], "--divide") == 0;
  if (divided) ++arg;
  if (arg >= argc) return usage("missing depth");
  char* end = nullptr;
  const long depth = std::strtol(argv[arg], &end, 10);
  if (end == argv[arg] || *end != '\0' || depth < 1 || depth > MaxDepth) {
    return usage("depth must be a number from 1 to 20");
  }
  ++arg;

  init_board_tables();
  Board board;
  if (arg < argc) {
    std::string fen = argv[arg++];
    for (; arg < argc; ++arg) fen += std::string(" ") + argv[arg];
    const PositionStatus status = read_checked_fen(board, fen.c_str());
    if (status != PositionStatus::Accepted) {
      return usage((std::string("bad FEN: ") + position_status_text(status)).c_str());
    }
  }

  const int64_t started = platform::milliseconds();
  const uint64_t nodes =
      divided ? divide(board, static_cast<int>(depth)) : perft(board, static_cast<int>(depth));
  const int64_t elapsed = platform::milliseconds() - started;
  // Below a millisecond there is no rate to tell.
  const uint64_t rate =
      elapsed > 0 ? nodes * MillisecondsPerSecond / static_cast<uint64_t>(elapsed) : 0;
  console::Line() << "nodes " << nodes;
  console::Line() << "time " << elapsed << " ms, " << rate << " nodes/s";
  return 0;
}
