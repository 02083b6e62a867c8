// PGN output: roster tags, extra tags, movetext wrapping and the result.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "frontend/chessio.h"
#include "frontend/movearr.h"
#include "frontend/position.h"

namespace {

// Each record carries the null move, zero and a fresh board, so the text is the only part that
// differs between records. The movetext these tests expect must therefore come from the stored
// texts, not from replaying moves.
void add_texts(MoveArray& moves, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) moves.append(MoveRecord(NullMove, 0, BoardState(), text));
}

// std::getline drops the line ends and yields nothing after the last one. "a\n\n" thus becomes
// {"a", ""}: an empty line at the end of a game counts as one entry, and the expected sizes below
// include it.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Runs store_pgn on a string stream and returns what was written. Its return value is dropped
// unless the caller passes a pointer for it, which the first test does to check for 1.
std::string game(const std::vector<std::string>& texts, bool engineWhite, const std::string& result,
                 const PgnHeaders& headers, int* written = nullptr) {
  MoveArray moves;
  add_texts(moves, texts);
  std::ostringstream out;
  int r = store_pgn(out, moves, engineWhite, result, headers);
  if (written != nullptr) *written = r;
  return out.str();
}

TEST(Pgn, WritesRosterTagsMovetextAndSeparatingEmptyLine) {
  PgnHeaders headers;
  add_header(headers, "ECO", "C20");
  int written = 0;
  std::string text = game({"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"}, true,
                          "1-0 {White mates}", headers, &written);
  EXPECT_EQ(written, 1);
  std::vector<std::string> lines = lines_of(text);
  // Seven roster tags, the ECO tag, an empty line, the movetext and the closing empty line make
  // 11. A wrong count ends the test here, before the indexes below could run past the vector.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "[Event \"?\"]");
  EXPECT_EQ(lines[1], "[Site \"?\"]");
  // Only the shape of the default date is checked, four digits, two and two with dots between, so
  // the outcome doesn't depend on the day of the run.
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\[Date "\d{4}\.\d\d\.\d\d"\])")))
      << lines[2];
  EXPECT_EQ(lines[3], "[Round \"?\"]");
  EXPECT_EQ(lines[4], "[White \"Tovrel 10.2 KV\"]");
  EXPECT_EQ(lines[5], "[Black \"?\"]");
  EXPECT_EQ(lines[6], "[Result \"1-0\"]");
  EXPECT_EQ(lines[7], "[ECO \"C20\"]");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0 {White mates}");
  EXPECT_EQ(lines[10], "");
  // The first newline ends the movetext line, the second is the empty line that keeps the next
  // game in the same stream apart.
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

struct ResultCase {
  const char* result;
  const char* tag;
  // Compared with the whole movetext line, move included; one move and a short result stay far
  // below the wrap limit.
  const char* movetextEnd;
};

// The tag takes the result up to the first space, while the movetext keeps the comment in braces:
// "0-1 {White resigns}" gives the tag "0-1". An empty result becomes "*" in both places.
TEST(Pgn, ResultTagIsTheFirstWordOfTheResult) {
  const ResultCase cases[] = {
      {"", "*", "1. e4 *"},
      {"0-1 {White resigns}", "0-1", "1. e4 0-1 {White resigns}"},
      {"1/2-1/2 {stalemate}", "1/2-1/2", "1. e4 1/2-1/2 {stalemate}"},
      {"1/2-1/2", "1/2-1/2", "1. e4 1/2-1/2"},
  };
  for (const ResultCase& c : cases) {
    std::vector<std::string> lines = lines_of(game({"e4"}, true, c.result, PgnHeaders()));
    EXPECT_EQ(lines[6], std::string("[Result \"") + c.tag + "\"]") << c.result;
    // Without extra tags the roster fills entries 0 to 6 and the empty line is entry 7, so the
    // movetext is entry 8. Each extra tag line moves it down by one.
    EXPECT_EQ(lines[8], c.movetextEnd) << c.result;
  }
}

