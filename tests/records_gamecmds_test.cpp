// The game-side commands: the draw-offer decision, undo, the board editor,
// the "option" pairs and the help text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "board/board.h"
#include "board/notation.h"
#include "frontend/gamecmds.h"
#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "frontend/options.h"
#include "frontend/xboard.h"
#include "platform/input.h"
#include "search/calctime.h"
#include "search/searchc.h"

using namespace frontend;

namespace {

Board position(const char* fen) {
  Board board;
  // An EXPECT, since ASSERT returns without a value and cannot be used in a function that returns
  // a board.
  EXPECT_EQ(read_checked_fen(board, fen), PositionStatus::Accepted) << fen;
  return board;
}

// Resets the globals the draw decision reads.
void draw_setting(int score, int rating, int opponent) {
  lastScore = score;
  computerRating = rating;
  opponentRating = opponent;
  // With no increment, zero clocks and tablebases off, the decision rests on material, score and
  // ratings. The engine has Black here, which matches the side to move in the draw positions.
  increment = 0;
  computerTime = 0;
  opponentTime = 0;
  game.computerPlaysWhite = 0;
  options.search.use_tablebases = 0;
}

struct DrawCase {
  const char* name;
  const char* fen;
  int lastScore;
  int opponentRating;
  bool accepted;
};

// The draw score comes from the search controller.
class AcceptDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    options = Options();
    // A size of 0 turns the hash table off. It has to be set before the controller is built from
    // these options.
    options.search.hash_table_size = 0;
    controller = std::make_unique<SearchController>(options.search);
  }
  // The controller is a global, so it is released here to keep it from outliving the fixture.
  void TearDown() override { controller.reset(); }
};

// Ratings and clocks from the interface are kept in range where they are
// read, so the rating difference and the time arithmetic cannot overflow.
TEST_F(AcceptDraw, RatingsAndClocksFromCommandsStayInRange) {
  // The field points at the global that the command should change, so one command can appear twice
  // and be checked for both ratings.
  struct Case {
    const char* command;
    const int* field;
    int expected;
  };
  // In "rating" the first number is the engine's and the second the opponent's. Ratings are cut to
  // 0 to 5000 and clocks to 0 to MaxClock; values inside, such as 6000, pass unchanged.
  const Case cases[] = {
      {"rating 5 -2147483648", &opponentRating, 0},
      {"rating 5 -2147483648", &computerRating, 5},
      {"rating 2147483647 2400", &computerRating, 5000},
      {"rating 2147483647 2400", &opponentRating, 2400},
      {"time -2147483648", &computerTime, 0},
      {"time 2147483647", &computerTime, MaxClock},
      {"time 6000", &computerTime, 6000},
      {"otim -5", &opponentTime, 0},
      {"otim 2147483647", &opponentTime, MaxClock},
  };
  Board board;
  for (const Case& c : cases) {
    ASSERT_TRUE(settings_command(c.command, board, false)) << c.command;
    EXPECT_EQ(*c.field, c.expected) << c.command;
  }
  ASSERT_TRUE(settings_command("rating 5 -2147483648", board, false));
  // The difference is taken from the cut ratings, 0 - 5 = -5. With the number as typed the
  // subtraction would overflow an int.
  EXPECT_EQ(controller->ratingDiff, -5);
  computerRating = opponentRating = 0;
}

TEST_F(AcceptDraw, DecidesByMaterialScoreAndRating) {
  // The first two rows share a position, and without an earlier score even a lone king declines.
  // The pawnless rows accept at 10 and decline at 70. With pawns on the board an unknown rating
  // declines, and at equal ratings the limit is strict: -49 accepts, -48 does not.
  const DrawCase cases[] = {
      {"no search yet", "8/8/8/8/8/8/k7/2K4Q b - -", kNoLastScore, 2000, false},
      {"bare king", "8/8/8/8/8/8/k7/2K4Q b - -", -900, 0, true},
      {"king and knight", "8/8/8/8/8/n7/k7/2K4Q b - -", -700, 0, true},
      {"pawnless, equal", "8/8/8/3r4/8/k7/8/2K2R2 b - -", 10, 0, true},
      {"pawnless, engine better", "8/8/8/3r4/8/k7/8/2K2R2 b - -", 70, 0, false},
      {"unknown rating", "4k3/4p3/8/8/8/8/4P3/4K3 b - -", -100, 0, false},
      {"equal ratings, worse than -48", "4k3/4p3/8/8/8/8/4P3/4K3 b - -", -49, 2000, true},
      {"equal ratings, -48", "4k3/4p3/8/8/8/8/4P3/4K3 b - -", -48, 2000, false},
  };
  for (const DrawCase& c : cases) {
    draw_setting(c.lastScore, 2000, c.opponentRating);
    Board board = position(c.fen);
    EXPECT_EQ(accept_draw(board), c.accepted) << c.name;
  }
}

