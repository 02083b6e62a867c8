/*
 * Evaluates a position taken from the first line of a file. The position goes into the caller's
 * board, so it stays there after the command. A tablebase score is printed first when one can be
 * had, then a static draw notice and the static score.
 */
#include "frontend/evalcmd.h"

#include <fstream>
#include <string>

#include "eval/draw.h"
#include "eval/material.h"
#include "eval/scoring.h"
#include "frontend/cmdtext.h"
#include "frontend/options.h"
#include "frontend/position.h"
#include "platform/console.h"
#include "search/search.h"
#include "search/searchc.h"
#include "tablebases/tbprobe.h"

namespace {

// Reads the first line of the file as a position that passes the check.
bool read_position_file(const std::string& name, Board& board) {
  std::ifstream file(name);
  std::string line;
  if (!file || !std::getline(file, line)) return false;
  return set_position_from_fen(line, board);
}

void print_tablebase_score(const Board& board) {
  int score = 0;
  // A failed probe also skips the bitbase line below.
  if (!options.search.use_tablebases || !probe_tb(board, &score, 0)) return;
  console::Line() << "score = " << score_image(score) << " (from tablebases)";
  console::writeLine("");
  const int bitbase = tryBitbase(board);
  if (bitbase != kNoScore) console::Line() << "bitbase score=" << bitbase;
}

}  // namespace

void eval_command(const char* command, Board& board) {
  if (!read_position_file(text_after_word(command), board)) {
    console::writeLine("File not found, or bad format.");
    return;
  }
  print_tablebase_score(board);
  Scoring::init();
  // evalu8 wants a Search, and a Search wants a controller; both are locals built from the current
  // options and end with this call.
  SearchController temporary(options.search);
  Search search(&temporary);
  if (is_draw(board)) console::writeLine("position evaluates to draw (statically)");
  console::Line() << "score = " << score_image(evalu8(board, search));
}