// A caller's value for a roster tag replaces the default in its fixed place, whatever order the
// headers were added in. WhiteElo isn't in the roster, so it follows at entry 7 and pushes the
// movetext to entry 9.
TEST(Pgn, CallerTagsOverrideDefaultsButNotTheMovetextResult) {
  PgnHeaders headers;
  add_header(headers, "Date", "2020.01.02");
  add_header(headers, "Round", "7");
  add_header(headers, "Result", "1/2-1/2");
  add_header(headers, "White", "Opponent");
  add_header(headers, "WhiteElo", "2100");
  std::vector<std::string> lines = lines_of(game({"e4"}, false, "0-1", headers));
  EXPECT_EQ(lines[2], "[Date \"2020.01.02\"]");
  EXPECT_EQ(lines[3], "[Round \"7\"]");
  EXPECT_EQ(lines[4], "[White \"Opponent\"]");
  EXPECT_EQ(lines[5], "[Black \"Tovrel 10.2 KV\"]");
  EXPECT_EQ(lines[6], "[Result \"1/2-1/2\"]");
  EXPECT_EQ(lines[7], "[WhiteElo \"2100\"]");
  // The movetext ends with the result argument even though the Result tag was overridden, so the
  // two can differ within one game.
  EXPECT_EQ(lines[9], "1. e4 0-1");
}

TEST(Pgn, EngineAsBlackWithoutOpponentNameGivesQuestionMark) {
  std::vector<std::string> lines = lines_of(game({"e4"}, false, "", PgnHeaders()));
  EXPECT_EQ(lines[4], "[White \"?\"]");
  EXPECT_EQ(lines[5], "[Black \"Tovrel 10.2 KV\"]");
  // The empty line directly after the seven roster tags shows that no further tag was written.
  EXPECT_EQ(lines[7], "");
}

// A tag that is present with an empty value still gets its line; it isn't treated like a tag that
// was never added.
TEST(Pgn, EmptyEcoValueIsWrittenAsEmptyTag) {
  PgnHeaders headers;
  add_header(headers, "ECO", "");
  EXPECT_EQ(lines_of(game({"e4"}, true, "", headers))[7], "[ECO \"\"]");
}

// Each quote and each backslash in the value gains one backslash in front. Escaping quotes first
// and backslashes in a second pass would double the backslashes just added.
TEST(Pgn, TagValuesEscapeBackslashAndQuote) {
  PgnHeaders headers;
  add_header(headers, "Black", "Mr \"X\" \\ Y");
  EXPECT_EQ(lines_of(game({"e4"}, true, "", headers))[5], "[Black \"Mr \\\"X\\\" \\\\ Y\"]");
}

