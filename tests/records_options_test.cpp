// The option record's defaults and the option-file reader.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "frontend/options.h"
#include "platform/memory.h"

namespace {

namespace fs = std::filesystem;

// Fixture around the global option record. It is reset before and after each test, since a value
// left over would change the next test's results or those of other tests in the same program.
class OptionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("records_options_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    options = Options();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    options = Options();
  }

  // Writes text as "tovrel.rc", reads it into `options` and returns what was
  // written on standard error.
  std::string read(const std::string& text, int* result = nullptr) {
    std::ofstream(dir_ / "tovrel.rc", std::ios::binary) << text;
    ::testing::internal::CaptureStderr();
    // The argument is a prefix to which the file name is added, so the closing slash is needed.
    // Settings are laid over whatever the global record holds; for that reason the loops below
    // assign a new record before each read.
    int r = init_options(dir_.string() + "/");
    std::string err = ::testing::internal::GetCapturedStderr();
    if (result != nullptr) *result = r;
    return err;
  }

  fs::path dir_;
};

// Guards the values a user gets without an option file. A changed default has to be changed here
// as well, and in the tests below that take an untouched field as proof that a line was skipped.
TEST(OptionDefaults, EveryFieldHasItsDefault) {
  Options o;
  EXPECT_EQ(o.book.selectivity, 0);
  EXPECT_EQ(o.book.random, 0);
  EXPECT_EQ(o.book.book_enabled, 1);
  EXPECT_EQ(o.search.null_depth_reduction, 2);
  EXPECT_EQ(o.search.check_extension, 1);
  EXPECT_EQ(o.search.pawn_extension, 1);
  EXPECT_EQ(o.search.recapture_extension, 0);
  EXPECT_EQ(o.search.threat_extension, 1);
  EXPECT_EQ(o.search.forced_extension, 1);
  EXPECT_EQ(o.search.late_move_reductions, 1);
  EXPECT_EQ(o.search.checks_in_qsearch, 1);
  EXPECT_EQ(o.search.hash_table_size, 8000);
  EXPECT_EQ(o.search.can_resign, 1);
  EXPECT_EQ(o.search.resign_threshold, -500);
  EXPECT_EQ(o.search.use_tablebases, 1);
  EXPECT_EQ(o.search.tb_cache_size, 1024);
  EXPECT_EQ(o.search.multipv_count, 1);
  EXPECT_EQ(o.search.tablebase_location, "");
  EXPECT_EQ(o.search.ncpus, 1);
  EXPECT_EQ(o.learning.position_learning, 1);
  // Stored in score units already: the default does not pass through the conversion applied to a
  // threshold read from the file, where 50 becomes 32.
  EXPECT_EQ(o.learning.position_learning_threshold, 33);
  EXPECT_EQ(o.learning.position_learning_minDepth, 7);
  EXPECT_EQ(o.learning.score_learning, 1);
  EXPECT_EQ(o.learning.score_learning_horizon, 5);
  EXPECT_EQ(o.learning.score_learning_threshold, 33);
  EXPECT_EQ(o.learning.score_learning_minDepth, 7);
  EXPECT_EQ(o.learning.result_learning, 1);
  EXPECT_EQ(o.log_enabled, 1);
  EXPECT_EQ(o.log_append, 0);
  EXPECT_EQ(o.store_games, 1);
  EXPECT_EQ(o.log_pathname, "");
  EXPECT_EQ(o.game_pathname, "");
}

// Every key, given a value other than its default, reaches its own field.
struct KeyCase {
  const char* line;
  // A function rather than a member pointer, because the fields lie in different nested records of
  // Options and some directly in it.
  std::function<int(const Options&)> field;
  int expected;
};

