// The root search under a test driver: fixed-depth, fixed-time and clock
// searches end on time, a line on standard input that the command callback
// turns into a stop ends a search at once, and the root rules (mates, draws,
// a single reply, multi-PV, contempt) hold. Tests that put a pipe on
// standard input run in a child process, so the test program's own standard
// input is never touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/notation.h"
#include "eval/scoring.h"
#include "frontend/options.h"
#include "platform/clock.h"
#include "search/calctime.h"
#include "search/rootsearch.h"
#include "search/searchc.h"
#include "tests/support/movegen_fixtures.h"

namespace {

// White's rook goes to a8, where the king on g8 is boxed in by its own pawns on f7, g7 and h7. The
// tests expect the move as a1a8.
constexpr const char* MateInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr const char* Mated = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
// The queen on g6 covers g7, g8 and h7 without attacking h8, so Black is not in check and has no
// move.
constexpr const char* Stalemated = "7k/8/6Q1/8/8/8/8/7K b - - 0 1";
// The queen on g2 gives check and covers g1 and h2, but nothing protects her, so king takes g2 is
// the one legal move.
constexpr const char* SingleReply = "7k/8/8/8/8/8/6q1/7K w - - 0 1";
constexpr const char* BareKings = "8/8/8/4k3/8/8/8/4K3 w - - 0 1";
constexpr const char* Middlegame =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// How late a stopped search may end, in centiseconds: the time check comes
// about every 14 centiseconds at the measured speed, and the whole test suite
// runs in parallel on a loaded machine, where a thread can wait for a core.
constexpr int64_t StopSlack = 60;

// In the pipe tests the child fills its own copy of this list after the fork. The parent's copy
// stays empty, so those tests must check the list inside the child body and report through the
// exit status.
std::vector<std::string> receivedLines;
// The line that ends the search besides "quit". One test assigns another value, but in its child
// process, so the tests after it still see "stop".
std::string stopLine = "stop";

// Lines arrive here without their line ending, so they can be compared as plain text. A line that
// is neither stopLine nor "quit" is recorded and leaves *terminate as it was, which lets the
// search go on.
void record_command(const char* line, int* terminate) {
  receivedLines.push_back(line);
  if (stopLine == line || std::strcmp(line, "quit") == 0) *terminate = 1;
}

// Holds the zero-based index of the multi-PV line of each report, in the order of the calls.
std::vector<int> postedLines;
void record_post(const Statistics& stats) { postedLines.push_back(stats.pvIndex); }

// What the post callback saw of each reported pass.
struct Post {
  int depth;
  int line;
  int value;
  Move best;
};
std::vector<Post> posts;
// Copies the fields out because the search goes on writing into the same Statistics object after
// the callback returns.
void record_pass(const Statistics& stats) {
  posts.push_back({stats.depth, stats.pvIndex, stats.value, stats.bestLine[0]});
}

// Turns the running search into a timed one that is already over: it stops
// at its next time check, early in the pass after the one posted.
SearchController* searchToStop = nullptr;
// Compared for equality with the depth just posted, so it must be a depth the search really
// reaches, or the search runs on to its ply limit.
int stopAfterDepth = 0;
void stop_after_depth(const Statistics& stats) {
  record_pass(stats);
  if (stats.depth == stopAfterDepth) searchToStop->set_time_limit(-1, 0);
}

// Runs body in a child process with the read end of a fresh pipe as standard
// input; feed gets the write end. Returns the child's exit status.
int in_child_with_pipe(const std::function<void(int)>& feed, const std::function<int()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    // Descriptor 0 now refers to the pipe, so the original read descriptor is no longer needed and
    // is closed.
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    // The writer has to start after the fork, because only the thread that calls fork exists in
    // the child.
    std::thread writer(feed, fds[1]);
    int result = body();
    // The feed may still be sleeping or writing when the body is done. A joinable std::thread must
    // be joined before it is destroyed, and feed refers to objects that must outlive it.
    writer.join();
    // Leaves without running exit handlers or flushing stdio buffers inherited from the parent, so
    // the child neither repeats buffered test output nor runs the test program's own shutdown.
    _exit(result);
  }
  close(fds[0]);
  // The reader sees end of input only when every copy of the write end is closed. The child's copy
  // is closed by feed, so each feed must end with close(fd).
  close(fds[1]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One centisecond is 10 milliseconds, so 25 sleeps for 250 ms. The tests use the same unit as
// platform::centiseconds() and the search targets.
void sleep_centiseconds(int centiseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(10 * centiseconds));
}

// One controller serves the whole suite. SetUp clears the command and post callbacks and the
// recordings before each test, but not other settings, so a test that changes the terminate
// callback, the rating difference or options.search has to put the old value back itself.
class RootSearchDriver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    movegen_test::initTables();
    Scoring::init();
    // Set before the controller is built from these options. The node-exact expectations, such as
    // the depth at which a search stops, are meant for one thread.
    options.search.ncpus = 1;
    controller = new SearchController(options.search);
  }
  static void TearDownTestSuite() {
    delete controller;
    controller = nullptr;
  }
  // Clearing the callbacks matters because they are plain functions writing to the global lists:
  // one left over from an earlier test would fill them during a test that expects them empty.
  void SetUp() override {
    controller->register_command_function(nullptr);
    controller->register_post_function(nullptr);
    receivedLines.clear();
    postedLines.clear();
    posts.clear();
  }

  // Sets up the position and searches it with talk level 0 and no pondering. The target is in
  // centiseconds and the limit in plies; a fixed-depth test passes target 0, and a timed one
  // passes a ply limit too high to matter. The move is returned and everything else about the
  // result lands in the member stats. Tests that pass uci as 1 capture standard output, since the
  // search then prints its UCI lines there.
  Move search(const char* fen, int type, int target, int plyLimit, int uci = 0) {
    Board board;
    movegen_test::setPosition(board, fen);
    return controller->find_best_move(board, type, target, 0, plyLimit, 0, uci, stats, 0);
  }
  static std::string text(Move move) { return movegen_test::uci(move); }

  static SearchController* controller;
  Statistics stats;
};

