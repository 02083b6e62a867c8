/*
 * Runs the search at the root position by iterative deepening. findBestMove() takes the limits,
 * builds the root moves and calls iterate(), which deepens one ply at a time and, within an
 * iteration, searches one line after another through search_line(). That method repeats
 * ply0_search() with a wider window until the score fits, copies the result into the caller's
 * Statistics and then asks stop_tests() and final_stops() whether to go on. terminated, timeUp and
 * stopFlag are the shared stop signals, and terminate_now() sets all three. init() must run before
 * findBestMove(), because it places the board, clears stopFlag and timeUp and starts the clock.
 */
#include "search/rootsearch.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "board/notation.h"
#include "board/rootmove.h"
#include "eval/draw.h"
#include "eval/evalcache.h"
#include "eval/material.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/calctime.h"
#include "search/hash.h"
#include "search/searchc.h"
#include "search/threadp.h"
#include "tablebases/tbprobe.h"

namespace root_rules {

// Without a score yet (kNoScore) a narrow window would only return its own
// bound, a mate score that the first thinking line would show: search it open.
Window::Window(int around)
    : alpha(std::max(around - AspirationWidth, -kMateScore)),
      beta(around == -kMateScore ? kMateScore : std::min(around + AspirationWidth, kMateScore)) {}

// Returns true when the pass must be searched again. A first fail low searches only the part below
// the old alpha; a fail high opens the top. A fail low after a fail high means the two passes
// disagree, so the whole range is opened. A bound already at the mate score cannot be widened,
// which ends the repetition: with the full window both tests are false.
bool Window::widen(int value) {
  if (value >= beta && beta < kMateScore) {
    beta = kMateScore;
    // Alpha is capped so that a very high score still leaves room between alpha and the mate
    // score.
    alpha = std::min(value, HighestFailHighAlpha);
    ++failHighs;
    failLows = 0;
    return true;
  }
  if (value <= alpha && alpha > -kMateScore) {
    if (failHighs == 0) {
      // The score is known to be at most the old alpha, so that becomes the new beta. A window of
      // 20 to 60 that returns 15 is searched again from -kMateScore to 20.
      beta = alpha;
      alpha = -kMateScore;
      ++failLows;
    } else {
      alpha = -kMateScore;
      beta = kMateScore;
      failHighs = failLows = 0;
    }
    return true;
  }
  return false;
}

// A score equal to PAWN_VALUE gives 100. The integer division rounds toward zero, for negative
// scores too.
int hundredths(int score) { return score * 100 / PAWN_VALUE; }

// Resigns on a near mate or on a score at or below the threshold. The exact value -kMateScore does
// not count as a near mate, since it is the score of a root that is already mated. A mate score
// between the two limits, a loss still some way off, does not resign either.
bool resigns(int displayValue, int threshold) {
  if (displayValue <= MatedSoonScore && displayValue != -kMateScore) return true;
  return displayValue > -kMateThreshold && hundredths(displayValue) <= threshold;
}

// Scales the interval with the measured speed, nodes per centisecond, so that checks stay about
// equally far apart in time on fast and slow machines. elapsed is a divisor and must not be zero;
// stop_tests() calls this only above IntervalAfter.
int time_check_interval(bool background, uint64_t nodes, int64_t elapsed) {
  const uint64_t scale = background ? BackgroundIntervalScale : ForegroundIntervalScale;
  return static_cast<int>(scale * nodes / (IntervalDivisor * static_cast<uint64_t>(elapsed)));
}

// Extra time is granted when more than half the target is used and the score, still inside the
// moderate range, has fallen by more than ExtensionScoreDrop since the previous move. With a
// target of 1000 nothing happens before 501 centiseconds.
bool extension_due(const ClockState& clock, int64_t extraTime) {
  return extraTime > 0 && clock.elapsed > clock.target / 2 && clock.value >= -ExtensionScoreRange &&
         clock.value <= ExtensionScoreRange &&
         clock.value < clock.previousScore - ExtensionScoreDrop;
}

// Lets an obvious recapture be played after a third of the target: with a target of 900, from 301
// centiseconds on. The candidate must still be the best move, the score must not have dropped
// much, and king moves are excluded.
bool easy_move_due(const ClockState& clock, int recapture, int iteration, bool bestIsCandidate,
                   Move candidate) {
  return recapture && iteration >= EasyMoveIteration && clock.target >= EasyMoveMinTarget &&
         clock.value > clock.previousScore - EasyMoveScoreDrop &&
         3 * clock.elapsed > clock.target && bestIsCandidate && PieceMoved(candidate) != King;
}

}  // namespace root_rules

