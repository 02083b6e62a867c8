/*
 * Turns name=value text into fields of an options record. Lines of the option file pass through
 * handle_line, while set_option brings its pairs in directly; both end in apply_option, which
 * looks the name up in kOptionKeys and picks a parser by the key's kind. Integers are stored first
 * and then held within limits by clamp_limits. Text that doesn't parse brings a warning and leaves
 * the field as it was, so one bad line doesn't stop the reading. The file reader fills the record
 * it is called on, set_option the global one.
 */
#include "frontend/options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "board/chess.h"
#include "platform/console.h"
#include "platform/memory.h"

Options options;

namespace {

const char* const kOptionFileName = "tovrel.rc";
// Longest option-file line handled, without its newline.
constexpr std::streamsize kLineBufferSize = 256;

// Learning thresholds are given in hundredths of a pawn and kept in score
// units (PAWN_VALUE).
constexpr long long kHundredthsPerPawn = 100;

// The table size is in thousands of bytes, and takes at most half the
// machine's memory: a table the size of all of it gets the engine killed.
constexpr uint64_t kBytesPerTableUnit = 1000;
constexpr uint64_t kMemoryShareOfTable = 2;
// Null-move reduction and checks in the quiescence search, in plies: a
// negative reduction makes searches endless, and large values overflow.
constexpr long long kMaxNullReduction = 8;
constexpr long long kMaxQuiescenceChecks = 8;

// The kind decides how the value is parsed and which of the two accessors in OptionKey may be
// called; the other one is null.
enum class OptionKind { Boolean, Integer, ScaledInteger, Text };

using IntField = int& (*)(Options&);
using TextField = std::string& (*)(Options&);

// One key of the option file and the field it sets.
struct OptionKey {
  const char* name;
  OptionKind kind;
  IntField intField;
  TextField textField;
};

constexpr OptionKey flag(const char* name, IntField field) {
  return {name, OptionKind::Boolean, field, nullptr};
}
constexpr OptionKey number(const char* name, IntField field) {
  return {name, OptionKind::Integer, field, nullptr};
}
constexpr OptionKey scaled(const char* name, IntField field) {
  return {name, OptionKind::ScaledInteger, field, nullptr};
}
constexpr OptionKey text(const char* name, TextField field) {
  return {name, OptionKind::Text, nullptr, field};
}

// Each row ties a key to a function that returns a reference to its field, so the same table works
// on any Options record. An option without a row here is reported as unrecognized. An integer that
// needs limits also needs a branch in clamp_limits.
const OptionKey kOptionKeys[] = {
    number("book.selectivity", [](Options& o) -> int& { return o.book.selectivity; }),
    number("book.random", [](Options& o) -> int& { return o.book.random; }),
    flag("book.book_enabled", [](Options& o) -> int& { return o.book.book_enabled; }),
    number("search.null_depth_reduction",
           [](Options& o) -> int& { return o.search.null_depth_reduction; }),
    flag("search.extensions.check", [](Options& o) -> int& { return o.search.check_extension; }),
    flag("search.extensions.pawn", [](Options& o) -> int& { return o.search.pawn_extension; }),
    flag("search.extensions.recapture",
         [](Options& o) -> int& { return o.search.recapture_extension; }),
    flag("search.extensions.threat", [](Options& o) -> int& { return o.search.threat_extension; }),
    flag("search.extensions.forced", [](Options& o) -> int& { return o.search.forced_extension; }),
    flag("search.late_move_reductions",
         [](Options& o) -> int& { return o.search.late_move_reductions; }),
    number("search.checks_in_qsearch",
           [](Options& o) -> int& { return o.search.checks_in_qsearch; }),
    number("search.hash_table_size", [](Options& o) -> int& { return o.search.hash_table_size; }),
    flag("search.can_resign", [](Options& o) -> int& { return o.search.can_resign; }),
    number("search.resign_threshold", [](Options& o) -> int& { return o.search.resign_threshold; }),
    flag("search.use_tablebases", [](Options& o) -> int& { return o.search.use_tablebases; }),
    number("search.tb_cache_size", [](Options& o) -> int& { return o.search.tb_cache_size; }),
    text("search.tablebase_location",
         [](Options& o) -> std::string& { return o.search.tablebase_location; }),
    number("search.ncpus", [](Options& o) -> int& { return o.search.ncpus; }),
    flag("learning.position_learning",
         [](Options& o) -> int& { return o.learning.position_learning; }),
    scaled("learning.position_learning.threshold",
           [](Options& o) -> int& { return o.learning.position_learning_threshold; }),
    number("learning.position_learning.minDepth",
           [](Options& o) -> int& { return o.learning.position_learning_minDepth; }),
    flag("learning.score_learning", [](Options& o) -> int& { return o.learning.score_learning; }),
    number("learning.score_learning.horizon",
           [](Options& o) -> int& { return o.learning.score_learning_horizon; }),
    scaled("learning.score_learning.threshold",
           [](Options& o) -> int& { return o.learning.score_learning_threshold; }),
    number("learning.score_learning.minDepth",
           [](Options& o) -> int& { return o.learning.score_learning_minDepth; }),
    flag("learning.result_learning", [](Options& o) -> int& { return o.learning.result_learning; }),
    flag("log.enabled", [](Options& o) -> int& { return o.log_enabled; }),
    flag("log.append", [](Options& o) -> int& { return o.log_append; }),
    flag("store_games", [](Options& o) -> int& { return o.store_games; }),
    text("log.pathName", [](Options& o) -> std::string& { return o.log_pathname; }),
    text("game_pathname", [](Options& o) -> std::string& { return o.game_pathname; }),
};

// The match is exact, with upper and lower case distinct. A null result means the name is unknown.
const OptionKey* find_key(const std::string& name) {
  for (const OptionKey& key : kOptionKeys) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

// isspace is undefined for negative values other than EOF, which a plain char above 127 can be;
// the cast prevents that.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads a decimal integer with optional sign from the start of value; the rest
// is ignored. Out-of-range numbers saturate at the limits of int.
bool parse_int(const std::string& value, int& result) {
  const char* start = value.c_str();
  char* end = nullptr;
  long long v = std::strtoll(start, &end, 10);
  // No digits were found, so result is left untouched and the caller's old value survives. "12abc"
  // passes this test and gives 12.
  if (end == start) return false;
  // strtoll itself stops at the limits of long long, so even longer numbers arrive here with the
  // right sign and are cut to int.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  result = static_cast<int>(v);
  return true;
}

void warn_integer(const std::string& name) {
  console::ErrorLine() << "warning: invalid value for option " << name << " (expected integer)";
}

// Keeps values whose use would break the engine inside a sane range.
void clamp_option(const std::string& name, int& field, long long low, long long high) {
  // The bounds are long long, so a limit beyond the range of int would still compare correctly.
  // The result lies between the field and a bound, and the bounds passed here all fit in an int.
  long long clamped = field < low ? low : (field > high ? high : field);
  if (clamped == field) return;
  field = static_cast<int>(clamped);
  console::ErrorLine() << "warning: value for option " << name << " out of range, set to " << field;
}

// Works on the value already stored, so it must run after the parser. Integer options not named
// here keep whatever number was given.
void clamp_limits(Options& target, const std::string& name) {
  if (name == "search.ncpus") {
    clamp_option(name, target.search.ncpus, kMinSearchThreads, kMaxSearchThreads);
  } else if (name == "search.hash_table_size") {
    // Only the upper end is limited here; INT_MIN as the lower bound lets small and negative sizes
    // through.
    clamp_option(name, target.search.hash_table_size, INT_MIN, max_table_size());
  } else if (name == "search.null_depth_reduction") {
    clamp_option(name, target.search.null_depth_reduction, 0, kMaxNullReduction);
  } else if (name == "search.checks_in_qsearch") {
    clamp_option(name, target.search.checks_in_qsearch, 0, kMaxQuiescenceChecks);
  }
}

void set_scaled_option(const std::string& name, int& field, const std::string& value) {
  int v = 0;
  if (!parse_int(value, v)) {
    warn_integer(name);
    return;
  }
  // The product is formed in long long because a large value times PAWN_VALUE can overflow an int.
  // With a pawn of 64, an option value of 50 becomes 50 * 64 / 100 = 32; the fraction is dropped.
  field = static_cast<int>(v * static_cast<long long>(PAWN_VALUE) / kHundredthsPerPawn);
}

void apply_option(Options& target, const std::string& name, const std::string& value) {
  const OptionKey* key = find_key(name);
  if (key == nullptr) {
    console::ErrorLine() << "warning: unrecognized option name: " << name;
    return;
  }
  switch (key->kind) {
    case OptionKind::Boolean:
      set_bool_option(name, key->intField(target), value);
      break;
    case OptionKind::Integer:
      set_int_option(name, key->intField(target), value);
      // If the text didn't parse, this checks the old value again, which changes nothing when that
      // value was already in range.
      clamp_limits(target, name);
      break;
    case OptionKind::ScaledInteger:
      set_scaled_option(name, key->intField(target), value);
      break;
    case OptionKind::Text:
      key->textField(target) = value;
      break;
  }
}

// Splits one line into name and value and applies them; comments, empty
// lines and lines that begin with "=" change nothing.
void handle_line(Options& target, const char* line) {
  std::string text(line);
  std::size_t begin = 0;
  while (begin < text.size() && is_blank(text[begin])) ++begin;
  // A '#' starts a comment only as the first character that isn't blank.
  if (begin == text.size() || text[begin] == '#') return;
  std::size_t equals = text.find('=', begin);
  // Without an '=' the rest of the line is the name and the value stays empty. Blanks before the
  // '=' remain part of the name and keep it from matching a key.
  std::string name = text.substr(begin, equals == std::string::npos ? equals : equals - begin);
  std::string value;
  if (equals != std::string::npos) {
    // The value ends at the first blank, so "search.ncpus=4 threads" gives "4". This also removes
    // the carriage return of a line that ends in CR LF, and it means a path in the file can't
    // contain blanks.
    std::size_t end = equals + 1;
    while (end < text.size() && !is_blank(text[end])) ++end;
    value = text.substr(equals + 1, end - equals - 1);
  }
  if (!name.empty()) apply_option(target, name, value);
}

}  // namespace

BookOptions::BookOptions() : selectivity(0), random(0), book_enabled(1) {}

// These thresholds are set directly in score units, without the scaling that values from the file
// go through. The default of 33 is what a file value of 52 would give: 52 * 64 / 100 = 33.
LearningOptions::LearningOptions()
    : position_learning(1),
      position_learning_threshold(33),
      position_learning_minDepth(7),
      score_learning(1),
      score_learning_horizon(5),
      score_learning_threshold(33),
      score_learning_minDepth(7),
      result_learning(1) {}

Options::Options() : log_enabled(1), log_append(0), store_games(1) {}

// Keys missing from the file keep their present values, and a key given twice takes the later
// valid one.
int Options::read_option_file(const std::string& path) {
  std::ifstream file(path);
  if (!file.is_open()) return -1;
  char line[kLineBufferSize];
  // A line longer than the buffer is handled cut, and fails the stream, so
  // the rest of the file is not read.
  while (file.good()) {
    line[0] = '\0';
    file.getline(line, kLineBufferSize);
    // The line is handled before the stream is tested again, so a last line without a newline
    // still counts. After a final newline the loop runs once more on an empty line, which changes
    // nothing.
    handle_line(*this, line);
  }
  return 0;
}

int max_table_size() {
  // For example, 16000000000 bytes of memory allow 8000000 units of 1000 bytes.
  const uint64_t memory = platform::physicalMemory() / kMemoryShareOfTable / kBytesPerTableUnit;
  // A memory size reported as zero must not become a limit of zero, so the table size is then
  // bounded only by int.
  if (memory == 0) return INT_MAX;
  // The minimum is taken in 64 bits, before the cast, so a very large memory can't turn into a
  // wrong or negative int.
  return static_cast<int>(std::min<uint64_t>(memory, INT_MAX));
}

int init_options(const std::string& programDirectory) {
  return options.read_option_file(programDirectory + kOptionFileName);
}

void set_option(std::string name, std::string value) { apply_option(options, name, value); }

void set_bool_option(const std::string& name, int& field, const std::string& value) {
  // Only these two lower-case words are accepted; "1" or "True" brings the warning and the field
  // keeps its value.
  if (value == "true") {
    field = 1;
  } else if (value == "false") {
    field = 0;
  } else {
    console::ErrorLine() << "warning: invalid value for option " << name
                         << " (expected 'true' or 'false')";
  }
}

void set_int_option(const std::string& name, int& field, const std::string& value) {
  // parse_int writes to field only on success. The limits are applied in apply_option, so a direct
  // caller gets the number without them.
  if (!parse_int(value, field)) warn_integer(name);
}
