/*
 * Builds the records of the move list and adds or drops them at its end, leaving the storage to
 * TovrelVector.
 */
#include "frontend/movearr.h"

namespace {
constexpr int kInitialCapacity = 200;
}

MoveRecord::MoveRecord() : move(NullMove), hash(0), state() {}

MoveRecord::MoveRecord(Move played, uint64_t key, const BoardState& before,
                       const std::string& image)
    : move(played), hash(key), state(before), text(image) {}

MoveArray::MoveArray() : TovrelVector<MoveRecord>(kInitialCapacity) {}

MoveArray::~MoveArray() = default;

void MoveArray::add_move(const Board& board, const BoardState& state, Move move,
                         const std::string& text) {
  // Called before the move is made on board, this would store the hash of the previous position.
  append(MoveRecord(move, board.HashCode(), state, text));
}

void MoveArray::remove_move() { remove_last(); }
