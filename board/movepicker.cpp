// The staged hand-out of Move_Generator: hash move, ordered captures,
// killers, history-marked quiet moves and losing captures, one batch at a
// time; the whole-list generators it draws on are in movegen.cpp.

#include <cassert>
#include <mutex>
#include <utility>

#include "board/history.h"
#include "board/movegen.h"
#include "board/see.h"

namespace {

// Both thresholds are shares of the 32768 scale used in markQuietMove: 19660 is about 60 percent
// and 8192 is 25 percent.
constexpr int LowHistoryRatio = 19660;
constexpr int VeryLowHistoryRatio = 8192;
// A capture whose plain value difference wins more than this needs no
// exchange estimate; an estimate below its negative makes a loser.
constexpr int CaptureMargin = 10;

}  // namespace

// Only a pointer to the board is kept, so the board must outlive the generator and stand at this
// node's position whenever a stage is produced.
Move_Generator::Move_Generator(const Board& position, const SearchContext* searchContext, int atPly,
                               Move tableMove)
    : board(&position),
      context(searchContext),
      ply(atPly),
      hashMove(!IsNull(tableMove) && fits(position, tableMove) ? tableMove : NullMove),
      currentBatch(batch) {
  for (Move& killer : killers) killer = NullMove;
}

void Move_Generator::appendLoser(Move move) {
  if (loserCount < MaxMoves) losers[loserCount++] = move;
}

int Move_Generator::OrderWinningCaptures(int n, Move hash) {
  const Board& b = *board;
  int scores[MaxMoves];
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    Move& move = batch[i];
    if (MovesEqual(move, hash)) {
      SetFlag(move, Skip);
      continue;
    }
    const PieceType captured = Capture(move);
    int score;
    if (captured != Empty) {
      int gain = PieceValue(captured) - PieceValue(TypeOfPiece(b.contents[StartSquare(move)]));
      if (gain > CaptureMargin && TypeOfMove(move) == Promotion) {
        gain += PieceValue(PromoteTo(move)) - PieceValue(Pawn);
      }
      // A clear win by plain values skips the estimate. Otherwise the estimate replaces the
      // difference, and an even trade of 0 is kept, since only values below -10 go to the losers.
      if (gain <= CaptureMargin) gain = attack_estimate(b, move);
      if (gain < -CaptureMargin) {
        appendLoser(move);
        continue;
      }
      score = gain;
    } else if (TypeOfMove(move) == Promotion) {
      score = PieceValue(PromoteTo(move)) - PieceValue(Pawn);
    } else {
      continue;
    }
    // Closes the gaps left by dropped moves: if move 0 was a loser, move 1 swaps into slot 0, and
    // the loser is already copied to its own list.
    if (i != kept) std::swap(batch[i], batch[kept]);
    scores[kept++] = score;
  }
  sort_moves(batch, scores, kept);
  return kept;
}

bool Move_Generator::handedOutKiller(Move move) const {
  for (int i = 0; i < handedOutCount; ++i) {
    if (MovesEqual(move, handedOut[i])) return true;
  }
  return false;
}

int Move_Generator::killerStage(int first, int second) {
  int count = 0;
  for (int slot : {first, second}) {
    if (slot < 0) continue;
    const Move killer = killers[slot];
    if (IsNull(killer) || MovesEqual(killer, hashMove) || handedOutKiller(killer)) continue;
    // Captures and promotions belong to the capture stages. The fit test is needed because a
    // killer was stored for another position and may not be playable here.
    if (Capture(killer) != Empty || TypeOfMove(killer) == Promotion || !fits(*board, killer)) {
      continue;
    }
    // Each of the four slots is tried at most once over the two killer stages, so this array
    // cannot overflow.
    handedOut[handedOutCount++] = killer;
    batch[count++] = killer;
  }
  return count;
}

