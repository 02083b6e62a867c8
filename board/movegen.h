#pragma once
// Move_Generator: the move source of one search node. It hands out the moves
// of a position one at a time, computed in stages only as far as the caller
// asks (hash move, winning captures, killers, quiet moves, losing captures; in
// check: hash move and evasions). It also holds the whole-list generators used
// directly by quiescence, the root list, notation, perft and the opening book.
//
// Outside check the moves are pseudo-legal (the caller finds a move that
// leaves its king attacked after making it); evasions are legal. A move handed
// out a second time carries Skip and every consumer passes over it.

#include <mutex>

#include "board/board.h"
#include "board/chess.h"

class SearchContext;

class Move_Generator {
 public:
  // context may be null (no killers, no history marks). A hash move that does
  // not fit the position is dropped here, so it never reaches Board::DoMove.
  Move_Generator(const Board& board, const SearchContext* context, int ply, Move hashMove);
  Move_Generator(const Move_Generator&) = delete;
  Move_Generator& operator=(const Move_Generator&) = delete;
  virtual ~Move_Generator() = default;

  // The next move of the non-check sequence, NullMove at the end (and after).
  virtual Move NextMove();
  // The next move of the in-check sequence, NullMove at the end.
  virtual Move NextEvasion();

  // Split-point hook: the forms that the threads sharing a split node call.
  // While a split point shares this node (see GenerateAllMoves below) each
  // call takes the split point's node lock once; otherwise none.
  virtual Move NextMoveShared();
  virtual Move NextEvasionShared();

  // Hands the rest of this node's moves (Skip copies included) to a split
  // point's list of MaxMoves entries and returns their number; from then on
  // the generator serves that list, under nodeLock in the shared forms.
  // Called by the split code before the workers start.
  virtual int GenerateAllMoves(Move* splitMoves, std::mutex* nodeLock);

  // 1 while a stage is left or moves remain in the current batch.
  int more() const;

  // Whole-list generators; each writes at most capacity moves (a caller
  // appending to a list passes the room that is left of its MaxMoves) and
  // returns the number written.
  // Every move of the position (evasions when in check); with repeatable
  // non-zero in the fixed order that the opening book numbers moves by.
  int GenerateAllMoves(Move* moves, int repeatable);
  // Captures, promotions and en-passant captures (rook and bishop
  // promotions only at ply 0).
  int GenerateCaptures(Move* moves, int capacity = MaxMoves);
  // Castling, quiet piece moves and pawn pushes that do not promote.
  int GenerateNonCaptures(Move* moves, int capacity = MaxMoves);
  // Legal replies to a check: first the captures of the checker, then blocks
  // and king moves. The second relies on the first having run just before.
  int GenerateEvasions(Move* moves, int capacity = MaxMoves);
  int GenerateEvasionsCaptures(Move* moves, int capacity = MaxMoves);
  int GenerateEvasionsNonCaptures(Move* moves, int capacity = MaxMoves);
  // Non-capturing moves that give check directly (for quiescence).
  int GenerateChecks(Move* moves, int capacity = MaxMoves);

  // Keeps the captures of the first n batch moves that do not lose material
  // at the front, best first, moves the losing ones to the losers list and
  // drops the hash move (marked Skip); returns the number kept.
  int OrderWinningCaptures(int n, Move hash);

  // The cheap test that a move word fits a position: the right piece of the
  // side to move on the start square, a destination it can reach, the
  // captured piece and move type the board implies. Hash moves, killers and
  // moves from stored tables pass it before they are handed out.
  static bool fits(const Board& board, Move move);

 protected:
  // Phases of the non-check sequence: the stage the next refill produces.
  enum Phase {
    HashPhase,
    WinningCapturePhase,
    FirstKillerPhase,
    SecondKillerPhase,
    QuietPhase,
    LosingCapturePhase,
    EndPhase,
    SplitPhase
  };
  // Phases of the in-check sequence.
  enum EvasionPhase {
    EvasionHashPhase,
    EvasionCapturePhase,
    EvasionQuietPhase,
    EvasionLoserPhase,
    EvasionEndPhase
  };

  // Killer 1 and 2 of this ply, then of two plies back.
  static constexpr int KillerSlots = 4;

  int getBatch(Move*& current, int& index);

  const Board* board;
  const SearchContext* context;
  int ply;
  int phase = HashPhase;
  int winningEvasionCaptures = 0;
  int loserCount = 0;
  int index = 0;
  int batchSize = 0;
  int forced = 0;
  Move hashMove;
  Bitmap checkers;
  int checkerCount = 0;
  int checkerSquare = InvalidSquare;
  Move* currentBatch;
  std::mutex* nodeLock = nullptr;
  Move losers[MaxMoves];
  Move batch[MaxMoves];
  Move killers[KillerSlots];

 private:
  int killerStage(int first, int second);
  bool handedOutKiller(Move move) const;
  int quietStage();
  void markQuietMove(Move& move) const;
  int evasionStage();
  void appendLoser(Move move);
  Move handOut(Move move) const;

  Move handedOut[KillerSlots];
  int handedOutCount = 0;
};