SearchController* RootSearchDriver::controller = nullptr;

TEST_F(RootSearchDriver, FixedDepthRunsTheGivenIterations) {
  for (int plies : {1, 3, 5}) {
    Move best = search(movegen_test::StartFen, SearchController::FixedDepth, 0, plies);
    EXPECT_FALSE(IsNull(best));
    EXPECT_EQ(stats.depth, plies);
    EXPECT_EQ(stats.state, NoState);
    // White has 16 pawn moves and 4 knight moves in the starting position, which makes 20 root
    // moves.
    EXPECT_EQ(stats.rootMoves, 20);
    // The returned move and the head of the reported line must agree, because a frontend may show
    // one and play the other.
    EXPECT_TRUE(MovesEqual(stats.bestLine[0], best));
  }
}

TEST_F(RootSearchDriver, PlyLimitZeroRunsOneIterationAndNegativeNone) {
  // A limit of 0 is raised to one iteration so that a move comes back. A limit of -1 runs none,
  // which gives a null move and depth 0.
  EXPECT_FALSE(IsNull(search(movegen_test::StartFen, SearchController::FixedDepth, 0, 0)));
  EXPECT_EQ(stats.depth, 1);
  EXPECT_TRUE(IsNull(search(movegen_test::StartFen, SearchController::FixedDepth, 0, -1)));
  EXPECT_EQ(stats.depth, 0);
}

// Locked pawns and kings only: the tables make every iteration cheap, so the
// search runs into the iteration cap (the last index of the per-ply tables).
TEST_F(RootSearchDriver, IterationsStopAtTheLastPlyOfTheTables) {
  const char* locked = "8/8/3k4/p1p1p1p1/P1P1P1P1/3K4/8/8 w - - 0 1";
  EXPECT_FALSE(IsNull(search(locked, SearchController::FixedDepth, 0, 1000)));
  EXPECT_EQ(stats.depth, kMaxPly);
  // 3000 centiseconds is meant to be far more than these cheap iterations need, so here too the
  // cap ends the search and not the clock. A ply limit of 9999 must not carry the depth past
  // kMaxPly.
  EXPECT_FALSE(IsNull(search(locked, SearchController::FixedTime, 3000, 9999)));
  EXPECT_EQ(stats.depth, kMaxPly);
}

