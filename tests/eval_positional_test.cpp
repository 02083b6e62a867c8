// The evaluation driver: eval cache, counters, phases, lazy exits, rounding,
// and colour symmetry of evalu8.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/movegen.h"
#include "eval/bitprobe.h"
#include "eval/draw.h"
#include "eval/endgame.h"
#include "eval/evalcache.h"
#include "eval/material.h"
#include "eval/pawnscore.h"
#include "eval/scoring.h"
#include "tests/support/eval_positions.h"

using evaltest::boardFromFen;
using evaltest::colourFlipped;

namespace {

// PhasesChooseTheirTerms requires this position to count as Middlegame, so a replacement needs
// enough material for that phase.
constexpr const char* kMiddlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

// GoogleTest builds a new fixture object for each test, so cached records and counters do not
// carry over from one test to the next. Several tests depend on this because they compare counters
// with absolute numbers.
class Positional : public ::testing::Test {
 protected:
  void SetUp() override { evaltest::loadBuildBitbases(); }
  ScoringCaches caches;
};

TEST_F(Positional, CachedScoreIsReturnedAtOnce) {
  Board board = boardFromFen(kMiddlegame);
  EvalCacheEntry* entry = caches.evalEntry(board.HashCode());
  entry->hash = board.HashCode();
  entry->move = CreateMove(E2, E4, InvalidPiece, Pawn);
  // 123 is not a multiple of four, so a real evaluation could not return it by chance.
  entry->score = 123;
  ScoringCounters before = caches.counters;
  EXPECT_EQ(positional_score(board, caches, -10000, 10000, entry), 123);
  EXPECT_EQ(caches.counters.evalCalls, before.evalCalls + 1);
  EXPECT_EQ(caches.counters.evalCacheHits, before.evalCacheHits + 1);
  // An unchanged pawn probe count shows that the call returned before it looked at the pawns.
  EXPECT_EQ(caches.counters.pawnHashProbes, before.pawnHashProbes);
  EXPECT_EQ(entry->move, CreateMove(E2, E4, InvalidPiece, Pawn));
}

TEST_F(Positional, EntryOfAnotherPositionIsTakenOver) {
  Board board = boardFromFen(kMiddlegame);
  // The hash differs from the board's in a single bit, which must be enough to reject the entry.
  // Its move belongs to the other position and is cleared, and the hash and score are replaced.
  EvalCacheEntry entry{board.HashCode() ^ 0x100, CreateMove(E2, E4, InvalidPiece, Pawn), 88};
  int score = positional_score(board, caches, -10000, 10000, &entry);
  EXPECT_EQ(entry.hash, board.HashCode());
  EXPECT_EQ(entry.move, NullMove);
  EXPECT_EQ(entry.score, score);
  // With a null entry nothing can be answered from the evaluation cache, so this is an independent
  // calculation of the same score.
  EXPECT_EQ(score, positional_score(board, caches, -10000, 10000, nullptr));

  // A score of -10000 marks an entry whose hash is right but whose score is not known yet. The
  // position is evaluated and the score filled in, and the move survives because it belongs to
  // this position.
  EvalCacheEntry same{board.HashCode(), CreateMove(E2, E4, InvalidPiece, Pawn), -10000};
  positional_score(board, caches, -10000, 10000, &same);
  EXPECT_EQ(same.move, CreateMove(E2, E4, InvalidPiece, Pawn));
  EXPECT_EQ(same.score, score);
}

TEST_F(Positional, LazyExitLeavesTheEntryUnknown) {
  Board board = boardFromFen(kMiddlegame);
  int full = positional_score(board, caches, -10000, 10000, nullptr);
  EvalCacheEntry entry{0, NullMove, 0};
  uint64_t lazy = caches.counters.lazyCutoffs;
  // The window lies 400 points above the true score, far enough for the evaluation to stop early.
  // The result must then be at least 280 below the lower bound, here no more than full + 120.
  int v = positional_score(board, caches, full + 400, full + 401, &entry);
  EXPECT_EQ(caches.counters.lazyCutoffs, lazy + 1);
  EXPECT_LE(v, full + 400 - 280);
  // The entry takes the new hash, but the early result is only an estimate and must not be stored
  // as the score. Leaving -10000 makes a later call evaluate the position properly.
  EXPECT_EQ(entry.score, -10000);
  EXPECT_EQ(entry.hash, board.HashCode());
}

TEST_F(Positional, FullWindowNeverExitsEarlyAndScoresAreMultiplesOfFour) {
  const char* positions[] = {kMiddlegame, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                             "8/2k5/3p4/p2P1p2/P2P1P2/8/3K4/8 w - -",
                             "8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 b - -", "4k3/8/8/8/8/8/8/4K3 w - -"};
  for (const char* fen : positions) {
    int v = positional_score(boardFromFen(fen), caches, -10000, 10000, nullptr);
    // The remainder of a negative number is zero or negative in C++, so comparing with 0 works for
    // both signs.
    EXPECT_EQ(v % 4, 0) << fen;
  }
  // The counter covers all the positions of the loop, since they share one set of caches.
  EXPECT_EQ(caches.counters.lazyCutoffs, 0u);
}

TEST(Rounding, TowardZeroThenToTheSideToMove) {
  // The score is cut toward zero to a multiple of four first and negated for Black afterwards: -6
  // becomes -4 and then 4. A score of 3 vanishes altogether.
  EXPECT_EQ(rounded_score(-6, Black), 4);
  EXPECT_EQ(rounded_score(7, White), 4);
  EXPECT_EQ(rounded_score(-7, White), -4);
  EXPECT_EQ(rounded_score(8, Black), -8);
  EXPECT_EQ(rounded_score(3, Black), 0);
}

TEST(TrappedBishops, ShutInByADefendedPawn) {
  // Scores are from White's side: -100 for each shut-in white bishop, +100 for each black one. The
  // pawn in front of the bishop must be defended, but not necessarily by a pawn: in the -200 case
  // the knight on d5 guards b6 while f7 guards g6. The pawn on f5 does not help g6, because black
  // pawns defend toward rank 1.
  const struct {
    const char* fen;
    int expected;
  } cases[] = {
      {"4k3/B1p5/1p6/8/8/8/8/4K3 w - -", -100},      {"4k3/B7/1p6/8/8/8/8/4K3 w - -", 0},
      {"4k3/7B/6p1/5p2/8/8/8/4K3 w - -", 0},         {"4k3/2n4B/1p4p1/B4p2/8/8/8/4K3 w - -", 0},
      {"4k3/B4p1B/1p4p1/3n4/8/8/8/4K3 w - -", -200}, {"4k3/8/8/8/8/1P4P1/b1P2P1b/4K3 b - -", 200},
      {"4k3/8/8/8/8/1P4P1/b4P1b/4K3 b - -", 100},    {"4k3/8/8/8/8/1P6/b7/4K3 b - -", 0}};
  for (const auto& c : cases) EXPECT_EQ(trapped_bishops(boardFromFen(c.fen)), c.expected) << c.fen;
}

TEST_F(Positional, OutsidePasserFlags) {
  // In the second case the a7 pawn can still stop the b4 pawn, so White has no passer. In the
  // third both sides have one on opposite wings and both flags are set. The lone d4 pawn is passed
  // as well, yet it does not count as outside.
  const struct {
    const char* fen;
    int white, black;
  } cases[] = {{"4k3/6pp/8/8/P7/8/6PP/4K3 w - -", 1, 0},
               {"4k3/p5pp/8/8/1P6/8/6PP/4K3 w - -", 0, 0},
               {"4k3/7p/8/8/P7/8/8/4K3 w - -", 1, 1},
               {"4k3/pp6/8/8/8/8/PP5p/4K3 w - -", 0, 1},
               {"4k3/8/8/8/3P4/8/8/4K3 w - -", 0, 0}};
  for (const auto& c : cases) {
    Board board = boardFromFen(c.fen);
    // The flags are read from the pawn record that this call leaves in the cache, so it has to
    // come before the lookup. The lookup key combines the pawn hash codes of both colours by
    // exclusive or.
    positional_score(board, caches, -10000, 10000, nullptr);
    const PawnHashEntry& entry = caches.pawnEntry(board.pawnHashCodes[0] ^ board.pawnHashCodes[1]);
    EXPECT_EQ(entry.white.outsidePasser, c.white) << c.fen;
    EXPECT_EQ(entry.black.outsidePasser, c.black) << c.fen;
  }
}

TEST_F(Positional, PhasesChooseTheirTerms) {
  Board middlegame = boardFromFen(kMiddlegame);
  EXPECT_EQ(game_phase(middlegame), Middlegame);
  positional_score(middlegame, caches, -10000, 10000, nullptr);
  // The counters show which records each phase reads. The middlegame uses king cover but not the
  // king and pawn record, the endgame does the reverse, and the transition uses both. Each phase
  // gets its own caches because the numbers are absolute.
  EXPECT_EQ(caches.counters.kingPawnHashProbes, 0u);
  EXPECT_EQ(caches.counters.kingCoverHashProbes, 2u);
  EXPECT_EQ(caches.counters.pawnHashProbes, 1u);

  // Levels 15 and 20: the transition, where the king/pawn record is used.
  ScoringCaches fresh;
  Board transition = boardFromFen("1rb1kb2/pppq1ppp/8/8/8/8/PPPQ1PPP/1NB1K3 w - -");
  EXPECT_EQ(game_phase(transition), Transition);
  positional_score(transition, fresh, -10000, 10000, nullptr);
  EXPECT_EQ(fresh.counters.kingPawnHashProbes, 1u);
  EXPECT_EQ(fresh.counters.kingCoverHashProbes, 2u);
  // One full evaluation confirms that the transition position went through all its terms without a
  // lazy exit.
  EXPECT_EQ(fresh.counters.fullEvals, 1u);

  Board endgame = boardFromFen("8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 b - -");
  EXPECT_EQ(game_phase(endgame), Endgame);
  ScoringCaches third;
  positional_score(endgame, third, -10000, 10000, nullptr);
  EXPECT_EQ(third.counters.kingCoverHashProbes, 0u);
  EXPECT_EQ(third.counters.kingPawnHashProbes, 1u);
}

TEST_F(Positional, CastlingCountsHalfInTheTransition) {
  // King-side rights (-8) instead of none (-16) are worth 8, and half of it
  // in the transition.
  auto gain = [&](const std::string& placement) {
    // The placement is the same in both calls, so only the castling right can change the score.
    // The gains are multiples of four and survive rounding as long as the score does not change
    // sign: 10 and 2 round to 8 and 0, a gain of 8, but 5 and -3 would round to 4 and 0.
    int with = positional_score(boardFromFen(placement + " w K -"), caches, -10000, 10000, nullptr);
    int without =
        positional_score(boardFromFen(placement + " w - -"), caches, -10000, 10000, nullptr);
    return with - without;
  };
  EXPECT_EQ(gain("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"), 8);
  EXPECT_EQ(gain("1rb1kb2/pppq1ppp/8/8/8/8/PPPQ1PPP/1NB1K3"), 4);
  // In the endgame the right to castle is worth nothing.
  EXPECT_EQ(gain("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K2R"), 0);
}

TEST_F(Positional, BareKingsAreEvaluatedInTheEndgame) {
  Board board = boardFromFen("4k3/8/8/8/8/8/8/4K3 b - -");
  EXPECT_EQ(game_phase(board), Endgame);
  PawnHashEntry pawns;
  // The expected value is put together by hand from the same parts. The pawn records must be
  // filled first, because calc_endgame and score_endgame both read them.
  pawn_structure_score(board, White, pawns.white);
  pawn_structure_score(board, Black, pawns.black);
  KingPawnHashEntry entry;
  calc_endgame(board, pawns.white, pawns.black, entry);
  int e = score_endgame(board, White, pawns.white, entry) -
          score_endgame(board, Black, pawns.black, entry);
  int s = entry.score + e;
  // The remainder has the sign of s, so subtracting it rounds toward zero. The result is negated
  // below because Black is to move.
  s -= s % 4;
  EXPECT_EQ(positional_score(board, caches, -10000, 10000, nullptr), -s);
}

TEST_F(Positional, CachesForgetAfterClear) {
  Board board = boardFromFen(kMiddlegame);
  positional_score(board, caches, -10000, 10000, nullptr);
  positional_score(board, caches, -10000, 10000, nullptr);
  // No evaluation entry is passed, so the second call does its work again and finds the pawn
  // record left by the first.
  EXPECT_EQ(caches.counters.pawnHashHits, 1u);
  caches.clear();
  positional_score(board, caches, -10000, 10000, nullptr);
  // The third call probes but does not hit, which shows that the records are gone. The totals of 1
  // hit and 3 probes also show that clear leaves the counters alone.
  EXPECT_EQ(caches.counters.pawnHashHits, 1u);
  EXPECT_EQ(caches.counters.pawnHashProbes, 3u);
}

TEST_F(Positional, Evalu8UsesTheDrawRulesWithLittleMaterial) {
  // With the king on e6 in front of its pawn the ending is won and keeps a real score. The lone
  // knight cannot win, and the a-pawn cannot either with the black king already in its corner, so
  // both give 0.
  EXPECT_EQ(evalu8(boardFromFen("4k3/8/4K3/4P3/8/8/8/8 w - -"), caches), 169);
  EXPECT_EQ(evalu8(boardFromFen("4k3/8/8/3n4/8/8/8/4K3 w - -"), caches), 0);
  EXPECT_EQ(evalu8(boardFromFen("k7/8/8/8/P7/8/8/4K3 w - -"), caches), 0);
  // Level 7 (rook and minor piece against nothing): no draw test, no bitbase.
  Board seven = boardFromFen("4k3/8/8/8/8/8/8/1N2K2R w - -");
  // Without a draw rule in between, evalu8 is just the material balance plus the positional score.
  // White is to move, so the two can be added without a change of sign.
  EXPECT_EQ(evalu8(seven, caches),
            MaterialScore(seven, White) + positional_score(seven, caches, -10000, 10000, nullptr));
}

// Rules that are deliberately not colour-symmetric, so the positions below
// avoid them:
// - the rook-file majority takes the side's b- or g-pawn nearest rank 8
//   (the first found from a8) for both colours;
// - the pawn race looks at a Black passer outside the White king's square
//   before a White one outside the Black king's square (and the reverse for
//   a king standing in front of the enemy passer).
TEST_F(Positional, Evalu8IsColourSymmetric) {
  const char* positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1N1P3/1P2QPPP/2RR2K1 b - -",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
      "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ -",
      "1rb1kb2/pppq1ppp/8/8/8/8/PPPQ1PPP/1NB1K3 w - -",
      "6k1/5ppp/8/8/8/8/5PPP/6K1 w - -",
      "8/2k5/3p4/p2P1p2/P2P1P2/8/3K4/8 w - -",
      "8/8/4k3/8/2p5/8/B2K4/8 w - -",
      "8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 b - -",
      "8/8/8/4k3/8/4K3/4P3/8 w - -",
      "8/8/1k6/8/8/8/4K3/2BN4 b - -",
      "6k1/B7/1p6/8/8/8/5PPP/6K1 w - -",
      "r5k1/1P3ppp/8/8/8/8/5PPP/3R2K1 w - -",
      "4k3/8/8/3P4/8/8/5p2/4K3 w - -",
      "8/8/p7/8/4k2P/8/8/7K w - -",
      "8/8/p7/8/4k2P/8/8/7K b - -",
      "2kr3r/ppp2ppp/2n5/3q4/3P4/2PB1N2/P4PPP/R2Q1RK1 w - -",
      "8/3k4/8/2KP4/8/8/8/8 b - -",
  };
  for (const char* fen : positions) {
    Board board = boardFromFen(fen);
    Board flipped = colourFlipped(board);
    // evalu8 scores from the side to move, and flipping the colours also changes whose turn it is.
    // Equal values are therefore expected, not opposite ones.
    EXPECT_EQ(evalu8(board, caches), evalu8(flipped, caches)) << fen;
  }
}