namespace {

constexpr int IntervalAfter = 100;  // elapsed centiseconds before the interval adapts
// Compared with a strict less-than in final_stops(), so a tablebase hit ends the search with five
// men or fewer.
constexpr int MaxTablebaseStopMen = 6;
constexpr int TablebaseStopIteration = 3;
constexpr int NpsAfter = 30;  // elapsed centiseconds before "nps" is shown
constexpr int DrawRepetitions = 2;
constexpr int DrawMoveCount = 3;
// Counted in half-moves, like the board's moveCount: 100 of them are fifty moves by each side.
constexpr int FiftyMoves = 100;
// From 90 half-moves on, init() empties the hash table, so that scores stored when the fifty-move
// limit was further away are not reused close to it.
constexpr int HashClearMoveCount = 90;

std::string san_text(const Board& board, Move move) {
  char buffer[Notation::SanSize];
  Notation::Image(board, move, buffer);
  return buffer;
}

std::string uci_text(Move move) {
  char buffer[Notation::UciSize];
  Notation::UCIMoveImage(move, buffer);
  return buffer;
}

}  // namespace

// Registers itself with the controller and makes itself both root and master, the pointers through
// which shared root state such as the killer moves is reached.
RootSearch::RootSearch(SearchController* owner) : Search(owner) {
  owner->rootSearch = this;
  root = this;
  master = this;
  for (Move& move : excludedMoves) move = NullMove;
}

RootSearch::~RootSearch() = default;

// The clock starts here and not in findBestMove(), so time spent between the two calls counts
// against the target.
void RootSearch::init(const Board& position) {
  board = position;
  if (position.state.moveCount >= HashClearMoveCount) clearHash();
  timeControlState = 0;
  stopFlag = 0;
  timeUp = 0;
  startTime = platform::centiseconds();
}

// Turns the search into a timed one. startTime and plyLimit stay as they are, so the target is
// measured from init() and not from this call.
void RootSearch::set_time_limit(int64_t target, int64_t extra) {
  timeTarget = target;
  searchType = SearchController::TimedSearch;
  extraTime = extra;
}

int RootSearch::talk_level() const { return controller->get_talk_level(); }

void RootSearch::debug(const char* text) const {
  if (talk_level() == kTalkDebug) console::writeLine(text);
}

// Returns the move to play, or NullMove when the search is not ready, the root is drawn outside
// UCI, or there is no legal move. The statistics belong to the caller and are cleared in each
// case; the state field tells a draw, mate, stalemate or resignation apart.
Move RootSearch::findBestMove(int type, int64_t target, int64_t extra, int limit, int isBackground,
                              Statistics* statistics, int talk, const Move* excluded, int count) {
  nodeStack[0].best = NullMove;
  if (!ready()) {
    statistics->clear();
    return NullMove;
  }
  set_limits(type, target, extra, limit, isBackground, statistics, talk, excluded, count);
  rootBoard = board;
  rootSide = board.Side();
  // Under UCI the interface always expects a move, so a drawn root is searched.
  if (!controller->isUCI() && root_is_draw(board)) {
    stats->state = Draw;
    stats->value = draw_score(board);
  } else {
    // The generator lives only in this block, so the member pointer to it is reset before the
    // block ends.
    Root_Move_Generator generator(board, &context, rootMoves);
    use_root_moves(generator);
    iterate();
    rootMoveGenerator = nullptr;
  }
  stats->endOfGame = stats->state != NoState;
  // Runs after endOfGame is set, because a game that is already over is not resigned.
  apply_resign_rule();
  if (talk == kTalkStatus) print_statistics(*stats, evaluation_counters());
  return nodeStack[0].best;
}

// The order matters in one place: stats must point to the caller's record before it is cleared.
// The excluded moves are copied, so the caller's array is not needed afterwards.
void RootSearch::set_limits(int type, int64_t target, int64_t extra, int limit, int isBackground,
                            Statistics* statistics, int talk, const Move* excluded, int count) {
  controller->set_talk_level(talk);
  timeTarget = target;
  extraTime = extra;
  // A limit is a number of iterations while plyLimit is the last iteration's index: a limit of 6
  // gives 5, and iterations 0 to 5 run. Other search types replace the value in iterate().
  plyLimit = limit > 0 ? std::min(limit - 1, MaxIteration) : limit;
  searchType = type;
  callerExcludedCount = std::clamp(count, 0, MaxExcluded);
  excludedCount = callerExcludedCount;
  std::copy(excluded, excluded + excludedCount, excludedMoves);
  stats = statistics;
  rootState = NoState;
  stats->clear();
  background = isBackground;
  node = &nodeStack[0];
  clear_evaluation_counters();
  nullMoveReduction = searchOptions.null_depth_reduction * kPly;
}