// A nonzero move count selects the form moves/seconds, as in "40/60". With zero moves the form is
// seconds+increment, and both parts are written even when one is zero: 300 with no increment gives
// "300+0", and 0 with 5 gives "0+5".
TEST(Pgn, TimeControlTagByKindOfControl) {
  struct Case {
    int moves, seconds, increment;
    const char* tag;
  };
  const Case cases[] = {
      {40, 60, 0, "40/60"},   {40, 300, 0, "40/300"}, {0, 300, 0, "300+0"},
      {0, 120, 12, "120+12"}, {0, 0, 5, "0+5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(time_control_tag(c.moves, c.seconds, c.increment), c.tag) << c.moves;
  }
}

// The caller adds only FEN; the writer puts the SetUp line directly before it. The other extra
// tags keep the order in which they were added, so SetUp moves FEN to entry 9 and TimeControl to
// entry 10.
TEST(Pgn, FenTagComesWithSetUp) {
  PgnHeaders headers;
  add_header(headers, "ECO", "");
  add_header(headers, "FEN", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  add_header(headers, "TimeControl", "300+0");
  std::vector<std::string> lines = lines_of(game({"Kd7", "e4"}, true, "", headers));
  EXPECT_EQ(lines[7], "[ECO \"\"]");
  EXPECT_EQ(lines[8], "[SetUp \"1\"]");
  EXPECT_EQ(lines[9], "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]");
  EXPECT_EQ(lines[10], "[TimeControl \"300+0\"]");
  // Numbering starts at 1 with the first record, whichever side made it.
  EXPECT_EQ(lines[12], "1. Kd7 e4 *");
}

// 40 move pairs take 9 * 13 + 31 * 14 = 551 characters with their spaces, and the result adds 7.
// At 69 characters a line this needs at least 8 lines, so the check for more than 5 can't pass
// unless wrapping took place.
TEST(Pgn, LongGamesWrapBelowSeventyCharacters) {
  std::vector<std::string> texts;
  for (int i = 0; i < 80; ++i) texts.push_back(i % 2 == 0 ? "Nf3" : "Nxf6+");
  std::vector<std::string> lines = lines_of(game(texts, true, "1/2-1/2", PgnHeaders()));
  std::string joined;
  std::size_t movetextLines = 0;
  // Starts after the roster and its empty line and stops at the empty line that ends the game. The
  // stop condition also makes sure that lines[i][0] below exists.
  for (std::size_t i = 8; i < lines.size() && !lines[i].empty(); ++i) {
    ++movetextLines;
    EXPECT_LE(lines[i].size(), 69u) << lines[i];
    EXPECT_NE(lines[i][0], ' ') << lines[i];
    // A line may start with a move number, the result or a move, so a break between a number and
    // its move is allowed. The cast is needed because std::isdigit is undefined for negative char
    // values.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(lines[i][0])) || lines[i][0] == 'N')
        << lines[i];
    // Putting one space back at each break must restore the unwrapped text exactly; a lost,
    // doubled or split word would show in the final comparison.
    joined += (joined.empty() ? "" : " ") + lines[i];
  }
  EXPECT_GT(movetextLines, 5u);
  std::string expected;
  for (int i = 0; i < 80; ++i) {
    if (i % 2 == 0) expected += std::to_string(i / 2 + 1) + ". ";
    expected += texts[i] + " ";
  }
  EXPECT_EQ(joined, expected + "1/2-1/2");
}

TEST(Pgn, ResultThatDoesNotFitGoesOnALineOfItsOwn) {
  // 12 records fill a line to 65 characters: "1. Nf3 Nf6 2. Ng1 ... 6. Ng1 Ng8".
  std::vector<std::string> texts = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6",
                                    "Ng1", "Ng8", "Nf3", "Nf6", "Nc3", "Nc6"};
  std::vector<std::string> lines = lines_of(game(texts, true, "1/2-1/2", PgnHeaders()));
  ASSERT_GE(lines.size(), 11u);
  // Six groups of 10 characters and 5 spaces make 65. A space and "1/2-1/2" would bring the line
  // to 73, over the limit of 69, so the result moves down whole.
  EXPECT_EQ(lines[8], "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Nc3 Nc6");
  EXPECT_EQ(lines[9], "1/2-1/2");
}

TEST(Pgn, TwoGamesAreSeparatedByOneEmptyLine) {
  MoveArray moves;
  add_texts(moves, {"d4"});
  std::ostringstream out;
  store_pgn(out, moves, true, "1-0", PgnHeaders());
  store_pgn(out, moves, true, "0-1", PgnHeaders());
  std::vector<std::string> lines = lines_of(out.str());
  // Each game takes 10 lines: seven tags, an empty line, the movetext and an empty line. The
  // second game's Event tag is therefore entry 10.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[8], "1. d4 1-0");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], "[Event \"?\"]");
}

TEST(Pgn, FailedStreamIsReported) {
  MoveArray moves;
  add_texts(moves, {"e4"});
  std::ostringstream out;
  // The stream is broken before anything is written, so store_pgn has to notice the stream state
  // itself. It then warns on stderr and returns 0 instead of 1.
  out.setstate(std::ios::badbit);
  ::testing::internal::CaptureStderr();
  int written = store_pgn(out, moves, true, "", PgnHeaders());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning: error saving game\n");
  EXPECT_EQ(written, 0);
}

// Adding a tag twice doesn't replace the first value. Tag names are compared with case, and a
// failed lookup clears the output string, so a caller can't keep a default in it.
TEST(PgnHeaders, FirstPairOfATagCounts) {
  PgnHeaders headers;
  add_header(headers, "Site", "a");
  add_header(headers, "Site", "b");
  std::string value = "x";
  EXPECT_EQ(get_header(headers, "Site", value), 1);
  EXPECT_EQ(value, "a");
  EXPECT_EQ(get_header(headers, "site", value), 0);
  EXPECT_EQ(value, "");
}

}  // namespace

