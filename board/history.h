#pragma once
// SearchContext: the move-ordering memory of the search, shared by every search
// thread: two killers per ply, a success/tries pair per quiet move (by side,
// start and destination) and a cutoff counter per piece and destination. The
// move generators read it without a lock while search threads write it, so
// every field is a relaxed atomic: a value read in the middle of an update only
// changes the order of moves.

#include <atomic>
#include <cstdint>

#include "board/chess.h"

class SearchContext {
 public:
  static constexpr int MaxPly = 64;
  // The success ratio of a quiet move is read as success * RatioScale / tries.
  static constexpr int RatioScale = 32768;

  SearchContext();
  SearchContext(const SearchContext&) = delete;
  SearchContext& operator=(const SearchContext&) = delete;

  void clear_killer();
  void clear_history();

  // Records a killer at a ply; the old first killer becomes the second one
  // unless it is the same move. Plies outside the node stack are ignored.
  void set_killer(Move move, int ply);
  // The readers are inline: the move picker asks them for every quiet move.
  Move first_killer(int ply) const {
    return ply >= 0 && ply < MaxPly ? firstKiller_[ply].load(std::memory_order_relaxed) : NullMove;
  }
  Move second_killer(int ply) const {
    return ply >= 0 && ply < MaxPly ? secondKiller_[ply].load(std::memory_order_relaxed) : NullMove;
  }

  int success(ColorType side, int start, int dest) const {
    return history_[side][start][dest].success.load(std::memory_order_relaxed);
  }
  int tries(ColorType side, int start, int dest) const {
    return history_[side][start][dest].tries.load(std::memory_order_relaxed);
  }
  // success * RatioScale / tries, in 64 bits (success may outgrow tries).
  int64_t history_ratio(ColorType side, int start, int dest) const {
    const int64_t hits = success(side, start, dest);
    const int64_t tried = tries(side, start, dest);
    return tried > 0 ? hits * RatioScale / tried : RatioScale;
  }
  int piece_to_square(int piece, int dest) const {
    return pieceToSquare_[piece][dest].load(std::memory_order_relaxed);
  }

  // The node search's mark for a quiet move that became a node's best move.
  void add_success(ColorType side, int start, int dest);

  // The update of one node after its move loop: every quiet move searched
  // gets a try, the best one a success, and, when the node cut off, the best
  // move's piece-to-square counter grows. RootSearch::update_history calls
  // this under its history lock.
  void update_history(const Move* movesDone, int count, Move best, int cutoff, ColorType side);

 private:
  static constexpr int MaxTries = 32768;
  static constexpr int MaxCounter = 32767;
  static constexpr int Squares = 64;
  static constexpr int PieceCodes = 16;

  struct HistoryPair {
    std::atomic<int32_t> success;
    std::atomic<int32_t> tries;
  };

  void add_try(HistoryPair& pair);
  void add_cutoff(int piece, int dest);

  std::atomic<Move> firstKiller_[MaxPly];
  std::atomic<Move> secondKiller_[MaxPly];
  HistoryPair history_[2][Squares][Squares];
  std::atomic<int32_t> pieceToSquare_[PieceCodes][Squares];
};