TEST_F(RootSearchDriver, FixedTimeSearchEndsOnTime) {
  for (int target : {20, 50, 100}) {
    int64_t start = platform::centiseconds();
    Move best = search(Middlegame, SearchController::FixedTime, target, 9999);
    int64_t took = platform::centiseconds() - start;
    EXPECT_FALSE(IsNull(best));
    // A fixed-time search has to use its whole target, so both ends are checked: with a target of
    // 20 the search must take from 20 to 80 centiseconds.
    EXPECT_GE(took, target);
    EXPECT_LE(took, target + StopSlack) << "target " << target;
  }
}

TEST_F(RootSearchDriver, ClockSearchEndsOnTime) {
  // 5 seconds increment and 10 seconds left: a target of 400 centiseconds.
  int target = xboard_time_limit(0, 0, 0, 5, 1000, 1000, 0);
  ASSERT_EQ(target, 400);
  int64_t start = platform::centiseconds();
  Move best = search(Middlegame, SearchController::TimedSearch, target, 9999);
  int64_t took = platform::centiseconds() - start;
  EXPECT_FALSE(IsNull(best));
  // Only the upper end is checked, because a clock search may finish before its target, unlike a
  // fixed-time one.
  EXPECT_LE(took, target + StopSlack);
}

TEST_F(RootSearchDriver, LineOnStandardInputStopsTheSearch) {
  // Written by the writer thread and read by the searching thread of the child, hence atomic. Both
  // lambdas capture it by reference and so share the child's copy.
  std::atomic<int64_t> sentAt{0};
  int status = in_child_with_pipe(
      [&](int fd) {
        // Half a second lets the search get well under way, so the line interrupts a running
        // search and does not wait at its start.
        sleep_centiseconds(50);
        // Taken before the write, so the measured delay includes the write itself and cannot come
        // out too small.
        sentAt = platform::centiseconds();
        ssize_t written = write(fd, "stop\r\n", 6);
        (void)written;
        close(fd);
      },
      [&]() {
        controller->register_command_function(record_command);
        // 999999 centiseconds are more than two and a half hours, so only the line from the pipe
        // can end this search in the time the test allows.
        Move best = search(Middlegame, SearchController::FixedTime, 999999, 9999);
        int64_t late = platform::centiseconds() - sentAt;
        std::fprintf(stderr, "stopped %lld cs after the line arrived\n",
                     static_cast<long long>(late));
        if (IsNull(best)) return 1;
        // The line was sent with a carriage return and a line feed, and both must be gone from the
        // recorded text.
        if (receivedLines.empty() || receivedLines[0] != "stop") return 2;
        return late <= StopSlack ? 0 : 3;
      });
  EXPECT_EQ(status, 0);
}

// The input arrives in three pieces. "new" comes without its line feed and must wait for the next
// piece, while "usermove e2e4" must be handed over before its line ending comes. That ending,
// arriving last, must not produce an extra line or repeat the move.
TEST_F(RootSearchDriver, MoveWithoutLineFeedIsHandedOverAtOnce) {
  int status = in_child_with_pipe(
      [](int fd) {
        ssize_t written = write(fd, "time 500\nnew", 12);
        sleep_centiseconds(5);
        written = write(fd, "\nusermove e2e4", 14);
        sleep_centiseconds(5);
        written = write(fd, "\r\n", 2);
        (void)written;
        close(fd);
      },
      []() {
        // Makes the move itself raise the terminate flag, so the polling loop ends as soon as the
        // unfinished line is handed over.
        stopLine = "usermove e2e4";
        controller->register_command_function(record_command);
        Board board;
        movegen_test::setPosition(board, movegen_test::StartFen);
        // Bounds the polling at half a second, so a move that is never handed over fails the test
        // and does not hang it.
        int64_t end = platform::centiseconds() + 50;
        int stopped = 0;
        while (!stopped && platform::centiseconds() < end) stopped = controller->check_input(board);
        // The writer sends the line ending 5 centiseconds after the move, so after 10 it should be
        // waiting in the pipe. The next check then reads it, and the list must still hold just
        // three lines.
        sleep_centiseconds(10);
        controller->check_input(board);
        std::vector<std::string> expected = {"time 500", "new", "usermove e2e4"};
        return stopped && receivedLines == expected ? 0 : 1;
      });
  EXPECT_EQ(status, 0);
}

