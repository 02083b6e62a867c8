#pragma once
// PGN output of finished games, and the FEN text of a position for the FEN
// tag of a game that started from an edited position. The saving of a game collects the tags it
// knows into a header list and hands it with the move list and the result to
// store_pgn, which completes the roster tags and writes the game. Callers
// that share a games file build the game in memory and append it with one
// write, so two engines writing to one folder never interleave.

#include <ostream>
#include <string>

#include "board/strpair.h"
#include "board/tovrvec.h"

class Board;
class MoveArray;

// (tag, value) pairs in the order they were added; the first pair of a tag
// counts.
class PgnHeaders : public TovrelVector<StringPair> {
 public:
  PgnHeaders();
};

void add_header(PgnHeaders& headers, const std::string& tag, const std::string& value);
// Copies the value of the first pair with tag and returns 1; 0 (and an empty
// value) when there is none.
int get_header(const PgnHeaders& headers, const std::string& tag, std::string& value);

// Writes a game with the seven roster tags first, then the caller's other
// tags (a "FEN" tag gets its "SetUp" tag), then the movetext. An empty
// result stands for an unfinished game ("*"). Returns 1 when written, 0 when
// the stream failed.
int store_pgn(std::ostream& out, const MoveArray& moves, bool computerPlaysWhite,
              const std::string& result, const PgnHeaders& headers);
// The TimeControl tag value of a control: "moves/seconds" with a move count,
// "seconds+increment" for sudden death.
std::string time_control_tag(int moves, int seconds, int increment);
// The six FEN fields of a position with the given move number.
std::string position_fen(const Board& board, int moveNumber = 1);

// Writes the tags, an empty line, the movetext with the result and the empty
// line that separates games.
int write_pgn(std::ostream& out, const MoveArray& moves, const std::string& result,
              const PgnHeaders& tags);