// The ratio success * 32768 / tries is compared as success * 32768 against
// threshold * tries, in 64 bits: the same answer without a division.
void Move_Generator::markQuietMove(Move& move) const {
  if (TypeOfMove(move) != Normal) return;
  const ColorType side = board->Side();
  const int64_t scaled = int64_t{context->success(side, StartSquare(move), DestSquare(move))} *
                         SearchContext::RatioScale;
  const int64_t tried = context->tries(side, StartSquare(move), DestSquare(move));
  // With no tries and no successes, 0 >= 0 leaves the move unmarked. For 3 successes in 10 tries,
  // 98304 is below 196600 but not below 81920, so only LowHistory is set; 2 in 10 gives 65536 and
  // sets both.
  if (scaled >= LowHistoryRatio * tried) return;
  SetFlag(move, LowHistory);
  if (scaled < VeryLowHistoryRatio * tried) SetFlag(move, VeryLowHistory);
}

int Move_Generator::quietStage() {
  const int count = GenerateNonCaptures(batch);
  if (count == 0) return 0;
  const ColorType side = board->Side();
  int best = -1;
  int runnerUp = -1;
  int bestValue = -1;
  for (int i = 0; i < count; ++i) {
    Move& move = batch[i];
    if (MovesEqual(move, hashMove) || handedOutKiller(move)) {
      SetFlag(move, Skip);
      continue;
    }
    if (context == nullptr) continue;
    markQuietMove(move);
    const int counter =
        context->piece_to_square(MakePiece(PieceMoved(move), side), DestSquare(move));
    // Equal counters favour the later move. runnerUp is the move that best last displaced:
    // counters 5, 9, 7 give 9 as best and 5 as runnerUp.
    if (counter >= bestValue) {
      runnerUp = best;
      best = i;
      bestValue = counter;
    }
  }
  int front = 0;
  if (best >= 0) {
    ClearFlag(batch[best], LowHistory | VeryLowHistory);
    std::swap(batch[best], batch[front]);
    // The swap has just moved the old front entry to slot best, so a runnerUp that stood in front
    // must be looked up there.
    if (runnerUp == front) runnerUp = best;
    ++front;
    if (runnerUp >= 0) {
      ClearFlag(batch[runnerUp], LowHistory | VeryLowHistory);
      std::swap(batch[runnerUp], batch[front]);
    }
  }
  return count;
}

int Move_Generator::getBatch(Move*& current, int& next) {
  current = batch;
  while (phase <= LosingCapturePhase) {
    int size = 0;
    next = 0;
    switch (phase) {
      case HashPhase:
        if (!IsNull(hashMove)) {
          batch[0] = hashMove;
          size = 1;
        }
        break;
      case WinningCapturePhase:
        size = OrderWinningCaptures(GenerateCaptures(batch), hashMove);
        break;
      case FirstKillerPhase:
        // The slots are copied once for both killer stages, so later changes in context do not
        // affect the second stage.
        for (Move& killer : killers) killer = NullMove;
        if (context != nullptr) {
          killers[0] = context->first_killer(ply);
          killers[1] = context->second_killer(ply);
          if (ply >= 2) {
            killers[2] = context->first_killer(ply - 2);
            killers[3] = context->second_killer(ply - 2);
          }
        }
        size = killerStage(0, ply >= 2 ? 2 : -1);
        break;
      case SecondKillerPhase:
        size = killerStage(1, ply >= 2 ? 3 : -1);
        break;
      case QuietPhase:
        size = quietStage();
        break;
      case LosingCapturePhase:
        if (loserCount > 0) {
          current = losers;
          size = loserCount;
        }
        break;
    }
    // Advancing before the return makes the next call start at the following stage; an empty stage
    // simply runs on into the next one.
    ++phase;
    if (size > 0) return size;
  }
  return 0;
}

Move Move_Generator::NextMove() {
  if (index < batchSize) return handOut(currentBatch[index++]);
  if (phase == SplitPhase) return NullMove;
  batchSize = getBatch(currentBatch, index);
  if (batchSize == 0) return NullMove;
  return handOut(currentBatch[index++]);
}