// No line is ever sent. The closed pipe alone must reach the callback as a single "quit", which
// sets the terminate flag, and the interrupted search must still return a move.
TEST_F(RootSearchDriver, EndOfInputEndsAnOpenEndedSearchAsQuit) {
  int status = in_child_with_pipe(
      [](int fd) {
        sleep_centiseconds(30);
        close(fd);
      },
      [&]() {
        controller->register_command_function(record_command);
        Move best = search(Middlegame, SearchController::FixedTime, 999999, 9999);
        if (IsNull(best)) return 1;
        return receivedLines == std::vector<std::string>{"quit"} ? 0 : 2;
      });
  EXPECT_EQ(status, 0);
}

TEST_F(RootSearchDriver, EndOfInputEndsATimedSearchAsQuit) {
  int status = in_child_with_pipe([](int fd) { close(fd); },
                                  [&]() {
                                    controller->register_command_function(record_command);
                                    int64_t start = platform::centiseconds();
                                    // The target is a minute, while the pipe is closed from the
                                    // start, so a search that ignored the end of input would go
                                    // far beyond StopSlack.
                                    search(Middlegame, SearchController::FixedTime, 6000, 9999);
                                    int64_t took = platform::centiseconds() - start;
                                    if (receivedLines != std::vector<std::string>{"quit"}) return 1;
                                    return took <= StopSlack ? 0 : 2;
                                  });
  EXPECT_EQ(status, 0);
}

TEST_F(RootSearchDriver, EndOfInputCanLetATimedSearchFinish) {
  int status = in_child_with_pipe([](int fd) { close(fd); },
                                  [&]() {
                                    controller->register_command_function(record_command);
                                    // With this off, the end of input must neither reach the
                                    // callback as "quit" nor shorten the search. The change is
                                    // made in the child, so the shared controller of the parent
                                    // keeps its setting.
                                    controller->set_input_end_stops(false);
                                    int64_t start = platform::centiseconds();
                                    search(Middlegame, SearchController::FixedTime, 60, 9999);
                                    int64_t took = platform::centiseconds() - start;
                                    if (!receivedLines.empty()) return 1;
                                    return took >= 60 ? 0 : 2;
                                  });
  EXPECT_EQ(status, 0);
}

// Once a search has ended on time, a further time check must answer "stop" straight away without
// reading input. The callback is registered after the search, so an entry in receivedLines could
// come only from the later check.
TEST_F(RootSearchDriver, StoppedSearchChecksNothingMore) {
  int status = in_child_with_pipe(
      [](int fd) {
        ssize_t written = write(fd, "stop\n", 5);
        (void)written;
        close(fd);
      },
      [&]() {
        search(Middlegame, SearchController::FixedTime, 20, 9999);
        controller->register_command_function(record_command);
        Board board;
        movegen_test::setPosition(board, Middlegame);
        // Gives the writer time to send its line and close the pipe, so that there would be
        // something to read if the check looked.
        sleep_centiseconds(5);
        int stop = controller->getRootSearch()->check_time(board, 0, 0, 0);
        return stop == 1 && receivedLines.empty() ? 0 : 1;
      });
  EXPECT_EQ(status, 0);
}

// Passes talk level 1, at which the search prints its trace, and returns what was printed. The
// search is always fixed-depth and outside UCI.
std::string talking_search(SearchController* controller, const char* fen, int plies,
                           Statistics& stats) {
  Board board;
  movegen_test::setPosition(board, fen);
  testing::internal::CaptureStdout();
  controller->find_best_move(board, SearchController::FixedDepth, 0, 0, plies, 0, 0, stats, 1);
  return testing::internal::GetCapturedStdout();
}

