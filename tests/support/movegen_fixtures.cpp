/*
 * Provides well-known test positions and a legal-move list made by filtering the engine's own
 * generator. Each generated move is played, the mover's king is tested for attacks, and the move
 * is taken back, so the board ends as it began.
 */
#include "tests/support/movegen_fixtures.h"

#include <gtest/gtest.h>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/tables.h"

namespace movegen_test {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const EndgamePins = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const char* const PromotionTangle =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const BishopsAndChecks = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
const char* const MiddleGame =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
const char* const MostMoves = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";

void initTables() {
  // The static initializer runs once, however many fixtures call this.
  static const bool ready = [] {
    init_board_tables();
    return true;
  }();
  (void)ready;
}

void setPosition(Board& board, const char* fen) {
  initTables();
  ASSERT_EQ(read_fen(board, fen), 1) << fen;
}

bool isLegal(Board& board, Move move) {
  // DoMove passes the turn, so the mover is noted first; afterwards board.Side() is the opponent,
  // whose attacks on the king decide.
  const ColorType mover = board.Side();
  // UndoMove needs the state from before the move, so the copy must precede DoMove.
  const BoardState saved = board.state;
  board.DoMove(move);
  const bool legal = !board.any_attacks(board.KingPos(mover), board.Side());
  board.UndoMove(move, saved);
  return legal;
}

std::vector<Move> legalMoves(Board& board) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  int count = generator.GenerateCaptures(moves);
  // Quiet moves go behind the captures in the same array, with the room passed on reduced by the
  // captures already there.
  count += generator.GenerateNonCaptures(moves + count, MaxMoves - count);
  std::vector<Move> legal;
  for (int i = 0; i < count; ++i) {
    if (isLegal(board, moves[i])) legal.push_back(moves[i]);
  }
  return legal;
}

std::string uci(Move move) {
  char text[Notation::UciSize];
  Notation::UCIMoveImage(move, text);
  return text;
}

}  // namespace movegen_test
