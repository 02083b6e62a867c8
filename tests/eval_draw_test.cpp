// Draw rules, the wrong-bishop recognisers, tryBitbase and the bitbase files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "eval/bitprobe.h"
#include "eval/draw.h"
#include "eval/evaltables.h"
#include "tests/support/eval_positions.h"

using evaltest::boardFromFen;

namespace {

// Checks draw detection from the rules down to the king and pawn tables behind it. The fixture
// loads the built bitbases before each of its tests, because lookupBitbase and tryBitbase answer
// from shared tables. Boards come from FEN strings and go to the recognisers, while the table
// tests address squares or slots directly. The last tests stand outside the fixture and check the
// loader's result and the files themselves.
class DrawRules : public ::testing::Test {
 protected:
  void SetUp() override { evaltest::loadBuildBitbases(); }
};

struct DrawCase {
  const char* what;
  const char* fen;
  int materialDraw;
  int theoreticalDraw;
  int isDraw;
};

TEST_F(DrawRules, MaterialAndRecognisedDraws) {
  // In each row the last number is 1 exactly when one of the two before it is. Two knights against
  // a king count as a recognised draw, not a material one. For the wrong bishop the defender's
  // place matters too: with the pawn on a4 and the bishop on c1, a king on b7 draws but one on c6
  // does not.
  const DrawCase cases[] = {
      {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - -", 1, 0, 1},
      {"knight against knight", "4k3/8/8/3n4/8/8/8/3NK3 w - -", 0, 0, 0},
      {"king against king and knight", "4k3/8/8/3n4/8/8/8/4K3 w - -", 1, 0, 1},
      {"same-coloured bishops", "4k3/8/8/3b4/8/8/8/3BK3 w - -", 1, 0, 1},
      {"opposite-coloured bishops", "4k3/8/8/3b4/8/8/8/2B1K3 w - -", 0, 0, 0},
      {"knight against a light bishop", "4k3/8/8/3b4/8/8/8/3NK3 w - -", 0, 0, 0},
      {"knight against a dark bishop", "4k3/8/8/2b5/8/8/8/3NK3 w - -", 0, 0, 0},
      {"bishop against a knight", "4k3/8/8/3n4/8/8/8/2B1K3 w - -", 0, 0, 0},
      {"rook against king", "4k3/8/8/8/8/8/8/R3K3 w - -", 0, 0, 0},
      {"two knights against king", "4k3/8/8/8/8/8/8/1N2KN2 w - -", 0, 1, 1},
      {"rook pawn, defender in the corner", "k7/8/8/8/P7/8/8/4K3 w - -", 0, 1, 1},
      {"centre pawn is never a recognised draw", "4k3/8/8/8/2P5/8/8/4K3 w - -", 0, 0, 0},
      {"rook pawn that wins", "8/8/8/8/8/8/P5k1/K7 w - -", 0, 0, 0},
      {"wrong bishop, king on b7", "8/1k6/8/8/P7/8/8/2B1K3 w - -", 0, 1, 1},
      {"wrong bishop, king on c6", "8/8/2k5/8/P7/8/8/2B1K3 w - -", 0, 0, 0},
      {"right bishop", "8/1k6/8/8/P7/8/8/3BK3 w - -", 0, 0, 0},
      {"black wrong bishop on the h-file", "4k3/8/8/8/7p/8/6K1/2b5 b - -", 0, 1, 1},
      {"black right bishop on the h-file", "4k3/8/8/8/7p/8/6K1/3b4 b - -", 0, 0, 0},
  };
  for (const auto& c : cases) {
    Board board = boardFromFen(c.fen);
    EXPECT_EQ(material_draw(board), c.materialDraw) << c.what;
    EXPECT_EQ(is_theoretical_draw(board), c.theoreticalDraw) << c.what;
    EXPECT_EQ(is_draw(board), c.isDraw) << c.what;
  }
}

// The bishop is wrong when it cannot cover the promotion corner. A pawn on h4 promotes on h8, a
// dark square, so the light bishop from d1 gives 1 and the dark one from c1 gives 0. For Black the
// corner is a1, also dark. A c-pawn gives 0 whatever the bishop.
TEST_F(DrawRules, WrongBishopRecognisers) {
  EXPECT_EQ(KBPDrawW(boardFromFen("8/1k6/8/8/P7/8/8/2B1K3 w - -")), 1);
  EXPECT_EQ(KBPDrawW(boardFromFen("7k/8/8/8/7P/8/8/3BK3 w - -")), 1);
  EXPECT_EQ(KBPDrawW(boardFromFen("7k/8/8/8/7P/8/8/2B1K3 w - -")), 0);
  EXPECT_EQ(KBPDrawW(boardFromFen("1k6/8/8/8/2P5/8/8/2B1K3 w - -")), 0);
  EXPECT_EQ(KBPDrawB(boardFromFen("4k3/8/8/8/p7/8/1K6/3b4 b - -")), 1);
  EXPECT_EQ(KBPDrawB(boardFromFen("4k3/8/8/8/p7/8/1K6/2b5 b - -")), 0);
}

TEST_F(DrawRules, ThirdRepetition) {
  Board board = boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const Move cycle[] = {
      CreateMove(G1, F3, InvalidPiece, Knight), CreateMove(G8, F6, InvalidPiece, Knight),
      CreateMove(F3, G1, InvalidPiece, Knight), CreateMove(F6, G8, InvalidPiece, Knight)};
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) {
      // Tested before each of the eight moves. At the start of the second round the position
      // stands for the second time, which is not yet a draw; after the eighth move it is there for
      // the third.
      EXPECT_EQ(is_draw(board), 0) << round << " " << i;
      board.DoMove(cycle[i]);
    }
  }
  EXPECT_EQ(is_draw(board), 1);
}

