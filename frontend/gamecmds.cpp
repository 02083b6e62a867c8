/*
 * Answers draw offers, takes moves back, edits the board, gives hints and applies option pairs,
 * working on the shared state in frontend::globals. The board, the log, the move list and the
 * last-move fields describe one game, so undo and the editor change them together. The best line
 * left in lastStats feeds the hint, and lastScore feeds the draw decision.
 */
#include "frontend/gamecmds.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/notation.h"
#include "eval/draw.h"
#include "eval/material.h"
#include "frontend/bookmoves.h"
#include "frontend/chessio.h"
#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "frontend/options.h"
#include "frontend/position.h"
#include "frontend/trace.h"
#include "platform/console.h"
#include "platform/input.h"
#include "search/searchc.h"
#include "search/stats.h"
#include "tablebases/tbprobe.h"

using namespace frontend;

namespace {

// An opponent short of time without increment is not offered a way out.
constexpr int kShortOfTime = 6000;
// A bare king or a king with one minor piece.
constexpr int kEqualMaterialMargin = 32;
// Draw threshold: three quarters of a pawn at equal ratings, moved by the
// rating difference and kept within these limits.
constexpr int kBaseThreshold = 48;
constexpr int kRatingPointsPerPawn = 200;
constexpr int kMaxThreshold = 192;
constexpr int kMinThreshold = -64;

constexpr int kHintDepth = 4;
// Words of the editor and option pairs are cut to these lengths.
constexpr std::size_t kMaxEditWord = 79;
constexpr std::size_t kMaxOptionText = 63;

ColorType engine_side() { return game.computerPlaysWhite ? White : Black; }

// ratingDiff is the opponent's rating minus the engine's, so a stronger opponent lowers the
// threshold and makes a draw easier to get. With a pawn of 64, a difference of 200 gives 48 - 64 =
// -16, and -400 gives 48 + 128 = 176.
int draw_threshold(int ratingDiff) {
  int threshold = kBaseThreshold - (ratingDiff * PAWN_VALUE) / kRatingPointsPerPawn;
  // A difference of zero or less can only raise the threshold, so the upper limit is enough here;
  // a positive one needs just the lower limit. At 400 the sum is -80 and becomes -64.
  if (ratingDiff <= 0) return std::min(kMaxThreshold, threshold);
  return std::max(kMinThreshold, threshold);
}

bool tablebase_says_draw(const Board& board) {
  if (!options.search.use_tablebases) return false;
  // Kings and pawns count as men too, and a position with more men than the loaded tables cover is
  // not probed.
  if (board.getMaterial(White).men() + board.getMaterial(Black).men() > tablebaseMen) return false;
  trace("checking tablebases ..");
  int score = 0;
  if (probe_tb(board, &score, 0) && score == 0) {
    trace("tablebase score says draw");
    return true;
  }
  return false;
}

// The second word of a best-line text: the reply the engine expects.
std::string expected_reply(const std::string& bestLine) {
  std::size_t blank = bestLine.find(' ');
  if (blank == std::string::npos) return std::string();
  std::size_t end = bestLine.find(' ', blank + 1);
  // "e4 e5 Nf3" gives "e5". In a line of two moves there is no second blank, and npos as the count
  // makes substr run to the end.
  return bestLine.substr(blank + 1, end == std::string::npos ? end : end - blank - 1);
}

void search_hint(const Board& board) {
  trace("computing hint");
  Statistics stats;
  Move move = controller->find_best_move(board, SearchController::FixedDepth, 0, 0, kHintDepth, 0,
                                         uciMode, stats, doTrace ? kTalkDebug : kTalkSilent);
  if (!IsNull(move)) console::writeLine("Hint: " + san_image(board, move));
}

// The editor has no word for castling rights, so they are derived from the placement: a king at
// home keeps the right on each side where its own rook stands in the corner. E1 with a rook on H1
// alone gives CastleKingSideOnly, and a king elsewhere gives CastleNone.
void place_castling(Board& board, ColorType side, Square kingHome, Square queenRook,
                    Square kingRook) {
  CastleType status = CastleNone;
  Piece rook = MakePiece(Rook, side);
  if (board[kingHome] == MakePiece(King, side)) {
    bool queenSide = board[queenRook] == rook;
    bool kingSide = board[kingRook] == rook;
    if (queenSide && kingSide) {
      status = CastleBoth;
    } else if (queenSide) {
      status = CastleQueenSideOnly;
    } else if (kingSide) {
      status = CastleKingSideOnly;
    }
  }
  board.setCastleStatus(status, side);
}

void clear_squares(Board& board) {
  for (int sq = 0; sq < 64; ++sq) board.setContents(EmptyPiece, Square(sq));
}

// Applies one editor word; returns false at the word that ends editing.
bool edit_word(Board& board, ColorType& color, const std::string& word) {
  if (word == ".") return false;
  // The colour words must be tested before the piece letters, because "black" begins with a letter
  // that also names a bishop.
  if (word == "white") {
    color = White;
  } else if (word == "black") {
    color = Black;
  } else if (word[0] == '#') {
    clear_squares(board);
  } else if (word == "c") {
    color = OppositeColor(color);
  } else if (std::string("PNBRQKpnbrqk").find(word[0]) != std::string::npos) {
    // The case of the letter does not matter; the colour comes from the last colour word, so "pe4"
    // after "black" places a black pawn.
    PieceType type = PieceCharValue(static_cast<char>(std::toupper(word[0])));
    // A word too short to hold a square, such as "Pe", changes nothing and editing goes on.
    Square sq = word.size() >= 3 ? SquareValue(word.c_str() + 1) : InvalidSquare;
    if (sq != InvalidSquare) board.setContents(MakePiece(type, color), sq);
  }
  return true;
}

// Starts the game record at the edited position.
void restart_record(const Board& board) {
  theLog->clear();
  if (!uciMode) theLog->write_header();
  gameMoves->removeAll();
  game.setboardFen = position_fen(board);
  game.lastMove = NullMove;
  game.lastMoveImage.clear();
}

}  // namespace

