/*
 * Sums positional terms from White's view and turns the total to the side to move at the end.
 * positional_score needs the pawn record first, because the king cover and king-and-pawn records
 * are calculated from it on a cache miss. The phase then picks the path: the middlegame stops
 * after the piece terms, the transition goes on to the king-pawn and endgame terms, and the
 * endgame does the same without king cover. Lazy exits return an unrounded score and leave the
 * eval-cache slot without one. evalu8 tries draw and bitbase answers on small material, then adds
 * the material balance.
 */
#include "eval/scoring.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "eval/bitprobe.h"
#include "eval/draw.h"
#include "eval/endgame.h"
#include "eval/evalboard.h"
#include "eval/material.h"
#include "eval/pawnscore.h"
#include "eval/pieces.h"

using namespace evalboard;
using namespace evaltables;

namespace {

constexpr int kMiddlegameLevel = 16;
constexpr int kTransitionLevel = 13;
constexpr int kWeakOnOpenFile = 8;
constexpr int kTrappedBishop = 100;
constexpr int kLazyMarginLowMaterial = 210;
constexpr int kLazyMargin = 280;
constexpr int kLazyMarginEndgame = 192;
constexpr int kLazyLowMaterialLevel = 16;
constexpr int kRookBehindPasser = 25;
constexpr int kRookBehindBlockedPasser = 12;
constexpr int kRookAheadOfPasser = 10;
constexpr int kOutsideKingPasser = 48;
constexpr int kBlendScale = 64;
constexpr int kScoreGrain = 4;
constexpr int kSmallMaterialLevels = 6;
constexpr int kPiecesAndKing = 0xffff0;

int fromWhite(const Board& board, int s) { return sideToMove(board) == White ? s : -s; }

// Outside passer: a passer far from the enemy's passers, on the wing where
// the enemy has no pawns, with pawns left on the other wing.
template <int Side>
bool outsidePasser(const Board& board, const PawnData& own, const PawnData& enemy) {
  // Files count from 1 here, so 9 lies past the h-file and marks a side without passers; it must
  // not reach the table indexes below.
  if (own.minPasserFile == 9 || pawns(board, 1 - Side) == 0) return false;
  // The gap must be two files or more: with the enemy's first passer on file 4, an own passer on
  // file 2 qualifies (2 < 3), one on file 3 does not.
  if (!(own.minPasserFile < enemy.minPasserFile - 1 || own.maxPasserFile > enemy.maxPasserFile + 1))
    return false;
  if (own.defendedPasser && !enemy.defendedPasser) return false;
  Bitmap all = allPawns(board), enemyPawns = pawns(board, 1 - Side);
  int minFile = own.minPasserFile - 1, maxFile = own.maxPasserFile - 1;
  bool queenSide = minFile <= 3 && (all & filesRightOf[minFile]) != 0 &&
                   (enemyPawns & filesLeftOf[minFile]) == 0;
  bool kingSide = maxFile >= 4 && (all & filesLeftOf[maxFile]) != 0 &&
                  (enemyPawns & filesRightOf[maxFile]) == 0;
  return queenSide || kingSide;
}

PawnHashEntry& pawnRecord(const Board& board, ScoringCaches& caches) {
  uint64_t key = pawnKey(board);
  PawnHashEntry& entry = caches.pawnEntry(key);
  ++caches.counters.pawnHashProbes;
  if (entry.key == key) {
    ++caches.counters.pawnHashHits;
    return entry;
  }
  pawn_structure_score(board, White, entry.white);
  pawn_structure_score(board, Black, entry.black);
  // Both sides must be scored first, since each test compares the passer files and defended-passer
  // flags of the two records.
  entry.white.outsidePasser = outsidePasser<White>(board, entry.white, entry.black);
  entry.black.outsidePasser = outsidePasser<Black>(board, entry.black, entry.white);
  entry.key = key;
  return entry;
}

// Returns a copy, so the White record held by positional_score stays intact if the lookup for
// Black refills the same slot.
KingCoverHashEntry coverRecord(const Board& board, ScoringCaches& caches,
                               const PawnHashEntry& pawnEntry, int side) {
  uint64_t key = pawnKey(board) ^ kingCode(board, side);
  KingCoverHashEntry& entry = caches.kingCoverEntry(key);
  ++caches.counters.kingCoverHashProbes;
  if (entry.key == key) {
    ++caches.counters.kingCoverHashHits;
  } else {
    calc_cover(board, kingSquare(board, side), side, pawnEntry, entry);
    entry.key = key;
  }
  return entry;
}

const KingPawnHashEntry& kingPawnRecord(const Board& board, ScoringCaches& caches,
                                        const PawnHashEntry& pawnEntry) {
  uint64_t key = pawnKey(board) ^ kingCode(board, White) ^ kingCode(board, Black);
  // The lowest key bit is given over to the side to move, 1 for Black and 0 for White, so the two
  // cases get separate records.
  key = sideToMove(board) == Black ? key | 1 : key & ~uint64_t{1};
  KingPawnHashEntry& entry = caches.kingPawnEntry(key);
  ++caches.counters.kingPawnHashProbes;
  if (entry.key == key) {
    ++caches.counters.kingPawnHashHits;
  } else {
    entry.key = key;
    calc_endgame(board, pawnEntry.white, pawnEntry.black, entry);
  }
  return entry;
}

int castlingTerm(const Board& board, int phase) {
  int d = castleStatusScore[board.state.castleStatus[White]] -
          castleStatusScore[board.state.castleStatus[Black]];
  if (phase == Middlegame) return d;
  if (phase == Transition) return d / 2;
  return 0;
}

// Blocked passers go into s; rooks and queens behind or beside passers go
// into t, which only the endgame blend counts.
template <int Side>
void passerTerms(const Board& board, const PawnData& record, int& s, int& t) {
  constexpr int sign = Side == White ? 1 : -1;
  constexpr int kAhead = Side == White ? Bearing::TowardRank8 : Bearing::TowardRank1;
  constexpr int kBack = Side == White ? Bearing::TowardRank1 : Bearing::TowardRank8;
  bool heavy = rooksQueens(board, Side) != 0;
  int ownRook = pieceOf(Rook, Side), ownQueen = pieceOf(Queen, Side);
  for (int i = 0; i < record.passerCount; ++i) {
    int p = record.passers[i];
    int rr = relativeRank<Side>(p);
    int blocker = pieceAt(board, forward<Side>(p));
    bool blocked = isSide(blocker, 1 - Side);
    if (blocked) {
      int penalty = blockedPasserPenalty[rr];
      if (!fullBlockerTypes[typeOf(blocker)]) penalty /= 2;
      s -= sign * penalty;
    }
    if (!heavy) continue;
    Bitmap occupied = occupiedAll(board);
    // Only the nearest piece behind counts, so anything in between hides the rook or queen. It
    // earns 25, or 12 while an enemy piece blocks the passer.
    int behind = nearestOnLine(occupied, p, kBack);
    if (behind >= 0 && (pieceAt(board, behind) == ownRook || pieceAt(board, behind) == ownQueen)) {
      t += sign * (blocked ? kRookBehindBlockedPasser : kRookBehindPasser);
    }
    // The whole ray ahead is tested, so an own rook costs 10 even with pieces in between.
    if (rooks(board, Side) & Bearing::rays[kAhead][p]) t -= sign * kRookAheadOfPasser;
    int left = nearestOnLine(occupied, p, Bearing::TowardAFile);
    int right = nearestOnLine(occupied, p, Bearing::TowardHFile);
    if ((left >= 0 && pieceAt(board, left) == ownRook) ||
        (right >= 0 && pieceAt(board, right) == ownRook)) {
      t -= sign * kRookAheadOfPasser;
    }
  }
}

bool kingAndPawnsOnly(const Board& board, int side) {
  return (materialOf(board, side).infobits() & kPiecesAndKing) == 0;
}

// Passers of a side that win against the bare king by the bitbase and that
// the enemy king cannot catch.
template <int Side>
int unstoppablePassers(const Board& board, const PawnData& record) {
  int k = kingSquare(board, Side), e = kingSquare(board, 1 - Side);
  bool ownMove = sideToMove(board) == Side;
  // The outside-square tables are laid out for White; for Black the king and the pawn must be
  // flipped by the same mirror.
  int mirror = Side == White ? 0 : kMirror;
  Bitmap outside =
      ownMove ? outsideSquarePawnToMove[e ^ mirror] : outsideSquareKingToMove[e ^ mirror];
  int n = 0;
  for (int i = 0; i < record.passerCount; ++i) {
    int p = record.passers[i];
    if (lookupBitbase(k, p, e, Side, sideToMove(board)) && (outside & Bitmap::square(p ^ mirror)))
      ++n;
  }
  return n;
}

int pawnRaceTerm(const Board& board, const PawnHashEntry& pawnEntry) {
  if (!kingAndPawnsOnly(board, White) || !kingAndPawnsOnly(board, Black)) return 0;
  int w = pawnEntry.white.passerCount, b = pawnEntry.black.passerCount;
  if ((b == 1 && w >= 1) || (w == 1 && b >= 1)) {
    return race_term(score_pawn_race(board, pawnEntry), w, b);
  }
  // True here only with two or more passers on both sides: 3 against 1 went to the race above, and
  // 2 against 0 scores nothing.
  if (w >= 1 && b >= 1) {
    return kOutsideKingPasser * (unstoppablePassers<White>(board, pawnEntry.white) -
                                 unstoppablePassers<Black>(board, pawnEntry.black));
  }
  return 0;
}

int finish(const Board& board, int s, EvalCacheEntry* entry) {
  int v = rounded_score(s, sideToMove(board));
  if (entry) entry->score = v;
  return v;
}

bool outsideWindow(int v, int alpha, int beta, int margin) {
  // The window is in the view of the side to move, so v must be too. With beta 50 and margin 280,
  // 330 is out and 329 is not.
  return v >= beta + margin || v <= alpha - margin;
}

}  // namespace

