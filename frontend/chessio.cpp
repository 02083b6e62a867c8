/*
 * Writes games as PGN text and describes positions as FEN. store_pgn builds a new tag list with
 * the seven roster tags in fixed order, filling gaps with defaults, then copies the caller's other
 * tags and passes the list to write_pgn, which adds moves and result. Tag lists are searched from
 * the front, so get_header finds the first of two equal tags.
 */
#include "frontend/chessio.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "board/board.h"
#include "frontend/globals.h"
#include "frontend/movearr.h"
#include "platform/console.h"

namespace {

constexpr int kInitialCapacity = 200;
const char* const kUnknown = "?";
const char* const kUnfinished = "*";
// A movetext line holds fewer characters than this.
constexpr std::size_t kMovetextLimit = 69;
// A result whose first blank lies within this many characters is cut there
// for the Result tag.
constexpr std::size_t kResultTagScan = 260;

const char* const kRosterTags[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};

std::string engine_name() { return std::string(kEngineName) + kEngineVersion; }

bool is_roster_tag(const std::string& tag) {
  for (const char* roster : kRosterTags) {
    if (tag == roster) return true;
  }
  return false;
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%4d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return buffer;
}

std::string result_tag(const std::string& result) {
  // The search starts at 1 so that a leading blank cannot give an empty tag; "1-0 {mate}" becomes
  // "1-0".
  std::size_t blank = result.find(' ', 1);
  if (blank != std::string::npos && blank < kResultTagScan) return result.substr(0, blank);
  return result;
}

std::string tag_or(const PgnHeaders& headers, const std::string& tag, const std::string& fallback) {
  std::string value;
  // A tag that is present but empty keeps its empty value; the fallback is for a missing tag.
  return get_header(headers, tag, value) ? value : fallback;
}

// A tag value with the two characters PGN escapes.
std::string escaped(const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '\\' || c == '"') text += '\\';
    text += c;
  }
  return text;
}

void write_movetext(std::ostream& out, const MoveArray& moves, const std::string& result) {
  std::string line;
  for (int k = 0; k < moves.num_moves(); ++k) {
    // Two entries make one numbered move: k = 4 gives "3. " and k = 5 no number. The number is
    // joined to its move, so a line break cannot part them.
    std::string number = k % 2 == 0 ? std::to_string(k / 2 + 1) + ". " : std::string();
    const std::string& move = moves[k].image();
    // The joining blank is not in the sum: 68 still fits and makes a line of 69 characters, while
    // 69 starts a new line.
    if (!line.empty() && line.size() + number.size() + move.size() >= kMovetextLimit) {
      out << line << std::endl;
      line.clear();
    } else if (!line.empty()) {
      line += ' ';
    }
    line += number + move;
  }
  // Here the blank is counted, and the result gets a line of its own when it would pass 69.
  if (!line.empty() && result.size() + line.size() + 1 > kMovetextLimit) {
    out << line << std::endl;
    line.clear();
  }
  if (!line.empty()) line += ' ';
  out << line << result << std::endl;
}

std::string placement(const Board& board) {
  std::string text;
  // Row 0 is rank 8, where FEN begins. A run of empty squares is written before the next piece or
  // at the row's end, so two Black rooks in the corners give "r6r".
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      Piece piece = board[Square(row * 8 + file)];
      if (piece == EmptyPiece) {
        ++empty;
        continue;
      }
      if (empty > 0) text += std::to_string(empty);
      empty = 0;
      char letter = PieceImage(TypeOfPiece(piece));
      text += PieceColor(piece) == White ? letter : static_cast<char>(std::tolower(letter));
    }
    if (empty > 0) text += std::to_string(empty);
    if (row < 7) text += '/';
  }
  return text;
}

std::string castling(const Board& board) {
  std::string text;
  // White first gives FEN's order KQkq; both rights for White and the queen side for Black give
  // "KQq".
  for (ColorType side : {White, Black}) {
    int status = board.CastleStatus(side);
    bool kingSide = status == CastleBoth || status == CastleKingSideOnly;
    bool queenSide = status == CastleBoth || status == CastleQueenSideOnly;
    if (kingSide) text += side == White ? 'K' : 'k';
    if (queenSide) text += side == White ? 'Q' : 'q';
  }
  return text.empty() ? "-" : text;
}

