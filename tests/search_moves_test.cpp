// The per-move decision (extensions, late-move reduction, futility pruning)
// on real positions, and the node results that end a node early: draws,
// mates, stalemates with contempt, illegal positions and the ply limit.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/notation.h"
#include "eval/evalcache.h"
#include "eval/material.h"
#include "frontend/options.h"
#include "search/calctime.h"
#include "search/hash.h"
#include "search/rootsearch.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "tests/support/search_rootloop.h"

namespace {

constexpr int kIteration = 3;  // full extensions up to ply 6

std::string coordinates(Move move) {
  char text[Notation::UciSize];
  Notation::UCIMoveImage(move, text);
  return text;
}

class SearchNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    searchtest::initTables();
    savedSearchOptions = options.search;
    clearHash();
    controller = std::make_unique<SearchController>(options.search);
    search = controller->getRootSearch();
    search->stats = &stats;
    search->iteration = kIteration;
    search->rootSide = White;
    search->nullMoveReduction = 24;
  }
  void TearDown() override { options.search = savedSearchOptions; }

  void setPosition(const char* fen) {
    ASSERT_EQ(read_checked_fen(search->board, fen), PositionStatus::Accepted) << fen;
  }
  Move move(const char* text) {
    const Move m = Notation::MoveValue(search->board, text, search->board.Side());
    EXPECT_FALSE(IsNull(m)) << text;
    return m;
  }
  // The record at ply with the shared fields a decision reads.
  NodeInfo* record(int ply, int movesTried = 1, int staticEval = kNoScore, int alpha = 0,
                   int threats = 0) {
    NodeInfo* n = &search->nodeStack[ply];
    n->movesTried = movesTried;
    n->staticEval = staticEval;
    n->alpha = alpha;
    n->threatCount = threats;
    n->extensionFlags = 0;
    search->nodeStack[ply - 1].current = NullMove;
    return n;
  }
  int decide(NodeInfo* n, Move m, int ply, int depth) {
    const int givesCheck = search->board.wouldCheck(m);
    return search->calc_extensions(search->board, n, n, givesCheck, ply, depth, m);
  }

  SearchOptions savedSearchOptions;
  std::unique_ptr<SearchController> controller;
  RootSearch* search = nullptr;
  Statistics stats;
};

TEST_F(SearchNodeTest, FreshSearchObject) {
  Search worker(controller.get());
  EXPECT_TRUE(worker.ready());
  EXPECT_EQ(worker.getNode(), &worker.nodeStack[0]);
  EXPECT_EQ(worker.splitTop, &worker.splitStack[0]);
  EXPECT_EQ(worker.thread, nullptr);
  EXPECT_EQ(worker.master, &worker);
  EXPECT_EQ(worker.root, search);
  EXPECT_EQ(worker.terminated, 0);
  const uint64_t hash = worker.board.HashCode();
  EvalCacheEntry* entry = worker.scoringCaches().evalEntry(hash);
  EXPECT_TRUE(IsNull(entry->move));
  EXPECT_EQ(entry->score, kNoScore);
  EXPECT_NE(entry->hash, hash);
  *entry = EvalCacheEntry{hash, move("e2e4"), 40};
  worker.clearHashTables();
  EXPECT_TRUE(IsNull(entry->move));
  EXPECT_EQ(entry->score, kNoScore);
  EXPECT_NE(entry->hash, hash);
}

TEST_F(SearchNodeTest, ExtensionsAndTheirLimit) {
  setPosition("4k3/8/4P3/8/8/8/3N4/R3K3 w - - 0 1");
  Move knight = move("d2f3");
  Move forcedKnight = knight;
  SetFlag(forcedKnight, Forced);
  struct Case {
    Move m;
    int ply, threats, result, flags;
  };
  const Case cases[] = {
      {forcedKnight, 2, 0, 12, NodeInfo::FORCED},
      {forcedKnight, 2, 1, 12, NodeInfo::FORCED | NodeInfo::THREAT},  // 18 capped
      {forcedKnight, 7, 1, 9, NodeInfo::FORCED | NodeInfo::THREAT},   // 18 / 2
      {knight, 6, 1, 6, NodeInfo::THREAT},
      {knight, 7, 1, 3, NodeInfo::THREAT},
      {move("e6e7"), 2, 0, 12, NodeInfo::PAWN},
      {move("a1a8"), 2, 0, 12, NodeInfo::CHECK},
      {move("a1a8"), 7, 0, 6, NodeInfo::CHECK},
  };
  for (const Case& c : cases) {
    NodeInfo* n = record(c.ply, 1, kNoScore, 0, c.threats);
    EXPECT_EQ(decide(n, c.m, c.ply, 24), c.result) << c.ply << " " << c.threats;
    EXPECT_EQ(n->extensionFlags, c.flags);
  }
  EXPECT_GT(stats.forcedExtensions, 0u);
  EXPECT_GT(stats.threatExtensions, 0u);
  EXPECT_GT(stats.pawnExtensions, 0u);
  EXPECT_GT(stats.checkExtensions, 0u);
}