TEST_F(AcceptDraw, OpponentShortOfTimeIsDeclined) {
  draw_setting(-900, 2000, 2000);
  // This lone king at -900 would otherwise accept, so the refusal comes from the opponent having
  // 5000 left against 10000. Once there is an increment, the same clocks no longer matter.
  opponentTime = 5000;
  computerTime = 10000;
  Board board = position("8/8/8/8/8/8/k7/2K4Q b - -");
  EXPECT_FALSE(accept_draw(board));
  increment = 2;
  EXPECT_TRUE(accept_draw(board));
}

class GameRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    options = Options();
    // Must come before the Log is made, because its constructor opens the file.
    options.log_enabled = 0;
    theLog = std::make_unique<Log>();
    gameMoves = std::make_unique<MoveArray>();
    // Set as if the game were over, so a test can see that undo clears it.
    game.gameEnd = 1;
  }
  void TearDown() override {
    theLog.reset();
    gameMoves.reset();
  }

  void play(Board& board, const char* san) {
    Move move = Notation::Value(board, board.Side(), san);
    ASSERT_FALSE(IsNull(move)) << san;
    BoardState before = board.state;
    // The log takes the board before the move and gameMoves takes it afterwards, so these calls
    // must stay on either side of DoMove. Undo needs both records to have the same length.
    theLog->add_move(board, move, san, nullptr, nullptr, true);
    board.DoMove(move);
    gameMoves->add_move(board, before, move, san);
    game.lastMove = move;
    game.lastMoveImage = san;
  }
};

TEST_F(GameRecord, UndoAfterOneMoveRestoresTheStart) {
  Board board;
  Board start;
  play(board, "e4");
  undo(board);
  EXPECT_EQ(board.HashCode(), start.HashCode());
  EXPECT_EQ(board[E2], MakePiece(Pawn, White));
  EXPECT_EQ(theLog->current(), 0);
  EXPECT_EQ(gameMoves->num_moves(), 0);
  EXPECT_EQ(game.lastMove, NullMove);
  EXPECT_EQ(game.lastMoveImage, "");
  EXPECT_EQ(game.gameEnd, 0);
  // A second undo with nothing left must leave the starting position alone.
  undo(board);
  EXPECT_EQ(board.HashCode(), start.HashCode());
}

TEST_F(GameRecord, RemoveAfterFourHalfMovesLeavesTwo) {
  Board board;
  for (const char* san : {"e4", "e5", "Nf3", "Nc6"}) play(board, san);
  // Each undo takes back one half-move, so two of the four remain and the last move text goes back
  // to "e5".
  undo(board);
  undo(board);
  EXPECT_EQ(theLog->current(), 2);
  EXPECT_EQ(gameMoves->num_moves(), 2);
  EXPECT_EQ(game.lastMoveImage, "e5");
  EXPECT_EQ(board.Side(), White);
  EXPECT_EQ(board[G1], MakePiece(Knight, White));
  EXPECT_FALSE(IsNull(Notation::Value(board, White, "Nf3")));
}

// Editor words arrive on a pipe read by the input reader.
class BoardEditor : public GameRecord {
 protected:
  bool edit(const std::string& lines, Board& board) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // The whole text is written before anything reads it, which works while it fits into the
    // pipe's buffer; a longer one would block here.
    EXPECT_EQ(write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // Closing the write end lets the reader see the end of input, which finishes an edit that has
    // no final ".".
    close(fds[1]);
    platform::Input input(fds[0]);
    ::testing::internal::CaptureStdout();
    bool accepted = edit_board(input, board);
    output_ = ::testing::internal::GetCapturedStdout();
    close(fds[0]);
    return accepted;
  }
  std::string output_;
};

TEST_F(BoardEditor, PlacesPiecesInTheCurrentColour) {
  Board board;
  play(board, "e4");
  // Pieces are White until "c" changes the colour. The editor leaves the side to move alone, so
  // after e4 it is still Black's turn, as the saved FEN shows.
  ASSERT_TRUE(edit("#\nKe1\nPe4\nc\nKe8\nPe5\n.\n", board));
  EXPECT_EQ(output_, "");
  for (int sq = 0; sq < 64; ++sq) {
    Piece expected = EmptyPiece;
    if (sq == E1) expected = MakePiece(King, White);
    if (sq == E4) expected = MakePiece(Pawn, White);
    if (sq == E8) expected = MakePiece(King, Black);
    if (sq == E5) expected = MakePiece(Pawn, Black);
    EXPECT_EQ(board[Square(sq)], expected) << sq;
  }
  EXPECT_EQ(board.Side(), Black);
  EXPECT_EQ(board.CastleStatus(White), CastleNone);
  EXPECT_EQ(board.CastleStatus(Black), CastleNone);
  // The game record starts at the edited position.
  EXPECT_EQ(theLog->current(), 0);
  EXPECT_EQ(gameMoves->num_moves(), 0);
  EXPECT_EQ(game.setboardFen, "4k3/8/8/4p3/4P3/8/8/4K3 b - - 0 1");
}