// The move count is a cheap test made first: a position cannot repeat within so few reversible
// moves. The fifty-move rule is not tested here; line_ends_in_draw() covers it for the printed
// line.
bool RootSearch::root_is_draw(const Board& position) const {
  return (position.state.moveCount >= DrawMoveCount && position.rep_count() >= DrawRepetitions) ||
         material_draw(position);
}

// Publishes the generator for the search and picks the easy-move candidate, which is the first
// root move in the generator's order.
void RootSearch::use_root_moves(Root_Move_Generator& generator) {
  rootMoveGenerator = &generator;
  rootMoveCount = generator.moveCount();
  stats->rootMoves = rootMoveCount;
  stats->generatedMoves += rootMoveCount;
  easyMove = rootMoveCount > 0 ? rootMoves[0] : NullMove;
  easyRecapture = 0;
  const Move last = controller->last_game_move();
  if (rootMoveCount == 0 || IsNull(last)) return;
  // True when the last game move captured something and the candidate captures on the same square,
  // as when a piece takes on d5 and the first root move takes back there. DestSquare() is reached
  // only when a candidate exists.
  easyRecapture = Capture(last) != Empty && DestSquare(easyMove) == DestSquare(last) &&
                  Capture(easyMove) != Empty;
}

// Needs a depth of 2, that is two iterations, so that a first shallow score cannot give up the
// game. Under UCI the interface decides about resigning.
void RootSearch::apply_resign_rule() {
  if (controller->isUCI() || stats->endOfGame || !searchOptions.can_resign || stats->depth < 2) {
    return;
  }
  if (root_rules::resigns(stats->displayValue, searchOptions.resign_threshold)) {
    stats->state = Resigns;
    stats->endOfGame = 1;
  }
}

// Clears the counters of each thread that has a ready search, so that evaluation_counters() later
// sums this search alone. A thread without work, or whose search is not ready, is passed over in
// both methods.
void RootSearch::clear_evaluation_counters() {
  ThreadPool* pool = controller->getThreadPool();
  for (int i = 0; i < pool->count(); ++i) {
    Search* search = pool->thread(i)->work;
    if (search != nullptr && search->ready()) search->scoringCaches().counters.clear();
  }
}

ScoringCounters RootSearch::evaluation_counters() const {
  ScoringCounters sum;
  ThreadPool* pool = controller->getThreadPool();
  for (int i = 0; i < pool->count(); ++i) {
    Search* search = pool->thread(i)->work;
    if (search != nullptr && search->ready()) sum += search->scoringCaches().counters;
  }
  return sum;
}

// Deepens until the ply limit or a stop signal. The score of one pass is the centre of the next
// window; it starts at -kMateScore, which makes Window open the full range, unless a tablebase hit
// supplies a score.
void RootSearch::iterate() {
  Board position(rootBoard);
  timeCheckInterval = InitialTimeCheckInterval;
  terminated = 0;
  lastInfoTime = 0;
  nodeCounter = 0;
  int value = -kMateScore;
  int tablebaseHit = 0;
  probe_root_tablebase(position, value, tablebaseHit);
  // A static score stands in the statistics until the first pass ends, since the clock rules and
  // the output read it.
  stats->value = evalu8(position, -kMateScore, kMateScore, 0);
  stats->displayValue = stats->value;
  if (searchType != SearchController::FixedDepth) plyLimit = MaxIteration;
  nodeStack[0].best = NullMove;
  firstLineBest = NullMove;
  const int lines = line_count();
  for (iteration = 0; iteration <= plyLimit && !terminated && !timeUp; ++iteration) {
    // The best moves of the last iteration's lines are no longer excluded.
    excludedCount = controller->keepExcludedMoves ? callerExcludedCount : 0;
    for (int i = 0; i < lines; ++i) {
      if (!search_line(position, i, value, tablebaseHit)) break;
    }
  }
  // With several lines the later ones leave their own moves at the root; the
  // move to play and the result reported are the best line's.
  if (!IsNull(firstLineBest)) {
    nodeStack[0].best = firstLineBest;
    if (lines > 1) report_first_line();
  }
}

// Each line excludes the best moves of the lines before it, so there can be no more lines than
// root moves or places in the exclusion list: five requested lines with three legal moves give
// three.
int RootSearch::line_count() const {
  // Without a legal move one pass still finds the mate or the stalemate.
  return std::min({searchOptions.multipv_count, MaxExcluded, std::max(rootMoveCount, 1)});
}

