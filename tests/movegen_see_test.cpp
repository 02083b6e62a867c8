// Static exchange estimate, quiescence capture ordering and the move sort.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "board/see.h"
#include "tests/support/movegen_fixtures.h"

using namespace movegen_test;

namespace {

// Looks the move up among the generated captures so that it carries its captured piece and type,
// as en passant and promotion need. The a7a8q case relies on GenerateCaptures listing a queen
// promotion that takes nothing.
Move capture(Board& board, const std::string& text) {
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 0, NullMove);
  const int count = generator.GenerateCaptures(moves);
  for (int i = 0; i < count; ++i) {
    if (uci(moves[i]) == text) return moves[i];
  }
  ADD_FAILURE() << "no capture " << text;
  return NullMove;
}

struct EstimateCase {
  const char* what;
  const char* fen;
  const char* move;
  int estimate;
};

class AttackEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(AttackEstimate, MatchesTheExchange) {
  Board board;
  setPosition(board, GetParam().fen);
  const Move move = capture(board, GetParam().move);
  // The estimate must leave the position as it found it, so the hash code is compared before and
  // after.
  const uint64_t before = board.HashCode();
  EXPECT_EQ(attack_estimate(board, move), GetParam().estimate) << GetParam().what;
  EXPECT_EQ(board.HashCode(), before);
}

// The expected numbers fit pawn 64, knight 192, bishop 200, rook 320 and queen 576. Queen takes
// rook, rook takes queen, rook takes rook gives 320 - 576 + 320 = 64. A promotion gains 576 - 64 =
// 512, and 832 when it also takes a rook. Bishop takes pawn and is lost to the knight: 64 - 200 =
// -136, or 56 once the second bishop takes that knight.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, AttackEstimate,
    ::testing::Values(
        EstimateCase{"rook takes undefended knight", "4k3/8/8/8/8/8/8/Rn2K3 w - - 0 1", "a1b1",
                     192},
        EstimateCase{"knight takes pawn defended by pawn", "4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1",
                     "e3d5", -128},
        EstimateCase{"pawn takes knight defended by bishop", "4k3/8/5b2/4n3/3P4/8/8/4K3 w - - 0 1",
                     "d4e5", 128},
        EstimateCase{"queen takes rook, rook recaptures, rook behind the queen",
                     "3rk3/8/8/3r4/8/8/3Q4/3RK3 w - - 0 1", "d2d5", 64},
        EstimateCase{"undefended en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 64},
        EstimateCase{"promotion to an undefended square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q",
                     512},
        EstimateCase{"promotion taking an undefended rook", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
                     "b7a8q", 832},
        EstimateCase{"bishop takes pawn defended by a knight",
                     "4k3/8/2n5/4p3/5B2/8/8/4K3 w - - 0 1", "f4e5", -136},
        EstimateCase{"the same with a second bishop behind",
                     "4k3/8/2n5/4p3/5B2/6B1/8/4K3 w - - 0 1", "f4e5", 56},
        EstimateCase{"pawn takes defended pawn", "4k3/8/4p3/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0}),
    [](const ::testing::TestParamInfo<EstimateCase>& testCase) {
      // gtest names may hold only letters, digits and underscores, so spaces and commas are
      // replaced. The cast is needed because std::isalnum is undefined for negative char values.
      std::string name = testCase.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

std::vector<std::string> ordered(const char* fen, int alpha, int standPat) {
  Board board;
  setPosition(board, fen);
  Move moves[MaxMoves];
  Move_Generator generator(board, nullptr, 1, NullMove);
  // GenerateCaptures fills moves while the arguments are evaluated, so the list is complete when
  // order_captures starts. Entries from kept onwards are dropped captures and must not be read.
  const int kept = order_captures(board, moves, generator.GenerateCaptures(moves), alpha, standPat);
  std::vector<std::string> texts;
  for (int i = 0; i < kept; ++i) texts.push_back(uci(moves[i]));
  return texts;
}

TEST(OrderCaptures, KingCaptureComesAlone) {
  // c2d3 is possible as well, but taking the king pushes out every other capture.
  EXPECT_EQ(ordered("4k3/8/8/8/8/3p4/2P5/4RK2 w - - 0 1", 0, 0),
            (std::vector<std::string>{"e1e8"}));
}

TEST(OrderCaptures, FutilityDropsSmallCapturesBelowAlpha) {
  const char* fen = "4k3/8/8/2q1p3/3P4/8/8/4K3 w - - 0 1";
  // With standPat 0 a pawn worth 64 cannot lift the score to 500, while the queen can.
  EXPECT_EQ(ordered(fen, 500, 0), (std::vector<std::string>{"d4c5"}));
  EXPECT_EQ(ordered(fen, 0, 0), (std::vector<std::string>{"d4c5", "d4e5"}));
}

TEST(OrderCaptures, SmallLossesAreToleratedLargeOnesDropped) {
  // Bishop for a defended knight is 192 - 200 = -8 and is kept; queen for a defended pawn is 64 -
  // 576 = -512 and is dropped.
  EXPECT_EQ(ordered("4k3/8/1p6/2n5/8/8/5B2/4K3 w - - 0 1", 0, 0),
            (std::vector<std::string>{"f2c5"}));
  EXPECT_TRUE(ordered("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", 0, 0).empty());
}

TEST(SortMoves, ShellSortOrderOfEqualKeys) {
  const Move a = CreateMove(A2, A3, InvalidPiece, Pawn);
  const Move b = CreateMove(B2, B3, InvalidPiece, Pawn);
  const Move c = CreateMove(C2, C3, InvalidPiece, Pawn);
  const Move d = CreateMove(D2, D3, InvalidPiece, Pawn);
  Move four[] = {a, b, c, d};
  int fourKeys[] = {1, 5, 5, 9};
  sort_moves(four, fourKeys, 4);
  // Keys sort from high to low, but equal keys may change places. Gaps of 2 and then 1 turn a, b,
  // c, d into c, d, a, b and then d, c, b, a, so b and c end up reversed. With three entries, gap
  // 1 alone keeps a before b.
  EXPECT_EQ(std::vector<Move>(four, four + 4), (std::vector<Move>{d, c, b, a}));
  Move three[] = {a, b, c};
  int threeKeys[] = {5, 5, 6};
  sort_moves(three, threeKeys, 3);
  EXPECT_EQ(std::vector<Move>(three, three + 3), (std::vector<Move>{c, a, b}));
  Move one[] = {a};
  int oneKey[] = {3};
  sort_moves(one, oneKey, 1);
  sort_moves(one, oneKey, 0);
  EXPECT_EQ(one[0], a);
}

}  // namespace
