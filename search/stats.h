#pragma once
// Statistics: the result and the counters of one search. The front end owns
// the records and hands one to SearchController::find_best_move; the search
// clears it, every search thread adds to its counters without locks, the root
// search writes the result after each root pass, and the front end's post and
// terminate callbacks read it.

#include <cstddef>
#include <cstdint>

#include "board/chess.h"
#include "search/relaxed.h"

struct ScoringCounters;

// Outcome of a search, as seen at the root.
enum StateType { NoState = 0, Checkmate = 3, Stalemate = 4, Draw = 5, Resigns = 6 };

struct Statistics {
  static constexpr int MaxLine = 64;
  static constexpr size_t LineImageSize = 256;
  static constexpr size_t MaxLineImageLength = 254;

  Statistics();
  // Zeroes result and counters; the display value and the line index stay.
  void clear();

  Relaxed<int> state;
  Relaxed<int> value;
  Relaxed<int> displayValue;  // value of the last pass that did not fail low
  int pvIndex = 0;            // multi-PV line last reported
  Move bestLine[MaxLine];     // ended by NullMove
  char bestLineImage[LineImageSize];
  Relaxed<int64_t> elapsedTime;  // centiseconds
  Relaxed<int> depth;
  Relaxed<uint64_t> generatedMoves;
  Relaxed<uint64_t> nodes;
  Relaxed<uint64_t> qnodes;
  Relaxed<int> rootMoves;
  Relaxed<int> rootMovesLeft;
  Relaxed<int> tbProbes;
  Relaxed<int> tbHits;
  Relaxed<uint64_t> futilityPrunes;
  Relaxed<uint64_t> nullCutoffs;
  Relaxed<uint64_t> razoredNodes;
  Relaxed<uint64_t> checkExtensions;
  Relaxed<uint64_t> recaptureExtensions;
  Relaxed<uint64_t> threatExtensions;
  Relaxed<uint64_t> pawnExtensions;
  Relaxed<uint64_t> forcedExtensions;
  Relaxed<uint64_t> hashHits;
  Relaxed<uint64_t> hashInserts;
  Relaxed<uint64_t> hashSearches;
  Relaxed<uint64_t> hashReplacements;
  Relaxed<uint64_t> failedInserts;
  Relaxed<uint64_t> hashEntriesUsed;
  Relaxed<uint64_t> splits;
  Relaxed<uint64_t> samples;     // thread-usage samples of the time check
  Relaxed<uint64_t> threadsSum;  // busy threads summed over the samples
  Relaxed<int> endOfGame;
};

// Size of the buffer format_nps writes into.
inline constexpr size_t NpsTextSize = 128;

// Nodes per second as "1.23M" or "25.00k"; elapsed time must not be 0.
void format_nps(const Statistics& stats, char* buffer, size_t size = NpsTextSize);

// The block printed after a search at talk level 1.
void print_statistics(const Statistics& stats, const ScoringCounters& counters);