TEST_F(RootSearchDriver, TraceLinesAndStatisticsAtTalkLevelOne) {
  std::string output = talking_search(controller, Middlegame, 3, stats);
  // The first pass searches the full window: no bound, no mate score shown.
  std::string first = output.substr(0, output.find('\n'));
  // The fields are separated by tabs: the depth, a number with two decimals, the line, the score
  // and a whole number. Excluding '!' from the line field is what rules out a bound mark.
  EXPECT_TRUE(std::regex_match(first, std::regex("1\t[0-9]+\\.[0-9]{2}\t[^\t!]+\t[^\t]+\t[0-9]+")))
      << first;
  EXPECT_EQ(first.find("Mate"), std::string::npos) << first;
  EXPECT_NE(output.find(" regular nodes, "), std::string::npos);
  EXPECT_NE(output.find("extensions: "), std::string::npos);
  output = talking_search(controller, MateInOne, 3, stats);
  // The line comes before the score here, and a mate is shown as the number of moves to it, so one
  // move gives +Mate1.
  EXPECT_NE(output.find("\tRa8#\t+Mate1\t"), std::string::npos) << output;
}

// The limit allows 20 iterations, so stopping at 3 shows that a mate already found ends the
// deepening. The value 9999 is 10000 less the one ply to the mate.
TEST_F(RootSearchDriver, MateInOneStopsAtTheThirdIteration) {
  Move best = search(MateInOne, SearchController::FixedDepth, 0, 20);
  EXPECT_EQ(text(best), "a1a8");
  EXPECT_EQ(stats.depth, 3);
  EXPECT_EQ(stats.displayValue, 9999);
}

TEST_F(RootSearchDriver, CheckmateAndStalemateAtTheRoot) {
  const struct {
    const char* fen;
    int state;
  } cases[] = {{Mated, Checkmate}, {Stalemated, Stalemate}};
  for (const auto& c : cases) {
    // Both protocols must give the same answer here, since there is no move to return. This
    // differs from a drawn root, where the protocol decides.
    for (int uci : {0, 1}) {
      testing::internal::CaptureStdout();
      Move best = search(c.fen, SearchController::FixedDepth, 0, 5, uci);
      testing::internal::GetCapturedStdout();
      EXPECT_TRUE(IsNull(best)) << c.fen;
      EXPECT_EQ(stats.state, c.state) << c.fen;
      EXPECT_EQ(stats.endOfGame, 1) << c.fen;
    }
  }
}

