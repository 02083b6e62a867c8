#include "search/calctime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "platform/console.h"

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

void trace_line(int trace, const char* text) {
  if (trace) console::writeLine(text);
}

void trace_value(int trace, const char* text, int value) {
  if (trace) console::Line() << text << value;
}

// The target never exceeds the time left: half of it when it would.
int within_time_left(int target, int timeLeft) { return target > timeLeft ? timeLeft / 2 : target; }

int moves_in_control_target(int movesPlayed, int movesPerControl, int minutes, int timeLeft,
                            int trace) {
  int left = xboard_moves_left(movesPlayed, movesPerControl);
  int controlTime = movesPerControl * minutes * 100;
  if (left == 1 && timeLeft >= controlTime) {
    trace_line(trace, "(debug) applying xboard fix");
    timeLeft -= controlTime;
  }
  int target = (99 * timeLeft - 19800) / (100 * left);
  trace_value(trace, "(debug) time_target = ", target);
  return target;
}

int sudden_death_target(int minutes, int increment, int timeLeft, int opponentTime) {
  int target = zero_inc_time_limit(minutes, timeLeft);
  int reserve = std::min(400 * (minutes + increment / 4), 9000);
  int limit = target / 4;
  if (opponentTime > timeLeft + reserve && timeLeft > HalfMinute) {
    target -= std::min((opponentTime - timeLeft - reserve) / 10, limit);
  } else if (timeLeft > opponentTime + reserve) {
    target += std::min((timeLeft - opponentTime - reserve) / 10, limit);
  }
  return target;
}

// The floor of a target. Without increment it is lowered to a share of the
// clock when the clock is too short to give every move still due that much.
int floor_target(int movesLeft, int increment, int timeLeft) {
  if (increment > 0) return MinimumTarget;
  return std::min(MinimumTarget, control_share(movesLeft, 0, timeLeft));
}

int increment_only_target(int increment, int timeLeft) {
  if (timeLeft > 400 * increment) return 150 * increment;
  if (timeLeft > 250 * increment) return 125 * increment;
  if (timeLeft > 125 * increment) return 80 * increment;
  return std::min(timeLeft / 2, 60 * increment);
}

int base_and_increment_target(int minutes, int increment, int timeLeft, int opponentTime,
                              int trace) {
  int percentLeft = 100 * timeLeft / (MinuteCentis * minutes);
  int target = zero_inc_time_limit(minutes + increment / 4, timeLeft) +
               std::max(timeLeft - MinuteCentis * minutes, 0) / 12;
  trace_value(trace, "(debug) zero inc time = ", target);
  if (timeLeft < 100 * increment) {
    target = 0;
  } else if (percentLeft <= 25) {
    target += 75 * increment;
  } else {
    target += 90 * increment + (3 * increment * percentLeft) / 5;
  }
  trace_value(trace, "(debug) time after inc adj = ", target);
  if (std::abs(timeLeft - opponentTime) > 4 * target && timeLeft > HalfMinute) {
    int cap = 100 * increment + (increment < minutes / 2 ? target / 4 : target / 6);
    if (opponentTime > timeLeft + 4 * target) {
      int cut = std::min((opponentTime - timeLeft - 4 * target) / 20, cap);
      target = target - cut < 100 * increment ? 90 * increment : target - cut;
    } else if (timeLeft > opponentTime + 4 * target) {
      target += std::min((timeLeft - opponentTime - 4 * target) / 10, cap);
    }
    trace_value(trace, "(debug) after opp time adjust: ", target);
  }
  return target;
}

}  // namespace

int xboard_moves_left(int movesPlayed, int movesPerControl) {
  return movesPerControl - movesPlayed % movesPerControl;
}

int control_share(int movesLeft, int increment, int timeLeft) {
  movesLeft = std::max(movesLeft, 1);
  const int64_t available = timeLeft + int64_t{100} * std::max(increment, 0) * (movesLeft - 1);
  const int64_t share = available / movesLeft - MoveOverhead;
  return static_cast<int>(std::max<int64_t>(std::min<int64_t>(share, timeLeft), MinimumShare));
}

int zero_inc_time_limit(int minutes, int timeLeft) {
  int target = timeLeft / 40;
  if (timeLeft > HalfMinute * minutes) target += (timeLeft - HalfMinute * minutes) / 50;
  return target;
}

int xboard_time_limit(int movesPlayed, int movesPerControl, int minutes, int increment,
                      int timeLeft, int opponentTime, int trace) {
  const int clockLeft = timeLeft;
  int target;
  if (increment <= 0) {
    if (timeLeft > HeldBack) timeLeft -= HeldBack;
    target = movesPerControl != 0
                 ? moves_in_control_target(movesPlayed, movesPerControl, minutes, timeLeft, trace)
                 : sudden_death_target(minutes, increment, timeLeft, opponentTime);
  } else if (minutes == 0) {
    target = increment_only_target(increment, timeLeft);
  } else {
    target = base_and_increment_target(minutes, increment, timeLeft, opponentTime, trace);
  }
  const int movesLeft =
      movesPerControl > 0 ? xboard_moves_left(movesPlayed, movesPerControl) : SuddenDeathMoves;
  target = std::max(target, floor_target(movesLeft, increment, clockLeft));
  if (movesPerControl > 0)
    target = std::min(target, control_share(movesLeft, increment, clockLeft));
  if (target <= timeLeft) return target;
  trace_line(trace, "(debug) warning : time_target > time_left");
  return within_time_left(increment != 0 ? 50 * increment : timeLeft / 4, timeLeft);
}

int calc_time_limit(int movesPerControl, int minutes, int increment, int timeLeft, int opponentTime,
                    int, int trace) {
  const int movesPlayed = gameMoves != nullptr ? gameMoves->num_moves() / 2 : 0;
  return xboard_time_limit(movesPlayed, movesPerControl, minutes, increment, timeLeft, opponentTime,
                           trace);
}

int calc_time_limit(int movesToGo, int increment, int timeLeft, int, int, int trace) {
  int target = 100 * increment + timeLeft / 40;
  if (increment > 0) {
    if (timeLeft < 400 * increment) target /= 4;
    if (timeLeft < 200 * increment) target /= 4;
    if (timeLeft < 100 * increment) target = 0;
  }
  if (movesToGo > 0) target = (99 * timeLeft - 19800) / (100 * movesToGo);
  const int movesLeft = movesToGo > 0 ? movesToGo : SuddenDeathMoves;
  target =
      within_time_left(std::max(target, floor_target(movesLeft, increment, timeLeft)), timeLeft);
  if (movesToGo > 0) target = std::min(target, control_share(movesToGo, increment, timeLeft));
  trace_value(trace, "(debug) time_target = ", target);
  return target;
}

Move last_game_move() {
  if (gameMoves == nullptr || gameMoves->num_moves() == 0) return NullMove;
  return gameMoves->last().move;
}

bool previous_searched_score(int& score) {
  if (theLog == nullptr || theLog->current() < 2) return false;
  const Log_Entry& entry = (*theLog)[theLog->current() - 2];
  if (entry.get_book_info().hash_code() != 0) return false;
  score = entry.score();
  return true;
}