TEST_F(DrawRules, TryBitbaseWorkedValues) {
  // Scores are from the side to move: the same won position gives 169 to the pawn side and -169 to
  // the bare king. A king on d5 instead of e6 lowers it to 155. A drawn pawn ending is 0, while
  // -10000 means the material is not king and pawn against king, as with no pawn or an extra rook,
  // so callers must not treat it as a score.
  const struct {
    const char* fen;
    int expected;
  } cases[] = {{"4k3/8/4K3/4P3/8/8/8/8 w - -", 169},  {"4k3/8/4K3/4P3/8/8/8/8 b - -", -169},
               {"4k3/8/8/3KP3/8/8/8/8 w - -", 155},   {"8/8/8/8/4p3/4k3/8/4K3 b - -", 169},
               {"8/8/8/8/4p3/4k3/8/4K3 w - -", -169}, {"k7/8/8/8/P7/8/8/4K3 w - -", 0},
               {"4k3/8/8/8/8/8/8/4K3 w - -", -10000}, {"4k3/8/4K3/4P3/8/8/8/7R w - -", -10000}};
  for (const auto& c : cases) EXPECT_EQ(tryBitbase(boardFromFen(c.fen)), c.expected) << c.fen;
}

// Pawns take 48 squares, 8 to 55, so the index runs from 0 to (47 * 64 + 63) * 64 + 63 = 196607.
// The pawn has to be in that range.
int bitbaseIndex(int pawn, int king, int other) { return ((pawn - 8) * 64 + king) * 64 + other; }

