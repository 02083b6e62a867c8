// Endgame terms: the king/pawn record, the endgame recognisers and the race
// of the best passers.

#include <gtest/gtest.h>

#include "eval/bitprobe.h"
#include "eval/endgame.h"
#include "eval/evaltables.h"
#include "eval/pawnscore.h"
#include "tests/support/eval_positions.h"

using evaltest::boardFromFen;

namespace {

// Runs positions through the same chain for each test: pawn records for both sides, then the king
// and pawn record built from them, then the scores that read both. analyse keeps that order and
// returns the board with its records, so a test can check the stored fields or pass them on to
// score_endgame and score_pawn_race. The bitbases are loaded first because the winning-passer
// fields depend on them.
class Endgame : public ::testing::Test {
 protected:
  void SetUp() override { evaltest::loadBuildBitbases(); }

  struct Position {
    Board board;
    PawnHashEntry pawns;
    KingPawnHashEntry entry;
  };

  static Position analyse(const std::string& fen) {
    Position p{boardFromFen(fen), {}, {}};
    pawn_structure_score(p.board, White, p.pawns.white);
    pawn_structure_score(p.board, Black, p.pawns.black);
    calc_endgame(p.board, p.pawns.white, p.pawns.black, p.entry);
    return p;
  }

  static int endgameScore(const std::string& fen, int side) {
    Position p = analyse(fen);
    return score_endgame(p.board, side, side == White ? p.pawns.white : p.pawns.black, p.entry);
  }
};

struct ScoreCase {
  const char* what;
  const char* fen;
  int side;
  int expected;
};

TEST_F(Endgame, Recognisers) {
  // With bishop and knight, all four rows have the bare king in a corner of the bishop's colour
  // and score 28. In the rook and queen rows the last term grows as the bare king leaves the
  // corner: 0 on a8, 2 on e8, 20 on d5. The side not to move gains 12 for the opposition. Drawn
  // pawn endings are negative even for the side with the pawn.
  const ScoreCase cases[] = {
      {"KBN, dark bishop, bare king on a1", "8/8/8/8/8/2K5/8/k1B1N3 w - -", White, -2 + 10 + 20},
      {"KBN, dark bishop, bare king on h8", "7k/8/5K2/8/8/8/8/2B1N3 w - -", White, -2 + 10 + 20},
      {"KBN, light bishop, bare king on a8", "k7/8/2K5/8/8/8/8/3BN3 w - -", White, -2 + 10 + 20},
      {"KBN, light bishop, bare king on h1", "8/8/8/8/8/5K2/8/3BN2k w - -", White, -2 + 10 + 20},
      {"KR, bare king a8, king c7", "k7/2K5/8/8/8/8/8/7R w - -", White, 35 - 6 - 0},
      {"KR, bare king in the centre", "8/8/8/3k1K2/8/8/8/7R w - -", White, 35 - 6 - 20},
      {"KQ against KN", "8/8/8/3k1K2/8/8/8/6nQ w - -", White, 35 - 6 - 20},
      {"KR, opposition for the side not to move", "4k3/8/4K3/8/8/8/8/7R b - -", White,
       12 + 35 - 6 - 2},
      {"KPK drawn, king in front on the next file", "k7/8/8/1K6/P7/8/8/8 w - -", White, -38 - 4},
      {"KPK drawn, king behind", "k7/8/8/8/8/P7/1K6/8 w - -", White, -42 - 6 - 4},
  };
  for (const auto& c : cases) EXPECT_EQ(endgameScore(c.fen, c.side), c.expected) << c.what;
}

TEST_F(Endgame, KingAndPawnWonByTheBitbase) {
  Position p = analyse("4k3/8/4PK2/8/8/8/8/8 w - -");
  ASSERT_EQ(p.entry.whiteKpkWinners, 1);
  // The pawn's rank scales the win, in whole numbers: on the sixth rank 768 / 7 gives 109. On the
  // fifth, below, 640 / 7 gives 91, and the opposition adds 12 for 103.
  EXPECT_EQ(score_endgame(p.board, White, p.pawns.white, p.entry), 6 * 128 / 7);
  EXPECT_EQ(6 * 128 / 7, 109);

  // Not to move, the pawn side also gets the opposition term.
  Position opposed = analyse("4k3/8/4K3/4P3/8/8/8/8 b - -");
  ASSERT_EQ(opposed.entry.whiteKpkWinners, 1);
  EXPECT_EQ(score_endgame(opposed.board, White, opposed.pawns.white, opposed.entry),
            5 * 128 / 7 + 6 * 2);
}

// A passer earns 24 on its sixth rank and 48 on its seventh, provided its king is level with it or
// ahead; a king on d5 behind a pawn on e6 earns nothing. Black's ranks count from its own side, so
// e3 is the sixth and e4 is too early. Black's support is subtracted, since entry.score holds both
// sides.
TEST_F(Endgame, KingSupportOfAdvancedPassers) {
  const struct {
    const char* fen;
    int score;
  } cases[] = {{"k7/8/3KP3/8/8/8/8/8 w - -", 24},  {"k7/5K2/4P3/8/8/8/8/8 w - -", 24},
               {"k4K2/4P3/8/8/8/8/8/8 w - -", 48}, {"k7/8/4P3/3K4/8/8/8/8 w - -", 0},
               {"8/8/8/8/3kp3/8/8/K7 b - -", 0},   {"8/8/8/8/8/3kp3/8/K7 b - -", -24},
               {"K7/8/8/8/8/8/4p3/5k2 b - -", -48}};
  for (const auto& c : cases) EXPECT_EQ(analyse(c.fen).entry.score, c.score) << c.fen;
}

TEST_F(Endgame, KingPlacementAndProximity) {
  Position bothWings = analyse("4k3/p6p/8/8/8/8/P6P/4K3 w - -");
  EXPECT_EQ(bothWings.entry.whiteKingProximity, 0);
  EXPECT_EQ(bothWings.entry.blackKingProximity, 0);
  EXPECT_EQ(bothWings.entry.whiteKingActivity, evaltables::kingActivityW[E1]);

  Position kingSide = analyse("4k3/7p/8/8/8/8/7P/1K6 w - -");
  EXPECT_EQ(kingSide.entry.whiteKingActivity, evaltables::kingActivityW[B1] - 4);
  EXPECT_EQ(kingSide.entry.blackKingActivity, evaltables::kingActivityB[E8] + 4);
  // Each pawn of either colour adds 4 minus its distance from the king. From b1 both h2 and h7 are
  // 6 away, giving -4. From e8 they are 6 and 3 away, giving -1. The cast reads the stored byte as
  // signed.
  EXPECT_EQ(static_cast<int8_t>(kingSide.entry.whiteKingProximity), (4 - 6) + (4 - 6));
  EXPECT_EQ(static_cast<int8_t>(kingSide.entry.blackKingProximity), (4 - 3) + (4 - 6));
}

TEST_F(Endgame, WinningPassersAgainstPieces) {
  Position pieces = analyse("8/5K2/3PP3/8/8/8/7n/k6r w - -");
  // Two winning passers read as 3, one bit for each, not a count.
  ASSERT_EQ(pieces.entry.whiteKpkWinners, 3);
  int activity = pieces.entry.whiteKingActivity;
  // Against two pieces the passers add 2 * 6 * (4 - 2) = 24. Against a lone pawn, below, the
  // addition is a flat 256.
  EXPECT_EQ(score_endgame(pieces.board, White, pieces.pawns.white, pieces.entry),
            activity + 2 * 6 * (4 - 2));

  Position pawns = analyse("8/5K2/3PP3/8/8/8/7p/k7 w - -");
  ASSERT_EQ(pawns.entry.whiteKpkWinners, 3);
  EXPECT_EQ(score_endgame(pawns.board, White, pawns.pawns.white, pawns.entry),
            pawns.entry.whiteKingActivity + 256);
}

TEST_F(Endgame, PawnRace) {
  const struct {
    const char* what;
    const char* fen;
    // In the first race White queens on b8 with check to the king on d8, before Black's pawn gets
    // through. In the second the pawns on b3 and c4 attack each other, so there is no race to
    // score.
    int expected;
  } cases[] = {
      {"new queen checks along the eighth rank", "3k4/8/1P6/8/2K5/p7/8/8 w - -", 128},
      {"black pawn attacks the white one", "8/8/8/3k4/2p5/1P6/8/K7 w - -", 0},
  };
  for (const auto& c : cases) {
    Position p = analyse(c.fen);
    EXPECT_EQ(score_pawn_race(p.board, p.pawns), c.expected) << c.what;
  }
  // The full 128 stands when the larger of the last two arguments is on the side the score
  // favours, the second argument going with a positive score. Otherwise it shrinks to 48, with the
  // sign kept.
  EXPECT_EQ(race_term(128, 2, 1), 128);
  EXPECT_EQ(race_term(128, 1, 2), 48);
  EXPECT_EQ(race_term(-128, 2, 1), -48);
  EXPECT_EQ(race_term(-128, 1, 2), -128);
  EXPECT_EQ(race_term(0, 1, 1), 0);
}

}  // namespace