void Scoring::init() {
  static std::once_flag initialised;
  std::call_once(initialised, init_bitmaps);
}

int trapped_bishops(const Board& board) {
  int s = 0;
  // The pawn counts only while its own side defends it, as a pawn on c7 defends b6; otherwise the
  // bishop could take it.
  auto trapped = [&](int bishopSquare, int bishopSide, int pawnSquare) {
    return pieceAt(board, bishopSquare) == pieceOf(Bishop, bishopSide) &&
           pieceAt(board, pawnSquare) == pieceOf(Pawn, 1 - bishopSide) &&
           board.any_attacks(pawnSquare, static_cast<ColorType>(1 - bishopSide));
  };
  if (trapped(A7, White, B6)) s -= kTrappedBishop;
  if (trapped(H7, White, G6)) s -= kTrappedBishop;
  if (trapped(A2, Black, B3)) s += kTrappedBishop;
  if (trapped(H2, Black, G3)) s += kTrappedBishop;
  return s;
}

int rounded_score(int whiteScore, int side) {
  // The remainder takes the sign of the score: 37 gives 36 and -37 gives -36, so mirrored scores
  // stay exact opposites.
  whiteScore -= whiteScore % kScoreGrain;
  return side == White ? whiteScore : -whiteScore;
}

int game_phase(const Board& board) {
  // The weaker side decides: levels 20 and 14 are Transition, 20 and 12 already Endgame.
  int low = std::min(level(board, White), level(board, Black));
  if (low >= kMiddlegameLevel) return Middlegame;
  if (low >= kTransitionLevel) return Transition;
  return Endgame;
}