// Two bare kings are a draw, though legal moves exist. Outside UCI the search reports the draw and
// returns no move; with uci set it searches and returns one, since a UCI "go" has to be answered
// with a move.
TEST_F(RootSearchDriver, DrawnRootIsNotSearchedOutsideUci) {
  Move best = search(BareKings, SearchController::FixedDepth, 0, 3);
  EXPECT_TRUE(IsNull(best));
  EXPECT_EQ(stats.state, Draw);
  EXPECT_EQ(stats.endOfGame, 1);
  testing::internal::CaptureStdout();
  best = search(BareKings, SearchController::FixedDepth, 0, 3, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(IsNull(best));
}

TEST_F(RootSearchDriver, SingleLegalMoveStopsAfterTheThirdIteration) {
  Move best = search(SingleReply, SearchController::FixedDepth, 0, 10);
  EXPECT_EQ(text(best), "h1g2");
  EXPECT_EQ(stats.depth, 3);
}

// The starting position has 20 root moves, so with 20 lines requested the number of moves is not
// what limits them; the size of the excluded list is. Line indexes start at 0, so the highest is
// MaxExcluded - 1.
TEST_F(RootSearchDriver, MultiPvIsClampedToTheExcludedList) {
  const int saved = options.search.multipv_count;
  options.search.multipv_count = 20;
  controller->register_post_function(record_post);
  search(movegen_test::StartFen, SearchController::FixedDepth, 0, 2);
  // Put back before the assertions, because a failed ASSERT leaves the test at once and the option
  // would stay changed for later tests.
  options.search.multipv_count = saved;
  // The set drops the repeats that come from reporting each line in more than one iteration.
  std::set<int> lines(postedLines.begin(), postedLines.end());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(*lines.begin(), 0);
  EXPECT_EQ(*lines.rbegin(), RootSearch::MaxExcluded - 1);
}

// Lines after the first search other, weaker moves. The mating move must remain the result even
// though it was not the last line searched.
TEST_F(RootSearchDriver, MultiPvPlaysTheMoveOfTheBestLine) {
  const int saved = options.search.multipv_count;
  options.search.multipv_count = 3;
  Move best = search(MateInOne, SearchController::FixedDepth, 0, 2);
  options.search.multipv_count = saved;
  EXPECT_EQ(text(best), "a1a8");
}

// Each iteration reports every line once, when its score stands, each with a
// root move of its own; the result is the first line's.
TEST_F(RootSearchDriver, MultiPvLinesAreDistinctRootMovesAndTheFirstIsReported) {
  const int saved = options.search.multipv_count;
  options.search.multipv_count = 3;
  controller->register_post_function(record_pass);
  testing::internal::CaptureStdout();
  Move best = search(Kiwipete, SearchController::FixedDepth, 0, 6, 1);
  testing::internal::GetCapturedStdout();
  options.search.multipv_count = saved;
  // With three lines the reports come in groups of three per depth. Checking this first keeps the
  // accesses to i + 1 and i + 2 below inside the vector.
  ASSERT_EQ(posts.size() % 3, 0u);
  ASSERT_FALSE(posts.empty());
  for (size_t i = 0; i < posts.size(); i += 3) {
    for (int line = 0; line < 3; ++line) {
      EXPECT_EQ(posts[i + line].line, line) << "pass " << i + line;
      EXPECT_EQ(posts[i + line].depth, posts[i].depth) << "pass " << i + line;
    }
    EXPECT_FALSE(MovesEqual(posts[i].best, posts[i + 1].best)) << "depth " << posts[i].depth;
    EXPECT_FALSE(MovesEqual(posts[i].best, posts[i + 2].best)) << "depth " << posts[i].depth;
    EXPECT_FALSE(MovesEqual(posts[i + 1].best, posts[i + 2].best)) << "depth " << posts[i].depth;
    // Within a depth the lines must be ordered from best to worst; equal values are allowed.
    EXPECT_GE(posts[i].value, posts[i + 1].value);
    EXPECT_GE(posts[i + 1].value, posts[i + 2].value);
  }
  // The last three entries belong to the deepest iteration, so this is its first line. The final
  // statistics must match it and not the third line, which was searched last.
  const Post& first = posts[posts.size() - 3];
  EXPECT_EQ(stats.depth, 6);
  EXPECT_EQ(stats.pvIndex, 0);
  EXPECT_EQ(stats.value, first.value);
  EXPECT_TRUE(MovesEqual(stats.bestLine[0], best));
  EXPECT_TRUE(MovesEqual(first.best, best));
}

// Three lines are requested but there is one legal move, so each report must carry index 0 and no
// empty second line may appear.
TEST_F(RootSearchDriver, MultiPvRunsOneLinePerRootMove) {
  const int saved = options.search.multipv_count;
  options.search.multipv_count = 3;
  controller->register_post_function(record_post);
  Move best = search(SingleReply, SearchController::FixedDepth, 0, 2);
  options.search.multipv_count = saved;
  EXPECT_EQ(text(best), "h1g2");
  EXPECT_EQ(std::set<int>(postedLines.begin(), postedLines.end()), std::set<int>{0});
}

// A pass stopped before any root move raised its score leaves the result
// of the pass before it: its depth, value and move.
TEST_F(RootSearchDriver, StoppedPassKeepsTheLastFinishedResult) {
  searchToStop = controller;
  for (int depth : {4, 5}) {
    posts.clear();
    // Without this the second round could draw on results stored by the first, and would no longer
    // test a stop in a search of its own.
    controller->clearHashTables();
    stopAfterDepth = depth;
    controller->register_post_function(stop_after_depth);
    // The limit of 20 leaves room for the pass that gets stopped: with depth 4 the callback ends
    // the time after pass 4, pass 5 breaks off, and the result must still read depth 4.
    Move best = search(Kiwipete, SearchController::FixedDepth, 0, 20);
    ASSERT_FALSE(posts.empty());
    const Post& last = posts.back();
    // The stopped pass must not have been posted, so the last entry is the one that triggered the
    // stop.
    EXPECT_EQ(last.depth, depth);
    EXPECT_EQ(stats.depth, depth);
    EXPECT_EQ(stats.value, last.value);
    EXPECT_TRUE(MovesEqual(best, last.best));
    EXPECT_TRUE(MovesEqual(stats.bestLine[0], last.best));
  }
}

// Sleeps once, after the first pass that shows nodes per second, and stops
// the search when the iteration after it is done.
int sleptAtDepth = 0;
void sleep_once(const Statistics& stats) {
  // The elapsed time is in centiseconds, so the pause comes after the first pass that ends later
  // than 0.3 seconds.
  if (sleptAtDepth == 0 && stats.elapsedTime > 30) {
    sleptAtDepth = stats.depth;
    sleep_centiseconds(250);
    // Goes into the captured output as a marker, so the test can look at the speed lines printed
    // after the pause alone. The flush puts it in place before the search prints more.
    std::printf("slept\n");
    std::fflush(stdout);
  }
}
// Returns 0 until a pass deeper than the one with the pause is reported, so at least one more
// iteration prints its speed before the search stops.
int stop_after_sleep(const Statistics& stats) {
  return sleptAtDepth != 0 && stats.depth > sleptAtDepth ? 1 : 0;
}

// The UCI lines that show nodes per second divide by the time the search has
// really run, also in a fixed-depth search between two passes.
TEST_F(RootSearchDriver, UciNodesPerSecondUseTheTimeNow) {
  sleptAtDepth = 0;
  controller->register_post_function(sleep_once);
  // Saved because SetUp does not reset the terminate callback. Left in place, stop_after_sleep
  // could cut short searches of later tests, as sleptAtDepth stays nonzero.
  SearchController::TerminateCallback previous =
      controller->register_terminate_function(stop_after_sleep);
  testing::internal::CaptureStdout();
  search(Middlegame, SearchController::FixedDepth, 0, 30, 1);
  const std::string output = testing::internal::GetCapturedStdout();
  controller->register_terminate_function(previous);
  const size_t slept = output.find("slept\n");
  ASSERT_NE(slept, std::string::npos);
  const std::regex speed(" nps ([0-9]+) nodes ([0-9]+)");
  int lines = 0;
  for (std::sregex_iterator it(output.begin() + slept, output.end(), speed), end; it != end; ++it) {
    const double nps = std::stod((*it)[1]);
    const double nodes = std::stod((*it)[2]);
    ASSERT_GT(nps, 0);
    // Nodes divided by nodes per second give seconds, and times 100 centiseconds. For 5000000
    // nodes at 2000000 per second that is 250, which passes; a speed based on the time before the
    // pause, say 40 centiseconds, fails. The limit lies a little under the 250 slept, to leave
    // room for rounding.
    EXPECT_GE(nodes * 100 / nps, 240) << it->str();
    ++lines;
  }
  // Without a matching line the loop checks nothing, so an output format that no longer fits the
  // pattern must fail here.
  EXPECT_GT(lines, 0);
}

// The excluded move is the clearly best one, so the search would return it if the list were
// ignored. White has other moves, so a result is still expected.
TEST_F(RootSearchDriver, ExcludedMovesAreNotSearched) {
  Board board;
  movegen_test::setPosition(board, MateInOne);
  Move mate = Notation::MoveValue(board, "a1a8", White);
  Move best = controller->find_best_move(board, SearchController::FixedDepth, 0, 0, 3, 0, 0, stats,
                                         0, &mate, 1);
  EXPECT_FALSE(IsNull(best));
  EXPECT_FALSE(MovesEqual(best, mate));
  EXPECT_EQ(controller->keepExcludedMoves, 1);
}

TEST_F(RootSearchDriver, PostCallbackIsNotCalledWhilePonderingUnderXboard) {
  controller->register_post_function(record_post);
  Board board;
  movegen_test::setPosition(board, movegen_test::StartFen);
  // The argument set to 1 here makes this a ponder search. The second call differs in that
  // argument alone, which shows that the silence comes from pondering and not from the callback or
  // the position.
  controller->find_best_move(board, SearchController::FixedDepth, 0, 0, 3, 1, 0, stats, 0);
  EXPECT_TRUE(postedLines.empty());
  controller->find_best_move(board, SearchController::FixedDepth, 0, 0, 3, 0, 0, stats, 0);
  EXPECT_FALSE(postedLines.empty());
}

// The values fit a ramp: nothing up to a difference of 100, then 64 per further 100, cut off at
// 64, and the same with the sign turned. For -150 the excess is 50, which gives -32; for 101 the
// excess is 1, and 64 / 100 is 0 in whole numbers.
TEST_F(RootSearchDriver, ContemptFromTheRatingDifference) {
  const struct {
    int difference, contempt;
  } cases[] = {{0, 0},     {100, 0},    {101, 0},    {200, 64},
               {1000, 64}, {-200, -64}, {-150, -32}, {-100, 0}};
  for (const auto& c : cases) {
    controller->setRatingDiff(c.difference);
    EXPECT_EQ(controller->contempt, c.contempt) << c.difference;
  }
  // The controller is shared, and contempt left over would shift draw scores in later tests.
  controller->setRatingDiff(0);
}

// The checks sit on both sides of each step: levels 6 and 7, then 8 and 9, besides the first and
// last index tested.
TEST_F(RootSearchDriver, SplitDepthsByMaterialLevel) {
  EXPECT_EQ(controller->splitDepths[0], 126);
  EXPECT_EQ(controller->splitDepths[6], 126);
  EXPECT_EQ(controller->splitDepths[7], 90);
  EXPECT_EQ(controller->splitDepths[8], 90);
  EXPECT_EQ(controller->splitDepths[9], 48);
  EXPECT_EQ(controller->splitDepths[31], 48);
}

// Clearing must leave the controller ready for use, with no new setup needed before the next
// search.
TEST_F(RootSearchDriver, SearchAfterClearingTheTablesFindsTheSameMate) {
  controller->clearHashTables();
  EXPECT_EQ(text(search(MateInOne, SearchController::FixedDepth, 0, 3)), "a1a8");
}

}  // namespace

