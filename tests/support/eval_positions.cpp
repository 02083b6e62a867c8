/*
 * Supplies evaluation tests with boards from FEN, their colour-flipped twins and the bitbase
 * files. Making a board from FEN builds the tables first, while the flip works on a board that
 * already exists.
 */
#include "tests/support/eval_positions.h"

#include <gtest/gtest.h>

#include <mutex>

#include "board/notation.h"
#include "board/tables.h"
#include "eval/bitprobe.h"
#include "eval/scoring.h"

namespace evaltest {

void initTables() {
  static std::once_flag once;
  std::call_once(once, [] {
    init_board_tables();
    Scoring::init();
  });
}

Board boardFromFen(const std::string& fen) {
  initTables();
  Board board;
  EXPECT_EQ(read_fen(board, fen.c_str()), 1) << "bad FEN " << fen;
  return board;
}

Board colourFlipped(const Board& board) {
  Board flipped;
  for (int sq = 0; sq < 64; ++sq) {
    // Flipping the three rank bits keeps the file: square 0 takes its piece from square 56, with
    // the colour exchanged.
    Piece p = board[sq ^ 56];
    flipped.setContents(
        p == EmptyPiece ? EmptyPiece : MakePiece(TypeOfPiece(p), OppositeColor(PieceColor(p))), sq);
  }
  flipped.setSide(board.OppositeSide());
  flipped.setCastleStatus(CastleType(board.CastleStatus(White)), Black);
  flipped.setCastleStatus(CastleType(board.CastleStatus(Black)), White);
  // Runs after pieces, side and castling are all set, since it derives further fields from them.
  flipped.set_secondary_vars();
  return flipped;
}

void loadBuildBitbases() {
  // The static keeps the first result, so later calls repeat the assertion without loading again.
  static const int loaded = loadBitbases(std::string(TOVREL_BUILD_DIR) + "/kpk-w.bit",
                                         std::string(TOVREL_BUILD_DIR) + "/kpk-b.bit");
  ASSERT_EQ(loaded, 1) << "bitbase files missing in " << TOVREL_BUILD_DIR;
}

}  // namespace evaltest
