/*
 * Runs the alpha-beta search below the root for one thread, together with the quiescence search
 * that settles captures and checks. The five-argument search() opens the node's record in
 * nodeStack and runs search(), which tries a draw, the table, the tablebases, a null move and
 * internal deepening before it loops over the moves and stores the result. Moves are pseudo-legal,
 * so a child answers kIllegalScore when its parent's move left the king en prise, and the parent
 * must then drop that move. Once terminated is set, returned scores carry no meaning and are kept
 * out of the table. Counts gather in pending_ and reach the root's shared statistics in batches.
 */
#include "search/search.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>

#include "board/history.h"
#include "board/movegen.h"
#include "board/see.h"
#include "eval/draw.h"
#include "eval/evalcache.h"
#include "eval/evaltables.h"
#include "eval/material.h"
#include "eval/scoring.h"
#include "platform/console.h"
#include "search/calctime.h"
#include "search/hash.h"
#include "search/rootsearch.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "tablebases/tbprobe.h"

namespace {

constexpr int kFullExtensionDoublePlies = 10;
constexpr int kFullExtensionOffset = 10;
// Null move: the reduction grows by a ply at and above these depths.
constexpr int kNullDeepDepth = 84;
constexpr int kNullMidDepth = 48;
constexpr int kNullMidOpponentMen = 3;
constexpr int kNullMaxMoveCount = 98;
constexpr int kNullVerifyMaxMen = 3;
constexpr int kNullPiecesShallowDepth = 24;
// Internal deepening runs above two plies of depth.
constexpr int kIidMinDepth = 24;
constexpr int kIidReduction = 24;
// Late-move reductions and futility pruning work on either side of three plies.
constexpr int kReductionMinDepth = 36;
constexpr int kFutilityShallowDepth = 24;
constexpr int kFutilityShallowMargin = 112;
constexpr int kFutilityDeepMargin = 320;
constexpr int kRecaptureMaxDifference = 8;
constexpr int kRecaptureMinLevel = 7;
constexpr int kPawnPushRank = 7;
constexpr int kNoReduceRank = 6;
// Draw test: near the root a position must repeat twice.
constexpr int kNearRootPly = 2;
constexpr int kFiftyMoveCount = 100;
// Quiescence margins.
constexpr int kMaterialCutoffMargin = 320;
constexpr int kDeltaMargin = 80;
constexpr int kSeeDeltaMaxGain = 8;
constexpr int kQuiesceCheckMinLevel = 8;

// Material gained by a capture or a promotion.
int captureGain(Move move) {
  // A capturing promotion gains twice: the piece taken, and the new piece less the pawn it
  // replaces.
  int gain = PieceValue(Capture(move));
  if (TypeOfMove(move) == Promotion) gain += PieceValue(PromoteTo(move)) - PieceValue(Pawn);
  return gain;
}

// A promotion without a capture is not quiet, so it never becomes a killer move and is not skipped
// among late evasions in quiescence.
bool isQuiet(Move move) { return Capture(move) == Empty && TypeOfMove(move) != Promotion; }

int nonPawnMen(const Material& material) { return material.men() - material.pawn_count(); }

// Starts loading an evaluation cache entry, which may straddle two cache lines.
void prefetchEntry(const EvalCacheEntry* entry) {
  __builtin_prefetch(entry);
  __builtin_prefetch(reinterpret_cast<const char*>(entry) + sizeof(EvalCacheEntry) - 1);
}

}  // namespace

namespace search_rules {

// The ply up to which extensions count in full. The two formulas meet at iteration 10, where both
// give 20, so the limit has no jump: iteration 6 gives 12, iteration 14 gives 24.
int fullExtensionPlyLimit(int iteration) {
  return iteration <= kFullExtensionDoublePlies ? 2 * iteration : iteration + kFullExtensionOffset;
}

// Halving comes before the cap. Past the ply limit, a sum of extensions worth twice kFullExtension
// therefore still passes as one full extension, while a single full one is cut to half.
int limitExtension(int extension, int ply, int iteration) {
  if (ply > fullExtensionPlyLimit(iteration)) extension /= 2;
  return std::min(extension, kFullExtension);
}

// For a check noticed only after the move was made, when moveDecision can no longer grant it. It
// gives what limitExtension would give a full extension at the same ply.
int lateCheckExtension(int ply, int iteration) {
  return ply > fullExtensionPlyLimit(iteration) ? kFullExtension / 2 : kFullExtension;
}

// The result may be negative, which tells nullMoveEnds to use quiescence instead. At depth 48 the
// extra ply comes off only against three or more opposing men that are not pawns; from depth 84 it
// always comes off.
int nullMoveDepth(int depth, int reduction, int opponentNonPawnMen) {
  if (depth >= kNullDeepDepth ||
      (depth >= kNullMidDepth && opponentNonPawnMen >= kNullMidOpponentMen))
    return depth - reduction - 2 * kPly;
  return depth - reduction - kPly;
}

int nullMoveMinPieces(int depth) { return depth < kNullPiecesShallowDepth ? 2 : 1; }

// The two terms meet at depth 48: depth 36 gives min(12, 18) = 12, depth 60 gives min(36, 30) =
// 30. Callers come with a depth above 24, so the result stays positive.
int iidDepth(int depth) { return std::min(depth - kIidReduction, depth / 2); }

int futilityMargin(int depth) {
  return depth <= kFutilityShallowDepth ? kFutilityShallowMargin : kFutilityDeepMargin;
}

// Tablebase probes stay near the root and reach deeper with each iteration: the limit is ply 3 at
// iteration 1, ply 8 at iteration 8 and ply 11 at iteration 12.
int tablebasePlyLimit(int iteration) { return std::max(1, (3 * iteration) / 4) + 2; }

// Scores are seen from the side to move, so the contempt changes sign with it. With equal ratings
// a draw is worth 0 whatever the contempt.
int drawValue(int ratingDiff, int contempt, bool rootSideToMove) {
  if (ratingDiff == 0) return 0;
  return rootSideToMove ? contempt : -contempt;
}

}  // namespace search_rules

