#pragma once
// The EPD test mode: runs a suite of EPD positions at a fixed time per
// position, judges each search's move against the record's best moves ("bm")
// or moves to avoid ("am"), writes a result line per search, and ends with a
// table of solution times and the totals. The dispatcher's "test" command
// runs it; the score keeping and the search callbacks are in
// frontend/testscore.h.

#include "board/board.h"
#include "board/chess.h"
#include "frontend/testscore.h"

struct Statistics;

// The whole "test" command; args is the text after "test ".
void test_command(const char* args);
// Runs every record of the suite in fileName and writes the summary.
void do_test(const char* fileName);
// One search of a record and the first part of its result line.
Move search_for_test(const Board& board, int plyLimit, int timeTarget, Statistics& stats,
                     const Move* excluded, int index);