namespace {

// Four threads share the root and split below it; the search still ends on
// time and still finds the mate.
TEST(RootSearchThreads, SharedSearchEndsOnTimeAndFindsTheMate) {
  movegen_test::initTables();
  Scoring::init();
  const int savedThreads = options.search.ncpus;
  options.search.ncpus = 4;
  SearchController shared(options.search);
  // The count is four only while the controller is built. Restoring it at once keeps a failed
  // assertion from leaving later tests with four threads.
  options.search.ncpus = savedThreads;
  Board board;
  movegen_test::setPosition(board, Middlegame);
  Statistics stats;
  int64_t start = platform::centiseconds();
  Move best =
      shared.find_best_move(board, SearchController::FixedTime, 50, 0, 9999, 0, 0, stats, 0);
  int64_t took = platform::centiseconds() - start;
  EXPECT_FALSE(IsNull(best));
  EXPECT_GE(took, 50);
  EXPECT_LE(took, 50 + StopSlack);
  movegen_test::setPosition(board, MateInOne);
  // Uses the same controller after a search that ended on time, so the stop of the first search
  // must not carry over to the second.
  best = shared.find_best_move(board, SearchController::FixedDepth, 0, 0, 20, 0, 0, stats, 0);
  EXPECT_EQ(movegen_test::uci(best), "a1a8");
}

}  // namespace