TEST_F(SearchNodeTest, CheckWithoutItsExtensionIsNeitherPrunedNorReduced) {
  options.search.check_extension = 0;
  setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  NodeInfo* n = record(2, 1, -5000, 0);
  EXPECT_EQ(decide(n, move("a1a8"), 2, 24), 0);
  Move lowHistoryCheck = move("a1a8");
  SetFlag(lowHistoryCheck, LowHistory);
  EXPECT_EQ(decide(n, lowHistoryCheck, 2, 48), 0);
}

TEST_F(SearchNodeTest, RecaptureExtension) {
  options.search.recapture_extension = 1;
  setPosition("4k3/8/8/3n4/8/5B2/8/R3K3 w - - 0 1");
  const Move recapture = move("f3d5");
  struct Case {
    PieceType previousCapture;
    int result;
  };
  // 200 against 192 differs by 8; a rook (320) by 128.
  const Case cases[] = {{Bishop, 9}, {Knight, 9}, {Rook, 0}, {Empty, 0}};
  for (const Case& c : cases) {
    NodeInfo* n = record(2, 0);
    search->nodeStack[1].current =
        CreateMove(E7, D5, InvalidPiece, Knight, c.previousCapture, Normal);
    EXPECT_EQ(decide(n, recapture, 2, 24), c.result) << c.previousCapture;
  }
}

TEST_F(SearchNodeTest, LateMoveReduction) {
  setPosition("4k3/8/8/1p6/2P5/8/4P3/1N2K3 w - - 0 1");
  Move knight = move("b1c3");
  SetFlag(knight, LowHistory);
  Move passer = move("c4c5");
  SetFlag(passer, LowHistory);
  Move push = move("e2e4");
  SetFlag(push, LowHistory);
  NodeInfo* n = record(2, 0);
  EXPECT_EQ(decide(n, knight, 2, 37), kReduction);
  EXPECT_EQ(n->extensionFlags, NodeInfo::REDUCED);
  EXPECT_EQ(decide(n, knight, 2, 36), 0);
  EXPECT_EQ(decide(n, move("b1c3"), 2, 48), 0);  // no low-history flag
  EXPECT_EQ(decide(n, passer, 2, 48), 0);        // makes a passed pawn
  EXPECT_EQ(decide(n, push, 2, 48), kReduction);
  options.search.late_move_reductions = 0;
  EXPECT_EQ(decide(n, knight, 2, 48), 0);
}

TEST_F(SearchNodeTest, FutilityPruning) {
  setPosition("4k3/8/8/8/8/2r5/8/1N2K3 w - - 0 1");
  const Move quiet = move("b1d2");
  const Move capture = move("b1c3");
  struct Case {
    Move m;
    int movesTried, staticEval, depth, result;
  };
  const Case cases[] = {
      {quiet, 0, -5000, 24, 0},            // the first move is never pruned
      {quiet, 1, -113, 24, kPruneMove},    // -113 + 112 < 0
      {quiet, 1, -112, 24, 0},             //
      {quiet, 1, -300, 25, 0},             // margin 320 above two plies
      {quiet, 1, -321, 36, kPruneMove},    //
      {capture, 1, -500, 24, kPruneMove},  // -500 + 320 + 112 < 0
      {capture, 1, -400, 24, 0},           //
      {quiet, 1, -5000, 37, 0},            // no pruning beyond three plies
  };
  for (const Case& c : cases) {
    NodeInfo* n = record(2, c.movesTried, c.staticEval, 0);
    EXPECT_EQ(decide(n, c.m, 2, c.depth), c.result) << c.staticEval << " " << c.depth;
  }
  EXPECT_EQ(stats.futilityPrunes, 3u);
}