// Changes value and tablebaseHit only when the probe succeeds, so a miss keeps the open first
// window.
void RootSearch::probe_root_tablebase(const Board& position, int& value, int& tablebaseHit) {
  const int men = position.getMaterial(White).men() + position.getMaterial(Black).men();
  if (!searchOptions.use_tablebases || men > tablebaseMen) return;
  ++stats->tbProbes;
  int score;
  if (!probe_tb(position, &score, 0)) return;
  value = score;
  tablebaseHit = 1;
  ++stats->tbHits;
  if (talk_level() == kTalkDebug) console::Line() << "(debug) tb hit, score=" << score;
}

// Searches one line until its score lies inside the window. Returns false when the remaining lines
// of this iteration should not be searched. value comes in as the window's centre and goes out as
// the score, which makes it the centre for the next line too.
bool RootSearch::search_line(const Board& position, int index, int& value, int tablebaseHit) {
  root_rules::Window window(value);
  // With several lines a GUI shows each line once per iteration, when its
  // score stands: the passes that are searched again are not reported.
  const bool reportEveryPass = line_count() < 2;
  int result = value;
  bool reported = false;
  int reportedResult = 0;
  Move reportedBest = NullMove;
  while (true) {
    if (talk_level() == kTalkDebug && background) {
      console::Line() << "(debug) " << iteration << ". move=" << move_image(nodeStack[0].best)
                      << " score=" << nodeStack[0].score;
    }
    // The bounds are copied because widen() changes the window before showStatus() is told how the
    // result compares with the bounds just searched.
    const int alpha = window.alpha;
    const int beta = window.beta;
    result = ply0_search(alpha, beta, iteration * kPly, excludedMoves, excludedCount, index);
    // A pass stopped before a root move raised its score found nothing: the
    // result of the last finished pass stands.
    if (terminated && nodeStack[0].alpha == alpha) return false;
    // A later line with no root move left to search has nothing to show.
    if (index > 0 && nodeStack[0].movesTried == 0) return false;
    update_stats(result, alpha, beta, index);
    if (stop_tests(position)) break;
    const Move best = nodeStack[0].best;
    // A terminated pass must not be repeated, so widen() is not even asked.
    const bool again = !terminated && window.widen(result);
    // Suppresses a second report when searching again gave the same score and move.
    const bool repeated = reported && result == reportedResult && MovesEqual(best, reportedBest);
    if ((reportEveryPass || !again) && !repeated) {
      showStatus(position, best, result <= alpha, result >= beta);
      reported = true;
      reportedResult = result;
      reportedBest = best;
    }
    if (!again) break;
  }
  value = result;
  if (searchOptions.multipv_count > 1 && excludedCount < MaxExcluded) {
    // Adds this line's move to the exclusions, so the next line has to find another one.
    excludedMoves[excludedCount++] = nodeStack[0].pv[0];
  }
  return !final_stops(position, value, tablebaseHit);
}

// Returns true only for mate or stalemate, where there is no move to show. The other stops set
// terminated and return false, so search_line() finishes its bookkeeping for the pass before
// leaving.
bool RootSearch::stop_tests(const Board& position) {
  // Reached with a drawn root only under UCI, where one iteration is enough to supply a move.
  if (iteration == 0 && root_is_draw(position)) {
    debug("(debug) draw, terminating");
    terminate_now();
  }
  // A forced move needs no long search, but three iterations give it a score. A score low enough
  // to resign keeps the search going, since the decision to resign still depends on it.
  if (rootMoveCount == 1 && iteration >= 2 &&
      !(searchOptions.can_resign &&
        root_rules::hundredths(stats->displayValue) <= searchOptions.resign_threshold)) {
    debug("(debug) single legal move, terminating");
    terminate_now();
  }
  if (!stopFlag && (rootState == Checkmate || rootState == Stalemate)) {
    if (talk_level() == kTalkDebug) {
      console::Line() << "(debug) terminating due to checkmate or statemate, state=" << rootState;
    }
    terminate_now();
    return true;
  }
  if (stats->elapsedTime > IntervalAfter) {
    timeCheckInterval =
        root_rules::time_check_interval(background, stats->nodes, stats->elapsedTime);
  }
  if (!terminated) {
    terminated = check_time(position, 0, 0, iteration);
    if (terminated) debug("(debug) time up");
    if (controller->terminateCallback != nullptr && controller->terminateCallback(*stats)) {
      debug("(debug) terminating due to program or user input");
      terminate_now();
    }
  }
  return false;
}

