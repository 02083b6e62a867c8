/*
 * Turns a clock state into the time target of one search, in centiseconds. The xboard form picks a
 * formula by increment, base time and moves per control, while the UCI form has one formula of its
 * own. Both then raise the result to a floor, cap it by the share of the clock when a move count
 * is known, and keep it within the time left. The order matters: the cap comes after the floor, so
 * that the floor cannot eat the time of later moves. Two small readers of the game and the log
 * close the file.
 */
#include "search/calctime.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "platform/console.h"

using frontend::gameMoves;
using frontend::theLog;

Relaxed<int> timeCheckInterval{InitialTimeCheckInterval};

namespace {

constexpr int MinimumTarget = 30;  // no search is given less than this
constexpr int HeldBack = 500;      // kept on the clock without increment
constexpr int HalfMinute = 3000;   // centiseconds
constexpr int MinuteCentis = 6000;
// What a move costs on the interface's clock beyond the search itself:
// reading the move, starting and stopping the search, the pipe.
constexpr int MoveOverhead = 5;
constexpr int MinimumShare = 1;
// The moves a game without a move count is taken to last still, so that the
// floor of a target does not eat a short clock.
constexpr int SuddenDeathMoves = 40;

// Time arithmetic runs in 64 bits: the clocks come from outside.
using Centis = int64_t;

// Spreads the clock and the increments still to come over the moves due. Only movesLeft - 1
// increments count, as the last one arrives after the last move. With 10 moves, 2 seconds and 6000
// left: (6000 + 1800) / 10 - 5 = 775.
Centis share_of(int movesLeft, int increment, Centis timeLeft) {
  movesLeft = std::max(movesLeft, 1);
  const Centis available = timeLeft + Centis{100} * std::max(increment, 0) * (movesLeft - 1);
  const Centis share = available / movesLeft - MoveOverhead;
  return std::max<Centis>(std::min(share, timeLeft), MinimumShare);
}

// A fortieth of the clock, plus a fiftieth of what lies above half the base time. For 5 minutes
// with 30000 left: 750 + 15000 / 50 = 1050.
Centis zero_inc_target(int minutes, Centis timeLeft) {
  Centis target = timeLeft / 40;
  const Centis half = Centis{HalfMinute} * minutes;
  if (timeLeft > half) target += (timeLeft - half) / 50;
  return target;
}

void trace_line(int trace, const char* text) {
  if (trace) console::writeLine(text);
}

void trace_value(int trace, const char* text, Centis value) {
  if (trace) console::Line() << text << value;
}

// The target never exceeds the time left: half of it when it would.
Centis within_time_left(Centis target, Centis timeLeft) {
  return target > timeLeft ? timeLeft / 2 : target;
}

Centis moves_in_control_target(int movesPlayed, int movesPerControl, int minutes, Centis timeLeft,
                               int trace) {
  const int left = xboard_moves_left(movesPlayed, movesPerControl);
  const Centis controlTime = Centis{movesPerControl} * minutes * 100;
  if (left == 1 && timeLeft >= controlTime) {
    trace_line(trace, "(debug) applying xboard fix");
    timeLeft -= controlTime;
  }
  // About 99% of the clock, less 198, split over the moves: 30000 with 20 moves left gives 1475.
  // Below 200 the result is negative, and the caller's floor lifts it.
  const Centis target = (99 * timeLeft - 19800) / (Centis{100} * left);
  trace_value(trace, "(debug) time_target = ", target);
  return target;
}

// Moves the target by a tenth of the clock difference beyond a reserve, by at most a quarter. For
// 5 minutes, 20000 against the opponent's 24000: the target is 600, the reserve 2000, the cut 200
// limited to 150, which leaves 450.
Centis sudden_death_target(int minutes, int increment, Centis timeLeft, Centis opponentTime) {
  Centis target = zero_inc_target(minutes, timeLeft);
  const Centis reserve = std::min<Centis>(400 * (Centis{minutes} + increment / 4), 9000);
  const Centis limit = target / 4;
  if (opponentTime > timeLeft + reserve && timeLeft > HalfMinute) {
    target -= std::min((opponentTime - timeLeft - reserve) / 10, limit);
  } else if (timeLeft > opponentTime + reserve) {
    target += std::min((timeLeft - opponentTime - reserve) / 10, limit);
  }
  return target;
}

// The floor of a target. Without increment it is lowered to a share of the
// clock when the clock is too short to give every move still due that much.
Centis floor_target(int movesLeft, int increment, Centis timeLeft) {
  if (increment > 0) return MinimumTarget;
  return std::min<Centis>(MinimumTarget, share_of(movesLeft, 0, timeLeft));
}

// One increment is 100 * inc here, so the steps lie at 4, 2.5 and 1.25 increments on the clock.
// With 2 seconds, a clock of 900 gives 300, and one of 200 gives min(100, 120) = 100.
Centis increment_only_target(int increment, Centis timeLeft) {
  const Centis inc = increment;
  if (timeLeft > 400 * inc) return 150 * inc;
  if (timeLeft > 250 * inc) return 125 * inc;
  if (timeLeft > 125 * inc) return 80 * inc;
  return std::min(timeLeft / 2, 60 * inc);
}

// Divides by the base time, so minutes must not be 0; the caller sends that case to
// increment_only_target.
Centis base_and_increment_target(int minutes, int increment, Centis timeLeft, Centis opponentTime,
                                 int trace) {
  const Centis inc = increment;
  const Centis base = Centis{MinuteCentis} * minutes;
  const Centis percentLeft = 100 * timeLeft / base;
  Centis target = zero_inc_target(minutes + increment / 4, timeLeft) +
                  std::max<Centis>(timeLeft - base, 0) / 12;
  trace_value(trace, "(debug) zero inc time = ", target);
  // With less than one increment on the clock the formula gives nothing, and the caller's floor
  // sets the target.
  if (timeLeft < 100 * inc) {
    target = 0;
  } else if (percentLeft <= 25) {
    target += 75 * inc;
  } else {
    // The bonus grows with the clock: for 2 seconds it is 180 + 120 = 300 at 100 percent left,
    // against 150 at 25 percent or less.
    target += 90 * inc + (3 * inc * percentLeft) / 5;
  }
  trace_value(trace, "(debug) time after inc adj = ", target);
  if (std::abs(timeLeft - opponentTime) > 4 * target && timeLeft > HalfMinute) {
    const Centis cap = 100 * inc + (increment < minutes / 2 ? target / 4 : target / 6);
    if (opponentTime > timeLeft + 4 * target) {
      const Centis cut = std::min((opponentTime - timeLeft - 4 * target) / 20, cap);
      // A cut that would leave less than one increment settles at nine tenths of it instead.
      target = target - cut < 100 * inc ? 90 * inc : target - cut;
    } else if (timeLeft > opponentTime + 4 * target) {
      target += std::min((timeLeft - opponentTime - 4 * target) / 10, cap);
    }
    trace_value(trace, "(debug) after opp time adjust: ", target);
  }
  return target;
}

// A target computed in 64 bits, as the int the search takes.
int as_target(Centis target) {
  // Clamped before the cast, so that a large 64-bit result cannot wrap into a wrong int.
  return static_cast<int>(std::clamp<Centis>(target, INT_MIN, INT_MAX));
}

}  // namespace