TEST_F(OptionFile, EveryIntegerAndBooleanKeySetsItsField) {
  // The values differ from the defaults, so a key that reached the wrong field, or none, would
  // show. The two thresholds are converted on reading: 50 gives 32 and -50 gives -32. The check
  // option for the quiescence search takes a number, not true or false.
  const KeyCase cases[] = {
      {"book.selectivity=3", [](const Options& o) { return o.book.selectivity; }, 3},
      {"book.random=-4", [](const Options& o) { return o.book.random; }, -4},
      {"book.book_enabled=false", [](const Options& o) { return o.book.book_enabled; }, 0},
      {"search.null_depth_reduction=3",
       [](const Options& o) { return o.search.null_depth_reduction; }, 3},
      {"search.extensions.check=false", [](const Options& o) { return o.search.check_extension; },
       0},
      {"search.extensions.pawn=false", [](const Options& o) { return o.search.pawn_extension; }, 0},
      {"search.extensions.recapture=true",
       [](const Options& o) { return o.search.recapture_extension; }, 1},
      {"search.extensions.threat=false", [](const Options& o) { return o.search.threat_extension; },
       0},
      {"search.extensions.forced=false", [](const Options& o) { return o.search.forced_extension; },
       0},
      {"search.late_move_reductions=false",
       [](const Options& o) { return o.search.late_move_reductions; }, 0},
      {"search.checks_in_qsearch=2", [](const Options& o) { return o.search.checks_in_qsearch; },
       2},
      {"search.hash_table_size=16000", [](const Options& o) { return o.search.hash_table_size; },
       16000},
      {"search.can_resign=false", [](const Options& o) { return o.search.can_resign; }, 0},
      {"search.resign_threshold=-900", [](const Options& o) { return o.search.resign_threshold; },
       -900},
      {"search.use_tablebases=false", [](const Options& o) { return o.search.use_tablebases; }, 0},
      {"search.tb_cache_size=2048", [](const Options& o) { return o.search.tb_cache_size; }, 2048},
      {"search.ncpus=2", [](const Options& o) { return o.search.ncpus; }, 2},
      {"learning.position_learning=false",
       [](const Options& o) { return o.learning.position_learning; }, 0},
      {"learning.position_learning.threshold=50",
       [](const Options& o) { return o.learning.position_learning_threshold; }, 32},
      {"learning.position_learning.minDepth=9",
       [](const Options& o) { return o.learning.position_learning_minDepth; }, 9},
      {"learning.score_learning=false", [](const Options& o) { return o.learning.score_learning; },
       0},
      {"learning.score_learning.horizon=6",
       [](const Options& o) { return o.learning.score_learning_horizon; }, 6},
      {"learning.score_learning.threshold=-50",
       [](const Options& o) { return o.learning.score_learning_threshold; }, -32},
      {"learning.score_learning.minDepth=4",
       [](const Options& o) { return o.learning.score_learning_minDepth; }, 4},
      {"learning.result_learning=false",
       [](const Options& o) { return o.learning.result_learning; }, 0},
      {"log.enabled=false", [](const Options& o) { return o.log_enabled; }, 0},
      {"log.append=true", [](const Options& o) { return o.log_append; }, 1},
      {"store_games=false", [](const Options& o) { return o.store_games; }, 0},
  };
  for (const KeyCase& c : cases) {
    options = Options();
    EXPECT_EQ(read(std::string(c.line) + "\n"), "") << c.line;
    EXPECT_EQ(c.field(options), c.expected) << c.line;
  }
}

TEST_F(OptionFile, TextKeysStoreTheirValueUpToTheFirstBlank) {
  // The blank in the second line ends the path, so "rest" is dropped without a warning. A
  // semicolon is an ordinary character, which lets one value name several directories.
  EXPECT_EQ(read("log.pathName=/tmp/a.log\n"
                 "game_pathname=/tmp/g.pgn rest\n"
                 "search.tablebase_location=/tb1;/tb2\n"),
            "");
  EXPECT_EQ(options.log_pathname, "/tmp/a.log");
  EXPECT_EQ(options.game_pathname, "/tmp/g.pgn");
  EXPECT_EQ(options.search.tablebase_location, "/tb1;/tb2");
}

