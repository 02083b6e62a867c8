/*
 * Keeps the half-moves of the game as a vector of entries and, when a file is open, writes them to
 * it as text lines. add_move stores an entry at current_, drops whatever lies beyond it, and has
 * compose_line build the text in line_ and note a finished game in the new entry. The line then
 * goes out at once or waits for flush, which write calls first so that the output stays in order.
 * The entries are kept even with logging off, since enabled_ and the stream govern only the file.
 */
#include "frontend/log.h"

#include <cstdio>

#include "eval/material.h"
#include "frontend/cmdtext.h"
#include "frontend/globals.h"
#include "frontend/options.h"
#include "platform/console.h"
#include "platform/datapath.h"
#include "search/stats.h"

namespace {

constexpr int kInitialCapacity = 200;
const char* const kDefaultLogName = "tovrel.log";
// A log line holds at most this many characters.
constexpr std::size_t kMaxLineLength = 255;
// The move number and the move are padded to this width.
constexpr std::size_t kMoveColumnWidth = 15;
// Longest part of the predicted continuation copied into a line.
constexpr std::size_t kMaxPredictedLength = 40;
// The statistics' value of a mating move.
constexpr int kMateValue = 9999;

constexpr int64_t kCentisecondsPerSecond = 100;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kCentisecondsPerHour = 360000;

std::string log_path() {
  if (!options.log_pathname.empty()) return options.log_pathname;
  return platform::programDataPath(kDefaultLogName);
}

// The moves after the first of a best-line text, whole moves only.
std::string predicted_moves(const std::string& bestLine) {
  std::size_t blank = bestLine.find(' ');
  if (blank == std::string::npos) return std::string();
  std::size_t start = blank;
  while (start < bestLine.size() && is_blank(bestLine[start])) ++start;
  // start is at most the text's size, so a line that ends in blanks gives an empty copy and not an
  // exception.
  std::string copied = bestLine.substr(start, kMaxPredictedLength);
  std::size_t lastBlank = std::string::npos;
  for (std::size_t i = 0; i < copied.size(); ++i) {
    if (is_blank(copied[i])) lastBlank = i;
  }
  // The length limit can cut the copy inside a move; ending it at the last blank drops the partial
  // move.
  if (lastBlank != std::string::npos) copied.resize(lastBlank);
  return "\t" + copied;
}

// The figures of a searched move: time, depth, nodes, score, continuation.
std::string search_figures(const Statistics& stats) {
  char score[ScoreTextSize];
  print_score(stats.displayValue, score);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "\t%s    %d\t%llu\t%s",
                time_image(stats.elapsedTime).c_str(), static_cast<int>(stats.depth),
                static_cast<unsigned long long>(stats.nodes), score);
  return buffer + predicted_moves(stats.bestLineImage);
}

}  // namespace

Log_Entry::Log_Entry() : move_(NullMove), movesGenerated_(0), score_(0), depth_(0) {}

Log_Entry::Log_Entry(const BoardState& state, Move move, const std::string& image,
                     uint64_t movesGenerated, int score, int depth)
    : state_(state),
      move_(move),
      image_(image),
      movesGenerated_(movesGenerated),
      score_(score),
      depth_(depth) {}

// The log options are read only here, so they have to be filled in before the log is built. If the
// file can't be opened, the log still records moves in memory.
Log::Log() : TovrelVector<Log_Entry>(kInitialCapacity), current_(0), enabled_(0) {
  if (!options.log_enabled) return;
  std::ios::openmode mode = options.log_append ? std::ios::app : std::ios::trunc;
  file_.open(log_path(), std::ios::out | mode);
  if (file_.is_open() && file_.good()) {
    enabled_ = 1;
  } else {
    console::writeError("Can't open log file.  Game moves will not be saved.");
  }
}

Log::~Log() {
  if (enabled_ && file_.good()) {
    file_ << line_ << '\n';
    file_.close();
  }
}