using namespace search_rules;

// A failed allocation does not throw: the object is built without usable caches and only a message
// is written. ready() must be asked before searching, since quiesce() uses caches_ without a test.
Search::Search(SearchController* owner)
    : caches_(new (std::nothrow) ScoringCaches()),
      controller(owner),
      searchOptions(owner->searchOptions),
      root(owner->getRootSearch()) {
  node = &nodeStack[0];
  master = this;
  splitTop = &splitStack[0];
  Scoring::init();
  if (!ready())
    console::ErrorLine() << "error: cannot allocate the evaluation caches of a search thread";
}

Search::~Search() = default;

int positional_score(const Board& board, Search& search, int alpha, int beta,
                     EvalCacheEntry* entry) {
  return positional_score(board, search.scoringCaches(), alpha, beta, entry);
}

int evalu8(const Board& board, Search& search) { return evalu8(board, search.scoringCaches()); }

bool Search::ready() const { return caches_ != nullptr && caches_->allocated(); }

// Clears this thread's own evaluation caches; the transposition table is left alone.
void Search::clearHashTables() {
  if (ready()) caches_->clear();
}

// Reads the root's first record, so a worker thread reports the root's best move and not one of
// its own.
Move Search::getBest() const { return root->nodeStack[0].best; }

// True when the side to move attacks the enemy king, which means that the move leading here was
// illegal.
bool Search::canTakeKing() {
  return board.any_attacks(board.KingPos(board.OppositeSide()), board.Side());
}

bool Search::inTablebaseRange(int ply) const {
  if (!searchOptions.use_tablebases) return false;
  const int men = board.getMaterial(White).men() + board.getMaterial(Black).men();
  return men <= tablebaseMen && ply <= tablebasePlyLimit(root->iteration);
}

int Search::draw_score(const Board& position) const {
  return drawValue(controller->ratingDiff, controller->contempt, position.Side() == root->rootSide);
}

// Reports the number of earlier occurrences through repetitions, which callers use to pick the
// hash key. Beyond ply 2 one earlier occurrence is already a draw, so a node that goes on there
// has a count of 0; at plies 1 and 2 it may be 1.
int Search::is_draw(const Board& position, int& repetitions, int ply) {
  const int limit = ply <= kNearRootPly ? 2 : 1;
  // Earlier occurrences every second ply back within the half-move count.
  const int count = position.rep_count();
  if (count >= limit) {
    repetitions = limit;
    return 1;
  }
  repetitions = count;
  if (position.state.moveCount >= kFiftyMoveCount) return 1;
  // The material and theory tests can only succeed with little on the board, so a side with more
  // than two knights' worth of pieces ends the test early.
  if (position.getMaterial(White).value() > kKingAndTwoKnightsValue ||
      position.getMaterial(Black).value() > kKingAndTwoKnightsValue)
    return 0;
  return material_draw(position) || is_theoretical_draw(position) ? 1 : 0;
}

// The evaluation for a node that can go no deeper. It uses the full window and no cache entry, so
// the positional part is not cut short by bounds.
int Search::evalu8(const Board& position, int, int, int ply) {
  int repetitions = 0;
  if (is_draw(position, repetitions, ply)) return draw_score(position);
  return material_score(position) +
         positional_score(position, *this, -kMateScore, kMateScore, nullptr);
}

int Search::search(int alpha, int beta, int ply, int depth, int flags) {
  assert(alpha < beta);
  assert(ply > 0 && ply < kMaxPly);
  assert(depth >= 0);
  // The probe comes after the draw test; most nodes probe the key of no repetition.
  prefetchHash(board.HashCode(0));
  NodeInfo* const caller = node;
  // The record belongs to the ply, so a second search at the same ply overwrites the first one's.
  // The caller's record is put back at the end, because search() and the quiescence functions find
  // their node through this pointer.
  NodeInfo* const n = node = &nodeStack[ply];
  n->open(alpha, beta, ply);
  n->cutoff = 0;
  n->movesTried = 0;
  n->flags = flags;
  n->best = NullMove;
  n->depth = depth;
  n->splitPoint = nullptr;
  // Only the outermost call brings this back to zero, and it then flushes the remaining counts.
  // Internal deepening calls search() directly and leaves it unchanged.
  ++callDepth_;
  const int value = search();
  node = caller;
  if (--callDepth_ == 0) flushCounters();
  return value;
}

