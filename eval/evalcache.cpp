/*
 * Allocates, empties and frees one search's evaluation tables and sums its counters. The
 * constructor clears the tables only if all four allocations succeeded, so allocated() has to be
 * checked before use.
 */
#include "eval/evalcache.h"

#include <cstring>
#include <new>

namespace {

constexpr unsigned char kEmptyByte = 0xff;

template <typename Entry>
Entry* allocateAligned(size_t count) {
  // The nothrow form returns null on failure instead of throwing, and no constructor runs, so the
  // entries hold no defined values until clear().
  return static_cast<Entry*>(::operator new[](
      count * sizeof(Entry), std::align_val_t{ScoringCaches::kAlignment}, std::nothrow));
}

template <typename Entry>
void releaseAligned(Entry* table) {
  // After a partial failure some tables are null while others still need freeing. The delete must
  // name the same alignment as the new.
  if (table == nullptr) return;
  ::operator delete[](table, std::align_val_t{ScoringCaches::kAlignment});
}

template <typename Entry>
void fillEmpty(Entry* table, size_t count) {
  std::memset(static_cast<void*>(table), kEmptyByte, count * sizeof(Entry));
}

}  // namespace

ScoringCounters& ScoringCounters::operator+=(const ScoringCounters& other) {
  evalCalls += other.evalCalls;
  evalCacheHits += other.evalCacheHits;
  pawnHashProbes += other.pawnHashProbes;
  pawnHashHits += other.pawnHashHits;
  kingCoverHashProbes += other.kingCoverHashProbes;
  kingCoverHashHits += other.kingCoverHashHits;
  kingPawnHashProbes += other.kingPawnHashProbes;
  kingPawnHashHits += other.kingPawnHashHits;
  lazyCutoffs += other.lazyCutoffs;
  fullEvals += other.fullEvals;
  return *this;
}

// The zero test keeps a counter that was never probed from causing a division by zero.
double ScoringCounters::percent(uint64_t part, uint64_t whole) {
  if (whole == 0) return 0.0;
  return static_cast<double>(part) * 100.0 / static_cast<double>(whole);
}

ScoringCaches::ScoringCaches()
    : pawn(allocateAligned<PawnHashEntry>(kPawnEntries)),
      kingPawn(allocateAligned<KingPawnHashEntry>(kKingPawnEntries)),
      kingCover(allocateAligned<KingCoverHashEntry>(kKingCoverEntries)),
      eval(allocateAligned<EvalCacheEntry>(kEvalEntries)) {
  if (allocated()) clear();
}

bool ScoringCaches::allocated() const {
  return pawn != nullptr && kingPawn != nullptr && kingCover != nullptr && eval != nullptr;
}

ScoringCaches::~ScoringCaches() {
  releaseAligned(pawn);
  releaseAligned(kingPawn);
  releaseAligned(kingCover);
  releaseAligned(eval);
}

void ScoringCaches::clear() {
  fillEmpty(pawn, kPawnEntries);
  fillEmpty(kingPawn, kKingPawnEntries);
  fillEmpty(kingCover, kKingCoverEntries);
  fillEmpty(eval, kEvalEntries);
  // The byte fill leaves move and score with all bits set, so both are written again with their
  // proper empty values; the hash keeps its 0xff bytes.
  for (size_t i = 0; i < kEvalEntries; ++i) {
    eval[i].move = NullMove;
    eval[i].score = kNoScore;
  }
}