namespace {

TEST(PositionFen, WritesTheSixFields) {
  Board board;
  EXPECT_EQ(position_fen(board), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  board.DoMove(CreateMove(board, E2, E4, InvalidPiece));
  // The double step leaves "-" in the en passant field because no black pawn stands ready to
  // capture on e3. The move number stays 1 after White's move.
  EXPECT_EQ(position_fen(board), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

TEST(PositionFen, WritesTheMoveNumberGiven) {
  Board board;
  // The fifth field comes from the board's own counter, but the sixth comes from the second
  // argument, which gives 1 when left out.
  board.state.moveCount = 12;
  EXPECT_EQ(position_fen(board, 40), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12 40");
}

// Each counter falls back by itself, to 0 half moves and move number 1, when its field is missing,
// isn't wholly a number, is out of range or overflows. "7x" isn't read as 7, and a move number of
// 0 becomes 1. Runs of spaces count as one separator.
TEST(FenCounters, FromTheFifthAndSixthFields) {
  struct Case {
    const char* fen;
    int halfMoves, moveNumber;
  };
  const Case cases[] = {
      {"7k/8/8/8/8/8/8/KR6 w - - 98 1", 98, 1},
      {"7k/8/8/8/8/8/8/KR6 b - - 12 40", 12, 40},
      {"  7k/8/8/8/8/8/8/KR6   w  -  -  5   7 ", 5, 7},
      {"7k/8/8/8/8/8/8/KR6 w - -", 0, 1},
      {"7k/8/8/8/8/8/8/KR6 w - - 3", 3, 1},
      {"7k/8/8/8/8/8/8/KR6 w - - x y", 0, 1},
      {"7k/8/8/8/8/8/8/KR6 w - - -1 0", 0, 1},
      {"7k/8/8/8/8/8/8/KR6 w - - 7x 9z", 0, 1},
      {"7k/8/8/8/8/8/8/KR6 w - - 99999999999999999999 99999999999", 0, 1},
      {"", 0, 1},
  };
  for (const auto& c : cases) {
    const FenCounters counters = fen_counters(c.fen);
    EXPECT_EQ(counters.halfMoves, c.halfMoves) << c.fen;
    EXPECT_EQ(counters.moveNumber, c.moveNumber) << c.fen;
  }
}

// With a black pawn on d4 the step e2-e4 can be answered by a capture on e3, so here the target
// square is named. One remaining right for each side gives "Kq", with no dashes for the lost ones.
TEST(PositionFen, NamesTheEnPassantTargetAndPartialCastling) {
  Board board;
  board.setContents(EmptyPiece, D7);
  board.setContents(MakePiece(Pawn, Black), D4);
  board.setCastleStatus(CastleKingSideOnly, White);
  board.setCastleStatus(CastleQueenSideOnly, Black);
  board.set_secondary_vars();
  board.DoMove(CreateMove(board, E2, E4, InvalidPiece));
  EXPECT_EQ(position_fen(board), "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b Kq e3 0 1");
}

}  // namespace
