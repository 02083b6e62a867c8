/*
 * Turns the bytes of a descriptor into lines, for a caller that waits (readLine) and one that must
 * not (pollLine). Both first ask extractLine for a line from what is at hand and call fill only
 * when it has none, so fill may overwrite the buffer from its start. A line cut across reads keeps
 * growing in line_, and the flags carry its state over to the next read.
 */
#include "platform/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/console.h"

namespace platform {

namespace {
constexpr char OverlongWarning[] = "(debug) warning: command buffer full";
}

Input::Input(int fd) : fd_(fd) {}

bool Input::readLine(std::string& line) {
  while (true) {
    if (extractLine(line)) return true;
    if (endOfInput_ || !fill()) {
      if (fill_ == 0 || overlong_) return false;
      line = finishLine();
      return true;
    }
  }
}

Input::PollResult Input::pollLine(std::string& line) {
  if (extractLine(line)) return PollResult::Line;
  if (!endOfInput_) {
    pollfd request{fd_, POLLIN, 0};
    // A failed or interrupted poll counts as Nothing too. A hang-up sets revents, so the read
    // below gets to find the end.
    if (poll(&request, 1, 0) <= 0 || request.revents == 0) return PollResult::Nothing;
    if (fill()) {
      arrived_ += readEnd_;
      return extractLine(line) ? PollResult::Line : PollResult::Nothing;
    }
  }
  if (fill_ == 0 || overlong_) return PollResult::EndOfInput;
  line = finishLine();
  return PollResult::Line;
}

std::string_view Input::partialLine() const {
  if (overlong_) return {};
  return std::string_view(line_, fill_);
}

std::string Input::takePartialLine() {
  pendingReturn_ = false;
  skipNewline_ = true;
  return finishLine();
}

void Input::unread(std::deque<std::string> lines) {
  // The new lines go ahead of those still waiting from an earlier call.
  lines.insert(lines.end(), unread_.begin(), unread_.end());
  unread_ = std::move(lines);
}

std::deque<std::string> Input::takeUnread() { return std::exchange(unread_, {}); }

bool Input::fill() {
  ssize_t count;
  do {
    count = read(fd_, readBuffer_, ReadSize);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    endOfInput_ = true;
    return false;
  }
  readPos_ = 0;
  readEnd_ = static_cast<size_t>(count);
  return true;
}

bool Input::extractLine(std::string& line) {
  if (!unread_.empty()) {
    line = std::move(unread_.front());
    unread_.pop_front();
    return true;
  }
  while (readPos_ < readEnd_) {
    char c = readBuffer_[readPos_++];
    if (skipNewline_) {
      if (c == '\r') continue;
      skipNewline_ = false;
      if (c == '\n') continue;
    }
    if (c == '\n') {
      pendingReturn_ = false;
      if (overlong_) {
        // Called for its resets alone: the text is dropped and the next line starts empty.
        finishLine();
        continue;
      }
      line = finishLine();
      return true;
    }
    // A held carriage return that no line feed follows belongs to the text: "a\rb\n" gives "a\rb",
    // but "a\r\n" gives "a".
    if (pendingReturn_) addCharacter('\r');
    pendingReturn_ = (c == '\r');
    if (!pendingReturn_) addCharacter(c);
  }
  return false;
}

void Input::addCharacter(char c) {
  if (overlong_) return;
  if (fill_ == MaxLineLength) {
    overlong_ = true;
    console::writeLine(OverlongWarning);
    return;
  }
  line_[fill_++] = c;
}

std::string Input::finishLine() {
  std::string text(line_, fill_);
  fill_ = 0;
  overlong_ = false;
  return text;
}

Input& standardInput() {
  static Input input(STDIN_FILENO);
  return input;
}

}  // namespace platform