// Ends the deepening when more depth cannot change much: a tablebase score with a move to play, or
// a mate score within about twice the iteration's depth. At iteration 4 the limits are below 8 -
// kMateScore and from kMateScore - 9 upward.
bool RootSearch::final_stops(const Board& position, int value, int tablebaseHit) {
  const int men = position.getMaterial(White).men() + position.getMaterial(Black).men();
  if (tablebaseHit && iteration >= TablebaseStopIteration && men < MaxTablebaseStopMen &&
      nodeStack[0].pvLength > 0 && !IsNull(nodeStack[0].pv[0])) {
    debug("(debug) terminating, tablebase hit");
    terminate_now();
    return true;
  }
  if (value < 2 * iteration - kMateScore) {
    debug("(debug) terminating, low score");
    terminate_now();
    return true;
  }
  if (value >= kMateScore - 1 - 2 * iteration && iteration >= 2) {
    debug("(debug) terminating, high score");
    terminate_now();
    return true;
  }
  return false;
}

// Searches the root moves once with the given window. The best move of the previous pass goes
// first, since a good first move raises alpha early and makes the later narrow searches cheap.
int RootSearch::ply0_search(int alpha, int beta, int depth, const Move* excluded, int count,
                            int index) {
  ++nodeCounter;
  ++stats->nodes;
  const bool inCheck = board.CheckStatus() == InCheck;
  // UndoMove() needs the state from before the move, and one copy serves the whole loop because
  // each move is undone before the next.
  const BoardState saved = board.state;
  rootMoveGenerator->reorder(nodeStack[0].best);
  mark_excluded(excluded, count);
  NodeInfo* rootNode = prepare_root_node(alpha, beta, depth);
  const bool splitAllowed =
      searchOptions.ncpus > 1 &&
      depth >= controller->splitDepths[board.getMaterial(board.Side()).material_level()];
  int moveNumber = 0;
  while (!rootNode->cutoff && !terminated) {
    Move move =
        inCheck ? rootMoveGenerator->NextEvasionShared() : rootMoveGenerator->NextMoveShared();
    if (IsNull(move)) break;
    ++moveNumber;
    stats->rootMovesLeft = rootMoveCount - moveNumber;
    if (controller->isUCI() && stats->elapsedTime != 0) print_current_move(move, moveNumber);
    // A move that gets mated is left out of the best line only: as a later
    // line it may still be the best of the moves left.
    if ((index == 0 && HasFlag(move, Losing)) || HasFlag(move, Skip)) continue;
    rootNode->current = move;
    board.DoMove(move);
    // Counted after the skip test, so the first move really searched has number 1 whatever its
    // place in the list.
    ++rootNode->movesTried;
    int value = search_root_move(rootNode, depth);
    board.UndoMove(move, saved);
    // The value of an interrupted search means nothing, so the loop leaves before it can mark or
    // update anything. The move has already been undone.
    if (terminated || rootNode->cutoff) break;
    if (value <= iteration - kMateScore) mark_losing(move);
    if (value > rootNode->alpha && update_root_move(board, rootNode, rootNode, move, value)) break;
    // Later moves only have to be proved no better than the best so far, hence a window one point
    // wide.
    rootNode->nextBeta = rootNode->alpha + 1;
    // A nonzero result means that the remaining moves were handled at the split, so this loop is
    // done.
    if (splitAllowed && maybe_split(board, rootNode, 0, depth) != 0) break;
  }
  // Helpers still at this node may raise the score, so they must finish before it is read.
  if (rootNode->workerCount) maybe_wait(rootNode);
  if (rootNode->cutoff || rootNode->movesTried > 0) return rootNode->score;
  rootNode->score = no_move_score(inCheck, alpha, beta);
  return rootNode->score;
}

void RootSearch::mark_excluded(const Move* excluded, int count) {
  for (int i = 0; i < rootMoveCount; ++i) {
    for (int j = 0; j < count; ++j) {
      if (MovesEqual(rootMoves[i], excluded[j])) SetFlag(rootMoves[i], Skip);
    }
  }
}

// Sets the flag in rootMoves and not just in the caller's copy of the move, since the flag would
// otherwise be lost with the copy.
void RootSearch::mark_losing(Move move) {
  for (int i = 0; i < rootMoveCount; ++i) {
    if (MovesEqual(rootMoves[i], move)) SetFlag(rootMoves[i], Losing);
  }
}