int Move_Generator::evasionStage() {
  currentBatch = batch;
  // The same counter serves getBatch with the values of Phase, so a generator must stay with one
  // of the two sequences from its first move.
  switch (phase) {
    case EvasionHashPhase:
      if (IsNull(hashMove)) return 0;
      batch[0] = hashMove;
      return 1;
    case EvasionCapturePhase: {
      int size = GenerateEvasionsCaptures(batch);
      // Passing NullMove keeps the hash move in the count, which the quiet stage needs to
      // recognise a sole reply. The loop below marks it Skip instead.
      if (size > 0) size = OrderWinningCaptures(size, NullMove);
      winningEvasionCaptures = size;
      for (int i = 0; i < size; ++i) {
        if (MovesEqual(batch[i], hashMove)) {
          SetFlag(batch[i], Skip);
          break;
        }
      }
      return size;
    }
    case EvasionQuietPhase: {
      const int size = GenerateEvasionsNonCaptures(batch);
      // True when there is exactly one reply in all. It is either the quiet move marked on the
      // next line or the single loser that the following stage marks.
      forced = winningEvasionCaptures == 0 && loserCount + size == 1;
      if (forced && size == 1) SetFlag(batch[0], Forced);
      for (int i = 0; i < size; ++i) {
        if (MovesEqual(batch[i], hashMove)) {
          SetFlag(batch[i], Skip);
          break;
        }
      }
      return size;
    }
    case EvasionLoserPhase:
      currentBatch = losers;
      for (int i = 0; i < loserCount; ++i) {
        if (MovesEqual(losers[i], hashMove)) {
          SetFlag(losers[i], Skip);
          break;
        }
      }
      if (forced && loserCount > 0) SetFlag(losers[0], Forced);
      return loserCount;
  }
  return 0;
}

Move Move_Generator::NextEvasion() {
  if (index < batchSize) return handOut(currentBatch[index++]);
  index = 0;
  batchSize = 0;
  if (phase == SplitPhase) return NullMove;
  // Empty stages are passed over until one yields moves or the sequence ends.
  while (phase < EvasionEndPhase && batchSize == 0) {
    batchSize = evasionStage();
    ++phase;
  }
  if (batchSize == 0) return NullMove;
  return handOut(currentBatch[index++]);
}

Move Move_Generator::NextMoveShared() {
  if (nodeLock == nullptr) return NextMove();
  std::lock_guard<std::mutex> guard(*nodeLock);
  return NextMove();
}

Move Move_Generator::NextEvasionShared() {
  if (nodeLock == nullptr) return NextEvasion();
  std::lock_guard<std::mutex> guard(*nodeLock);
  return NextEvasion();
}

int Move_Generator::GenerateAllMoves(Move* splitMoves, std::mutex* lock) {
  const bool inCheck = board->CheckStatus() == InCheck;
  int count = 0;
  // The stages are drained through the normal calls while the board still stands at this node.
  // Only afterwards do the fields below point to splitMoves, which must stay valid as long as
  // moves are taken from it.
  for (Move move = inCheck ? NextEvasion() : NextMove(); !IsNull(move);
       move = inCheck ? NextEvasion() : NextMove()) {
    if (count < MaxMoves) splitMoves[count++] = move;
  }
  index = 0;
  batchSize = count;
  phase = SplitPhase;
  currentBatch = splitMoves;
  nodeLock = lock;
  return count;
}

// Every move handed out fits the position; at a split point other threads
// share the list while the owner's board moves on, so only before that.
Move Move_Generator::handOut(Move move) const {
  assert(phase == SplitPhase || fits(*board, move));
  return move;
}

// A 1 does not promise another move, since the stages left may prove empty. SplitPhase lies beyond
// EndPhase, so at a split point only the unread part of the list counts.
int Move_Generator::more() const { return phase < EndPhase || index < batchSize ? 1 : 0; }