void Log::add_move(const Board& board, Move move, const std::string& image, const Statistics* stats,
                   const Book_Info* bookRecord, bool writeNow) {
  // A result belongs to the game's last move, so the entry that was last until now loses its own
  // before another follows it.
  setResult("");
  Log_Entry entry(board.state, move, image,
                  stats ? static_cast<uint64_t>(stats->generatedMoves) : 0,
                  stats ? static_cast<int>(stats->displayValue) : 0,
                  stats ? static_cast<int>(stats->depth) : 0);
  if (bookRecord != nullptr) entry.set_book_info(*bookRecord);
  // After back_up, current_ lies below the length and the new move replaces an undone one. With 10
  // entries and two steps back, the move goes to index 8, current_ becomes 9 and the truncation
  // drops the old index 9.
  if (current_ < length()) {
    set(current_, entry);
  } else {
    append(entry);
  }
  ++current_;
  if (length() > current_) truncate(current_);
  compose_line(board, image, stats);
  // A line that isn't written now stays in line_ and must be flushed before the next add_move,
  // which composes over it.
  if (writeNow && writable()) {
    file_ << line_ << std::endl;
    line_.clear();
  }
}

void Log::compose_line(const Board& board, const std::string& image, const Statistics* stats) {
  // The entry is already stored, so the length counts this move: the fifth half-move gives (5 - 1)
  // / 2 + 1 = 3.
  line_ = std::to_string((length() - 1) / 2 + 1) + ". " + image;
  if (line_.size() < kMoveColumnWidth) line_.resize(kMoveColumnWidth, ' ');
  // This cap also keeps the subtraction at the end of the function from wrapping below zero.
  if (line_.size() > kMaxLineLength) line_.resize(kMaxLineLength);
  if (stats == nullptr) return;
  // Statistics without generated moves mean that no search took place, so the move is marked as a
  // book move.
  std::string figures = stats->generatedMoves != 0 ? search_figures(*stats) : " (book)";
  // The board is still the one before the move, so the side to move is the side that moves. It
  // wins when the move mates and loses when it resigns.
  bool whiteMoved = board.Side() == White;
  if (stats->value == kMateValue) {
    figures += " mate";
    setResult(whiteMoved ? "1-0" : "0-1");
  } else if (stats->state == Stalemate) {
    figures += " stalemate";
    setResult("1/2-1/2");
  } else if (stats->state == Resigns) {
    setResult(whiteMoved ? "0-1" : "1-0");
    figures += " resigns";
  } else if (stats->state == Draw) {
    figures += " draw";
    setResult("1/2-1/2");
  }
  line_ += figures.substr(0, kMaxLineLength - line_.size());
}

void Log::write(const std::string& text) {
  if (!writable()) return;
  flush();
  file_ << text;
}

void Log::write_eol() {
  if (!writable()) return;
  file_ << std::endl;
}

void Log::flush() {
  if (enabled_ && !line_.empty() && file_.is_open()) file_ << line_ << std::endl;
  // The line is emptied even when no file took it, so it can't turn up later in front of other
  // text.
  line_.clear();
}

void Log::clear() {
  write_eol();
  removeAll();
  current_ = 0;
}

void Log::write_header() {
  if (!writable()) return;
  flush();
  file_ << "Tovrel version " << kEngineVersion << " game log" << '\n'
        << "   move          time     depth\tnodes\tvalue\tpredicted" << std::endl;
}

int Log::back_up() {
  // Only the index moves. The entries stay until add_move overwrites them, and result still reads
  // the last one stored.
  if (current_ == 0) return 0;
  --current_;
  return 1;
}

std::string Log::result() const { return empty() ? std::string() : (*this)[length() - 1].result(); }

void Log::setResult(const std::string& result) {
  if (!empty()) last().setResult(result);
}

// For example, 372500 centiseconds are 1 hour and 12500 over, which is 125 seconds, so the text is
// "01:02:05". Fractions of a second are dropped.
std::string time_image(int64_t centiseconds) {
  int64_t hours = centiseconds / kCentisecondsPerHour;
  int64_t seconds = (centiseconds % kCentisecondsPerHour) / kCentisecondsPerSecond;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                static_cast<long long>(seconds / kSecondsPerMinute),
                static_cast<long long>(seconds % kSecondsPerMinute));
  return buffer;
}
