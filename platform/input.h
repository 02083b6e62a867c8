#pragma once
// The one reader of standard input. The main loop takes whole lines from it,
// blocking; while a search runs, the time check polls it without waiting and
// hands the lines that arrived to the command callback. It reads the file
// descriptor directly: stdio or iostream buffers would hide waiting lines
// from poll(). Bytes read but not yet handed out stay in its buffer, so no
// line is lost or read twice whichever side takes it.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

class Input {
 public:
  // Longest line kept; one more character makes the line overlong.
  static constexpr size_t MaxLineLength = 16383;

  enum class PollResult { Line, Nothing, EndOfInput };

  explicit Input(int fd);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Blocks until a line is complete and stores it without its line feed (and
  // a carriage return before it). A last line without a line feed counts.
  // Returns false at the end of input.
  bool readLine(std::string& line);

  // Never blocks: reads at most once what is waiting (poll with timeout 0).
  // Line: line holds the next complete line; Nothing: no complete line yet;
  // EndOfInput: the input has ended and every line was handed out.
  PollResult pollLine(std::string& line);

  // The start of a line whose line feed has not arrived yet.
  std::string_view partialLine() const;
  // Hands out the partial line as if it were complete; the line feed that
  // ends it later is then passed over.
  std::string takePartialLine();

  bool endOfInput() const { return endOfInput_; }

  // Lines to be read again, in order, before anything not yet read: the
  // commands still queued when a replayed search starts reach its poll.
  void unread(std::deque<std::string> lines);
  // The lines given to unread that were not read again.
  std::deque<std::string> takeUnread();

  // Bytes read by the polls since the last call (for trace lines).
  size_t takeArrived() {
    size_t count = arrived_;
    arrived_ = 0;
    return count;
  }

 private:
  // Fills the read buffer with one read(2); false at end of input.
  bool fill();
  // Moves bytes from the read buffer into the line until a line is complete.
  bool extractLine(std::string& line);
  void addCharacter(char c);
  std::string finishLine();

  static constexpr size_t ReadSize = 4096;

  int fd_;
  std::deque<std::string> unread_;
  char readBuffer_[ReadSize];
  size_t readPos_ = 0;
  size_t readEnd_ = 0;
  char line_[MaxLineLength + 1];
  size_t fill_ = 0;
  bool pendingReturn_ = false;  // a carriage return not yet known to end the line
  bool overlong_ = false;       // the current line is dropped up to its line feed
  bool skipNewline_ = false;    // the partial line was handed out already
  bool endOfInput_ = false;
  size_t arrived_ = 0;
};

// The reader of file descriptor 0, made on first use.
Input& standardInput();

}  // namespace platform
