#pragma once
// Root_Move_Generator: the move source of ply 0. Every legal root move is
// generated, scored and sorted once per search into the RootSearch's root
// move list; before each pass over the root moves the list is rewound with
// the best move so far and the ply-0 killers in front. At a root split the
// worker threads take their moves from this generator itself. Built and
// driven by the root search.

#include <mutex>

#include "board/movegen.h"

class SearchContext;

class Root_Move_Generator : public Move_Generator {
 public:
  // Score of a move that leaves its own king attacked.
  static constexpr int IllegalScore = kNoScore;

  // Generates the root moves of the board into moves (MaxMoves entries),
  // orders them and keeps the legal ones; a single legal reply to a check is
  // marked Forced.
  Root_Move_Generator(const Board& board, const SearchContext* context, Move* moves);

  Move NextMove() override;
  Move NextEvasion() override { return NextMove(); }
  Move NextMoveShared() override;
  Move NextEvasionShared() override { return NextMoveShared(); }
  // Nothing is copied: the workers of a root split take moves from here.
  // Returns the number of moves not yet handed out.
  int GenerateAllMoves(Move* splitMoves, std::mutex* lock) override;

  // Number of legal root moves.
  int moveCount() const { return batchSize; }

  // Scores, sorts and counts the list; the legal moves come first.
  int order();
  // The ordering score of one root move.
  int score(Move& move);
  // Rewinds the list with best first and the ply-0 killers after it, every
  // Skip flag cleared.
  void reorder(Move best);

 private:
  void generate(Move* moves);
  // Brings the first entry at or after front equal to move to front.
  bool bring_to_front(Move move, int front);
};

// Exchanges two entries of a move array.
void swap(Move* moves, int i, int j);