// Resets the parts of node 0 that an earlier pass left behind. The root is its own split node, and
// the split stack starts empty for each pass.
NodeInfo* RootSearch::prepare_root_node(int alpha, int beta, int depth) {
  NodeInfo* n = &nodeStack[0];
  n->splitNode = n;
  n->open(alpha, beta, 0);
  n->pv[0] = NullMove;
  n->cutoff = 0;
  n->extensionFlags = 0;
  n->movesTried = 0;
  n->staticEval = -kMateScore;
  n->prunedCount = 0;
  n->depth = depth;
  n->splitPoint = nullptr;
  n->workerCount = 0;
  n->moveGenerator = rootMoveGenerator;
  splitTop = splitStack;
  return n;
}

int RootSearch::search_root_move(NodeInfo* rootNode, int depth) {
  const bool first = rootNode->movesTried == 1;
  int value = searchChild(rootNode->alpha, rootNode->nextBeta, 0, depth);
  // A later move that beats alpha in its narrow window has only a bound for a score, so it is
  // searched again up to the real beta unless the child marked its score exact. With alpha 20 and
  // beta 60, a result of 35 leads to a second search from 34 to 60.
  if (!terminated && !rootNode->cutoff && !first && value > rootNode->alpha &&
      value < rootNode->beta && !(nodeStack[1].flags & NodeInfo::EXACT)) {
    value = searchChild(value - 1, rootNode->beta, 0, depth);
  }
  return value;
}

void RootSearch::print_lower_bound(int value) const {
  char score[UciScoreTextSize];
  print_score_uci(value, score);
  console::Line() << "info score " << score << " lowerbound";
}

// Called when no root move was searched. Without legal moves it records mate or stalemate in
// rootState, which update_stats() passes on. If moves exist but were all skipped, the static
// evaluation is returned.
int RootSearch::no_move_score(bool inCheck, int alpha, int beta) {
  if (rootMoveCount == 0) {
    rootState = inCheck ? Checkmate : Stalemate;
    return inCheck ? -kMateScore : draw_score(board);
  }
  return evalu8(board, alpha, beta, 0);
}

void RootSearch::print_current_move(Move move, int number) {
  console::Line line;
  line << "info currmove " << uci_text(move) << " currmovenumber " << number;
  const int64_t elapsed = elapsed_now();
  if (elapsed >= NpsAfter) {
    line << " nps " << stats->nodes * 100 / static_cast<uint64_t>(elapsed) << " nodes "
         << stats->nodes;
  }
  line << " hashfull " << hashfull(*stats);
}

// Makes a move that beat alpha the new best. Returns 1 on a cutoff, which ends the root loop, and
// 0 otherwise. Below beta the line is joined from the child's, one node after fwd; at a cutoff it
// is the move alone.
int Search::update_root_move(const Board& position, NodeInfo* rootNode, NodeInfo* fwd, Move move,
                             int value) {
  rootNode->best = move;
  fwd->score = value;
  root->context.set_killer(fwd->current, 0);
  rootNode->score = value;
  rootNode->alpha = value;
  if (value < rootNode->beta) {
    update_pv(position, rootNode, fwd + 1, move, 0);
    return 0;
  }
  rootNode->pv[0] = move;
  rootNode->pvLength = 1;
  ++rootNode->cutoff;
  if (controller->isUCI()) root->print_lower_bound(value);
  return 1;
}

// Publishes a finished pass to the statistics. After a fail low displayValue keeps the earlier
// score, because the new one is only an upper bound; iteration 0 has no earlier score to keep.
void RootSearch::update_stats(int value, int alpha, int, int index) {
  stats->elapsedTime = elapsed_now();
  const int previousIndex = stats->pvIndex;
  stats->pvIndex = index;
  stats->depth = iteration + 1;
  stats->value = value;
  if (!(value <= alpha && iteration != 0)) stats->displayValue = value;
  stats->state = rootState;
  NodeInfo* rootNode = &nodeStack[0];
  if (rootNode->pvLength == 0 || IsNull(rootNode->pv[0])) {
    // Another line's moves must not pass for this line's.
    if (index != previousIndex) {
      stats->bestLine[0] = NullMove;
      stats->bestLineImage[0] = '\0';
    }
    return;
  }
  rootNode->best = rootNode->pv[0];
  // A copy, because write_best_line() plays the moves of the line on it.
  Board position(rootBoard);
  size_t length = write_best_line(position, rootNode);
  // The text is terminated here, as write_best_line() and add_ponder_move() only append
  // characters.
  stats->bestLineImage[length] = '\0';
  if (index == 0) keep_first_line();
}

