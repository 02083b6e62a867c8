// Prints the static evaluation of positions: each FEN given on the command
// line, or each line of standard input, gets one line with print_score of
// evalu8 for the side to move. A check of whole-evaluation values until the
// engine's "eval" command exists.
//
// Usage: tovrel-evalfen [FEN ...]   (reads FEN lines from standard input
//        when no argument is given)

#include <iostream>
#include <string>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "board/notation.h"
#include "eval/bitprobe.h"
#include "eval/draw.h"
#include "eval/material.h"
#include "eval/scoring.h"
#include "platform/console.h"
#include "tools/evaltool.h"

namespace {

// 1 when the line was a readable position.
int evaluate(const std::string& fen, ScoringCaches& caches) {
  Board board;
  PositionStatus status = read_checked_fen(board, fen.c_str());
  if (status != PositionStatus::Accepted) {
    console::ErrorLine() << "bad FEN (" << position_status_text(status) << "): " << fen;
    return 0;
  }
  char text[ScoreTextSize];
  print_score(evalu8(board, caches), text);
  console::Line() << text << (is_draw(board) ? "  (draw)" : "") << "  " << fen;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ScoringCaches caches;
  if (!evaltool::start(caches)) return 1;
  int bad = 0;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) bad += !evaluate(argv[i], caches);
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty()) bad += !evaluate(line, caches);
    }
  }
  return bad == 0 ? 0 : 1;
}