int Search::search() {
  NodeInfo* const n = node;
  const int ply = n->ply;
  // The alpha on entry. n->alpha rises as moves improve it, and only the original value can tell
  // an upper bound from an exact score at the end.
  const int a0 = n->alpha;
  countNode(ply);
  if (terminated) return n->alpha;
  // Stops before the last record of the stack, because a node also uses the record of its child.
  if (ply >= kMaxPly - 1) return evalu8(board, n->alpha, n->beta, ply);

  int repetitions = 0;
  // A drawn position may still be illegal. The parent must hear that first, or it would count an
  // illegal move as one that draws.
  if (is_draw(board, repetitions, ply))
    return canTakeKing() ? kIllegalScore : exactResult(n, draw_score(board));
  const bool tablebaseRange = inTablebaseRange(ply);
  Move hashMove = NullMove;
  int value = 0;
  if (controller->hashTableEnabled && probeTable(n, repetitions, tablebaseRange, hashMove, value))
    return value;
  // Asked after the table, since a tablebase result is stored there and a later visit can be
  // answered without a new probe. A repeated position is left to the search.
  if (tablebaseRange && repetitions == 0 && probeTablebase(n, repetitions, value)) return value;

  const bool inCheck = board.CheckStatus((n - 1)->current) == InCheck;
  // The moves are pseudo-legal: a king left en prise makes the position
  // illegal, and the parent drops the move that led here.
  if (inCheck && canTakeKing()) return kIllegalScore;
  // These fields are reset here and not in the caller because internal deepening runs this
  // function twice on the same record.
  n->staticEval = kNoScore;
  n->prunedCount = 0;
  n->splitPoint = nullptr;
  n->workerCount = 0;
  n->threatCount = 0;

  if (!inCheck && nullMoveAllowed(n) && nullMoveEnds(n, value)) return value;
  if (IsNull(hashMove) && n->depth > kIidMinDepth && internalDeepening(n, a0, hashMove, value))
    return value;
  if (!searchMoves(n, inCheck, hashMove)) return kIllegalScore;
  return endOfNode(n, a0, repetitions, hashMove, inCheck);
}

// Counts the node in this thread's batch and, when enough nodes have passed since the last check,
// asks the time control whether to go on. Batching keeps threads from writing the shared counters
// at every node.
void Search::countNode(int ply) {
  ++pending_.nodes;
  if (++pending_.batch >= kCounterBatch) flushCounters();
  RootSearch& top = *root;
  // The shared counter and this thread's pending nodes together.
  if (top.nodeCounter + pending_.batch < timeCheckInterval) return;
  flushCounters();
  // Cleared after the flush, not before: the flush adds this thread's batch to the counter, and
  // those nodes would otherwise count towards the next interval again.
  top.nodeCounter = 0;
  // A stop already set (by a cutoff above a split point) stays set.
  if (top.check_time(board, ply, 0, top.iteration)) {
    terminated = 1;
    if (controller->get_talk_level() == kTalkDebug)
      console::writeLine("(debug) terminating, time up");
    top.terminate_now();
  }
}

// Moves the pending counts into the root's totals and starts from zero. The batch goes to
// nodeCounter, which drives the time check.
void Search::flushCounters() {
  Statistics& stats = *root->stats;
  stats.nodes += pending_.nodes;
  stats.qnodes += pending_.qnodes;
  stats.generatedMoves += pending_.generatedMoves;
  stats.hashSearches += pending_.hashSearches;
  stats.hashHits += pending_.hashHits;
  stats.futilityPrunes += pending_.futilityPrunes;
  stats.nullCutoffs += pending_.nullCutoffs;
  stats.checkExtensions += pending_.checkExtensions;
  stats.recaptureExtensions += pending_.recaptureExtensions;
  stats.threatExtensions += pending_.threatExtensions;
  stats.pawnExtensions += pending_.pawnExtensions;
  stats.forcedExtensions += pending_.forcedExtensions;
  root->nodeCounter += pending_.batch;
  pending_ = PendingCounters();
}

// Marks the score as a true value and not a bound, so the parent needs no re-search when it came
// from a null window. Strictly inside the window, the line is also cut to nothing here, as no move
// follows.
int Search::exactResult(NodeInfo* n, int value) {
  if (n->alpha < value && value < n->beta) {
    n->pv[n->ply] = NullMove;
    n->pvLength = 0;
  }
  n->flags |= NodeInfo::EXACT;
  return value;
}

// Returns true when the table answers the node, with the answer in value. Otherwise at most a move
// comes back, for ordering. usableVerdict may first turn down what the entry offers, depending on
// the window, a verification search and the tablebase range.
bool Search::probeTable(NodeInfo* n, int repetitions, bool tablebaseRange, Move& hashMove,
                        int& value) {
  const int ply = n->ply;
  Position_Info info;
  HashVerdict verdict =
      probeHash(board.HashCode(repetitions), board, ply, n->depth, n->alpha, n->beta, info);
  ++pending_.hashSearches;
  if (verdict != HashVerdict::Miss) ++pending_.hashHits;
  verdict = usableVerdict(verdict, info, n->flags & NodeInfo::VERIFY, tablebaseRange,
                          n->beta > n->alpha + 1);
  switch (verdict) {
    case HashVerdict::Exact: {
      if (canTakeKing()) {
        value = kIllegalScore;
        return true;
      }
      value = info.value();
      const NodeInfo* parent = n - 1;
      // Tested against the parent's whole window, not this node's, since an exact score spares the
      // re-search that would build the line. With a parent window of 10 to 60 and a stored -30
      // here, -60 < -30 < -10 holds and the table move becomes the line.
      if (-parent->beta < value && value < -parent->alpha) {
        n->pv[ply] = info.best_move(board);
        n->pvLength = info.hasMove() ? 1 : 0;
      }
      n->flags |= NodeInfo::EXACT;
      return true;
    }
    case HashVerdict::LowerBound:
    case HashVerdict::UpperBound:
      value = info.value();
      return true;
    case HashVerdict::Found:
      hashMove = info.best_move(board);
      // Must be set before search() asks for the check status of this position.
      board.state.checkStatus = info.inCheck() ? InCheck : NotInCheck;
      return false;
    case HashVerdict::Miss:
      return false;
  }
  return false;
}