TEST_F(OptionFile, EmptyPathValueStoresAnEmptyPath) {
  // Set first, so that the empty result must come from the line itself. An empty value is accepted
  // for a text key, while an integer key reports it.
  options.log_pathname = "x";
  EXPECT_EQ(read("log.pathName=\n"), "");
  EXPECT_EQ(options.log_pathname, "");
}

TEST_F(OptionFile, SingleThreadLineLeavesEverythingElseAtDefault) {
  // Starts at 1 so that the 0 afterwards can be seen to come from init_options, which returns 0
  // for a file it has read.
  int result = 1;
  EXPECT_EQ(read("search.ncpus=2", &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(options.search.ncpus, 2);
  EXPECT_EQ(options.search.hash_table_size, 8000);
  EXPECT_EQ(options.book.book_enabled, 1);
}

// Lines that are reported and skipped, with the warning each draws.
struct WarningCase {
  const char* line;
  const char* warning;
};

TEST_F(OptionFile, BadLinesAreReportedAndChangeNothing) {
  // Blanks around "=" are not trimmed: in "search.ncpus = 2" the blank becomes part of the name,
  // and in "search.ncpus= 2" the value ends before it starts. Names and the words true and false
  // must match in case, and 1 does not stand for true. A "#" inside a name does not begin a
  // comment.
  const WarningCase cases[] = {
      {"search.ncpus = 2", "warning: unrecognized option name: search.ncpus \n"},
      {"search.ncpus= 2", "warning: invalid value for option search.ncpus (expected integer)\n"},
      {"search.ncpus=", "warning: invalid value for option search.ncpus (expected integer)\n"},
      {"search.ncpus", "warning: invalid value for option search.ncpus (expected integer)\n"},
      {"search.ncpus=two", "warning: invalid value for option search.ncpus (expected integer)\n"},
      {"book.book_enabled=TRUE",
       "warning: invalid value for option book.book_enabled (expected 'true' or 'false')\n"},
      {"book.book_enabled=1",
       "warning: invalid value for option book.book_enabled (expected 'true' or 'false')\n"},
      {"learning.score_learning.threshold=x",
       "warning: invalid value for option learning.score_learning.threshold (expected "
       "integer)\n"},
      {"book.size#=3", "warning: unrecognized option name: book.size#\n"},
      {"Search.ncpus=2", "warning: unrecognized option name: Search.ncpus\n"},
  };
  for (const WarningCase& c : cases) {
    options = Options();
    EXPECT_EQ(read(std::string(c.line) + "\n"), c.warning) << c.line;
    // These three fields are the ones the bad lines aim at, so their defaults show that a refused
    // value is not stored in part.
    EXPECT_EQ(options.search.ncpus, 1) << c.line;
    EXPECT_EQ(options.book.book_enabled, 1) << c.line;
    EXPECT_EQ(options.learning.score_learning_threshold, 33) << c.line;
  }
}

TEST_F(OptionFile, ReadingGoesOnAfterABadLine) {
  EXPECT_EQ(read("nonsense=1\nsearch.ncpus=4\n"), "warning: unrecognized option name: nonsense\n");
  EXPECT_EQ(options.search.ncpus, 4);
}

TEST_F(OptionFile, CommentsAndEmptyLinesAreSilent) {
  // A "#" starts a comment after leading blanks or tabs too. A line with an empty name, "=5", is
  // passed over silently and not reported as an unknown option. The last line proves that reading
  // got that far.
  EXPECT_EQ(read("# a comment\n   \t# indented comment\n\n=5\n  \nsearch.ncpus=3\n"), "");
  EXPECT_EQ(options.search.ncpus, 3);
}

TEST_F(OptionFile, BooleanValueEndsAtTheFirstBlank) {
  // A comment after a value works because the value stops at the blank, not because "#" is looked
  // for there.
  EXPECT_EQ(read("search.extensions.recapture=true # on\n"), "");
  EXPECT_EQ(options.search.recapture_extension, 1);
}

TEST_F(OptionFile, LeadingBlanksAndCarriageReturnsAreSkipped) {
  // Files with CR LF line ends must read the same: a carriage return left on the value would turn
  // "false" into a word that is neither true nor false.
  EXPECT_EQ(read("  \tsearch.ncpus=3\r\nstore_games=false\r\n"), "");
  EXPECT_EQ(options.search.ncpus, 3);
  EXPECT_EQ(options.store_games, 0);
}

struct IntegerCase {
  const char* value;
  int expected;
};

TEST_F(OptionFile, IntegerValuesReadTheirLeadingNumber) {
  // Reading stops at the first character that is not a digit, so "64k" is 64 and the k does not
  // multiply. A number too large for an int becomes INT_MAX instead of wrapping. This key has no
  // range of its own, so the plain conversion shows.
  const IntegerCase cases[] = {
      {"64k", 64}, {"+12", 12}, {"-7", -7}, {"0", 0}, {"99999999999", INT_MAX}};
  for (const IntegerCase& c : cases) {
    options = Options();
    EXPECT_EQ(read(std::string("book.random=") + c.value + "\n"), "") << c.value;
    EXPECT_EQ(options.book.random, c.expected) << c.value;
  }
}

TEST_F(OptionFile, ThresholdsAreConvertedToScoreUnits) {
  // Thresholds are given in hundredths of a pawn and stored in units of 1/64: value * 64 / 100,
  // cut toward zero. So 50 gives 32, while 1 gives 0.64 and -1 gives -0.64, both stored as 0.
  const IntegerCase cases[] = {{"100", 64}, {"1", 0}, {"50", 32}, {"-50", -32}, {"-1", 0}};
  for (const IntegerCase& c : cases) {
    options = Options();
    EXPECT_EQ(read(std::string("learning.position_learning.threshold=") + c.value + "\n"), "");
    EXPECT_EQ(options.learning.position_learning_threshold, c.expected) << c.value;
  }
}

TEST_F(OptionFile, LaterValueOfAKeyWins) {
  EXPECT_EQ(read("search.ncpus=2\nsearch.ncpus=5\n"), "");
  EXPECT_EQ(options.search.ncpus, 5);
}

TEST_F(OptionFile, ThreadCountIsClampedToItsRange) {
  // Values outside move to the nearer limit; 32 and 1 are inside and stay as given.
  const IntegerCase cases[] = {{"0", kMinSearchThreads},
                               {"-3", kMinSearchThreads},
                               {"33", kMaxSearchThreads},
                               {"32", 32},
                               {"1", 1}};
  for (const IntegerCase& c : cases) {
    options = Options();
    std::string err = read(std::string("search.ncpus=") + c.value + "\n");
    EXPECT_EQ(options.search.ncpus, c.expected) << c.value;
    // A warning is due exactly when the value was changed. For "-3" the stored number reads
    // differently from the text, so a message must appear; for "32" both are the same and nothing
    // may be written.
    EXPECT_EQ(err.empty(), std::to_string(c.expected) == c.value) << c.value << ": " << err;
  }
}

// Sizes beyond half the machine's memory are cut to it, with a warning;
// 0 or less still turns the table off.
TEST_F(OptionFile, TableSizeStaysWithinHalfTheMachinesMemory) {
  const int largest = max_table_size();
  ASSERT_GT(largest, 0);
  // The size counts units of 1000 bytes, so a machine with 8000000000 bytes of memory allows at
  // most 4000000.
  EXPECT_LE(static_cast<uint64_t>(largest), platform::physicalMemory() / 2 / 1000);
  // Each number has to lie above the limit of the machine running the test, or no warning appears.
  // The last does not even fit an int and must still be cut to the limit.
  for (const char* huge : {"2147483647", "68719477", "99999999999999"}) {
    options = Options();
    EXPECT_EQ(read(std::string("search.hash_table_size=") + huge + "\n"),
              "warning: value for option search.hash_table_size out of range, set to " +
                  std::to_string(largest) + "\n")
        << huge;
    EXPECT_EQ(options.search.hash_table_size, largest) << huge;
  }
  options = Options();
  EXPECT_EQ(read("search.hash_table_size=64000\n"), "");
  EXPECT_EQ(options.search.hash_table_size, 64000);
  options = Options();
  // Values of 0 or less are not raised to a minimum: -5 is stored as it stands and without a
  // warning, because it is a valid way to switch the table off.
  EXPECT_EQ(read("search.hash_table_size=-5\n"), "");
  EXPECT_EQ(options.search.hash_table_size, -5);
}

// Values whose use would overflow or make a search endless are kept in range.
TEST_F(OptionFile, SearchDepthOptionsAreClampedToTheirRange) {
  const struct {
    const char* line;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    int (*field)(const Options&);
    int expected;
    bool warned;
  } cases[] = {
      {"search.null_depth_reduction=2147483647",
       [](const Options& o) { return o.search.null_depth_reduction; }, 8, true},
      {"search.null_depth_reduction=-3",
       [](const Options& o) { return o.search.null_depth_reduction; }, 0, true},
      {"search.null_depth_reduction=3",
       [](const Options& o) { return o.search.null_depth_reduction; }, 3, false},
      {"search.null_depth_reduction=0",
       [](const Options& o) { return o.search.null_depth_reduction; }, 0, false},
      {"search.checks_in_qsearch=-2147483648",
       [](const Options& o) { return o.search.checks_in_qsearch; }, 0, true},
      {"search.checks_in_qsearch=99", [](const Options& o) { return o.search.checks_in_qsearch; },
       8, true},
      {"search.checks_in_qsearch=2", [](const Options& o) { return o.search.checks_in_qsearch; }, 2,
       false},
  };
  for (const auto& c : cases) {
    options = Options();
    const std::string err = read(std::string(c.line) + "\n");
    EXPECT_EQ(c.field(options), c.expected) << c.line;
    // Searches for the common part of the message, so one check serves both options and whatever
    // value was set.
    EXPECT_EQ(err.find("out of range") != std::string::npos, c.warned) << c.line << ": " << err;
  }
}

TEST_F(OptionFile, OverlongLineIsHandledCutAndEndsTheReading) {
  // The line has 13 + 1 + 300 = 314 characters and 255 are kept, so the path is 255 - 13 = 242
  // long with its slash. The cut line is still applied, but reading stops there, which leaves the
  // thread count at 1.
  std::string longLine = "log.pathName=/" + std::string(300, 'a');
  EXPECT_EQ(read(longLine + "\nsearch.ncpus=2\n"), "");
  EXPECT_EQ(options.log_pathname.size(), 255u - std::string("log.pathName=").size());
  EXPECT_EQ(options.search.ncpus, 1);
}

TEST_F(OptionFile, LastLineWithoutNewlineIsRead) {
  EXPECT_EQ(read("book.random=1\nbook.selectivity=2"), "");
  EXPECT_EQ(options.book.random, 1);
  EXPECT_EQ(options.book.selectivity, 2);
}

TEST_F(OptionFile, MissingFileKeepsDefaultsSilently) {
  ::testing::internal::CaptureStderr();
  // A missing file is normal, since the option file is optional: the caller learns of it from -1
  // and the user sees no message.
  int result = init_options(dir_.string() + "/missing/");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(options.search.ncpus, 1);
}

TEST_F(OptionFile, SetOptionAppliesOnePair) {
  ::testing::internal::CaptureStderr();
  // Sets a pair without any file. The unknown name draws the same warning as a line in the option
  // file, and the one message expected shows that the first pair was accepted silently.
  set_option("search.hash_table_size", "64000");
  set_option("bogus", "1");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning: unrecognized option name: bogus\n");
  EXPECT_EQ(options.search.hash_table_size, 64000);
}

}  // namespace
