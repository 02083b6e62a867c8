#pragma once
// The block states of the compressed-file decoder, shared by the search
// threads: made once at the tablebases' start, one per thread that can
// search, and lent to one block decode at a time. A thread that finds every
// state lent waits for one to come back rather than failing its probe. The
// block cache takes a state under a table side's file lock and gives it back
// after decoding outside that lock.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "tablebases/tbdecode.h"

class TbDecoderPool {
 public:
  // Makes states for blocks of blockSize bytes until the pool holds count;
  // 0, or comp_alloc_block's code (the fatal tbDecoderAllocLine).
  int fill(int count, int blockSize);

  // Number of states made.
  int size() const;

  // A state for one decode; waits while all of them are lent. Null when the
  // pool was never filled.
  comp_block* take();
  void give(comp_block* state);

 private:
  mutable std::mutex lock_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<comp_block>> states_;
  std::vector<comp_block*> idle_;
};

// Holds a state of a pool for one block decode.
class TbDecoderLease {
 public:
  explicit TbDecoderLease(TbDecoderPool& pool) : pool_(pool), state_(pool.take()) {}
  ~TbDecoderLease() { pool_.give(state_); }
  TbDecoderLease(const TbDecoderLease&) = delete;
  TbDecoderLease& operator=(const TbDecoderLease&) = delete;

  comp_block* get() const { return state_; }

 private:
  TbDecoderPool& pool_;
  comp_block* state_;
};