// Legality is settled before the probe, so a position with the king en prise never counts as a
// probe. A failed probe returns false and the normal search goes on.
bool Search::probeTablebase(NodeInfo* n, int repetitions, int& value) {
  if (canTakeKing()) {
    value = kIllegalScore;
    return true;
  }
  Statistics& stats = *root->stats;
  ++stats.tbProbes;
  if (!probe_tb(board, &value, n->ply)) return false;
  ++stats.tbHits;
  if (controller->hashTableEnabled) {
    // Stored at kTablebaseDepth with the score converted for this ply. The entry has no move, as
    // the probe gives only a value.
    const Hash_Entry entry(board.HashCode(repetitions), kTablebaseDepth, controller->hashAge,
                           HashExact, board.CheckStatus() == InCheck, valueToTable(value, n->ply),
                           1, NullMove);
    storeHash(entry, stats);
  }
  n->score = value;
  exactResult(n, value);
  return true;
}

// A null move needs a null window, since it can only prove a cutoff. It is barred right after
// another null move, during internal deepening and verification, and with too few pieces, where
// passing may be better than any move. The caller has already ruled out check.
bool Search::nullMoveAllowed(const NodeInfo* n) const {
  return root->nullMoveReduction != 0 && n->beta == n->alpha + 1 &&
         !(n->flags & (NodeInfo::IID | NodeInfo::VERIFY)) && !IsNull((n - 1)->current) &&
         board.state.moveCount <= kNullMaxMoveCount &&
         nonPawnMen(board.getMaterial(board.Side())) - 1 >= nullMoveMinPieces(n->depth);
}

bool Search::nullMoveEnds(NodeInfo* n, int& value) {
  const int ply = n->ply;
  const int alpha = n->alpha;
  const int beta = n->beta;
  const ColorType side = board.Side();
  // Tells the child that the last move was a pass: it then tries no null move itself and sees no
  // recapture.
  n->current = NullMove;
  const BoardState saved = board.state;
  board.DoNull();
  // Computed after DoNull, so board.Side() is now the opponent, whose men the depth rule counts.
  const int nullDepth =
      nullMoveDepth(n->depth, root->nullMoveReduction, nonPawnMen(board.getMaterial(board.Side())));
  value = nullDepth < 0 ? -quiesce(-beta, -alpha, ply + 1, 0)
                        : -search(-beta, -alpha, ply + 1, nullDepth, 0);
  board.UndoMove(NullMove, saved);
  if (terminated) {
    n->score = n->alpha;
    value = n->alpha;
    return true;
  }
  if (value >= beta) {
    // With little material passing may be best: verify the cutoff.
    if (nonPawnMen(board.getMaterial(side)) <= kNullVerifyMaxMen) {
      // The null move has been taken back, so the same side is to move and neither window nor
      // score changes sign. Searching at ply + 1 keeps this node's record intact, and VERIFY stops
      // another null move there.
      value = nullDepth < 0 ? quiesce(alpha, beta, ply + 1, 0)
                            : search(alpha, beta, ply + 1, nullDepth, NodeInfo::VERIFY);
      if (value == kIllegalScore) return true;
    }
    if (value >= beta) {
      ++pending_.nullCutoffs;
      return true;
    }
  }
  // Passing gets this side mated, so there is a threat. moveDecision then extends the moves of
  // this node.
  if (value <= -kMateThreshold) ++n->threatCount;
  return false;
}

// Finds a first move by searching the same record at a lower depth. With no table move, a node at
// depth 60 searches at 30 first, and that search may itself start with one at 6. Returns true when
// the shallow pass already settles the node.
bool Search::internalDeepening(NodeInfo* n, int a0, Move& hashMove, int& value) {
  const int depth = n->depth;
  n->flags |= NodeInfo::IID;
  n->movesTried = 0;
  n->depth = iidDepth(depth);
  value = search();
  n->flags &= ~NodeInfo::IID;
  n->movesTried = 0;
  n->cutoff = 0;
  n->depth = depth;
  // The shallow pass has raised score and alpha. Both go back to the entry values, or the
  // full-depth pass would start with a window narrowed by shallow results.
  n->score = a0;
  n->alpha = a0;
  n->workerCount = 0;
  hashMove = n->best;
  NodeInfo* const child = n + 1;
  // The child's record still holds a line from the shallow pass, which must not be copied into the
  // principal variation.
  child->pv[n->ply + 1] = NullMove;
  child->pvLength = 0;
  if (value == kIllegalScore || (n->flags & NodeInfo::EXACT)) return true;
  if (terminated) {
    n->score = n->alpha;
    value = n->alpha;
    return true;
  }
  return false;
}

