#pragma once
// Console output for the whole program. Protocol lines come from the main
// thread, search threads and the command callback at once, so every write
// goes out whole, in one call, under one lock, and is flushed at once.

#include <sstream>
#include <string>
#include <string_view>

namespace console {

// Writes text as it stands to standard output.
void write(std::string_view text);
// Writes text and a line feed to standard output.
void writeLine(std::string_view text);
// Writes text and a line feed to standard error.
void writeError(std::string_view text);

// True once a write to standard output failed (the interface closed it):
// the session then ends as at the end of input.
bool outputFailed();
// While standard output goes to a file (the test mode's output file), a
// failed write is the file's, not the session's: endFileOutput is false
// when one failed since beginFileOutput.
void beginFileOutput();
bool endFileOutput();

// Collects one line with << and writes it whole when it goes out of scope:
//   console::Line() << "move " << text;
class Line {
 public:
  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() { writeLine(buffer_.str()); }

  template <typename T>
  Line& operator<<(const T& value) {
    buffer_ << value;
    return *this;
  }

 private:
  std::ostringstream buffer_;
};

// The same for standard error.
class ErrorLine {
 public:
  ErrorLine() = default;
  ErrorLine(const ErrorLine&) = delete;
  ErrorLine& operator=(const ErrorLine&) = delete;
  ~ErrorLine() { writeError(buffer_.str()); }

  template <typename T>
  ErrorLine& operator<<(const T& value) {
    buffer_ << value;
    return *this;
  }

 private:
  std::ostringstream buffer_;
};

}  // namespace console
