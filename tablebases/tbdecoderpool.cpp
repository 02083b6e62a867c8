/*
 * Lends comp_block states under one mutex: states_ owns them for the pool's life, idle_ lists
 * those free, and give wakes one waiting take.
 */
#include "tablebases/tbdecoderpool.h"

int TbDecoderPool::fill(int count, int blockSize) {
  std::lock_guard<std::mutex> guard(lock_);
  while (static_cast<int>(states_.size()) < count) {
    std::unique_ptr<comp_block> state;
    if (int code = comp_alloc_block(&state, blockSize)) return code;
    // The raw pointer is taken first, since the move below empties state.
    idle_.push_back(state.get());
    states_.push_back(std::move(state));
  }
  return 0;
}

int TbDecoderPool::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(states_.size());
}

comp_block* TbDecoderPool::take() {
  std::unique_lock<std::mutex> guard(lock_);
  // An unfilled pool would otherwise wait for ever.
  if (states_.empty()) return nullptr;
  returned_.wait(guard, [this] { return !idle_.empty(); });
  comp_block* state = idle_.back();
  idle_.pop_back();
  return state;
}

void TbDecoderPool::give(comp_block* state) {
  if (state == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    idle_.push_back(state);
  }
  returned_.notify_one();
}