// Searches the moves in order until a cutoff, a stop or the end of the list. Returns false only
// when a move captures the king, which makes this position illegal.
bool Search::searchMoves(NodeInfo* n, bool inCheck, Move hashMove) {
  RootSearch& top = *root;
  PendingCounters& stats = pending_;
  const int ply = n->ply;
  const int depth = n->depth;
  Move_Generator generator(board, &top.context, ply, hashMove);
  n->moveGenerator = &generator;
  const BoardState saved = board.state;
  // Work is shared only out of check and from a depth that depends on the material of the side to
  // move.
  const bool splitAllowed =
      searchOptions.ncpus > 1 && !inCheck &&
      depth >= controller->splitDepths[board.getMaterial(board.Side()).material_level()];
  bool firstMove = true;
  while (n->cutoff == 0 && !terminated) {
    const Move move = inCheck ? generator.NextEvasion() : generator.NextMove();
    if (IsNull(move)) break;
    if (HasFlag(move, Skip)) continue;
    // Capturing the king: the parent's move was illegal.
    if (Capture(move) == King) return false;
    ++pending_.generatedMoves;
    n->current = move;
    const int givesCheck = board.wouldCheck(move);
    int extension = moveDecision(n, n, inCheck, givesCheck, ply, depth, move, false);
    if (extension == kPruneMove) {
      // A pruned move leaves the node's score short of proof, so storeResult will not store it as
      // exact.
      ++n->prunedCount;
      continue;
    }
    board.DoMove(move);
    // Here the check shows only once the move is on the board. A move already extended or reduced
    // keeps its decision.
    if (givesCheck == CheckUnknown && extension == 0 && board.CheckStatus() == InCheck) {
      n->extensionFlags |= NodeInfo::CHECK;
      ++stats.checkExtensions;
      extension = lateCheckExtension(ply, top.iteration);
    }
    const int childDepth = depth + extension;
    // After a move has been tried, nextBeta is alpha + 1. With a window of 20 to 80, a later move
    // is searched at 20 to 21: a 35 lies inside the full window and is searched again at 20 to 80,
    // while a 15 is done.
    int value = searchChild(n->alpha, n->nextBeta, ply, childDepth);
    // An illegal move is not a move tried: it neither counts nor scores.
    if (value == -kIllegalScore) {
      board.UndoMove(move, saved);
      continue;
    }
    // The re-search ladder. A later move searched with a null window that
    // lands inside the full window gets the full window to learn its value
    // (an exact child result needs none); a reduced move that still fails
    // high is searched again at its full depth before it may cut off.
    if (!firstMove && n->alpha < value && value < n->beta &&
        !(nodeStack[ply + 1].flags & NodeInfo::EXACT) && !terminated)
      value = searchChild(n->alpha, n->beta, ply, childDepth);
    if ((n->extensionFlags & NodeInfo::REDUCED) && value >= n->beta)
      value = searchChild(n->alpha, n->beta, ply, depth);
    board.UndoMove(move, saved);
    // The score of an interrupted search is dropped before it can count as a move tried or become
    // the best move.
    if (terminated) break;
    n->movesDone[n->movesTried] = move;
    ++n->movesTried;
    firstMove = false;
    if (value > n->alpha) {
      n->best = move;
      if (update_move(board, n, n, move, value, ply, depth)) break;
    }
    // A mate score that no other move here can better ends the node even below beta. Raising
    // cutoff also ends the loop condition.
    if (isMateBound(value, ply)) {
      ++n->cutoff;
      break;
    }
    n->nextBeta = n->alpha + 1;
    if (splitAllowed && maybe_split(board, n, ply, depth)) {
      // The workers take their moves from the generator on this frame: they
      // must all have left before it goes.
      maybe_wait(n);
      break;
    }
  }
  return true;
}

// Turns the state left by the move loop into the node's score. The stop test comes before the
// store, so a half-searched node does not enter the table.
int Search::endOfNode(NodeInfo* n, int a0, int repetitions, Move hashMove, bool inCheck) {
  if (n->score >= n->beta) n->pvLength = 0;
  if (terminated) {
    n->score = n->alpha;
    return n->score;
  }
  if (n->movesTried == 0 && n->prunedCount == 0) {
    if (inCheck) {
      // The ply is added so that a later mate scores better for the side being mated than an
      // earlier one.
      n->score = n->ply - kMateScore;
      n->pvLength = 0;
      n->flags |= NodeInfo::EXACT;
      return n->score;
    }
    n->score = draw_score(board);
    return exactResult(n, n->score);
  }
  if (n->movesTried > 0 && n->alpha != a0)
    root->update_history(n, n->best, n->cutoff, n->depth, board.Side());
  if (controller->hashTableEnabled) storeResult(n, a0, repetitions, hashMove, inCheck);
  return n->score;
}

// Sorts the score by the entry window. With a0 20 and beta 80, a score of 20 is an upper bound, 50
// is exact and 80 is a lower bound. An upper bound proves no best move, so the table move is kept
// for ordering.
void Search::storeResult(NodeInfo* n, int a0, int repetitions, Move hashMove, bool inCheck) {
  const int ply = n->ply;
  if (IsNull(n->best)) n->best = hashMove;
  const int score = n->score;
  int stored = score;
  int type = HashLowerBound;
  if (score <= a0) {
    type = HashUpperBound;
    n->best = hashMove;
  } else if (score < n->beta) {
    stored = valueToTable(score, ply);
    // The conversion for the table may carry the score down to a0 or below, and it then counts as
    // an upper bound.
    if (stored <= a0) {
      type = HashUpperBound;
      n->best = hashMove;
    } else {
      // Pruned moves were never searched, so the score is not proven; the entry is then stored as
      // NoHashValue.
      type = n->prunedCount == 0 ? HashExact : NoHashValue;
    }
  }
  const Hash_Entry entry(board.HashCode(repetitions), n->depth, controller->hashAge, type, inCheck,
                         stored, n->beta > a0 + 1, n->best);
  storeHash(entry, *root->stats);
}

