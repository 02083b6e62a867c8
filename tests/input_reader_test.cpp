// The standard-input reader on pipes and regular files: partial lines are
// kept, carriage returns dropped, overlong lines dropped with a warning, and
// end of input reported once every line has been handed out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/input.h"

namespace {

using platform::Input;
using Result = Input::PollResult;

// Connects an Input to the reading end of a pipe while the test writes to the other end. Both
// happen in one thread, so whatever is sent at once must fit into the pipe's buffer, or the write
// would block for ever.
class PipeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    input_ = std::make_unique<Input>(fds_[0]);
  }
  void TearDown() override {
    closeWriter();
    close(fds_[0]);
  }
  void send(const std::string& text) {
    // Requires the whole text to be written in one go. A failed ASSERT leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Closing the only writing end is what makes the reader see the end of input. Setting the
  // descriptor to -1 lets TearDown call this again after a test has already done so.
  void closeWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  Result poll() { return input_->pollLine(line_); }

  int fds_[2] = {-1, -1};
  std::unique_ptr<Input> input_;
  std::string line_;
};

// The writing end is still open, so an empty pipe means "nothing yet" and must neither block nor
// be taken for the end of input.
TEST_F(PipeInput, PollWithNothingWaitingReturnsAtOnce) { EXPECT_EQ(poll(), Result::Nothing); }

TEST_F(PipeInput, PartialLineIsKeptUntilItsLineFeed) {
  send("ne");
  EXPECT_EQ(poll(), Result::Nothing);
  EXPECT_EQ(input_->partialLine(), "ne");
  send("w\n");
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "new");
  EXPECT_EQ(input_->partialLine(), "");
}

TEST_F(PipeInput, CarriageReturnBeforeLineFeedIsDropped) {
  const struct {
    const char* sent;
    // Only the one carriage return directly before the line feed goes; others are part of the
    // text. A line with nothing else in it is still delivered, as an empty line.
    const char* line;
  } cases[] = {{"stop\r\n", "stop"}, {"a\rb\n", "a\rb"}, {"\r\n", ""}, {"x\r\r\n", "x\r"}};
  for (const auto& c : cases) {
    send(c.sent);
    ASSERT_EQ(poll(), Result::Line) << c.sent;
    EXPECT_EQ(line_, c.line);
  }
}

TEST_F(PipeInput, CarriageReturnIsNotPartOfAPartialLine) {
  send("e2e4\r");
  EXPECT_EQ(poll(), Result::Nothing);
  // The line feed may still follow, so the trailing carriage return is already hidden here.
  EXPECT_EQ(input_->partialLine(), "e2e4");
}

TEST_F(PipeInput, LinesAfterTheFirstStayBufferedForTheNextCaller) {
  send("time 100\notim 200\nquit\n");
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "time 100");
  std::string line;
  // The polling and the blocking call draw on the same buffer, so they can be mixed without losing
  // or reordering lines.
  ASSERT_TRUE(input_->readLine(line));
  EXPECT_EQ(line, "otim 200");
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "quit");
  EXPECT_EQ(poll(), Result::Nothing);
}

TEST_F(PipeInput, PollsCountTheBytesThatArrived) {
  send("time 100\no");
  ASSERT_EQ(poll(), Result::Line);
  // The count is in bytes: eight characters, the line feed and the first letter of the unfinished
  // line. Taking it resets it to zero.
  EXPECT_EQ(input_->takeArrived(), 10u);
  EXPECT_EQ(poll(), Result::Nothing);
  EXPECT_EQ(input_->takeArrived(), 0u);
}

TEST_F(PipeInput, TakenPartialLineSwallowsItsLateLineFeed) {
  send("e2e4");
  EXPECT_EQ(poll(), Result::Nothing);
  // The text is used before its line feed has come. When "\r\n" arrives later it must be
  // swallowed, or it would look like an extra empty line before "new".
  EXPECT_EQ(input_->takePartialLine(), "e2e4");
  send("\r\nnew\n");
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "new");
}