// Whether a position falls under one of the asymmetric rules above: two
// pawns of one side on the b- or g-file, or nothing but kings and pawns.
bool underAsymmetricRule(const Board& board) {
  // On a board numbered from a1, the g-file lies five bits above the b-file in each rank, hence
  // the shift.
  constexpr uint64_t kFileB = 0x0202020202020202ull, kFileG = kFileB << 5;
  for (ColorType side : {White, Black}) {
    uint64_t pawns = board.pawn_bits[side].value();
    // The two pawns must belong to the same side and stand on the same file. One on the b-file and
    // one on the g-file do not count.
    if (std::popcount(pawns & kFileB) >= 2 || std::popcount(pawns & kFileG) >= 2) return true;
  }
  constexpr int kPiecesAndKing = 0xffff0;
  return (board.getMaterial(White).infobits() & kPiecesAndKing) == 0 &&
         (board.getMaterial(Black).infobits() & kPiecesAndKing) == 0;
}

// Picks one of the legal moves at random. The generator may also return moves that leave the king
// in check, so each is tried on a copy of the board and kept only if the mover's king is not
// attacked afterwards.
Move randomLegalMove(const Board& board, std::mt19937& rng) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  int n = generator.GenerateAllMoves(moves, 0);
  std::vector<Move> legal;
  for (int i = 0; i < n; ++i) {
    Board copy = board;
    // Read before the move is made, because DoMove passes the turn. After it, copy.Side() is the
    // opponent, whose attacks on the king matter.
    ColorType mover = copy.Side();
    copy.DoMove(moves[i]);
    if (!copy.any_attacks(copy.KingPos(mover), copy.Side())) legal.push_back(moves[i]);
  }
  // Mate and stalemate leave the list empty. Returning NullMove then ends the game in the caller
  // and avoids a remainder by zero.
  return legal.empty() ? NullMove : legal[rng() % legal.size()];
}

TEST_F(Positional, Evalu8IsColourSymmetricAlongRandomGames) {
  constexpr int kGames = 150;
  constexpr int kPlies = 160;
  // A fixed seed makes the games repeatable. The C++ standard defines the output of mt19937, and
  // the move is picked with a plain remainder rather than a library distribution, whose results
  // may differ between implementations.
  std::mt19937 rng(20261221);
  int compared = 0;
  for (int game = 0; game < kGames; ++game) {
    Board board = boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (int ply = 0; ply < kPlies; ++ply) {
      Move move = randomLegalMove(board, rng);
      if (IsNull(move)) break;
      board.DoMove(move);
      // Only the comparison is skipped. The game goes on, since a later capture can bring the
      // position back under the symmetric rules.
      if (underAsymmetricRule(board)) continue;
      ++compared;
      ASSERT_EQ(evalu8(board, caches), evalu8(colourFlipped(board), caches))
          << "game " << game << " ply " << ply;
    }
  }
  // Guards against a run that passes because nearly everything was skipped: more than 7500 of the
  // at most 24000 positions must have been compared.
  EXPECT_GT(compared, kGames * 50);
}

}  // namespace