// True when the move takes back on the square of the previous capture and the two pieces taken
// differ by at most 8 in value. Taking a pawn does not count, nor does a side to move with a
// material level below 7.
bool Search::isRecapture(const NodeInfo* fwd, Move move) {
  const int captured = Capture(move);
  if (captured == Empty || captured == Pawn) return false;
  const Move previous = (fwd - 1)->current;
  if (IsNull(previous) || Capture(previous) == Empty || DestSquare(previous) != DestSquare(move))
    return false;
  if (std::abs(PieceValue(captured) - PieceValue(Capture(previous))) > kRecaptureMaxDifference)
    return false;
  return board.getMaterial(board.Side()).material_level() >= kRecaptureMinLevel;
}

// True only when the move itself makes the pawn passed: enemy pawns stood in its way from the
// start square and none do from the destination. A pawn already passed gives false.
bool Search::makesPassedPawn(Move move) {
  const Bitmap* masks = board.Side() == White ? evaltables::passedMaskW : evaltables::passedMaskB;
  const Bitmap enemyPawns = board.PawnBits(board.OppositeSide());
  return (enemyPawns & masks[StartSquare(move)]) != 0 &&
         (enemyPawns & masks[DestSquare(move)]) == 0;
}

// Decides before the move is made, returning an extension, 0, kReduction or kPruneMove. fwd is the
// record of the thread that searches the move and shared holds the node's common values; at an
// ordinary node both are the same, at a split point they differ.
int Search::moveDecision(NodeInfo* fwd, NodeInfo* shared, bool inCheck, int givesCheck, int ply,
                         int depth, Move move, bool fullEval) {
  const SearchOptions& opts = searchOptions;
  PendingCounters& stats = pending_;
  const ColorType side = board.Side();
  int extension = 0;
  if (opts.forced_extension && HasFlag(move, Forced)) {
    fwd->extensionFlags = NodeInfo::FORCED;
    extension = kFullExtension;
    ++stats.forcedExtensions;
  } else if (opts.check_extension && givesCheck == InCheck) {
    fwd->extensionFlags = NodeInfo::CHECK;
    extension = kFullExtension;
    ++stats.checkExtensions;
  } else {
    fwd->extensionFlags = 0;
    if (opts.pawn_extension && PieceMoved(move) == Pawn &&
        Rank(DestSquare(move), side) == kPawnPushRank) {
      fwd->extensionFlags = NodeInfo::PAWN;
      extension = kFullExtension;
      ++stats.pawnExtensions;
    } else if (opts.recapture_extension && isRecapture(fwd, move)) {
      fwd->extensionFlags |= NodeInfo::RECAPTURE;
      extension = kRecaptureExtension;
      ++stats.recaptureExtensions;
    }
  }
  // The threat extension adds to any other one, and limitExtension then caps the sum.
  if (opts.threat_extension && shared->threatCount != 0) {
    fwd->extensionFlags |= NodeInfo::THREAT;
    extension += kThreatExtension;
    ++stats.threatExtensions;
  }
  // An extended move leaves here, so it is neither reduced nor pruned.
  if (extension != 0) return limitExtension(extension, ply, root->iteration);

  if (inCheck || givesCheck == InCheck) return 0;
  if (depth > kReductionMinDepth) {
    if (!opts.late_move_reductions || !HasFlag(move, LowHistory)) return 0;
    // Pawns reaching the sixth rank, seen from their own side, and pawns becoming passed keep
    // their full depth.
    if (PieceMoved(move) == Pawn &&
        (Rank(DestSquare(move), side) >= kNoReduceRank || makesPassedPawn(move)))
      return 0;
    fwd->extensionFlags |= NodeInfo::REDUCED;
    return kReduction;
  }
  // The first move is never pruned, so the node has at least one searched score to return.
  if (shared->movesTried == 0) return 0;
  int staticEval = shared->staticEval;
  if (staticEval == kNoScore) {
    staticEval = fullEval ? ::evalu8(board, *this)
                          : material_score(board) +
                                positional_score(board, *this, -kMateScore, kMateScore, nullptr);
    // Kept for the later moves of the node, which need the same evaluation of the position before
    // the move.
    shared->staticEval = staticEval;
  }
  // Drops a move that cannot reach alpha even with a margin. At depth 24 with alpha 200 and a
  // static score of 60, a quiet move gives 60 + 0 + 112 = 172 and is pruned; at depth 36 the
  // margin of 320 gives 380 and it is searched.
  if (staticEval + captureGain(move) + futilityMargin(depth) < shared->alpha) {
    ++stats.futilityPrunes;
    return kPruneMove;
  }
  return 0;
}

// The entry for moves taken from a split point: threat count, static score and alpha come from the
// split node, while the extension flags go to the worker's own record.
int Search::calc_extensions(const Board&, NodeInfo* fwd, NodeInfo* splitNode, int givesCheck,
                            int ply, int depth, Move& move) {
  const int decision = moveDecision(fwd, splitNode, board.CheckStatus() == InCheck, givesCheck, ply,
                                    depth, move, true);
  // Few moves come from split points: their counts reach the statistics at
  // once.
  flushCounters();
  return decision;
}