// Saves the best line, because the statistics and node 0 are overwritten by each later line.
// report_first_line() puts it back at the end; node counts and times are left alone and cover the
// whole search.
void RootSearch::keep_first_line() {
  firstLineBest = nodeStack[0].best;
  firstLine.value = stats->value;
  firstLine.displayValue = stats->displayValue;
  firstLine.depth = stats->depth;
  std::copy(std::begin(stats->bestLine), std::end(stats->bestLine), firstLine.bestLine);
  std::copy(std::begin(stats->bestLineImage), std::end(stats->bestLineImage),
            firstLine.bestLineImage);
}

void RootSearch::report_first_line() {
  stats->pvIndex = 0;
  stats->value = firstLine.value;
  stats->displayValue = firstLine.displayValue;
  stats->depth = firstLine.depth;
  std::copy(std::begin(firstLine.bestLine), std::end(firstLine.bestLine), stats->bestLine);
  std::copy(std::begin(firstLine.bestLineImage), std::end(firstLine.bestLineImage),
            stats->bestLineImage);
}

int64_t RootSearch::elapsed_now() const { return platform::centiseconds() - startTime; }

// Writes the line as moves and as text and returns the text's length. bestLine is closed with
// NullMove after each move, so it is valid wherever the loop stops; the limit of MaxLine - 1 moves
// keeps a place for that end mark.
size_t RootSearch::write_best_line(Board& position, const NodeInfo* rootNode) {
  const bool uci = controller->isUCI();
  const int pvLength = std::min(rootNode->pvLength, Statistics::MaxLine - 1);
  size_t length = 0;
  stats->bestLine[0] = NullMove;
  for (int i = 0; i < pvLength; ++i) {
    const Move move = rootNode->pv[i];
    // SAN depends on the position before the move, so the text is made before DoMove().
    std::string text = uci ? uci_text(move) : san_text(position, move);
    if (length + text.size() > Statistics::MaxLineImageLength) {
      stats->bestLine[i] = NullMove;
      return length;
    }
    stats->bestLine[i] = move;
    stats->bestLine[i + 1] = NullMove;
    text += ' ';
    std::copy(text.begin(), text.end(), stats->bestLineImage + length);
    length += text.size();
    position.DoMove(move);
    if (line_ends_in_draw(position)) return length;
    // A line of one move, as left by a cutoff at the root, has no reply to ponder on, so the hash
    // table is asked for one.
    if (rootNode->pvLength < 2 && controller->hashTableEnabled) {
      add_ponder_move(position, i + 1, length);
      return length;
    }
    if (i + 1 < pvLength && IsNull(rootNode->pv[i + 1])) return length;
  }
  return length;
}

bool RootSearch::line_ends_in_draw(const Board& position) const {
  if (position.rep_count() >= DrawRepetitions || position.state.moveCount >= FiftyMoves) {
    return true;
  }
  // The material comparison comes first, so the draw tests run only when neither side has more
  // than a king and two knights.
  return position.getMaterial(White).value() <= kKingAndTwoKnightsValue &&
         position.getMaterial(Black).value() <= kKingAndTwoKnightsValue &&
         (material_draw(position) || is_theoretical_draw(position));
}

// Appends the stored reply to the position after the first move. Nothing changes if there is no
// entry, no move in it, or no room for the text.
void RootSearch::add_ponder_move(const Board& position, int moveIndex, size_t& length) {
  Position_Info info;
  // The key distinguishes only a new position from a repeated one, so higher repetition counts are
  // reduced to 1.
  const uint64_t key = position.HashCode(std::min(position.rep_count(), 1));
  if (!lookupPonderMove(key, position, info) || !info.hasMove()) return;
  const Move move = info.best_move(position);
  if (IsNull(move)) return;
  const std::string text = controller->isUCI() ? uci_text(move) : san_text(position, move);
  if (length + text.size() > Statistics::MaxLineImageLength) return;
  stats->bestLine[moveIndex] = move;
  stats->bestLine[moveIndex + 1] = NullMove;
  std::copy(text.begin(), text.end(), stats->bestLineImage + length);
  length += text.size();
}

// Silent once stopFlag is set. While searching in the background, only UCI receives the callback.
void RootSearch::showStatus(const Board& position, Move best, int failedLow, int failedHigh) {
  if (stopFlag) return;
  if (talk_level() == kTalkStatus) print_status_line(position, best, failedLow, failedHigh);
  if (!(background && !controller->isUCI()) && controller->postCallback != nullptr) {
    controller->postCallback(*stats);
  }
}

