#pragma once
// The search objects. One Search per search thread holds the thread's working
// board, its stack of 64 node records (NodeInfo, one per ply), its three split
// points and its evaluation caches, and runs the node search and the
// quiescence search on them. The RootSearch (search/rootsearch.h) is a Search
// with the state of the whole search added; the thread pool
// (search/threadp.h) gives each worker thread a plain Search and defines the
// split-point methods declared here.

#include <atomic>
#include <memory>
#include <mutex>

#include "board/board.h"
#include "board/history.h"
#include "board/tovrset.h"
#include "platform/memory.h"
#include "search/hash.h"
#include "search/relaxed.h"
#include "search/searchoptions.h"

struct EvalCacheEntry;
class Move_Generator;
class RootSearch;
class ScoringCaches;
class SearchController;
class ThreadInfo;
struct split_t;

// The killers of the move ordering cover every ply the search reaches.
constexpr int kMaxPly = SearchContext::MaxPly;
constexpr int kMaxSplitPoints = 3;
constexpr int kMaxSplitWorkers = 32;

// Returned by a node whose side to move can capture the opposing king.
constexpr int kIllegalScore = 11000;
// Nothing scores above a mate in one from the ply: a node whose move reaches
// it is done.
inline bool isMateBound(int value, int ply) { return value >= kMateScore - 1 - ply; }
// The per-move decision's verdict for a move that futility pruning passes over.
constexpr int kPruneMove = kNoScore;

// Depths and extensions, in twelfths of a ply.
constexpr int kPly = 12;
constexpr int kFullExtension = 12;
constexpr int kRecaptureExtension = 9;
constexpr int kThreatExtension = 6;
constexpr int kReduction = -12;

// The node record of one ply. Fields the split protocol shares between
// threads without the node lock are Relaxed. Each record starts a cache
// line: the workers of a split node write its record while its owner works
// on the next one.
struct alignas(platform::kCacheLine) NodeInfo {
  // Node flags.
  static constexpr int IID = 1;
  static constexpr int VERIFY = 2;
  static constexpr int EXACT = 4;
  // Extension flags of the current move.
  static constexpr int RECAPTURE = 1;
  static constexpr int CHECK = 2;
  static constexpr int PAWN = 4;
  static constexpr int FORCED = 16;
  static constexpr int REDUCED = 64;
  static constexpr int THREAT = 128;

  // A split point with at least one worker (defined with the thread pool).
  int hasSplit() const;

  // Enters the record for a search of the window (a, b) at the ply: nothing
  // above a yet, and no line. A child that returns without a line of its own
  // must not hand its parent the line of an earlier node at this ply.
  void open(int a, int b, int atPly) {
    score = a;
    alpha = a;
    beta = b;
    nextBeta = b;
    pvLength = 0;
    ply = atPly;
  }

  Relaxed<int> score = 0;
  Relaxed<int> alpha = 0;
  int beta = 0;
  int nextBeta = 0;
  Relaxed<int> cutoff = 0;
  Relaxed<int> movesTried = 0;
  int flags = 0;
  Relaxed<int> threatCount = 0;
  Move best = NullMove;
  Move current = NullMove;
  int extensionFlags = 0;
  Move pv[kMaxPly];
  int pvLength = 0;
  Move movesDone[MaxMoves];
  Relaxed<int> staticEval = kNoScore;
  Relaxed<int> prunedCount = 0;
  int ply = 0;
  int depth = 0;
  Move_Generator* moveGenerator = nullptr;
  NodeInfo* splitNode = nullptr;
  split_t* splitPoint = nullptr;
  Relaxed<int> workerCount = 0;
};

// A node whose remaining moves are shared with worker threads. Each starts a
// cache line, so its node lock shares none with a neighbour.
struct alignas(platform::kCacheLine) split_t {
  TovrelSet<ThreadInfo*, kMaxSplitWorkers> workers;
  Move moves[MaxMoves];
  int ply = 0;
  int depth = 0;
  std::mutex nodeLock;
  // The size of workers, for the master to poll without the lock.
  std::atomic<int> active{0};
};