// Records a move that beat alpha and returns 1 on a cutoff. The position must be the one before
// the move, since its side to move picks the history table. At a split point, target is the shared
// node and fwd the worker's record, whose child holds the line.
int Search::update_move(const Board& position, NodeInfo* target, NodeInfo* fwd, Move move,
                        int value, int ply, int) {
  target->score = value;
  target->best = move;
  if (isQuiet(move)) {
    SearchContext& context = root->context;
    if (fwd->score >= target->beta) context.set_killer(move, ply);
    context.add_success(position.Side(), StartSquare(move), DestSquare(move));
  }
  if (value >= target->beta) {
    ++target->cutoff;
    return 1;
  }
  target->alpha = value;
  update_pv(position, target, fwd + 1, move, ply);
  return 0;
}

void Search::update_pv(const Board& position, Move move, int ply) {
  update_pv(position, node, node + 1, move, ply);
}

// Lines are indexed by ply from the root, so the child's moves keep their places and only this
// ply's move is new. The length is limited so that the copy ends at index kMaxPly - 1 at the
// latest.
void Search::update_pv(const Board&, NodeInfo* target, NodeInfo* line, Move move, int ply) {
  target->pv[ply] = move;
  const int length = std::min(line->pvLength, kMaxPly - 1 - ply);
  std::copy(line->pv + ply + 1, line->pv + ply + 1 + length, target->pv + ply + 1);
  target->pvLength = length + 1;
}

// Here depth starts at 0 and falls by one per ply; it only decides whether quiet checks are still
// tried. Draw and check tests pick between the two kinds of node.
int Search::quiesce(int alpha, int beta, int ply, int depth) {
  assert(alpha < beta);
  assert(ply > 0 && ply < kMaxPly);
  assert(depth <= 0);
  // The node reads its evaluation cache entry after the draw and check tests.
  prefetchEntry(caches_->evalEntry(board.HashCode()));
  NodeInfo* const caller = node;
  NodeInfo* const n = node = &nodeStack[ply];
  n->open(alpha, beta, ply);
  n->flags = 0;
  n->best = NullMove;
  ++pending_.nodes;
  ++pending_.qnodes;
  // These nodes bring the next time check closer but do not run it; that is left to countNode.
  if (++pending_.batch >= kCounterBatch) flushCounters();
  ++callDepth_;
  int value;
  int repetitions = 0;
  if (ply >= kMaxPly - 1) {
    value = evalu8(board, alpha, beta, ply);
  } else if (is_draw(board, repetitions, ply)) {
    n->flags |= NodeInfo::EXACT;
    value = draw_score(board);
  } else if (board.CheckStatus((n - 1)->current) != InCheck) {
    value = qsearch_no_check(ply, depth);
  } else if (canTakeKing()) {
    value = kIllegalScore;
  } else {
    value = qsearch_check(ply, depth);
  }
  node = caller;
  if (--callDepth_ == 0) flushCounters();
  return value;
}

// Plays one move, searches it and takes it back. Stop means a cutoff or a mate score that cannot
// be bettered; the result itself is left in n->score and n->best.
Search::QuietResult Search::quiescenceMove(NodeInfo* n, Move move, int ply, int depth,
                                           const BoardState& saved) {
  n->current = move;
  board.DoMove(move);
  const int value = -quiesce(-n->beta, -n->alpha, ply + 1, depth - 1);
  board.UndoMove(move, saved);
  if (value == -kIllegalScore) return QuietResult::Illegal;
  if (value > n->alpha) {
    n->score = value;
    n->best = move;
    if (value >= n->beta) return QuietResult::Stop;
    n->alpha = value;
    // The line is taken now, while the child's record still holds it.
    update_pv(board, move, ply);
    if (isMateBound(value, ply)) return QuietResult::Stop;
  }
  return QuietResult::Searched;
}

// Called after the children were searched, so the slot may by now belong to another position. That
// is why the hash is compared again.
void Search::rememberMove(EvalCacheEntry* entry, Move move, bool clearScore) {
  const uint64_t hash = board.HashCode();
  // A score left by another position in this slot must not pass for ours.
  if (clearScore || entry->hash != hash) entry->score = kNoScore;
  entry->hash = hash;
  entry->move = move;
}

// With no material level on either side a bitbase may know the result; kNoScore means it does not,
// and the normal evaluation follows.
int Search::standPatScore(NodeInfo* n, int material, EvalCacheEntry* entry) {
  if (board.getMaterial(White).material_level() == 0 &&
      board.getMaterial(Black).material_level() == 0) {
    const int bitbase = tryBitbase(board);
    if (bitbase != kNoScore) return bitbase;
  }
  // The window shifted by the material lets the evaluation stop early on
  // its positional part alone.
  return material + positional_score(board, *this, n->alpha - material, n->beta - material, entry);
}

// Repeats the pruning of order_captures once alpha has risen. With alpha 150, a stand pat of 20
// and a gain of 40, 20 + 40 + 80 = 140 falls short and the capture is dropped. Captures that do
// not clearly win material by piece values are also tested with the exchange estimate.
bool Search::delayedDeltaPrune(const NodeInfo* n, Move move, int standPat) {
  const int gain = captureGain(move);
  if (standPat + gain + kDeltaMargin < n->alpha) return true;
  return Capture(move) != Empty && gain - PieceValue(PieceMoved(move)) <= kSeeDeltaMaxGain &&
         standPat + attack_estimate(board, move) + kDeltaMargin < n->alpha;
}