TEST_F(BoardEditor, CastlingFollowsKingAndRooksAtHome) {
  Board board;
  ASSERT_TRUE(edit("# Ra1 Ke1 Rh1 black Ke8 Rh8 Ra7 .\n", board));
  EXPECT_EQ(board.CastleStatus(White), CastleBoth);
  EXPECT_EQ(board.CastleStatus(Black), CastleKingSideOnly);
  // There is no "#" here, yet the edit starts from an empty board: had the rook on h8 remained
  // from the first edit, Black would have both castling rights.
  ASSERT_TRUE(edit("white Ke2 Ra1 c Ke8 Ra8 .\n", board));
  EXPECT_EQ(board.CastleStatus(White), CastleNone);
  EXPECT_EQ(board.CastleStatus(Black), CastleQueenSideOnly);
}

TEST_F(BoardEditor, UnknownWordsAndSquaresAreIgnoredAndEndOfInputEnds) {
  Board board;
  std::string overlong(200, 'x');
  // The words without a valid piece and square are passed over, the 200-character one included.
  // Three men remain, and the last word counts although neither a line end nor "." follows it.
  ASSERT_TRUE(edit("Ke1 hello Qz9 Q " + overlong + "\nc\nKe8\nNb8", board));
  EXPECT_EQ(board[E1], MakePiece(King, White));
  EXPECT_EQ(board[B8], MakePiece(Knight, Black));
  EXPECT_EQ(board.getMaterial(White).men() + board.getMaterial(Black).men(), 3);
}

TEST_F(BoardEditor, IllegalPositionIsRefusedAndTheOldOneKept) {
  Board board;
  play(board, "e4");
  uint64_t before = board.HashCode();
  // A lone pawn without kings is refused. The message goes to standard output, where the interface
  // reads it, and the played move stays in the log.
  EXPECT_FALSE(edit("#\nPe4\n.\n", board));
  EXPECT_EQ(output_, "tellusererror Illegal position\n");
  EXPECT_EQ(board.HashCode(), before);
  EXPECT_EQ(theLog->current(), 1);
}

TEST(DoOptions, SetsResignAndTableSizeAndIgnoresTheRest) {
  options = Options();
  do_options("search.can_resign=false search.hash_table_size=32000x bogus=1");
  EXPECT_EQ(options.search.can_resign, 0);
  EXPECT_EQ(options.search.hash_table_size, 32000);
  // A word without "=" is skipped, and a table size of 5 is ignored, so the earlier 32000 stays.
  do_options("search.can_resign=true noequals search.hash_table_size=5");
  EXPECT_EQ(options.search.can_resign, 1);
  EXPECT_EQ(options.search.hash_table_size, 32000);
  // The table size is read as in the option file: cut to its range, with
  // the warning.
  ::testing::internal::CaptureStderr();
  do_options("search.hash_table_size=99999999999999");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "warning: value for option search.hash_table_size out of range, set to " +
                std::to_string(max_table_size()) + "\n");
  EXPECT_EQ(options.search.hash_table_size, max_table_size());
  // Here "TRUE" counts as false, as the value goes from 1 to 0; the option file instead reports
  // such a word and keeps the old setting.
  do_options("search.can_resign=TRUE");
  EXPECT_EQ(options.search.can_resign, 0);
  options = Options();
}

TEST(DoHelp, WritesThirtyFourLines) {
  ::testing::internal::CaptureStdout();
  do_help();
  std::string text = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 34);
  // The lengths 45 here and 42 below are those of the first and last help lines with their line
  // ends, so rewording either line means changing its number too.
  EXPECT_EQ(text.substr(0, 45), "analyze:         enter Winboard analyze mode\n");
  EXPECT_NE(text.find("\nst <x>:          limit thinking to x seconds\n"), std::string::npos);
  EXPECT_NE(text.find("\ntest <file> <seconds> <early exit> <# moves> <-v> <outfile>: \n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 42), "eval <file>:     evaluate a FEN position.\n");
}

}  // namespace