// Runs from the cheap refusals and clear draws to the costly comparison of scores, and the first
// test that applies decides. The material and tablebase tests come before the rating test, so they
// also work against an opponent without a rating.
bool accept_draw(const Board& board) {
  trace("in accept_draw");
  int ratingDiff = opponentRating - computerRating;
  if (lastScore == kNoLastScore) return false;
  // All three conditions must hold: with opponentTime 5000 and computerTime 4000 the offer is
  // still considered, since the engine is shorter of time.
  if (increment == 0 && opponentTime < kShortOfTime && opponentTime < computerTime) return false;
  ColorType own = engine_side();
  const Material& mine = board.getMaterial(own);
  const Material& theirs = board.getMaterial(OppositeColor(own));
  // Without pawns and with at most one minor piece the engine has nothing to win with, so the
  // score is not consulted.
  if (mine.no_pawns() && mine.value() <= kKingAndMinorValue) {
    trace("no mating material, accept draw");
    return true;
  }
  if (mine.no_pawns() && theirs.no_pawns() &&
      std::abs(mine.value() - theirs.value()) < kEqualMaterialMargin && lastScore < PAWN_VALUE) {
    trace("pawnless ending, accept draw");
    return true;
  }
  if (tablebase_says_draw(board)) return true;
  if (opponentRating == 0) return false;
  trace("checking draw score ..");
  // The draw score is wanted with the engine to move, whoever has the move in the game, so the
  // side is set on a copy.
  Board position(board);
  position.setSide(own);
  int draw = controller->draw_score(position, own);
  int threshold = draw_threshold(ratingDiff);
  trace("rating_diff = " + std::to_string(ratingDiff));
  trace("draw_score = " + std::to_string(draw));
  trace("last_score = " + std::to_string(lastScore));
  trace("threshold = " + std::to_string(threshold));
  // With equal ratings the threshold is 48: a draw score of 0 against a last score of -60 gives 60
  // and accepts, while -40 gives 40 and declines. A negative threshold accepts a draw even when
  // the engine stands slightly better.
  return draw - lastScore > threshold;
}

void undo(Board& board) {
  if (theLog->current() == 0) return;
  // The entry is a reference into the log, so the board must be restored from its saved state
  // before back_up moves the log's end.
  const Log_Entry& entry = (*theLog)[theLog->current() - 1];
  board.UndoMove(entry.move(), entry.state());
  theLog->back_up();
  gameMoves->remove_move();
  // The old best line belongs to the position just left; doHint would otherwise offer its second
  // move as a hint.
  lastStats.clear();
  if (theLog->current() == 0) {
    game.lastMove = NullMove;
    game.lastMoveImage.clear();
  } else {
    const Log_Entry& previous = (*theLog)[theLog->current() - 1];
    game.lastMove = previous.move();
    game.lastMoveImage = previous.image();
  }
  game.gameEnd = 0;
}

