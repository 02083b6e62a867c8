#pragma once
// Text to positions and moves, and moves to text: the FEN reader with the one
// check for positions that come from outside, the readers of SAN and of
// coordinate text (both through one legality validator), and the SAN and UCI
// writers. Used by the front end, the game log, PGN, EPD and the search's
// thinking lines.

#include <istream>

#include "board/board.h"
#include "board/chess.h"

// Verdict of the check of a position from outside (setboard, position files,
// EPD, UCI "position", board editing).
enum class PositionStatus {
  Accepted,
  Unreadable,       // read_fen rejects the text
  LongRank,         // a rank with more than 8 squares, or more than 8 ranks
  KingCount,        // not exactly one king per side
  PawnOnEdgeRank,   // a pawn on the first or last rank
  TooManyPawns,     // more than 8 pawns of a side
  TooManyMen,       // more than 16 men of a side
  OpponentInCheck,  // the side not to move is in check
};

// The message for a rejected position (empty for Accepted).
const char* position_status_text(PositionStatus status);

// Reads FEN into a temporary board and checks it with check_position (and
// the text for ranks of more than 8 squares); only an accepted position
// replaces board, which otherwise keeps its old position. Every command that
// takes a position from outside as FEN uses it.
PositionStatus read_checked_fen(Board& board, const char* text);

// The check of a position built from outside (board editing, and FEN through
// read_checked_fen): drops castling rights whose king or rook is not at home
// and an en-passant square that cannot be one, rebuilds the derived fields
// with set_secondary_vars, then rejects a position without exactly one king
// per side, with a pawn on the first or last rank, more than 8 pawns or 16
// men of a side, or the side not to move in check. Callers check a temporary
// board and copy it over theirs only when it is accepted; its repetition
// list is left as it is.
PositionStatus check_position(Board& board);

// Reads the four FEN fields (placement, side, castling, en-passant square)
// without the outside checks; 1 on success, 0 on failure (the board is then
// left partly written).
int read_fen(Board& board, const char* text);

// Reads one FEN line (up to a newline, the end of input, 127 characters or
// the fourth blank) and sets the board through read_checked_fen; a rejected
// text sets badbit and leaves the board as it was.
std::istream& operator>>(std::istream& in, Board& board);

// Adds badbit to the stream's state.
void set_bad(std::istream& in);

class Notation {
 public:
  // Buffer sizes of the writers, terminator included.
  static constexpr int SanSize = 8;
  static constexpr int UciSize = 6;

  // The move the SAN text denotes for side (the side to move), or NullMove.
  // Reads every text that Image writes, and the usual variants (0-0, e2-e4,
  // ed5, e8Q, Ng1-f3, Qh4e1).
  static Move Value(const Board& board, ColorType side, const char* text);
  // The castling words "O-O" and "O-O-O", or coordinate text (e2e4, e2-e4,
  // e5xd6, e7-e8=Q, e7e8q), or NullMove.
  static Move MoveValue(const Board& board, const char* text, ColorType side);
  // The legality validator: the legal move of the side to move from start to
  // dest with that promotion piece (InvalidPiece for none), as generated, or
  // NullMove. Every reader of move text goes through it.
  static Move LegalMove(const Board& board, int start, int dest, PieceType promotion);

  // SAN of a legal move of the side to move; buffer of SanSize characters.
  static void Image(const Board& board, Move move, char* buffer);
  // UCI text (e2e4, e1g1, e7e8q); buffer of UciSize characters.
  static void UCIMoveImage(Move move, char* buffer);
};
