// tovrel-perft [--divide] DEPTH [FEN]: counts the legal move paths of a
// position with the engine's own generators, make and unmake. A benchmark of
// move generation and a check of its correctness against published counts.
//
// Moves are sorted out as legal before they are made: in check the evasions
// are legal already; otherwise a king move is legal when its destination is
// not attacked, a pinned man must stay on its pin line, castling was tested
// by the generator and only an en-passant capture is made to see whether it
// uncovers the king. The last ply is counted that way without making any of
// its moves.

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

// The men of the side that stand alone between their king and an enemy
// slider on that slider's line. One pass serves every move of the node;
// asking Bearing::is_pinned move by move timed slower.
Bitmap pinnedMen(const Board& board, ColorType side, Square king) {
  const ColorType enemy = OppositeColor(side);
  const Bitmap straight =
      board.rooksqueens[enemy] & (Bearing::rank_mask[row0(king)] | Bearing::file_mask[file0(king)]);
  const Bitmap diagonal =
      board.bishopsqueens[enemy] & (Bearing::diag_a1h8_mask[king] | Bearing::diag_a8h1_mask[king]);
  Bitmap pinned;
  for (Bitmap sliders = straight | diagonal; sliders;) {
    const Square slider = sliders.pop_first();
    const int step = Bearing::directions[king][slider];
    const Bitmap first = Bearing::nearest_blocker(board.allOccupied, king, step);
    if (!TEST_MASK(first, board.occupied[side])) continue;
    if (Bearing::nearest_blocker(board.allOccupied, first.first_one(), step) ==
        Bitmap::square(slider))
      pinned |= first;
  }
  return pinned;
}

// Whether the en-passant capture leaves the mover's king unattacked.
bool enPassantLegal(Board& board, Move move) {
  const ColorType mover = board.Side();
  const BoardState saved = board.state;
  board.DoMove(move);
  const bool legal = !board.any_attacks(board.KingPos(mover), board.Side());
  board.UndoMove(move, saved);
  return legal;
}

// Sorts out the legal moves of the position: they are left at the front
// of moves when keep is set, else only counted. The generator is a ply-0
// one, so all promotion pieces are generated.
int legalMoves(Board& board, Move* moves, bool keep) {
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateAllMoves(moves, 0);
  const ColorType side = board.Side();
  const Square king = board.KingPos(side);
  if (king == InvalidSquare || board.CheckStatus() == InCheck) return count;
  const ColorType enemy = OppositeColor(side);
  const Bitmap pinned = pinnedMen(board, side, king);
  int legal = 0;
  for (int i = 0; i < count; ++i) {
    const Move move = moves[i];
    const Square start = StartSquare(move);
    bool isLegal;
    if (start == king) {
      isLegal = IsCastling(move) || !board.any_attacks(DestSquare(move), enemy);
    } else if (TypeOfMove(move) == EnPassant) {
      isLegal = enPassantLegal(board, move);
    } else {
      isLegal = !pinned.is_set(start) ||
                Bearing::directions[king][DestSquare(move)] == Bearing::directions[king][start];
    }
    if (!isLegal) continue;
    if (keep) moves[legal] = move;
    ++legal;
  }
  return legal;
}

// Legal move paths of the given depth.
uint64_t perft(Board& board, int depth) {
  Move moves[MaxMoves];
  const int count = legalMoves(board, moves, depth > 1);
  if (depth == 1) return uint64_t(count);
  uint64_t nodes = 0;
  for (int i = 0; i < count; ++i) {
    const BoardState saved = board.state;
    board.DoMove(moves[i]);
    nodes += perft(board, depth - 1);
    board.UndoMove(moves[i], saved);
  }
  return nodes;
}

uint64_t divide(Board& board, int depth) {
  Move moves[MaxMoves];
  const int count = legalMoves(board, moves, true);
  uint64_t nodes = 0;
  for (int i = 0; i < count; ++i) {
    uint64_t below = 1;
    if (depth > 1) {
      const BoardState saved = board.state;
      board.DoMove(moves[i]);
      below = perft(board, depth - 1);
      board.UndoMove(moves[i], saved);
    }
    char text[Notation::UciSize];
    Notation::UCIMoveImage(moves[i], text);
    console::Line() << text << ": " << below;
    nodes += below;
  }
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
