#pragma once
// The four evaluation caches of one search thread and its evaluation counters.
// Each Search owns one ScoringCaches; only that search's thread reads and
// writes it, so nothing here is locked. All caches are direct-mapped: the slot
// is the key masked to the table size, and a miss overwrites the slot.

#include <cstddef>
#include <cstdint>

#include "board/chess.h"

// One side's pawn structure, filled by pawn_structure_score.
struct PawnData {
  uint8_t passerCount;
  int32_t passers[8];
  int32_t score;
  int32_t midgameScore;
  uint8_t minPasserFile;
  uint8_t maxPasserFile;
  uint8_t defendedPasser;
  uint8_t lightSquarePawns;
  uint8_t darkSquarePawns;
  int32_t weakFiles;
  uint8_t noPawnFiles;
  uint8_t unmovedPawns;
  uint8_t outsidePasser;
  uint64_t enemyPawnAttacks;
  uint8_t bestPasserRank;
  uint8_t bestPasserSquare;
  uint8_t weakOnOpenFiles;
  uint8_t blockedFlag;
  uint64_t strongPawns;
};

// Pawn structure of both sides, keyed by the two pawn hash codes combined.
struct PawnHashEntry {
  uint64_t key;
  PawnData white;
  PawnData black;
};

// Shelter and pawn storm around one king, keyed by the pawn key and that king.
struct KingCoverHashEntry {
  uint64_t key;
  int32_t shield;
  int32_t storm;
  int32_t kingRank;
};

// King placement and king-and-pawn endgame terms, keyed by the pawns, both
// kings and the side to move.
struct KingPawnHashEntry {
  uint64_t key;
  int8_t whiteKingActivity;
  int8_t blackKingActivity;
  uint8_t whiteKingProximity;
  uint8_t blackKingProximity;
  uint8_t whiteKpkWinners;
  uint8_t blackKpkWinners;
  int32_t score;
};

// Positional score of a position for the side to move; the quiescence search
// also keeps its best move of the position here.
struct EvalCacheEntry {
  uint64_t hash;
  Move move;
  int32_t score;
};

static_assert(sizeof(PawnHashEntry) == 184);
static_assert(sizeof(KingCoverHashEntry) == 24);
static_assert(sizeof(KingPawnHashEntry) == 24);
static_assert(sizeof(EvalCacheEntry) == 24);

// Evaluation counters of one search, 64-bit so they never wrap. The
// statistics output sums them over the searches of a run.
struct ScoringCounters {
  uint64_t evalCalls = 0;
  uint64_t evalCacheHits = 0;
  uint64_t pawnHashProbes = 0;
  uint64_t pawnHashHits = 0;
  uint64_t kingCoverHashProbes = 0;
  uint64_t kingCoverHashHits = 0;
  uint64_t kingPawnHashProbes = 0;
  uint64_t kingPawnHashHits = 0;
  uint64_t lazyCutoffs = 0;
  uint64_t fullEvals = 0;

  void clear() { *this = ScoringCounters(); }
  ScoringCounters& operator+=(const ScoringCounters& other);
  // part x 100 / whole, and 0 when whole is 0.
  static double percent(uint64_t part, uint64_t whole);
};

// The caches of one Search, allocated once with 128-byte alignment (without
// exceptions: allocated() tells whether it worked).
class ScoringCaches {
 public:
  static constexpr size_t kPawnEntries = 8192;
  static constexpr size_t kKingCoverEntries = 8192;
  static constexpr size_t kKingPawnEntries = 65536;
  static constexpr size_t kEvalEntries = 131072;
  static constexpr size_t kAlignment = 128;

  ScoringCaches();
  ~ScoringCaches();
  ScoringCaches(const ScoringCaches&) = delete;
  ScoringCaches& operator=(const ScoringCaches&) = delete;

  // False when a table could not be allocated; the search must not run then.
  bool allocated() const;
  // Empties every cache: every byte 0xff, eval entries NullMove and kNoScore.
  // Only valid when allocated().
  void clear();

  PawnHashEntry& pawnEntry(uint64_t key) { return pawn[key & (kPawnEntries - 1)]; }
  KingCoverHashEntry& kingCoverEntry(uint64_t key) {
    return kingCover[key & (kKingCoverEntries - 1)];
  }
  KingPawnHashEntry& kingPawnEntry(uint64_t key) { return kingPawn[key & (kKingPawnEntries - 1)]; }
  EvalCacheEntry* evalEntry(uint64_t hashCode) { return &eval[hashCode & (kEvalEntries - 1)]; }

  PawnHashEntry* pawn;
  KingPawnHashEntry* kingPawn;
  KingCoverHashEntry* kingCover;
  EvalCacheEntry* eval;
  ScoringCounters counters;
};
