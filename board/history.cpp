/*
 * Turns search results into move-ordering counts, halving tries and cutoff counters once they pass
 * a limit so that newer results weigh more. update_history passes a finished node's quiet moves
 * through add_try and, on a cutoff, the best one through add_cutoff; set_killer and add_success
 * record single moves. Increments are a separate load and store, so threads writing at once can
 * lose a count.
 */
#include "board/history.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
}

SearchContext::SearchContext() {
  clear_killer();
  clear_history();
}

void SearchContext::clear_killer() {
  for (int ply = 0; ply < MaxPly; ++ply) {
    firstKiller_[ply].store(NullMove, relaxed);
    secondKiller_[ply].store(NullMove, relaxed);
  }
}

void SearchContext::clear_history() {
  for (auto& bySide : history_) {
    for (auto& byStart : bySide) {
      for (HistoryPair& pair : byStart) {
        // One success in one try gives an untried move the full ratio, 32768, and keeps the
        // divisor above zero.
        pair.success.store(1, relaxed);
        pair.tries.store(1, relaxed);
      }
    }
  }
  for (auto& byPiece : pieceToSquare_) {
    for (auto& counter : byPiece) counter.store(0, relaxed);
  }
}

void SearchContext::set_killer(Move move, int ply) {
  if (ply < 0 || ply >= MaxPly) return;
  const Move first = firstKiller_[ply].load(relaxed);
  // Moving an equal first killer down would fill both slots with one move and lose the second.
  if (!MovesEqual(move, first)) secondKiller_[ply].store(first, relaxed);
  firstKiller_[ply].store(move, relaxed);
}

void SearchContext::add_success(ColorType side, int start, int dest) {
  std::atomic<int32_t>& hits = history_[side][start][dest].success;
  hits.store(hits.load(relaxed) + 1, relaxed);
}

void SearchContext::add_try(HistoryPair& pair) {
  const int32_t tried = pair.tries.load(relaxed) + 1;
  if (tried > MaxTries) {
    // At 32769 tries, 20000 successes become 10001 and the tries 16385, so the ratio barely
    // changes.
    pair.success.store(pair.success.load(relaxed) / 2 + 1, relaxed);
    pair.tries.store(tried / 2 + 1, relaxed);
  } else {
    pair.tries.store(tried, relaxed);
  }
}

void SearchContext::add_cutoff(int piece, int dest) {
  std::atomic<int32_t>& counter = pieceToSquare_[piece][dest];
  const int32_t before = counter.load(relaxed);
  counter.store(before + 1, relaxed);
  if (before <= MaxCounter) return;
  // Halving the whole table, not just this entry, keeps the counters comparable with each other.
  for (auto& byPiece : pieceToSquare_) {
    for (auto& entry : byPiece) entry.store(entry.load(relaxed) / 2, relaxed);
  }
}

void SearchContext::update_history(const Move* movesDone, int count, Move best, int cutoff,
                                   ColorType side) {
  for (int i = 0; i < count; ++i) {
    const Move move = movesDone[i];
    if (Capture(move) != Empty || TypeOfMove(move) != Normal) continue;
    HistoryPair& pair = history_[side][StartSquare(move)][DestSquare(move)];
    if (MovesEqual(move, best)) {
      pair.success.store(pair.success.load(relaxed) + 1, relaxed);
      if (cutoff) add_cutoff(MakePiece(PieceMoved(move), side), DestSquare(move));
    }
    add_try(pair);
  }
}
