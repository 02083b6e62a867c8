// The opening table generator, the committed table and the classifier; the
// game move list the classifier walks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "frontend/eco.h"
#include "frontend/movearr.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture with a scratch directory named by process id, so test programs running side by side do
// not overwrite each other's files. generate and write_list both work inside dir_, which must
// exist before either is called.
class EcoGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("records_eco_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the generator on input; returns its exit status, output and errors.
  int generate(const fs::path& input, std::string& output, std::string& errors) {
    fs::path out = dir_ / "table.cpp";
    fs::path err = dir_ / "errors.txt";
    // Output and errors go to separate files, so that the generated table can be compared byte for
    // byte and a message cannot slip into it.
    std::string command = std::string(TOVREL_BUILD_DIR) + "/tovrel-ecogen " + input.string() +
                          " > " + out.string() + " 2> " + err.string();
    // On Linux this is the wait status, not the bare exit code: a tool that exits with 1 gives 256
    // here. Tests may compare it with 0 and nothing else.
    int status = std::system(command.c_str());
    output = read_file(out);
    errors = read_file(err);
    return status;
  }

  fs::path write_list(const std::string& text) {
    fs::path path = dir_ / "openings.tsv";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the generator opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  fs::path dir_;
};

// Compares whole files, so a change to the opening data, to the generator's layout or to the
// board's hash codes fails here until the committed table is generated again.
TEST_F(EcoGenerator, CommittedTableMatchesTheDataAndTheHashCodes) {
  std::string output, errors;
  fs::path source(TOVREL_SOURCE_DIR);
  ASSERT_EQ(generate(source / "data/eco/openings.tsv", output, errors), 0) << errors;
  EXPECT_EQ(output, read_file(source / "frontend/ecotable.cpp"))
      << "frontend/ecotable.cpp is stale: regenerate it with tovrel-ecogen";
}

TEST_F(EcoGenerator, IllegalMoveStopsTheTool) {
  std::string output, errors;
  fs::path list = write_list("A00\tGood\t1. e4\nB00\tBad Line\t1. e4 e5 2. Ke3\n");
  EXPECT_NE(generate(list, output, errors), 0);
  EXPECT_NE(errors.find("line 2 (B00 Bad Line): illegal move Ke3"), std::string::npos) << errors;
}

TEST_F(EcoGenerator, FirstRowOfARepeatedPositionWins) {
  std::string output, errors;
  // Rows one and three both end with knights on c3, f3 and f6 and Black to move, so the third is
  // dropped. The middle row stops a move earlier, at another position, and stays.
  fs::path list = write_list(
      "A04\tFirst Order\t1. Nf3 Nf6 2. Nc3\n"
      "A05\tOther\t1. Nf3 Nf6\n"
      "D00\tSecond Order\t1. Nc3 Nf6 2. Nf3\n");
  ASSERT_EQ(generate(list, output, errors), 0) << errors;
  EXPECT_NE(output.find("\"A04\""), std::string::npos);
  EXPECT_NE(output.find("\"First Order\""), std::string::npos);
  EXPECT_NE(output.find("\"A05\""), std::string::npos);
  EXPECT_EQ(output.find("\"Second Order\""), std::string::npos);
}

// A move list played from the initial position by SAN texts.
void play(MoveArray& moves, Board& board, const std::vector<std::string>& texts) {
  // Each text is read against the board as the earlier moves left it. A failed ASSERT leaves this
  // helper but not the calling test, which goes on with a shorter game.
  for (const std::string& text : texts) {
    Move move = Notation::Value(board, board.Side(), text.c_str());
    ASSERT_FALSE(IsNull(move)) << text;
    // Copied before DoMove, because the move list stores the state before the move together with
    // the hash after it.
    BoardState before = board.state;
    board.DoMove(move);
    moves.add_move(board, before, move, text);
  }
}

// Table keys are computed by playing the moves, so the classifier tests hold no literal hash codes
// and survive a change of the hashing.
uint64_t hash_after(const std::vector<std::string>& texts) {
  Board board;
  MoveArray moves;
  play(moves, board, texts);
  return board.HashCode();
}

struct ClassifyCase {
  std::vector<std::string> moves;
  const char* code;
  const char* name;
};

TEST(EcoClassifier, LastPositionGivesTheCodeAndLastNonEmptyNameTheName) {
  // The B99 row repeats the position of B20 and must lose to it, which leaves three entries. The
  // row with a null code ends the table.
  const EcoTableRow table[] = {
      {"B00", hash_after({"e4"}), "King's Pawn"},
      {"B20", hash_after({"e4", "c5"}), "Sicilian"},
      {"B27", hash_after({"e4", "c5", "Nf3"}), ""},
      {"B99", hash_after({"e4", "c5"}), "Later Row"},
      {nullptr, 0, nullptr},
  };
  ECO eco(table);
  EXPECT_EQ(eco.size(), 3u);
  // Code and name are settled separately. After e4 c5 Nf3 the code is B27, but that row has no
  // name, so "Sicilian" stays from the position before. Moves beyond the table change nothing: e4
  // e5 keeps B00.
  const ClassifyCase cases[] = {
      {{}, "", ""},
      {{"d4"}, "", ""},
      {{"e4"}, "B00", "King's Pawn"},
      {{"e4", "c5"}, "B20", "Sicilian"},
      {{"e4", "c5", "Nf3"}, "B27", "Sicilian"},
      {{"e4", "c5", "Nf3", "Nc6", "Bb5", "g6", "O-O", "Bg7"}, "B27", "Sicilian"},
      {{"e4", "e5"}, "B00", "King's Pawn"},
  };
  for (const ClassifyCase& c : cases) {
    Board board;
    MoveArray moves;
    play(moves, board, c.moves);
    // Filled beforehand, so the cases expecting empty strings prove that classify overwrites both.
    std::string code = "x", name = "y";
    eco.classify(moves, code, name);
    EXPECT_EQ(code, c.code) << c.moves.size();
    EXPECT_EQ(name, c.name) << c.moves.size();
  }
}

TEST(EcoClassifier, SetUpPositionOutsideTheTableGivesEmptyCode) {
  ECO eco;
  Board board;
  ASSERT_EQ(read_checked_fen(board, "4k3/8/8/8/8/8/4P3/4K3 w - - "), PositionStatus::Accepted);
  MoveArray moves;
  play(moves, board, {"e4", "Kd7"});
  std::string code, name;
  eco.classify(moves, code, name);
  EXPECT_EQ(code, "");
  EXPECT_EQ(name, "");
}

TEST(EcoClassifier, CommittedTableNamesCommonOpenings) {
  ECO eco;
  const ClassifyCase cases[] = {
      {{"e4", "c5"}, "B20", "Sicilian Defense"},
      {{"d4", "d5", "c4"}, "D06", "Queen's Gambit"},
      {{"e4", "e5", "Nf3", "Nc6", "Bb5"}, "C60", "Ruy Lopez"},
  };
  for (const ClassifyCase& c : cases) {
    Board board;
    MoveArray moves;
    play(moves, board, c.moves);
    std::string code, name;
    eco.classify(moves, code, name);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(name, c.name);
  }
}

TEST(GameMoveList, RecordsHashAndStateAndUndoesOneMove) {
  Board board;
  MoveArray moves;
  BoardState start = board.state;
  play(moves, board, {"e4", "e5"});
  ASSERT_EQ(moves.num_moves(), 2);
  EXPECT_EQ(moves[1].hash, board.HashCode());
  EXPECT_EQ(moves[0].state, start);
  EXPECT_EQ(moves[0].image(), "e4");
  moves.remove_move();
  EXPECT_EQ(moves.num_moves(), 1);
  moves.remove_move();
  // One removal more than there are moves: on an empty list it must do nothing.
  moves.remove_move();
  EXPECT_EQ(moves.num_moves(), 0);
  MoveRecord empty;
  EXPECT_EQ(empty.move, NullMove);
  EXPECT_EQ(empty.hash, 0u);
  EXPECT_EQ(empty.image(), "");
}

}  // namespace
