#include "tests/support/eval_positions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <sstream>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "eval/bitprobe.h"
#include "eval/scoring.h"

namespace evaltest {

namespace {

constexpr const char* kPieceLetters = "?PNBRQK";

CastleType castleFrom(bool kingSide, bool queenSide) {
  if (kingSide && queenSide) return CastleBoth;
  if (kingSide) return CastleKingSideOnly;
  if (queenSide) return CastleQueenSideOnly;
  return CastleNone;
}

}  // namespace

void initTables() {
  static std::once_flag once;
  std::call_once(once, [] {
    Bitmap::init();
    Bearing::init();
    Scoring::init();
  });
}

Board boardFromFen(const std::string& fen) {
  initTables();
  Board board;
  for (int sq = 0; sq < 64; ++sq) board.setContents(EmptyPiece, sq);
  std::istringstream in(fen);
  std::string placement, side = "w", castling = "-";
  in >> placement >> side >> castling;
  int sq = 0;
  for (char c : placement) {
    if (c == '/') continue;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      sq += c - '0';
      continue;
    }
    const char* letter = std::strchr(kPieceLetters, std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(letter != nullptr && sq < 64) << "bad placement in " << fen;
    if (letter == nullptr || sq >= 64) break;
    ColorType colour = std::isupper(static_cast<unsigned char>(c)) ? White : Black;
    board.setContents(MakePiece(PieceType(letter - kPieceLetters), colour), sq++);
  }
  board.setSide(side == "b" ? Black : White);
  auto has = [&](char c) { return castling.find(c) != std::string::npos; };
  board.setCastleStatus(castleFrom(has('K'), has('Q')), White);
  board.setCastleStatus(castleFrom(has('k'), has('q')), Black);
  board.set_secondary_vars();
  return board;
}

Board colourFlipped(const Board& board) {
  Board flipped;
  for (int sq = 0; sq < 64; ++sq) {
    Piece p = board[sq ^ 56];
    flipped.setContents(
        p == EmptyPiece ? EmptyPiece : MakePiece(TypeOfPiece(p), OppositeColor(PieceColor(p))), sq);
  }
  flipped.setSide(board.OppositeSide());
  flipped.setCastleStatus(CastleType(board.CastleStatus(White)), Black);
  flipped.setCastleStatus(CastleType(board.CastleStatus(Black)), White);
  flipped.set_secondary_vars();
  return flipped;
}

void loadBuildBitbases() {
  static const int loaded = loadBitbases(std::string(TOVREL_BUILD_DIR) + "/kpk-w.bit",
                                         std::string(TOVREL_BUILD_DIR) + "/kpk-b.bit");
  ASSERT_EQ(loaded, 1) << "bitbase files missing in " << TOVREL_BUILD_DIR;
}

}  // namespace evaltest
