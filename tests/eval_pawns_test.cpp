// Pawn structure records and king cover.

#include <gtest/gtest.h>

#include "eval/pawnscore.h"
#include "tests/support/eval_positions.h"

using evaltest::boardFromFen;

namespace {

// Checks the pawn records and the king cover computed from them. White's structure tests go
// through whiteRecord, which fills one record from a FEN string, while coverOf fills the records
// of both colours before it calls calc_cover, which takes them as input. The expected scores are
// written as sums so that the separate terms remain visible.
PawnData whiteRecord(const std::string& fen) {
  PawnData record;
  pawn_structure_score(boardFromFen(fen), White, record);
  return record;
}

struct StructureCase {
  const char* what;
  const char* fen;
  int score;
  int passerCount;
};

TEST(PawnStructure, ScoresOfWhitePawns) {
  // The sums show a passer worth 24, 33, 48 and 75 on ranks four to seven. Passers on d5 and e6
  // add 25 for standing together, but on d4 and e7 only 8. A rook-file passer loses 7, so a5 gives
  // 33 - 7 = 26.
  const StructureCase cases[] = {
      {"e2 doubled behind e4, e4 passed", "4k3/8/8/8/4P3/8/4P3/4K3 w - -", -10 + 24, 1},
      {"connected passers within a rank", "4k3/8/4P3/3P4/8/8/8/4K3 w - -", 33 + 48 + 25, 2},
      {"passers two ranks apart", "4k3/4P3/8/8/3P4/8/8/4K3 w - -", 24 + 75 + 8, 2},
      {"rook-file passer", "4k3/8/8/P7/8/8/8/4K3 w - -", 33 - 7, 1},
      {"rook-file majority", "4k3/8/1p6/P7/1P6/8/8/4K3 w - -", 15 + 3 + 1, 0},
      {"no majority below the fifth rank", "4k3/8/1p6/8/PP6/8/8/4K3 w - -", 5 + 1 + 1, 0},
      {"isolated pawns", "4k3/pppppppp/8/8/8/8/P1P1P1P1/4K3 w - -", -18, 0},
  };
  for (const auto& c : cases) {
    PawnData record = whiteRecord(c.fen);
    EXPECT_EQ(record.score, c.score) << c.what;
    EXPECT_EQ(record.passerCount, c.passerCount) << c.what;
  }
}

TEST(PawnStructure, DoubledPawnIsNeverAPasser) {
  PawnData record = whiteRecord("4k3/8/8/8/4P3/8/4P3/4K3 w - -");
  // Only the front pawn is listed. Files and ranks count from 1, so the e-file is 5 for both
  // limits.
  EXPECT_EQ(record.passers[0], E4);
  EXPECT_EQ(record.bestPasserSquare, E4);
  EXPECT_EQ(record.bestPasserRank, 4);
  EXPECT_EQ(record.minPasserFile, 5);
  EXPECT_EQ(record.maxPasserFile, 5);
  EXPECT_EQ(record.weakOnOpenFiles, 1);
  EXPECT_EQ(record.unmovedPawns, 1);
}

TEST(PawnStructure, RecordWithoutPawns) {
  PawnData record = whiteRecord("4k3/pppppppp/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(record.noPawnFiles, 0xff);
  // Without passers the lowest file is 9 and the highest 0, a range that contains no file.
  EXPECT_EQ(record.minPasserFile, 9);
  EXPECT_EQ(record.maxPasserFile, 0);
  EXPECT_EQ(record.score, 0);
  // Eight pawns on the seventh rank attack the whole sixth rank, here bits 16 to 23.
  EXPECT_EQ(record.enemyPawnAttacks, 0xff0000ull);
}

TEST(PawnStructure, SixBlockedPawnsSetTheFlag) {
  Board board = boardFromFen("4k3/8/8/pppppp2/PPPPPP2/8/8/4K3 w - -");
  PawnData white, black;
  pawn_structure_score(board, White, white);
  pawn_structure_score(board, Black, black);
  EXPECT_EQ(white.blockedFlag, 1);
  EXPECT_EQ(black.blockedFlag, 1);
  // Five blocked pairs leave the flag at 0; the sixth sets it, in both colours' records.
  EXPECT_EQ(whiteRecord("4k3/8/8/ppppp3/PPPPP3/8/8/4K3 w - -").blockedFlag, 0);
}

TEST(PawnStructure, StrongPawnsAndSquareColours) {
  PawnData record = whiteRecord("4k3/8/8/8/8/2P5/1P6/4K3 w - -");
  // The pawn on c3 is strong because b2 protects it.
  EXPECT_EQ(record.strongPawns, 1ull << C3);
  EXPECT_EQ(record.lightSquarePawns + record.darkSquarePawns, 2);
  // Bit 0 is the a-file, so pawns on b and c clear bits 1 and 2.
  EXPECT_EQ(record.noPawnFiles, 0xff & ~0x06);
}

struct CoverCase {
  const char* what;
  const char* fen;
  int side;
  int shield, storm, kingRank;
};

// The king cover of a side, with the pawn records it is built from.
KingCoverHashEntry coverOf(const char* fen, int side) {
  Board board = boardFromFen(fen);
  PawnHashEntry pawns;
  pawn_structure_score(board, White, pawns.white);
  pawn_structure_score(board, Black, pawns.black);
  KingCoverHashEntry cover;
  calc_cover(board, board.KingPos(ColorType(side)), side, pawns, cover);
  return cover;
}

TEST(KingCover, ShieldAndStorm) {
  // An enemy pawn on g4 costs 28 shield points and gives storm 6. Attacked by a pawn on f3, the
  // cost halves to 14 and the storm rises to 9; blocked by one on g3, the cost stays 28 and the
  // storm falls to 3.
  const CoverCase cases[] = {
      {"b1 behind a2 b2 c2", "4k3/8/8/8/8/8/PPP5/1K6 w - -", White, -6, 0, 0},
      {"g1 behind f2 g2 h3", "4k3/8/8/8/8/7P/5PP1/6K1 w - -", White, -15, 0, 0},
      {"e1 behind d2 e2 f2", "4k3/8/8/8/8/8/3PPP2/4K3 w - -", White, -27, 0, 0},
      {"storm pawn g4", "4k3/8/8/8/6p1/8/8/6K1 w - -", White, -60 - 28, 6, 0},
      {"storm pawn attacked", "4k3/8/8/8/6p1/5P2/8/6K1 w - -", White, -51 - 14, 9, 0},
      {"storm pawn blocked", "4k3/8/8/8/6p1/6P1/8/6K1 w - -", White, -51 - 28, 3, 0},
      {"black king mirrored", "1k6/ppp5/8/8/8/8/8/4K3 b - -", Black, -6, 0, 0},
  };
  for (const auto& c : cases) {
    const KingCoverHashEntry cover = coverOf(c.fen, c.side);
    EXPECT_EQ(cover.shield, c.shield) << c.what;
    EXPECT_EQ(cover.storm, c.storm) << c.what;
    EXPECT_EQ(cover.kingRank, c.kingRank) << c.what;
  }
}

TEST(KingCover, KingRankByRelativeRank) {
  const struct {
    const char* fen;
    // Each step up from the king's own back rank costs 10, so a white king on e3 gives -20 and a
    // black one on e7 gives -10.
    int side, kingRank;
  } cases[] = {{"4k3/8/8/8/8/8/4K3/8 w - -", White, -10},
               {"4k3/8/8/8/8/4K3/8/8 w - -", White, -20},
               {"8/4k3/8/8/8/8/8/4K3 b - -", Black, -10},
               {"4k3/8/8/8/8/8/8/4K3 b - -", Black, 0}};
  for (const auto& c : cases) {
    const KingCoverHashEntry cover = coverOf(c.fen, c.side);
    EXPECT_EQ(cover.kingRank, c.kingRank) << c.fen;
  }
}

}  // namespace