// The node lock of a split node; only valid while the node has a split point.
inline void lock(NodeInfo* node) { node->splitPoint->nodeLock.lock(); }
inline void unlock(NodeInfo* node) { node->splitPoint->nodeLock.unlock(); }
// Number of workers the split protocol added to the node; 0: never split.
inline int wasSplit(const NodeInfo* node) { return node->workerCount; }

// Rules of the node search in numbers, shared by the node loop, the split
// points and the tests.
namespace search_rules {

// Last ply at which an extension counts in full at this iteration.
int fullExtensionPlyLimit(int iteration);
// An extension halved beyond the full-extension limit, then capped at a ply.
int limitExtension(int extension, int ply, int iteration);
// The late check extension of en passant, promotion and castling.
int lateCheckExtension(int ply, int iteration);
// Remaining depth of the null-move search (may be negative: quiescence).
int nullMoveDepth(int depth, int reduction, int opponentNonPawnMen);
// Pieces besides king and pawns needed before passing at this depth.
int nullMoveMinPieces(int depth);
// Depth of the internal iterative deepening search.
int iidDepth(int depth);
// Margin of the futility test; only depths up to three plies prune.
int futilityMargin(int depth);
// Deepest ply probed in the tablebases at this iteration.
int tablebasePlyLimit(int iteration);
// Value of a draw for the side to move.
int drawValue(int ratingDiff, int contempt, bool rootSideToMove);

}  // namespace search_rules

class Search {
 public:
  explicit Search(SearchController* controller);
  virtual ~Search();
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  ScoringCaches& scoringCaches() { return *caches_; }
  // False when the evaluation caches could not be allocated: such a search
  // must not run (the failure was reported on standard error).
  bool ready() const;
  NodeInfo* getNode() const { return node; }
  void clearHashTables();

  // Node search: enters the record of ply, runs the body, leaves the record.
  int search(int alpha, int beta, int ply, int depth, int flags);
  // The body, on the current record (internal deepening runs it again).
  int search();
  // Quiescence search: enters the record of ply and dispatches on check.
  int quiesce(int alpha, int beta, int ply, int depth);
  int qsearch_check(int ply, int depth);
  int qsearch_no_check(int ply, int depth);

  int is_draw(const Board& position, int& repetitions, int ply);
  int evalu8(const Board& position, int alpha, int beta, int ply);
  int draw_score(const Board& position) const;

  // The per-move decision for a move taken from a split point.
  int calc_extensions(const Board& position, NodeInfo* fwd, NodeInfo* splitNode, int givesCheck,
                      int ply, int depth, Move& move);
  int update_move(const Board& position, NodeInfo* target, NodeInfo* fwd, Move move, int value,
                  int ply, int depth);
  void update_pv(const Board& position, Move move, int ply);
  void update_pv(const Board& position, NodeInfo* target, NodeInfo* fwd, Move move, int ply);
  Move getBest() const;

  // A root move that raised alpha: takes it as best, with its killer and
  // line; 1 on a fail high. Defined with the root search.
  int update_root_move(const Board& position, NodeInfo* rootNode, NodeInfo* fwd, Move move,
                       int value);

  // Defined with the thread pool.
  int maybe_split(const Board& position, NodeInfo* splitNode, int ply, int depth);
  split_t* split(NodeInfo* splitNode, ThreadInfo* worker, int ply, int depth);
  void init(const Board& position, Search* masterSearch, NodeInfo* splitNode, ThreadInfo* worker,
            int ply, int depth);
  void idle_loop(NodeInfo* splitNode);
  void searchSMP(ThreadInfo* worker);
  int join(NodeInfo* splitNode, ThreadInfo* worker);
  void maybe_wait(NodeInfo* splitNode);
  void waitForThreadCompletion(NodeInfo* splitNode);
  void stopAllThreads();
  void stopAllThreads(NodeInfo* splitNode);

 private:
  // Outcome of one move, or of a list of moves, of a quiescence node.
  enum class QuietResult { Illegal, Searched, Stop, KingCapture };
  // What the move lists of a quiescence node share.
  struct QuiescenceFrame {
    EvalCacheEntry* entry;
    Move remembered;
    BoardState saved;
    int standPat;
    int a0;
    int depth;
  };

