// Time targets from the clocks: the worked xboard and UCI examples, and the
// rule that a target never exceeds the time left.

#include <gtest/gtest.h>

#include <climits>

#include "search/calctime.h"

namespace {

struct XboardCase {
  const char* what;
  int movesPlayed, movesPerControl, minutes, increment, timeLeft, opponentTime;
  int target;
};

TEST(XboardTimeTarget, WorkedExamples) {
  const XboardCase cases[] = {
      {"40/5 first move", 0, 40, 5, 0, 30000, 30000, 725},
      {"40/5 move 40, xboard fix", 39, 40, 5, 0, 30000, 30000, 9207},
      {"sudden death 5 min", 0, 0, 5, 0, 30000, 30000, 1027},
      {"sudden death, opponent behind", 0, 0, 5, 0, 30000, 20000, 1283},
      {"sudden death, engine behind", 0, 0, 5, 0, 20000, 30000, 433},
      {"2 min + 12 s", 0, 0, 2, 12, 12000, 12000, 2100},
      {"5 s increment, T 3000", 0, 0, 0, 5, 3000, 3000, 750},
      {"5 s increment, T 2400", 0, 0, 0, 5, 2400, 2400, 750},
      {"5 s increment, T 1000", 0, 0, 0, 5, 1000, 1000, 400},
      {"5 s increment, T 500", 0, 0, 0, 5, 500, 500, 250},
      {"5 s increment, T 100", 0, 0, 0, 5, 100, 100, 50},
      {"40/5, 20 moves left, 100 s: formula", 20, 40, 5, 0, 10000, 10000, 460},
  };
  for (const XboardCase& c : cases) {
    EXPECT_EQ(xboard_time_limit(c.movesPlayed, c.movesPerControl, c.minutes, c.increment,
                                c.timeLeft, c.opponentTime, 0),
              c.target)
        << c.what;
  }
}

// The rules give 30 for 20 cs left; the fallback of 50 x increment (250)
// would exceed the clock, so half the time left is used instead.
TEST(XboardTimeTarget, FallbackNeverExceedsTimeLeft) {
  EXPECT_EQ(xboard_time_limit(0, 0, 0, 5, 20, 20, 0), 10);
}

// Without increment the floor of 30 gives way to a share of a short clock,
// as if 40 moves were still due: 30 cs a move would spend 12 s.
TEST(XboardTimeTarget, SuddenDeathFloorFitsAShortClock) {
  EXPECT_EQ(xboard_time_limit(0, 0, 0, 0, 1000, 1000, 0), 22);
  EXPECT_EQ(xboard_time_limit(0, 0, 5, 0, 1000, 1000, 0), 20);
  EXPECT_EQ(xboard_time_limit(0, 0, 5, 0, 20, 20, 0), 1);
  EXPECT_EQ(xboard_time_limit(0, 0, 5, 0, 1400, 1400, 0), 30);
}

// With moves per control the target leaves time for every move still due in
// the control, the floor of 30 included: 40 moves in 10 s would otherwise
// plan 30 cs a move and lose on time.
TEST(XboardTimeTarget, TargetFitsTheMovesLeftInTheControl) {
  const XboardCase cases[] = {
      {"40/10 s first move", 0, 40, 0, 0, 1000, 1000, 20},
      {"40/10 s, 10 moves left, 3 s", 30, 40, 0, 0, 300, 300, 25},
      {"40/10 s, last move, 50 cs", 39, 40, 0, 0, 50, 50, 30},
      {"40/5 with 1 s left", 0, 40, 5, 0, 100, 100, 1},
      {"40/5 with 20 cs left", 0, 40, 5, 0, 20, 20, 1},
      {"40/5 + 1 s, 2 s left, 10 moves: formula", 30, 40, 5, 1, 200, 200, 80},
      {"40/5 + 2 s, first move: 1350 capped", 0, 40, 5, 2, 30000, 30000, 940},
  };
  for (const XboardCase& c : cases) {
    EXPECT_EQ(xboard_time_limit(c.movesPlayed, c.movesPerControl, c.minutes, c.increment,
                                c.timeLeft, c.opponentTime, 0),
              c.target)
        << c.what;
  }
}

// Every move of a control played at its target, plus 3 cs outside the search
// (about what a move costs beyond its target on this machine), fits in the
// control's time.
TEST(XboardTimeTarget, WholeControlFitsTheClock) {
  for (int seconds : {5, 10, 20, 60}) {
    int clock = seconds * 100;
    for (int played = 0; played < 40; ++played) {
      clock -= xboard_time_limit(played, 40, seconds / 60, 0, clock, clock, 0) + 3;
      ASSERT_GT(clock, 0) << seconds << " s, move " << played + 1;
    }
  }
}

TEST(ControlShare, SharesTheClockAmongTheMovesLeft) {
  EXPECT_EQ(control_share(40, 0, 1000), 20);
  EXPECT_EQ(control_share(1, 0, 1000), 995);
  EXPECT_EQ(control_share(10, 2, 1000), 275);
  EXPECT_EQ(control_share(40, 0, 10), 1);
  EXPECT_EQ(control_share(1, 0, 3), 1);
  EXPECT_EQ(control_share(40, 0, 0), 1);
  EXPECT_EQ(control_share(40, 0, -50), 1);
  EXPECT_EQ(control_share(40, 0, 2000000000), 49999995);
}

TEST(XboardTimeTarget, TargetNeverExceedsTimeLeft) {
  for (int increment = 0; increment <= 30; increment += 3) {
    for (int timeLeft = 1; timeLeft < 40000; timeLeft = timeLeft * 3 / 2 + 1) {
      for (int moves : {0, 40}) {
        for (int played : {0, 20, 39}) {
          int target =
              xboard_time_limit(played, moves, moves ? 5 : 2, increment, timeLeft, timeLeft / 2, 0);
          EXPECT_LE(target, timeLeft) << increment << " " << timeLeft;
        }
      }
    }
  }
}

TEST(XboardTimeTarget, ZeroIncrementLimit) {
  EXPECT_EQ(zero_inc_time_limit(5, 29500), 1027);
  EXPECT_EQ(zero_inc_time_limit(5, 15000), 375);
  EXPECT_EQ(zero_inc_time_limit(5, 12000), 300);
}

TEST(XboardTimeTarget, TraceWritesTheIntermediateValues) {
  testing::internal::CaptureStdout();
  xboard_time_limit(39, 40, 5, 0, 30000, 30000, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "(debug) applying xboard fix\n(debug) time_target = 9207\n");
  testing::internal::CaptureStdout();
  xboard_time_limit(0, 0, 0, 5, 20, 20, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "(debug) warning : time_target > time_left\n");
}

struct UciCase {
  const char* what;
  int movesToGo, increment, timeLeft;
  int target;
};

TEST(UciTimeTarget, WorkedExamples) {
  const UciCase cases[] = {
      {"60 s, no increment", 0, 0, 6000, 150}, {"60 s, movestogo 10", 10, 0, 6000, 574},
      {"100 s + 2 s", 0, 2, 10000, 450},       {"3 s + 1 s: floor", 0, 1, 300, 30},
      {"10 s, movestogo 1", 1, 0, 1000, 792},
  };
  for (const UciCase& c : cases) {
    EXPECT_EQ(calc_time_limit(c.movesToGo, c.increment, c.timeLeft, c.timeLeft, 0, 0), c.target)
        << c.what;
  }
}

// Without increment the floor gives way to a share of a short clock.
TEST(UciTimeTarget, FloorFitsAShortClock) {
  EXPECT_EQ(calc_time_limit(0, 0, 20, 20, 0, 0), 1);
  EXPECT_EQ(calc_time_limit(5, 0, 20, 20, 0, 0), 1);
  EXPECT_EQ(calc_time_limit(0, 0, 40, 40, 0, 0), 1);
  EXPECT_EQ(calc_time_limit(0, 0, 800, 800, 0, 0), 20);
  EXPECT_EQ(calc_time_limit(0, 0, 1000, 1000, 0, 0), 25);
  EXPECT_EQ(calc_time_limit(0, 0, 1200, 1200, 0, 0), 30);
  EXPECT_EQ(calc_time_limit(0, 1, 40, 40, 0, 0), 30);
}

// A sudden-death game of 10 s without increment lasts 80 moves at 3 cs a
// move outside the search.
TEST(UciTimeTarget, ShortSuddenDeathLastsTheGame) {
  int clock = 1000;
  for (int move = 1; move <= 80; ++move) {
    clock -= calc_time_limit(0, 0, clock, clock, 0, 0) + 3;
    ASSERT_GT(clock, 0) << "move " << move;
  }
}

// With movestogo the target leaves time for every move still to go.
TEST(UciTimeTarget, TargetFitsTheMovesToGo) {
  EXPECT_EQ(calc_time_limit(40, 0, 1000, 1000, 0, 0), 20);
  EXPECT_EQ(calc_time_limit(10, 0, 300, 300, 0, 0), 25);
  EXPECT_EQ(calc_time_limit(40, 1, 1000, 1000, 0, 0), 30);
  EXPECT_EQ(calc_time_limit(40, 0, 100, 100, 0, 0), 1);
}

TEST(UciTimeTarget, TraceWritesTheTarget) {
  testing::internal::CaptureStdout();
  calc_time_limit(0, 0, 6000, 6000, 0, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "(debug) time_target = 150\n");
}

// Clocks up to the range of int give targets within the clock: the
// arithmetic does not overflow.
TEST(TimeTarget, LargeClocksGiveTargetsWithinTheClock) {
  const int huge = 214748364;  // "go wtime 2147483647" in centiseconds
  const int uciOneMove = calc_time_limit(1, 0, huge, 100, 0, 0);
  EXPECT_GT(uciOneMove, huge / 2);
  EXPECT_LE(uciOneMove, huge);
  const int uciForty = calc_time_limit(40, 0, huge, 100, 0, 0);
  EXPECT_GT(uciForty, huge / 50);
  EXPECT_LE(uciForty, huge / 40);
  const int xboardControl = xboard_time_limit(0, 40, 5, 0, huge, 100, 0);
  EXPECT_GT(xboardControl, huge / 50);
  EXPECT_LE(xboardControl, huge / 40);
  const int xboardIncrement = xboard_time_limit(0, 0, 5, 12, INT_MAX, INT_MAX, 0);
  EXPECT_GT(xboardIncrement, 0);
  EXPECT_LE(xboardIncrement, INT_MAX);
}

TEST(TimeTarget, ClocksAreClampedToAWeek) {
  const int cases[][2] = {
      {-2147483647 - 1, 0}, {-1, 0}, {0, 0}, {6000, 6000}, {MaxClock, MaxClock},
      {INT_MAX, MaxClock},
  };
  for (const auto& c : cases) EXPECT_EQ(clamp_clock(c[0]), c[1]) << c[0];
}

}  // namespace