TEST_F(DrawRules, BitbaseFilesHoldChessFacts) {
  // A rook pawn never wins with the defending king in its corner.
  for (int pawn = 8; pawn < 56; pawn += 8) {
    for (int king = 0; king < 64; ++king) {
      EXPECT_EQ(lookupBitbase(king, pawn, A8, White, White), 0);
      EXPECT_EQ(lookupBitbase(king, pawn, A8, White, Black), 0);
      EXPECT_EQ(lookupBitbase(king, pawn + 7, H8, White, White), 0);
    }
  }
  // The king on a key square in front of a centre pawn wins, whoever moves.
  for (int key : {D6, E6, F6}) {
    for (int defender : {D8, E8, F8, C8, G8}) {
      if (distance1(key, defender) < 2) continue;
      EXPECT_EQ(lookupBitbase(key, E4, defender, White, White), 1) << key << " " << defender;
      EXPECT_EQ(lookupBitbase(key, E4, defender, White, Black), 1) << key << " " << defender;
    }
  }
  // The defender to move takes an unprotected pawn, and stalemate is a draw.
  EXPECT_EQ(lookupBitbase(A1, E5, E6, White, Black), 0);
  // With the pawn on e7 and its king on e6, the king on e8 has no move but is not in check. With
  // White to move the same position is won.
  EXPECT_EQ(lookupBitbase(E6, E7, E8, White, Black), 0);
  EXPECT_EQ(lookupBitbase(E6, E7, E8, White, White), 1);
  // The files are symmetric about the middle of the board.
  for (int pawn = 8; pawn < 56; ++pawn) {
    for (int king = 0; king < 64; ++king) {
      for (int other = 0; other < 64; ++other) {
        // Flipping the low three bits of a square swaps files a and h, b and g and so on, and
        // keeps the rank.
        int mirrored = bitbaseIndex(pawn ^ 7, king ^ 7, other ^ 7);
        int index = bitbaseIndex(pawn, king, other);
        // ASSERT ends the test at the first mismatch, where EXPECT could report many thousands.
        ASSERT_EQ(lookupBitbase(kpkPawnSideToMove, index),
                  lookupBitbase(kpkPawnSideToMove, mirrored));
        ASSERT_EQ(lookupBitbase(kpkBareKingToMove, index),
                  lookupBitbase(kpkBareKingToMove, mirrored));
      }
    }
  }
  // Illegal slots hold 0: kings side by side, men on one square.
  EXPECT_EQ(lookupBitbase(kpkPawnSideToMove, bitbaseIndex(E4, E5, E6)), 0);
  EXPECT_EQ(lookupBitbase(kpkPawnSideToMove, bitbaseIndex(E4, E4, A8)), 0);
  EXPECT_EQ(lookupBitbase(kpkBareKingToMove, bitbaseIndex(E4, A1, E4)), 0);
}

TEST_F(DrawRules, BitbaseLookupStaysInsideTheTables) {
  // A pawn on the first or eighth rank has no slot, since pawn - 8 would be below 0 or above 47.
  // Such squares, and 127 for a king, must give 0 without reading a table.
  EXPECT_EQ(lookupBitbase(E1, E8, A8, White, White), 0);
  EXPECT_EQ(lookupBitbase(E1, E1 + 1, A8, White, White), 0);
  EXPECT_EQ(lookupBitbase(E8, E1, A1, Black, White), 0);
  EXPECT_EQ(lookupBitbase(127, E4, A8, White, White), 0);
  EXPECT_EQ(lookupBitbase(E6, E5, 127, White, White), 0);
  // Black's pawn positions are answered by turning the ranks over: e3, e4, e1 become e6, e5, e8,
  // and the side to move changes colour with them.
  EXPECT_EQ(lookupBitbase(E3, E4, E1, Black, Black), lookupBitbase(E6, E5, E8, White, White));
}

TEST(Bitbases, LoadingFailsForMissingOrShortFiles) {
  std::string dir = TOVREL_BUILD_DIR;
  EXPECT_EQ(loadBitbases(dir + "/no-such-file.bit", dir + "/kpk-b.bit"), 0);
  std::string shortFile = testing::TempDir() + "short.bit";
  {
    FILE* f = std::fopen(shortFile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("short", f);
    std::fclose(f);
  }
  // One bad file is enough to fail, here the second with its five bytes. The good pair comes last
  // and must load in spite of the failures before it.
  EXPECT_EQ(loadBitbases(dir + "/kpk-w.bit", shortFile), 0);
  EXPECT_EQ(loadBitbases(dir + "/kpk-w.bit", dir + "/kpk-b.bit"), 1);
}

TEST(Bitbases, BuildPutsBothFilesOfTheirSizeNextToTheEngine) {
  const std::filesystem::path dir = TOVREL_BUILD_DIR;
  for (const char* name : {"kpk-w.bit", "kpk-b.bit"}) {
    std::error_code error;
    // With an error code file_size does not throw for a missing file, so the loop goes on and the
    // failure names the file.
    EXPECT_EQ(std::filesystem::file_size(dir / name, error), uintmax_t(kBitbaseBytes)) << name;
    EXPECT_FALSE(error) << name;
  }
}

}  // namespace
