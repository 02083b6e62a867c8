#include "frontend/movearr.h"

namespace {
constexpr int kInitialCapacity = 200;
}

MoveRecord::MoveRecord() : move(NullMove), hash(0), state() {}

MoveRecord::MoveRecord(Move move, uint64_t hash, const BoardState& state, const std::string& text)
    : move(move), hash(hash), state(state), text(text) {}

MoveArray::MoveArray() : TovrelVector<MoveRecord>(kInitialCapacity) {}

MoveArray::~MoveArray() = default;

void MoveArray::add_move(const Board& board, const BoardState& state, Move move,
                         const std::string& text) {
  append(MoveRecord(move, board.HashCode(), state, text));
}

void MoveArray::remove_move() { remove_last(); }