TEST_F(PipeInput, LineOfMaximumLengthIsAccepted) {
  // The limit counts the text only; the line feed is not included.
  std::string longest(Input::MaxLineLength, 'x');
  send(longest + "\n");
  std::string line;
  ASSERT_TRUE(input_->readLine(line));
  EXPECT_EQ(line, longest);
}

TEST_F(PipeInput, OverlongLineIsDroppedWithAWarning) {
  std::string tooLong(Input::MaxLineLength + 1, 'x');
  send(tooLong + "\nnext\n");
  testing::internal::CaptureStdout();
  std::string line;
  // The result is stored and checked after the capture has ended, because an ASSERT failing in
  // between would leave the output captured. One call drops the long line and goes on to return
  // the next.
  bool read = input_->readLine(line);
  std::string output = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(read);
  EXPECT_EQ(line, "next");
  EXPECT_EQ(output, "(debug) warning: command buffer full\n");
}

TEST_F(PipeInput, EndOfInputHandsOutTheLastLineFirst) {
  send("one\ntwo");
  closeWriter();
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "one");
  ASSERT_EQ(poll(), Result::Line);
  // The last line has no line feed, but the end of input completes it. Only the poll after that
  // reports the end.
  EXPECT_EQ(line_, "two");
  EXPECT_EQ(poll(), Result::EndOfInput);
  EXPECT_TRUE(input_->endOfInput());
  std::string line;
  EXPECT_FALSE(input_->readLine(line));
}

TEST_F(PipeInput, BlockingReadEndsAtEndOfInput) {
  send("quit\n");
  closeWriter();
  std::string line;
  ASSERT_TRUE(input_->readLine(line));
  EXPECT_EQ(line, "quit");
  EXPECT_FALSE(input_->readLine(line));
  EXPECT_EQ(poll(), Result::EndOfInput);
}

TEST_F(PipeInput, UnreadLinesComeBeforeEverythingNotYetRead) {
  send("late\n");
  input_->unread({"stop", "isready"});
  // Lines put back later go in front of those put back earlier, so "go" comes before "stop". Each
  // group keeps its own order.
  input_->unread({"go"});
  std::string line;
  ASSERT_TRUE(input_->readLine(line));
  EXPECT_EQ(line, "go");
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "stop");
  // Taking the rest also empties it, so "isready" is not delivered a second time and the pipe is
  // next.
  EXPECT_EQ(input_->takeUnread(), std::deque<std::string>{"isready"});
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "late");
  EXPECT_TRUE(input_->takeUnread().empty());
}

TEST_F(PipeInput, UnreadLinesAreHandedOutAfterEndOfInput) {
  closeWriter();
  // Lines that were put back still come out after the pipe has closed, and the end is reported
  // only when they are used up.
  input_->unread({"quit"});
  ASSERT_EQ(poll(), Result::Line);
  EXPECT_EQ(line_, "quit");
  EXPECT_EQ(poll(), Result::EndOfInput);
}

TEST(FileInput, RegularFileIsReadInOrder) {
  // mkstemp writes the final name into this array, so it cannot be a string literal.
  char name[] = "/tmp/tovrel_input_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Writing left the file position at the end, so without going back to the start the reader would
  // find nothing.
  lseek(fd, 0, SEEK_SET);
  Input input(fd);
  std::string line;
  for (int i = 0; i < 2000; ++i) {
    // Even lines are polled and odd ones read with the blocking call, so any line lost or repeated
    // between the two shows up as a wrong number.
    if (i % 2 == 0) {
      ASSERT_EQ(input.pollLine(line), Input::PollResult::Line);
    } else {
      ASSERT_TRUE(input.readLine(line));
    }
    EXPECT_EQ(line, "line " + std::to_string(i));
  }
  EXPECT_EQ(input.pollLine(line), Input::PollResult::EndOfInput);
  close(fd);
  unlink(name);
}

}  // namespace