int positional_score(const Board& board, ScoringCaches& caches, int alpha, int beta,
                     EvalCacheEntry* entry) {
  ScoringCounters& counters = caches.counters;
  ++counters.evalCalls;
  if (entry) {
    if (entry->hash == board.HashCode() && entry->score != kNoScore) {
      ++counters.evalCacheHits;
      return entry->score;
    }
    // A slot of another position is taken over and its move dropped; a slot of this position
    // without a score keeps its move.
    if (entry->hash != board.HashCode()) {
      entry->move = NullMove;
      entry->hash = board.HashCode();
    }
    // Stays empty until finish fills it, so after a lazy exit the next visit evaluates again
    // instead of reading a score tied to this window.
    entry->score = kNoScore;
  }

  int phase = game_phase(board);
  int lw = level(board, White), lb = level(board, Black);
  const PawnHashEntry& pawnEntry = pawnRecord(board, caches);
  const PawnData& w = pawnEntry.white;
  const PawnData& b = pawnEntry.black;

  int s = w.score - b.score;
  if (phase == Middlegame) s += w.midgameScore - b.midgameScore;
  if (rooksQueens(board, White)) s += kWeakOnOpenFile * b.weakOnOpenFiles;
  if (rooksQueens(board, Black)) s -= kWeakOnOpenFile * w.weakOnOpenFiles;
  // Counts only when one side alone has such a passer. The index is half the enemy's level,
  // rounded down: 9 reads entry 4.
  if (w.outsidePasser && !b.outsidePasser) s += outsidePasserBonus[lb / 2];
  if (b.outsidePasser && !w.outsidePasser) s -= outsidePasserBonus[lw / 2];
  s += trapped_bishops(board);
  s += castlingTerm(board, phase);
  int t = 0;
  passerTerms<White>(board, w, s, t);
  passerTerms<Black>(board, b, s, t);

  if (phase == Endgame) {
    ++counters.fullEvals;
    s += pieceScoreWEndgame(board, pawnEntry, nullptr, phase) -
         pieceScoreBEndgame(board, pawnEntry, nullptr, phase);
  } else {
    KingCoverHashEntry whiteCover = coverRecord(board, caches, pawnEntry, White);
    KingCoverHashEntry blackCover = coverRecord(board, caches, pawnEntry, Black);
    ++counters.fullEvals;
    // In the middlegame both levels are at least 16, so the smaller margin applies there only at
    // exactly 16 against 16.
    int margin = std::max(lw, lb) <= kLazyLowMaterialLevel ? kLazyMarginLowMaterial : kLazyMargin;
    int v = fromWhite(board, s);
    if (outsideWindow(v, alpha, beta, margin)) {
      ++counters.lazyCutoffs;
      return v;
    }
    s += pieceScoreW(board, pawnEntry, blackCover, phase) -
         pieceScoreB(board, pawnEntry, whiteCover, phase);
    if (phase == Middlegame) return finish(board, s, entry);
  }

  const KingPawnHashEntry& kingPawn = kingPawnRecord(board, caches, pawnEntry);
  s += kingPawn.score;
  // With both levels at zero, or passer counts two or more apart, no exit is allowed here: the
  // endgame and race terms still to come depend on passers.
  if (lw + lb > 0 && std::abs(w.passerCount - b.passerCount) <= 1) {
    int v = fromWhite(board, s);
    if (outsideWindow(v, alpha, beta, kLazyMarginEndgame)) {
      ++counters.lazyCutoffs;
      return v;
    }
  }
  int e = t + score_endgame(board, White, w, kingPawn) - score_endgame(board, Black, b, kingPawn);
  // The endgame terms fade in as material leaves: at a combined level of 16 an e of 40 gives 40 *
  // 48 / 64 = 30, at 0 it counts in full. Multiplying first avoids losing the fraction early.
  s += e * (kBlendScale - lw - lb) / kBlendScale;
  s += pawnRaceTerm(board, pawnEntry);
  return finish(board, s, entry);
}

int evalu8(const Board& board, ScoringCaches& caches) {
  if (level(board, White) + level(board, Black) <= kSmallMaterialLevels) {
    if (is_draw(board)) return 0;
    int kpk = tryBitbase(board);
    if (kpk != kNoScore) return kpk;
  }
  // Bounds of mate size keep the lazy exits out of reach of ordinary scores, and the null slot
  // means the result is not stored per position.
  return MaterialScore(board, static_cast<ColorType>(sideToMove(board))) +
         positional_score(board, caches, -kMateScore, kMateScore, nullptr);
}