bool edit_board(platform::Input& input, Board& board) {
  // Editing happens on a copy, and a refused position leaves the game board as it was. No word
  // sets the side to move, so it carries over from the game board.
  Board edited(board);
  clear_squares(edited);
  ColorType color = White;
  std::string line;
  bool editing = true;
  // The end of the input finishes editing just as "." does, and what was entered so far is still
  // checked.
  while (editing && input.readLine(line)) {
    std::istringstream words(line);
    std::string word;
    while (editing && words >> word) {
      if (word.size() > kMaxEditWord) word.resize(kMaxEditWord);
      editing = edit_word(edited, color, word);
    }
  }
  // Rights are worked out after the last word, since kings and rooks may be placed or replaced in
  // any order.
  place_castling(edited, White, E1, A1, H1);
  place_castling(edited, Black, E8, A8, H8);
  // A pawn named by the old en-passant square may be gone.
  edited.state.epSquare = InvalidSquare;
  // The edited position goes through the same check as any position from
  // outside; the game board changes only when it is accepted.
  if (read_checked_fen(board, position_fen(edited).c_str()) != PositionStatus::Accepted) {
    console::writeLine("tellusererror Illegal position");
    return false;
  }
  board.clear_repetitions();
  restart_record(board);
  return true;
}

// Tries the cheapest source first: the book, then the reply expected by the last search, then a
// new search.
void doHint(bool searchAllowed) {
  const Board& board = *mainBoard;
  if (write_book_hint(board)) return;
  std::string reply = expected_reply(lastStats.bestLineImage);
  if (!reply.empty()) {
    console::writeLine("Hint: " + reply);
    return;
  }
  // search_hint uses the shared controller, which is already at work when the request arrives
  // during a search.
  if (searchAllowed) search_hint(board);
}

void do_options(const char* text) {
  std::istringstream pairs(text);
  std::string pair;
  while (pairs >> pair) {
    std::size_t equals = pair.find('=');
    // A word without "=" ends the whole command, so pairs after it are not applied; unknown names
    // are merely passed over.
    if (equals == std::string::npos) return;
    std::string name = pair.substr(0, std::min(equals, kMaxOptionText));
    std::string value = pair.substr(equals + 1, kMaxOptionText);
    if (name == "search.can_resign") {
      // Any value other than the exact text "true" switches resigning off.
      options.search.can_resign = value == "true" ? 1 : 0;
    } else if (name == "search.hash_table_size") {
      set_option(name, value);
    }
  }
}

void do_help() {
  static const char* const kHelpLines[] = {
      "analyze:         enter Winboard analyze mode",
      "black:           set computer to play Black",
      "bk:              show book moves",
      "computer:        used to indicate the opponent is a computer",
      "draw:            offer a draw",
      "easy:            disable pondering",
      "edit:            enter Winboard edit mode",
      "force:           disable computer moving",
      "go:              start searching",
      "hard:            enable pondering",
      "hint:            compute a hint for the current position",
      "ics <hostname>:  set the name of the ICS host",
      "level <a b c>:   set the time control:",
      "  a -> moves to time control",
      "  b -> minutes per game",
      "  c -> increment in seconds",
      "name <string>:   set the name of the opponent",
      "new:             start a new game",
      "nopost:          disable output during search",
      "otim <int>:      set opponent time remaining (in centiseconds)",
      "post:            show output during search",
      "quit:            terminate the program",
      "remove:          back up a full move",
      "resign:          resign the current game",
      "result <string>: set the game result (0-1, 1/2-1/2 or 1-0)",
      "sd <x>:          limit thinking to depth x",
      "setboard <FEN>:  set board to a specified FEN string",
      "st <x>:          limit thinking to x seconds",
      "time <int>:      set computer time remaining (in centiseconds)",
      "undo:            back up a half move",
      "white:           set computer to play White",
      "test <file> <seconds> <early exit> <# moves> <-v> <outfile>: ",
      "   - run an EPD testsuite",
      "eval <file>:     evaluate a FEN position.",
  };
  std::string text;
  for (const char* line : kHelpLines) text += std::string(line) + "\n";
  console::write(text);
}