Search::QuietResult Search::quiescenceCaptures(NodeInfo* n, const QuiescenceFrame& frame) {
  Move_Generator generator(board, &root->context, n->ply, NullMove);
  int count = generator.GenerateCaptures(n->movesDone);
  pending_.generatedMoves += count;
  count = order_captures(board, n->movesDone, count, n->alpha, frame.standPat);
  for (int i = 0; i < count; ++i) {
    const Move move = n->movesDone[i];
    if (MovesEqual(move, frame.remembered)) continue;
    if (Capture(move) == King) {
      // Remembering the king capture lets the next visit report the illegal position at once.
      rememberMove(frame.entry, move, false);
      return QuietResult::KingCapture;
    }
    // The list was filtered against the alpha of the stand pat.
    if (n->alpha > frame.a0 && delayedDeltaPrune(n, move, frame.standPat)) continue;
    if (quiescenceMove(n, move, n->ply, frame.depth, frame.saved) == QuietResult::Stop)
      return QuietResult::Stop;
  }
  return QuietResult::Searched;
}

Search::QuietResult Search::quiescenceChecks(NodeInfo* n, const QuiescenceFrame& frame) {
  Move_Generator generator(board, &root->context, n->ply, NullMove);
  const int count = generator.GenerateChecks(n->movesDone);
  for (int i = 0; i < count; ++i) {
    if (MovesEqual(n->movesDone[i], frame.remembered)) continue;
    if (quiescenceMove(n, n->movesDone[i], n->ply, frame.depth, frame.saved) == QuietResult::Stop)
      return QuietResult::Stop;
  }
  return QuietResult::Searched;
}

// Searches a quiet position by standing pat, then the remembered move, then captures and perhaps
// checks. Each early return tests for a king capture first, as no move has been generated yet that
// could reveal one.
int Search::qsearch_no_check(int ply, int depth) {
  NodeInfo* const n = node;
  const int material = material_score(board);
  // Material this far above beta makes the positional evaluation unnecessary: with beta 50,
  // anything above 370 returns at once.
  if (material > n->beta + kMaterialCutoffMargin) return canTakeKing() ? kIllegalScore : material;

  EvalCacheEntry* const entry = caches_->evalEntry(board.HashCode());
  const int standPat = standPatScore(n, material, entry);
  if (standPat > n->alpha) {
    if (standPat >= n->beta) return canTakeKing() ? kIllegalScore : standPat;
    n->alpha = standPat;
  }
  n->score = n->alpha;
  // Built after the stand pat, so a0 includes it, and alpha above a0 means that a move has
  // improved the score. The remembered move counts only if the slot's hash is this position's.
  const QuiescenceFrame frame{entry,       entry->hash == board.HashCode() ? entry->move : NullMove,
                              board.state, standPat,
                              n->alpha,    depth};

  QuietResult result = QuietResult::Searched;
  if (!IsNull(frame.remembered)) {
    if (Capture(frame.remembered) == King) return kIllegalScore;
    result = quiescenceMove(n, frame.remembered, ply, depth, frame.saved);
  }
  if (result != QuietResult::Stop) result = quiescenceCaptures(n, frame);
  if (result == QuietResult::KingCapture) return kIllegalScore;
  // Quiet checks are a last try when no move has raised alpha. With checks_in_qsearch at 1 they
  // are tried at depth 0 only, with 2 also at depth -1, and with 0 not at all.
  if (result != QuietResult::Stop && n->alpha == frame.a0 &&
      board.getMaterial(board.Side()).material_level() > kQuiesceCheckMinLevel &&
      depth >= 1 - searchOptions.checks_in_qsearch)
    quiescenceChecks(n, frame);
  if (!IsNull(n->best)) rememberMove(entry, n->best, false);
  return n->score;
}

// In check there is no stand pat, since the side to move may have no good reply; the evasions are
// searched instead.
int Search::qsearch_check(int ply, int depth) {
  NodeInfo* const n = node;
  const int a0 = n->alpha;
  EvalCacheEntry* const entry = caches_->evalEntry(board.HashCode());
  const Move remembered = entry->hash == board.HashCode() ? entry->move : NullMove;
  const BoardState saved = board.state;
  n->movesTried = 0;
  Move_Generator generator(board, &root->context, ply, remembered);
  for (Move move = generator.NextEvasion(); !IsNull(move); move = generator.NextEvasion()) {
    if (HasFlag(move, Skip)) continue;
    if (Capture(move) == King) return kIllegalScore;
    // Once an evasion has raised alpha, other quiet ones are skipped unless forced. That evasion
    // was counted in movesTried, so skipping cannot make the node look like mate.
    if (n->alpha > a0 && isQuiet(move) && !HasFlag(move, Forced)) continue;
    const QuietResult result = quiescenceMove(n, move, ply, depth, saved);
    // Illegal evasions do not count, so a total of zero below means checkmate.
    if (result != QuietResult::Illegal) ++n->movesTried;
    if (result == QuietResult::Stop) break;
  }
  // No evaluation is made in check, so any score in the slot is cleared along with storing the
  // move.
  if (!IsNull(n->best)) rememberMove(entry, n->best, true);
  if (n->score >= n->beta) return n->score;
  if (n->movesTried == 0) {
    n->flags |= NodeInfo::EXACT;
    return ply - kMateScore;
  }
  return n->score;
}
