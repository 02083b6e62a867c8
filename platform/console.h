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

// Collects one line with << and hands it whole to Write when it goes out of
// scope; Line and ErrorLine below are the two used.
template <void (*Write)(std::string_view)>
class LineWriter {
 public:
  LineWriter() = default;
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  ~LineWriter() { Write(buffer_.str()); }

  template <typename T>
  LineWriter& operator<<(const T& value) {
    buffer_ << value;
    return *this;
  }

 private:
  std::ostringstream buffer_;
};

// One line of standard output:
//   console::Line() << "move " << text;
using Line = LineWriter<writeLine>;
// One line of standard error.
using ErrorLine = LineWriter<writeError>;

}  // namespace console
