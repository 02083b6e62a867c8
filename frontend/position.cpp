/*
 * Converts texts from outside into positions and moves, and moves and scores back into text. Input
 * is tried on a scratch board or matched against the legal moves first, so a bad text yields a
 * fallback, false or NullMove and changes nothing.
 */
#include "frontend/position.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/notation.h"
#include "eval/material.h"
#include "frontend/epdrec.h"
#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/movearr.h"

using namespace frontend;

namespace {

constexpr std::size_t kUciMoveLength = 4;
constexpr int kPositionFields = 4;
// Counts beyond these are not taken from a FEN text.
constexpr long kMaxHalfMoves = 9999;
constexpr long kMaxMoveNumber = 99999;

// The whole number of text when it lies in [low, high]; otherwise fallback.
int count_or(const std::string& text, long low, long high, int fallback) {
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // *end catches trailing characters: "12" gives 12, while "12x" gives the fallback.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high) {
    return fallback;
  }
  return static_cast<int>(value);
}

}  // namespace

FenCounters fen_counters(const std::string& fen) {
  std::istringstream fields(fen);
  std::string position;
  // Skips piece placement, side to move, castling and en passant. Counters missing after them
  // remain empty strings, which count_or turns into the defaults.
  for (int i = 0; i < kPositionFields; ++i) fields >> position;
  FenCounters counters;
  std::string halfMoves;
  std::string moveNumber;
  fields >> halfMoves >> moveNumber;
  counters.halfMoves = count_or(halfMoves, 0, kMaxHalfMoves, counters.halfMoves);
  counters.moveNumber = count_or(moveNumber, 1, kMaxMoveNumber, counters.moveNumber);
  return counters;
}

bool set_position_from_fen(const std::string& fen, Board& board) {
  Board candidate;
  std::istringstream text(fen + "\n");
  if (!load_fen(text, candidate)) return false;
  // Set on the candidate, so that the game board receives position and clock together.
  candidate.state.moveCount = fen_counters(fen).halfMoves;
  board = candidate;
  theLog->clear();
  if (!uciMode) theLog->write_header();
  gameMoves->removeAll();
  return true;
}

bool is_legal_move(const Board& board, Move move) {
  return !IsNull(move) &&
         !IsNull(Notation::LegalMove(board, StartSquare(move), DestSquare(move), PromoteTo(move)));
}

Move uci_text_to_move(const Board& board, const char* text) {
  const std::size_t length = std::strlen(text);
  // Two squares, plus at most one promotion letter.
  if (length < kUciMoveLength || length > kUciMoveLength + 1) return NullMove;
  const Square start = SquareValue(text);
  const Square dest = SquareValue(text + 2);
  PieceType promotion = InvalidPiece;
  if (length > kUciMoveLength) {
    promotion = PieceCharValue(static_cast<char>(std::toupper(text[kUciMoveLength])));
    // An unknown letter is refused here instead of being passed on as a promotion piece.
    if (promotion == Empty || promotion == InvalidPiece) return NullMove;
  }
  return Notation::LegalMove(board, start, dest, promotion);
}

std::string MoveImage(Move move) {
  std::ostringstream text;
  ::MoveImage(move, text);
  return text.str();
}

std::string san_image(const Board& board, Move move) {
  // Zero-filled with one spare byte, so the text stays terminated even at SanSize characters.
  char text[Notation::SanSize + 1] = {};
  Notation::Image(board, move, text);
  return text;
}

std::string uci_image(Move move) {
  char text[Notation::UciSize + 1] = {};
  Notation::UCIMoveImage(move, text);
  return text;
}

std::string score_image(int score) {
  char text[ScoreTextSize];
  print_score(score, text);
  return text;
}
