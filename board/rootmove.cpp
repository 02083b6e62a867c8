/*
 * Builds the ordered list of legal moves for the root of the search and hands them out one at a
 * time. The constructor generates all moves, scores each by playing it on a copy, sorts them and
 * cuts off the illegal ones. Later passes reuse the list: reorder restarts it with the best move
 * and the killers in front, and GenerateAllMoves only stores the lock under which threads share
 * index.
 */
#include "board/rootmove.h"

#include <algorithm>

#include "board/history.h"
#include "board/see.h"

namespace {

constexpr int KingCaptureScore = 2000;
constexpr int CastlingScore = 5;
constexpr int CheckBonus = 15;
// A losing or even capture keeps a small score: e / 16 + 10.
constexpr int LosingCaptureDivisor = 16;
constexpr int LosingCaptureBase = 10;

}  // namespace

void swap(Move* moves, int i, int j) { std::swap(moves[i], moves[j]); }

Root_Move_Generator::Root_Move_Generator(const Board& position, const SearchContext* searchContext,
                                         Move* moves)
    : Move_Generator(position, searchContext, 0, NullMove) {
  currentBatch = moves;
  generate(moves);
  // Relies on sort_moves putting IllegalScore last; the smaller batchSize then hides those moves.
  batchSize = order();
  phase = EndPhase;
  // Tested after order, so that only legal replies count.
  if (position.CheckStatus() == InCheck && batchSize == 1) SetFlag(moves[0], Forced);
}

void Root_Move_Generator::generate(Move* moves) {
  const bool inCheck = board->CheckStatus() == InCheck;
  Move quiet[MaxMoves];
  int count = inCheck ? GenerateEvasionsCaptures(moves) : GenerateCaptures(moves);
  int quietCount = inCheck ? GenerateEvasionsNonCaptures(quiet) : GenerateNonCaptures(quiet);
  quietCount = std::min(quietCount, MaxMoves - count);
  std::copy(quiet, quiet + quietCount, moves + count);
  batchSize = count + quietCount;
}

Move Root_Move_Generator::NextMove() {
  if (index < batchSize) return currentBatch[index++];
  return NullMove;
}

Move Root_Move_Generator::NextMoveShared() {
  if (nodeLock == nullptr) return NextMove();
  // Reading and advancing index must be one step, or two threads could get the same move.
  std::lock_guard<std::mutex> guard(*nodeLock);
  return NextMove();
}

int Root_Move_Generator::GenerateAllMoves(Move*, std::mutex* lock) {
  nodeLock = lock;
  return batchSize - index;
}

int Root_Move_Generator::order() {
  int scores[MaxMoves];
  for (int i = 0; i < batchSize; ++i) scores[i] = score(currentBatch[i]);
  sort_moves(currentBatch, scores, batchSize);
  int count = batchSize;
  for (int i = 0; i < batchSize; ++i) {
    if (scores[i] == IllegalScore) --count;
  }
  return count;
}

int Root_Move_Generator::score(Move& move) {
  const Board& position = *board;
  const ColorType side = position.Side();
  const Square start = StartSquare(move);
  const Square dest = DestSquare(move);
  const PieceType target = TypeOfPiece(position[dest]);
  int result;
  if (target == King) {
    result = KingCaptureScore;
  } else if (target != Empty) {
    int estimate = attack_estimate(position, move);
    // An estimate of -320 gives -20 + 10 = -10, and 0 gives 10.
    result = estimate > 0 ? estimate : estimate / LosingCaptureDivisor + LosingCaptureBase;
  } else if (TypeOfMove(move) == Promotion) {
    result = PieceValue(PromoteTo(move)) - PAWN_VALUE;
  } else if (IsCastling(move)) {
    result = CastlingScore;
  } else {
    // Ranks gained as the mover sees them: e2-e4 scores 2 + 4 = 6, Nf3-g1 scores -2.
    result = Rank(dest, side) - Rank(start, side);
    if (PieceMoved(move) == Pawn) result += Rank(dest, side);
  }
  Board after(position);
  after.DoMove(move);
  if (after.any_attacks(after.KingPos(side), after.Side())) return IllegalScore;
  if (after.CheckStatus() == InCheck) result += CheckBonus;
  return result;
}

bool Root_Move_Generator::bring_to_front(Move move, int front) {
  for (int i = front; i < batchSize; ++i) {
    if (MovesEqual(currentBatch[i], move)) {
      // Swaps rather than shifts, so the move at front takes the old place of the found one.
      swap(currentBatch, i, front);
      return true;
    }
  }
  return false;
}

void Root_Move_Generator::reorder(Move best) {
  index = 0;
  nodeLock = nullptr;
  if (batchSize < 2) return;
  int front = bring_to_front(best, 0) ? 1 : 0;
  for (int i = 0; i < batchSize; ++i) ClearFlag(currentBatch[i], Skip);
  // A killer equal to best lies before front, is not found and so cannot displace it.
  if (bring_to_front(context->first_killer(0), front)) ++front;
  if (front < batchSize) bring_to_front(context->second_killer(0), front);
}