// The board keeps the square of the pawn that just made a double step; FEN
// names the square it passed.
std::string en_passant(const Board& board) {
  Square pawn = board.EnPassantSq();
  if (pawn == InvalidSquare) return "-";
  // With Black to move the pawn is White's: from e4 the passed square is e3, one row further on in
  // the board's numbering, so 8 is added.
  Square target = Square(board.Side() == Black ? pawn + 8 : pawn - 8);
  return std::string{FileImage(target), RankImage(target)};
}

}  // namespace

std::string time_control_tag(int moves, int seconds, int incSeconds) {
  // 40 moves in 300 seconds give "40/300"; without a move count, 300 seconds and an increment of 5
  // give "300+5".
  if (moves > 0) return std::to_string(moves) + "/" + std::to_string(seconds);
  return std::to_string(seconds) + "+" + std::to_string(incSeconds);
}

std::string position_fen(const Board& board, int moveNumber) {
  return placement(board) + (board.Side() == White ? " w " : " b ") + castling(board) + " " +
         en_passant(board) + " " + std::to_string(board.state.moveCount) + " " +
         std::to_string(moveNumber);
}

PgnHeaders::PgnHeaders() : TovrelVector<StringPair>(kInitialCapacity) {}

void add_header(PgnHeaders& headers, const std::string& tag, const std::string& value) {
  headers.append(StringPair(tag.c_str(), value.c_str()));
}

int get_header(const PgnHeaders& headers, const std::string& tag, std::string& value) {
  // Cleared first, so a failed search leaves an empty value, not an old one.
  value.clear();
  for (int i = 0; i < headers.length(); ++i) {
    if (headers[i].tag == tag) {
      value = headers[i].value;
      return 1;
    }
  }
  return 0;
}

int store_pgn(std::ostream& out, const MoveArray& moves, bool engineWhite,
              const std::string& result, const PgnHeaders& headers) {
  std::string gameResult = result.empty() ? kUnfinished : result;
  PgnHeaders tags;
  add_header(tags, "Event", tag_or(headers, "Event", kUnknown));
  add_header(tags, "Site", tag_or(headers, "Site", kUnknown));
  add_header(tags, "Date", tag_or(headers, "Date", today()));
  add_header(tags, "Round", tag_or(headers, "Round", kUnknown));
  add_header(tags, "White", tag_or(headers, "White", engineWhite ? engine_name() : kUnknown));
  add_header(tags, "Black", tag_or(headers, "Black", engineWhite ? kUnknown : engine_name()));
  add_header(tags, "Result", tag_or(headers, "Result", result_tag(gameResult)));
  std::string unused;
  bool hasSetUp = get_header(headers, "SetUp", unused) != 0;
  for (int i = 0; i < headers.length(); ++i) {
    const StringPair& pair = headers[i];
    if (is_roster_tag(pair.tag)) continue;
    // PGN wants a SetUp tag of 1 beside FEN; it goes in just before FEN unless the caller gave
    // one.
    if (pair.tag == "FEN" && !hasSetUp) {
      add_header(tags, "SetUp", "1");
      hasSetUp = true;
    }
    add_header(tags, pair.tag, pair.value);
  }
  return write_pgn(out, moves, gameResult, tags);
}

int write_pgn(std::ostream& out, const MoveArray& moves, const std::string& result,
              const PgnHeaders& tags) {
  for (int i = 0; i < tags.length(); ++i) {
    out << '[' << tags[i].tag << " \"" << escaped(tags[i].value) << "\"]" << std::endl;
  }
  out << std::endl;
  write_movetext(out, moves, result);
  out << std::endl;
  // A stream keeps its failed state, so this one test covers the tags and moves too.
  if (out.fail()) {
    console::writeError("warning: error saving game");
    return 0;
  }
  return 1;
}