int clamp_clock(int centiseconds) { return std::clamp(centiseconds, 0, MaxClock); }

int xboard_moves_left(int movesPlayed, int movesPerControl) {
  // The remainder is below movesPerControl, so the result is at least 1: with 40 per control, 39
  // played gives 1 and 40 played gives 40.
  return movesPerControl - movesPlayed % movesPerControl;
}

int control_share(int movesLeft, int incSeconds, int timeLeft) {
  return as_target(share_of(movesLeft, incSeconds, timeLeft));
}

int zero_inc_time_limit(int minutes, int timeLeft) {
  return as_target(zero_inc_target(minutes, timeLeft));
}

int xboard_time_limit(int movesPlayed, int movesPerControl, int minutes, int incSeconds,
                      int timeLeftNow, int opponentLeft, int trace) {
  const Centis clockLeft = timeLeftNow;
  Centis timeLeft = timeLeftNow;
  Centis target;
  if (incSeconds <= 0) {
    // Only timeLeft loses the reserve; clockLeft keeps the full clock for the floor and the share.
    if (timeLeft > HeldBack) timeLeft -= HeldBack;
    target = movesPerControl != 0
                 ? moves_in_control_target(movesPlayed, movesPerControl, minutes, timeLeft, trace)
                 : sudden_death_target(minutes, incSeconds, timeLeft, opponentLeft);
  } else if (minutes == 0) {
    target = increment_only_target(incSeconds, timeLeft);
  } else {
    target = base_and_increment_target(minutes, incSeconds, timeLeft, opponentLeft, trace);
  }
  const int movesLeft =
      movesPerControl > 0 ? xboard_moves_left(movesPlayed, movesPerControl) : SuddenDeathMoves;
  target = std::max(target, floor_target(movesLeft, incSeconds, clockLeft));
  if (movesPerControl > 0) target = std::min(target, share_of(movesLeft, incSeconds, clockLeft));
  if (target <= timeLeft) return as_target(target);
  trace_line(trace, "(debug) warning : time_target > time_left");
  // Reached when even the floor exceeds the clock. With a 5 second increment and 20 left, half an
  // increment is 250, still too much, so the result is 10.
  return as_target(
      within_time_left(incSeconds != 0 ? Centis{50} * incSeconds : timeLeft / 4, timeLeft));
}