  // The counters of the root's statistics and of the time check that the
  // node search moves at every node or move, kept per thread and added to
  // the shared ones in batches, so that the threads do not write the same
  // cache lines all the time. Everything is added when the outermost node
  // search of this object returns.
  struct PendingCounters {
    uint64_t nodes = 0;
    uint64_t qnodes = 0;
    uint64_t generatedMoves = 0;
    uint64_t hashSearches = 0;
    uint64_t hashHits = 0;
    uint64_t futilityPrunes = 0;
    uint64_t nullCutoffs = 0;
    uint64_t checkExtensions = 0;
    uint64_t recaptureExtensions = 0;
    uint64_t threatExtensions = 0;
    uint64_t pawnExtensions = 0;
    uint64_t forcedExtensions = 0;
    int batch = 0;
  };
  static constexpr int kCounterBatch = 256;

  std::unique_ptr<ScoringCaches> caches_;
  PendingCounters pending_;
  int callDepth_ = 0;

 public:
  Search* master = nullptr;
  SearchController* controller = nullptr;
  // The controller's options, read at every node.
  const SearchOptions& searchOptions;
  RootSearch* root = nullptr;
  Board board;
  ThreadInfo* thread = nullptr;
  // Set when this search must stop at once; set by other threads too.
  Relaxed<int> terminated = 0;
  NodeInfo* node = nullptr;
  NodeInfo nodeStack[kMaxPly];
  std::mutex splitLock;
  split_t splitStack[kMaxSplitPoints];
  split_t* splitTop = nullptr;

 protected:
  // The value of a move at ply for the window (alpha, beta): the child's node
  // search, or its quiescence search below a ply of depth.
  int searchChild(int alpha, int beta, int ply, int depth) {
    if (depth < kPly) return -quiesce(-beta, -alpha, ply + 1, 0);
    return -search(-beta, -alpha, ply + 1, depth - kPly, 0);
  }

 private:
  bool canTakeKing();
  bool inTablebaseRange(int ply) const;
  // inCheck: the side to move at the node is in check.
  int moveDecision(NodeInfo* fwd, NodeInfo* shared, bool inCheck, int givesCheck, int ply,
                   int depth, Move move, bool fullEval);
  bool isRecapture(const NodeInfo* fwd, Move move);
  bool makesPassedPawn(Move move);
  // Steps of the node body; the bool ones return true when the node ends
  // there with value.
  void countNode(int ply);
  void flushCounters();
  int exactResult(NodeInfo* n, int value);
  bool probeTable(NodeInfo* n, int repetitions, bool tablebaseRange, Move& hashMove, int& value);
  bool probeTablebase(NodeInfo* n, int repetitions, int& value);
  bool nullMoveAllowed(const NodeInfo* n) const;
  bool nullMoveEnds(NodeInfo* n, int& value);
  bool internalDeepening(NodeInfo* n, int a0, Move& hashMove, int& value);
  // The move loop; false when a move captures the king (illegal position).
  bool searchMoves(NodeInfo* n, bool inCheck, Move hashMove);
  int endOfNode(NodeInfo* n, int a0, int repetitions, Move hashMove, bool inCheck);
  void storeResult(NodeInfo* n, int a0, int repetitions, Move hashMove, bool inCheck);
  int standPatScore(NodeInfo* n, int material, EvalCacheEntry* entry);
  bool delayedDeltaPrune(const NodeInfo* n, Move move, int standPat);
  QuietResult quiescenceCaptures(NodeInfo* n, const QuiescenceFrame& frame);
  QuietResult quiescenceChecks(NodeInfo* n, const QuiescenceFrame& frame);
  QuietResult quiescenceMove(NodeInfo* n, Move move, int ply, int depth, const BoardState& saved);
  void rememberMove(EvalCacheEntry* entry, Move move, bool clearScore);
};

// The static evaluation with the caches of a search thread.
int positional_score(const Board& board, Search& search, int alpha, int beta,
                     EvalCacheEntry* entry);
int evalu8(const Board& board, Search& search);
