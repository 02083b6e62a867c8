#pragma once
// The game's move list: every half-move of the current game in order, with
// the hash code of the position it reached. The time control counts it, the
// root search looks at the opponent's last move, undo takes moves back, and
// the opening classifier and the PGN writer walk it when a game is saved.

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/chess.h"
#include "board/tovrvec.h"

// One half-move of the game. An empty text marks the provisional record of
// the reply predicted while pondering.
struct MoveRecord {
  MoveRecord();
  MoveRecord(Move move, uint64_t hash, const BoardState& state, const std::string& text);

  const std::string& image() const { return text; }

  Move move;
  uint64_t hash;     // of the position after the move
  BoardState state;  // of the position before the move
  std::string text;
};

class MoveArray : public TovrelVector<MoveRecord> {
 public:
  MoveArray();
  ~MoveArray() override;

  // Appends the record of a move already made on board; state is the one
  // saved before the move.
  void add_move(const Board& board, const BoardState& state, Move move, const std::string& text);
  // Drops the last record, if any.
  void remove_move();
  int num_moves() const { return length(); }
};