// The number of arguments alone tells this xboard form (seven) from the UCI form below (six).
int calc_time_limit(int movesPerControl, int minutes, int incSeconds, int timeLeft,
                    int opponentLeft, int, int trace) {
  // Halved because the xboard form counts full moves.
  const int movesPlayed = gameMoves != nullptr ? gameMoves->num_moves() / 2 : 0;
  return xboard_time_limit(movesPlayed, movesPerControl, minutes, incSeconds, timeLeft,
                           opponentLeft, trace);
}

int calc_time_limit(int movesToControl, int incSeconds, int timeLeftNow, int, int, int trace) {
  const Centis timeLeft = timeLeftNow;
  const Centis inc = incSeconds;
  Centis target = 100 * inc + timeLeft / 40;
  if (incSeconds > 0) {
    // The cuts add up: with 2 seconds and 300 left, 207 becomes 51, then 12, and the floor makes
    // it 30.
    if (timeLeft < 400 * inc) target /= 4;
    if (timeLeft < 200 * inc) target /= 4;
    if (timeLeft < 100 * inc) target = 0;
  }
  // A known move count replaces the increment formula altogether.
  if (movesToControl > 0) target = (99 * timeLeft - 19800) / (Centis{100} * movesToControl);
  const int movesLeft = movesToControl > 0 ? movesToControl : SuddenDeathMoves;
  target =
      within_time_left(std::max(target, floor_target(movesLeft, incSeconds, timeLeft)), timeLeft);
  if (movesToControl > 0) target = std::min(target, share_of(movesToControl, incSeconds, timeLeft));
  trace_value(trace, "(debug) time_target = ", target);
  return as_target(target);
}

Move last_game_move() {
  if (gameMoves == nullptr || gameMoves->num_moves() == 0) return NullMove;
  return gameMoves->last().move;
}

bool previous_searched_score(int& score) {
  // The entry two back is read, so two must exist. On false, score is left untouched.
  if (theLog == nullptr || theLog->current() < 2) return false;
  const Log_Entry& entry = (*theLog)[theLog->current() - 2];
  // A nonzero book hash code rules the entry's score out.
  if (entry.get_book_info().hash_code() != 0) return false;
  score = entry.score();
  return true;
}
