// The Material record, the material balance and the score texts.

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "eval/material.h"
#include "tests/support/board_positions.h"

namespace {

using boardtest::loadFen;

// Both sides are listed because the two scores need not be negatives of each other. In the second
// case four extra pawns of 64 make 256, and both scores lie 26 lower: 230 and -282.
struct BalanceCase {
  const char* fen;
  int white;
  int black;
};

TEST(MaterialScoreTest, WorkedBalances) {
  const BalanceCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0},
      // Bishops with pawns 5 against 1: no reduction, trade-down with equal levels.
      {"4kb2/p7/8/8/8/8/PPPPP3/4KB2 w - -", 230, -282},
      // Rook against knight without pawns: three quarters.
      {"4kn2/8/8/8/8/8/8/4KR2 w - -", 96, -96},
      // Rook and two pawns against bishop and two pawns.
      {"4kb2/pp6/8/8/8/8/PP6/4KR2 w - -", 140, -65},
      // Queen against rook and minor: different queens, the queenless side has fewer minors.
      {"3rkb2/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w - -", 56 + 50, -56 - 50},
  };
  for (const BalanceCase& c : cases) {
    Board board;
    ASSERT_TRUE(loadFen(board, c.fen)) << c.fen;
    EXPECT_EQ(MaterialScore(board, White), c.white) << c.fen;
    EXPECT_EQ(MaterialScore(board, Black), c.black) << c.fen;
    // material_score is from the side to move, which is White in all these cases.
    EXPECT_EQ(material_score(board), c.white) << c.fen;
  }
}

TEST(MaterialScoreTest, MinorImbalanceWithEqualMajors) {
  Board board;
  // Knight and bishop against bishop, pawns equal: one minor more.
  ASSERT_TRUE(loadFen(board, "4kb2/pppp4/8/8/8/8/PPPP4/3NKB2 b - -"));
  // 192 is the extra knight and 50 the bonus for being a minor ahead.
  EXPECT_EQ(MaterialScore(board, White), 192 + 50);
  EXPECT_EQ(MaterialScore(board, Black), -192 - 50);
  // With Black to move the sign turns.
  EXPECT_EQ(material_score(board), -192 - 50);
}

TEST(MaterialTest, CountsAndCaps) {
  Board board;
  ASSERT_TRUE(loadFen(board, "QQQQQQQQ/8/8/8/8/8/Q7/k6K w - -"));
  const Material& white = board.getMaterial(White);
  // Each kind has its own hex digit, so nine queens, the most that eight promotions allow, still
  // fit: 1 for the king, 9 for the queens.
  EXPECT_EQ(white.infobits(), 0x190000);
  EXPECT_EQ(white.queen_count(), 9);
  // The level stops at 31, which the starting army already reaches.
  EXPECT_EQ(white.material_level(), 31);
  EXPECT_EQ(white.men(), 10);
  EXPECT_TRUE(white.no_pawns());
  const Material& black = board.getMaterial(Black);
  EXPECT_TRUE(black.king_only());
  EXPECT_EQ(black.infobits(), Material::KING_ONLY);
  Material none;
  // A record without even a king also counts as king_only, so a king's presence has to be read
  // from infobits.
  EXPECT_TRUE(none.king_only());
  EXPECT_EQ(none.infobits(), 0);
}

TEST(MaterialTest, AddRemoveAndPromote) {
  Material m;
  m.add_piece(King);
  m.add_piece(Pawn);
  EXPECT_EQ(m.infobits(), Material::KP);
  EXPECT_EQ(m.value(), 2064);
  // A promotion swaps a pawn for the piece in one step, so men stays at 2. The removal puts the
  // pawn back, which is why it can be removed afterwards.
  m.add_promotion(Rook);
  EXPECT_EQ(m.infobits(), Material::KR);
  EXPECT_EQ(m.rook_count(), 1);
  EXPECT_EQ(m.material_level(), 5);
  EXPECT_EQ(m.men(), 2);
  m.remove_promotion(Rook);
  m.remove_piece(Pawn);
  EXPECT_EQ(m.infobits(), Material::KING_ONLY);
  EXPECT_EQ(m.value(), 2000);
  EXPECT_EQ(m.men(), 1);
}

std::string scoreText(int score) {
  char buffer[ScoreTextSize];
  print_score(score, buffer);
  return buffer;
}

std::string uciText(int score) {
  char buffer[UciScoreTextSize];
  print_score_uci(score, buffer);
  return buffer;
}

// Scores from 9800 up are mates, in (10000 - score + 1) / 2 moves: both 9998 and 9999 give 1, and
// 9800 gives 100. Below that the score is divided by 64, so 9799 prints as 153.11.
TEST(ScoreTextTest, PrintScore) {
  EXPECT_EQ(scoreText(-9999), "-Mate1");
  EXPECT_EQ(scoreText(9998), "+Mate1");
  EXPECT_EQ(scoreText(9999), "+Mate1");
  EXPECT_EQ(scoreText(9800), "+Mate100");
  EXPECT_EQ(scoreText(9799), "+153.11");
  EXPECT_EQ(scoreText(-64), " -1.00");
  EXPECT_EQ(scoreText(0), " +0.00");
  EXPECT_EQ(scoreText(32), " +0.50");
}

TEST(ScoreTextTest, PrintScoreUci) {
  // -100 / 64 is about -1.56 and is cut towards zero, not rounded.
  EXPECT_EQ(uciText(-1), "cp -1");
  EXPECT_EQ(uciText(64), "cp 100");
  EXPECT_EQ(uciText(-9800), "mate -100");
  EXPECT_EQ(uciText(9995), "mate 3");
}

// Scores far beyond the mate range must still leave room for the terminating zero.
TEST(ScoreTextTest, OutOfRangeScoresStayInTheBuffer) {
  EXPECT_LE(scoreText(-2000000000).size(), size_t(ScoreTextSize - 1));
  EXPECT_LE(scoreText(2000000000).size(), size_t(ScoreTextSize - 1));
  EXPECT_LE(uciText(-2000000000).size(), size_t(UciScoreTextSize - 1));
  EXPECT_LE(uciText(2000000000).size(), size_t(UciScoreTextSize - 1));
}

}  // namespace