void RootSearch::print_status_line(const Board& position, Move best, int failedLow,
                                   int failedHigh) const {
  char score[ScoreTextSize];
  print_score(stats->displayValue, score);
  char seconds[32];
  // Times are kept in centiseconds: 250 is printed as 2.50.
  std::snprintf(seconds, sizeof seconds, "%.2f",
                static_cast<double>(static_cast<int64_t>(stats->elapsedTime)) / 100.0);
  std::string moveText;
  if (failedLow) {
    moveText = " --";
  } else if (!IsNull(best)) {
    moveText = san_text(position, best) + (failedHigh ? "!" : "");
  }
  console::Line() << stats->depth << '\t' << seconds << '\t' << moveText << '\t' << score << '\t'
                  << stats->nodes;
}

// Clears the flag first, since showStatus() withholds the callback from a background search
// outside UCI, and then reports the current state at once.
void RootSearch::set_background() {
  background = 0;
  showStatus(rootBoard, getBest(), 0, 0);
}

std::string RootSearch::move_image(Move move) {
  std::ostringstream text;
  MoveImage(move, text);
  return text.str();
}

// Sets the flags before stopping the other threads: terminated ends the running pass, timeUp ends
// the iterations, and stopFlag silences showStatus() and makes later calls of check_time() return
// 1 at once.
void RootSearch::terminate_now() {
  debug("(debug) terminating search");
  stopFlag = 1;
  timeUp = 1;
  terminated = 1;
  stopAllThreads();
}

// The lock is needed because the history tables in the root's context are updated by more than one
// thread.
void RootSearch::update_history(NodeInfo* n, Move best, int cutoff, int, ColorType side) {
  std::lock_guard<std::mutex> guard(historyLock);
  context.update_history(n->movesDone, n->movesTried, best, cutoff, side);
}

namespace {

constexpr int ProgressInterval = 200;  // centiseconds between UCI progress lines
constexpr int ProgressNpsAfter = 30;

}  // namespace

// Returns 1 when the search must stop. Input is looked at before the clock, so a fixed-depth
// search, which has no time limit, can still be interrupted.
int RootSearch::check_time(const Board& position, int, int, int iter) {
  if (stopFlag) return 1;
  if (controller->commandCallback != nullptr && controller->check_input(position)) {
    terminate_now();
    debug("(debug) terminating, command input received");
    return 1;
  }
  ++stats->samples;
  // Together with samples this gives the average number of busy threads.
  stats->threadsSum += controller->getThreadPool()->busyCount();
  const int64_t now = platform::centiseconds();
  if (searchType != SearchController::FixedDepth) {
    const int64_t elapsed = now - startTime;
    stats->elapsedTime = elapsed;
    // After an extension the limit grows: a target of 1000 with 400 extra stops the search once
    // 1400 is passed.
    const int64_t limit = timeControlState == 1 ? timeTarget + extraTime : int64_t{timeTarget};
    if (elapsed > limit) {
      terminate_now();
      debug("(debug) terminating, time up");
      return 1;
    }
    // A fixed time is used in full, so the extension and the easy move do not apply.
    if (searchType == SearchController::FixedTime) return 0;
    if (clock_decisions(elapsed, iter)) return 1;
  }
  if (controller->isUCI() && now - lastInfoTime >= ProgressInterval) print_progress(now);
  if (timeUp) {
    debug("(debug) terminating, time up");
    terminate_now();
    return 1;
  }
  return 0;
}

// Both rules compare with the score of the previous move, so without one nothing is decided. An
// extension is granted at most once per search, as init() resets timeControlState. Returns true
// only when an easy move ended the search.
bool RootSearch::clock_decisions(int64_t elapsed, int iter) {
  int previousScore;
  if (!controller->previous_move_score(previousScore)) return false;
  const int value = stats->value;
  const root_rules::ClockState clock{timeTarget, elapsed, value, previousScore};
  if (timeControlState == 0 && root_rules::extension_due(clock, extraTime)) {
    timeControlState = 1;
    debug("(debug) adding time");
  }
  if (!timeUp && root_rules::easy_move_due(clock, easyRecapture, iter,
                                           nodeStack[0].best == easyMove, easyMove)) {
    timeUp = 1;
    debug("(debug) terminating, easy move");
    terminate_now();
    return true;
  }
  return false;
}

// Nodes times 100 over centiseconds gives nodes per second: 50000 nodes in 250 centiseconds are
// 20000. Setting lastInfoTime at the end starts the next interval.
void RootSearch::print_progress(int64_t now) {
  console::Line line;
  line << "info";
  const int64_t elapsed = now - startTime;
  if (elapsed > ProgressNpsAfter) {
    line << " nps " << static_cast<uint32_t>(stats->nodes * 100 / static_cast<uint64_t>(elapsed));
  }
  line << " nodes " << stats->nodes << " hashfull " << hashfull(*stats);
  lastInfoTime = now;
}