TEST_F(SearchNodeTest, MateAndStalemateEndTheNode) {
  controller->ratingDiff = 200;
  controller->contempt = 16;
  setPosition("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  search->nodeStack[5].current = NullMove;
  EXPECT_EQ(search->search(-kMateScore, kMateScore, 6, 24, 0), -9994);
  EXPECT_TRUE(search->nodeStack[6].flags & NodeInfo::EXACT);
  EXPECT_EQ(search->nodeStack[6].pvLength, 0);
  Position_Info info;
  EXPECT_EQ(
      probeHash(search->board.HashCode(0), search->board, 6, 0, -kMateScore, kMateScore, info),
      HashVerdict::Miss);
  EXPECT_EQ(search->quiesce(-kMateScore, kMateScore, 3, 0), -9997);
  EXPECT_TRUE(search->nodeStack[3].flags & NodeInfo::EXACT);

  // Stalemate: the contempt counts for the root side, White.
  setPosition("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
  EXPECT_EQ(search->search(-100, 100, 2, 24, 0), -16);
  EXPECT_TRUE(search->nodeStack[2].flags & NodeInfo::EXACT);
  setPosition("7k/8/6Q1/8/8/8/8/K7 b - - 0 1");
  search->rootSide = Black;
  EXPECT_EQ(search->search(-100, 100, 2, 24, 0), 16);
  controller->ratingDiff = 0;
  EXPECT_EQ(search->search(-100, 100, 2, 24, 0), 0);
}

TEST_F(SearchNodeTest, PositionWithACapturableKingIsIllegal) {
  setPosition("k7/8/8/8/8/8/8/R6K b - - 0 1");
  search->board.setSide(White);
  search->board.state.checkStatus = CheckUnknown;
  EXPECT_EQ(search->search(-100, 100, 2, 24, 0), kIllegalScore);
  EXPECT_EQ(search->quiesce(-100, 100, 2, 0), kIllegalScore);
}

TEST_F(SearchNodeTest, PlyLimitTakesTheStaticScore) {
  setPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  const int value = search->evalu8(search->board, -kMateScore, kMateScore, 63);
  EXPECT_EQ(search->search(-kMateScore, kMateScore, 63, 48, 0), value);
  EXPECT_EQ(search->quiesce(-kMateScore, kMateScore, 63, 0), value);
}

// King and pawn against king takes the bitbase score instead of the
// evaluation, so the position's eval-cache slot may still hold another
// position when quiescence records its best move there.
TEST_F(SearchNodeTest, QuiescenceMoveRecordDropsAForeignScore) {
  setPosition("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  const uint64_t hash = search->board.HashCode();
  EvalCacheEntry* entry = search->scoringCaches().evalEntry(hash);
  struct Case {
    uint64_t slotHash;
    int slotScore, scoreAfter;
  };
  const Case cases[] = {{hash ^ (uint64_t(1) << 40), 1234, kNoScore}, {hash, 1234, 1234}};
  for (const Case& c : cases) {
    *entry = EvalCacheEntry{c.slotHash, NullMove, c.slotScore};
    search->quiesce(500, 600, 2, 0);
    EXPECT_EQ(entry->hash, hash);
    EXPECT_EQ(coordinates(entry->move), "e7e8q");
    EXPECT_EQ(entry->score, c.scoreAfter);
  }
}

// A node that returns without a line of its own (here a draw outside the
// window) must not leave its parent the line of an earlier node at its ply.
TEST_F(SearchNodeTest, NodeEntryClearsAStaleLine) {
  setPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  NodeInfo& child = search->nodeStack[2];
  child.pvLength = 5;
  EXPECT_EQ(search->search(100, 200, 2, 48, 0), 0);
  EXPECT_EQ(child.pvLength, 0);
  child.pvLength = 5;
  EXPECT_EQ(search->quiesce(100, 200, 2, 0), 0);
  EXPECT_EQ(child.pvLength, 0);
}

// A stop set without the clock (a cutoff at a split point above) survives
// the time checks that find no reason to stop.
TEST_F(SearchNodeTest, TimeCheckKeepsAStopSetElsewhere) {
  setPosition("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  search->terminated = 1;
  timeCheckInterval = 1;
  // Nodes reach the shared counter in batches: enough stopped nodes for
  // several time checks.
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(search->search(-100, 100, 2, 48, 0), -100);
  timeCheckInterval = InitialTimeCheckInterval;
  EXPECT_GT(stats.samples, 1u);  // the time check ran
  EXPECT_EQ(search->terminated, 1);
  EXPECT_EQ(stats.nodes, 2000u);
}

TEST_F(SearchNodeTest, DrawTest) {
  setPosition("r3k3/pp6/8/8/8/8/PP6/4K2R w - - 0 1");
  Board& board = search->board;
  int repetitions = -1;
  EXPECT_EQ(search->is_draw(board, repetitions, 3), 0);
  EXPECT_EQ(repetitions, 0);
  const char* shuffle[] = {"h1h2", "e8d8", "h2h1", "d8e8"};
  for (const char* text : shuffle) board.DoMove(move(text));
  // One earlier occurrence: a draw from ply 3 on, not at ply 1 and 2.
  EXPECT_EQ(search->is_draw(board, repetitions, 3), 1);
  EXPECT_EQ(search->is_draw(board, repetitions, 2), 0);
  EXPECT_EQ(repetitions, 1);
  for (const char* text : shuffle) board.DoMove(move(text));
  EXPECT_EQ(search->is_draw(board, repetitions, 1), 1);
  EXPECT_EQ(repetitions, 2);

  setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  search->board.state.moveCount = 100;
  EXPECT_EQ(search->is_draw(search->board, repetitions, 5), 1);
  setPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(search->is_draw(search->board, repetitions, 5), 1);
  setPosition("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
  EXPECT_EQ(search->is_draw(search->board, repetitions, 5), 1);
  setPosition("4k3/p7/8/8/8/8/P7/R3K3 w - - 0 1");
  EXPECT_EQ(search->is_draw(search->board, repetitions, 5), 0);
}

// The fifty-move rule wins over a mate on the board; a side that could take
// the opposing king is illegal even then.
TEST_F(SearchNodeTest, FiftyMoveDrawBeforeMateAndKingCapture) {
  setPosition("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  search->board.state.moveCount = 100;
  EXPECT_EQ(search->search(-100, 100, 6, 24, 0), 0);
  EXPECT_TRUE(search->nodeStack[6].flags & NodeInfo::EXACT);

  setPosition("k7/8/8/8/8/8/8/R6K b - - 0 1");
  search->board.setSide(White);
  search->board.state.checkStatus = CheckUnknown;
  search->board.state.moveCount = 100;
  EXPECT_EQ(search->search(-100, 100, 2, 24, 0), kIllegalScore);
}

// What the end of a node stores, and what it leaves in its line, its killers
// and its history, for a quiet mate in one found at ply 4.
TEST_F(SearchNodeTest, EndOfNodeStoresTheMateDistanceAndTheBounds) {
  const char* mateInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
  setPosition(mateInOne);
  const Move mate = move("a1a8");
  const uint64_t key = search->board.HashCode(0);
  search->nodeStack[3].current = NullMove;

  // Inside the window: exact, 9995 kept as 9999 from this node, read back at
  // ply 2 as 9997; the line is the mate; a success, no killer.
  EXPECT_EQ(search->search(-kMateScore, kMateScore, 4, 12, 0), 9995);
  NodeInfo& n = search->nodeStack[4];
  EXPECT_EQ(n.cutoff, 1);
  ASSERT_EQ(n.pvLength, 1);
  EXPECT_TRUE(MovesEqual(n.pv[4], mate));
  EXPECT_TRUE(IsNull(search->context.first_killer(4)));
  EXPECT_GT(search->context.success(White, A1, A8), 0);
  Position_Info info;
  EXPECT_EQ(probeHash(key, search->board, 2, 12, -kMateScore, kMateScore, info),
            HashVerdict::Exact);
  EXPECT_EQ(info.value(), 9997);
  EXPECT_EQ(coordinates(info.best_move(search->board)), "a1a8");

  // Reaching beta: a lower bound, the first killer of its ply, no line.
  clearHash();
  EXPECT_EQ(search->search(-100, 100, 4, 12, 0), 9995);
  EXPECT_EQ(n.pvLength, 0);
  EXPECT_TRUE(MovesEqual(search->context.first_killer(4), mate));
  EXPECT_EQ(probeHash(key, search->board, 4, 12, -100, 100, info), HashVerdict::LowerBound);

  // Failing low: an upper bound without a move.
  clearHash();
  setPosition("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
  const uint64_t quietKey = search->board.HashCode(0);
  EXPECT_LE(search->search(900, 1000, 4, 12, 0), 900);
  EXPECT_EQ(probeHash(quietKey, search->board, 4, 12, 900, 1000, info), HashVerdict::UpperBound);
  EXPECT_FALSE(info.hasMove());
}

// A material score more than 320 above beta is returned without evaluation.
TEST_F(SearchNodeTest, QuiescenceMaterialCutoffSkipsTheEvaluation) {
  setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  search->nodeStack[1].current = NullMove;
  const uint64_t hash = search->board.HashCode();
  const int material = material_score(search->board);
  EvalCacheEntry* entry = search->scoringCaches().evalEntry(hash);
  struct Case {
    int margin;
    bool evaluated;
  };
  for (const Case c : {Case{321, false}, Case{320, true}}) {
    *entry = EvalCacheEntry{~hash, NullMove, kNoScore};
    const int beta = material - c.margin;
    const int value = search->quiesce(beta - 1, beta, 2, 0);
    EXPECT_EQ(entry->hash == hash, c.evaluated) << c.margin;
    if (!c.evaluated) {
      EXPECT_EQ(value, material);
    }
  }
}

// Quiet checks in quiescence: at depth 0 with the default, never with 0, also
// at depth -1 with 2; only for a side with a level of 9 or more.
TEST_F(SearchNodeTest, QuiescenceChecksFollowTheOption) {
  struct Case {
    const char* fen;
    int option, depth;
    bool mates;
  };
  const char* queenAndRook = "6k1/5ppp/8/8/8/8/5PPP/R2Q2K1 w - - 0 1";
  const char* rookOnly = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
  const Case cases[] = {
      {queenAndRook, 1, 0, true},  {queenAndRook, 0, 0, false}, {queenAndRook, 1, -1, false},
      {queenAndRook, 2, -1, true}, {rookOnly, 1, 0, false},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    search->nodeStack[1].current = NullMove;
    options.search.checks_in_qsearch = c.option;
    // The mate remembered by an earlier case would be searched first.
    search->clearHashTables();
    // A window above the material, so that only a mate reaches it.
    const int alpha = material_score(search->board) + 200;
    const int value = search->quiesce(alpha, alpha + 100, 2, c.depth);
    EXPECT_EQ(value == kMateScore - 3, c.mates) << c.fen << " " << c.option << " " << c.depth;
  }
  // The move remembered in the eval cache is searched first at any depth,
  // check or not.
  setPosition(queenAndRook);
  options.search.checks_in_qsearch = 1;
  const int alpha = material_score(search->board) + 200;
  search->quiesce(alpha, alpha + 100, 2, 0);
  options.search.checks_in_qsearch = 0;
  EXPECT_EQ(search->quiesce(alpha, alpha + 100, 2, -3), kMateScore - 3);
}

// Near the root one earlier occurrence is no draw yet, but the node keys its
// table entry with the repetition code, apart from the first occurrence.
TEST_F(SearchNodeTest, RepeatedPositionNearTheRootUsesItsRepetitionKey) {
  setPosition("r3k3/pp6/8/8/8/8/PP6/4K2R w - - 0 1");
  for (const char* text : {"h1h2", "e8d8", "h2h1", "d8e8"}) search->board.DoMove(move(text));
  search->nodeStack[1].current = NullMove;
  search->search(-100, 100, 2, 12, 0);
  Position_Info info;
  EXPECT_NE(probeHash(search->board.HashCode(1), search->board, 2, 0, -100, 100, info),
            HashVerdict::Miss);
  EXPECT_EQ(probeHash(search->board.HashCode(0), search->board, 2, 0, -100, 100, info),
            HashVerdict::Miss);
}

}  // namespace
