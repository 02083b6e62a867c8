#pragma once
// The UCI side of the dispatcher: identification and options, "setoption",
// "ucinewgame", "isready", "position", "go", "stop" and "ponderhit" between
// searches, and the "info" lines of search results. Main thread only.

#include <cstdint>
#include <string>

#include "board/board.h"
#include "search/stats.h"

// "uci": switches the protocol and lists the options.
void uci_start();
// "quit", "setoption", "ucinewgame", "isready", "position"; false when the
// command is none of them (result: what do_command returns).
bool uci_first_block(const char* command, Board& board, bool& result);
// "stop", "go", "ponderhit"; false when the command is none of them.
bool uci_second_block(const char* command, Board& board);

// One info line.
void uciOut(unsigned depth, int score, uint64_t time, uint64_t nodes, int tbHits, uint64_t hashUse,
            const std::string& pv, int multiPV);
void uciOut(const Statistics& stats);
// The info line or lines of a shown root pass (multi-PV lines are collected
// until the iteration is complete).
void uci_post(const Statistics& stats);
