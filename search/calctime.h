#pragma once
// Time control: the time target of a search on the clock, computed by the
// front end before the search from the xboard or UCI clock state, and the
// node interval of the time check that RootSearch::check_time runs during the
// search. All times are in centiseconds.

#include "search/relaxed.h"

// Nodes between two time checks; set by the root search, read by every node.
extern Relaxed<int> timeCheckInterval;

// The time check's interval at the start of each search, in nodes.
inline constexpr int InitialTimeCheckInterval = 10000;

// The longest clock taken from outside: a week, in centiseconds.
inline constexpr int MaxClock = 7 * 24 * 3600 * 100;

// A clock value from the interface (centiseconds) kept within 0..MaxClock,
// so that the time arithmetic of targets, extensions and ponder hits stays
// within int.
int clamp_clock(int centiseconds);

// Moves still to play in an xboard control of movesPerControl moves (not 0),
// the current one included, after movesPlayed full moves.
int xboard_moves_left(int movesPlayed, int movesPerControl);

// The most one move may take, search and extension together, so that the
// movesLeft moves still due before the next control all fit in timeLeft plus
// their increments (seconds): a share of the clock less the cost of a move
// outside the search, never above timeLeft and at least 1
// (also on an empty or overdrawn clock).
int control_share(int movesLeft, int increment, int timeLeft);

// Target for timeLeft centiseconds of a base time of `minutes` minutes.
int zero_inc_time_limit(int minutes, int timeLeft);

// xboard form: full moves played, moves per control (0: the whole game), base
// minutes, increment in seconds, own and opponent's time left.
int xboard_time_limit(int movesPlayed, int movesPerControl, int minutes, int increment,
                      int timeLeft, int opponentTime, int trace);

// UCI form: moves to go (0 or less: none), increment in whole seconds, own and
// opponent's time left.
int calc_time_limit(int movesToGo, int increment, int timeLeft, int opponentTime, int ponder,
                    int trace);
