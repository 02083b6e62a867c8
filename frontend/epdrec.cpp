#include "frontend/epdrec.h"

#include <cctype>

#include "board/board.h"
#include "board/notation.h"

namespace {

const char* const kBadPosition = "Bad EPD record: FEN board description missing or invalid";
const char* const kMissingQuote = "Missing end quote in EPD record";
// The FEN reader takes at most this many characters, and four fields.
constexpr std::size_t kMaxPositionLength = 127;
constexpr int kPositionFields = 4;
// Longer opcodes are cut; the rest begins the operand.
constexpr std::size_t kMaxOpcodeLength = 19;
// Skipping a bad record's line stops after this many characters.
constexpr int kMaxSkippedLength = 255;

constexpr int kEnd = std::char_traits<char>::eof();

bool is_line_end(int c) { return c == '\n' || c == '\r'; }
bool is_blank(int c) { return c != kEnd && std::isspace(c) != 0; }

// Character input of one record; the input also ends at a NUL character.
class RecordInput {
 public:
  explicit RecordInput(std::istream& in) : in_(in) {}

  int get() {
    int c = in_.get();
    return c == '\0' ? kEnd : c;
  }
  void put_back() { in_.unget(); }
  void skip_line() {
    for (int i = 0; i < kMaxSkippedLength; ++i) {
      int c = get();
      if (c == kEnd || c == '\n') return;
    }
  }

 private:
  std::istream& in_;
};

enum class PositionRead { Read, AtLineEnd, EndOfInput };

// Collects the position text as the FEN stream reader does: up to a line
// end, the end of the input, 127 characters or the fourth blank.
PositionRead read_position_text(RecordInput& input, std::string& text) {
  int blanks = 0;
  while (text.size() < kMaxPositionLength) {
    int c = input.get();
    if (c == kEnd) return PositionRead::EndOfInput;
    if (c == '\n') return PositionRead::AtLineEnd;
    text += static_cast<char>(c);
    if (c == ' ' && ++blanks == kPositionFields) return PositionRead::Read;
  }
  return PositionRead::Read;
}

// Quoted operand: through the closing quotation mark, then skips the rest of
// the operation. Returns false when the line or input ends before the mark.
bool read_quoted(RecordInput& input, int& c, std::string& operand) {
  operand += static_cast<char>(c);
  for (;;) {
    c = input.get();
    if (c == kEnd || is_line_end(c)) return false;
    operand += static_cast<char>(c);
    if (c == '"') break;
  }
  do {
    c = input.get();
  } while (c != kEnd && c != ';' && !is_line_end(c));
  return true;
}

// Unquoted operand: up to the ";" (blanks kept), the line end or the end.
void read_plain(RecordInput& input, int& c, std::string& operand) {
  while (c != kEnd && c != ';' && !is_line_end(c)) {
    operand += static_cast<char>(c);
    c = input.get();
  }
}

// Skips blanks; returns true when a line end was crossed (the character after
// the blanks is put back) or the input ended.
bool skip_blanks(RecordInput& input, int& c) {
  bool lineEnd = false;
  while (is_blank(c)) {
    lineEnd = lineEnd || is_line_end(c);
    c = input.get();
  }
  if (c == kEnd) return true;
  if (lineEnd) input.put_back();
  return lineEnd;
}

void read_operations(RecordInput& input, EPDRecord& record) {
  int c = input.get();
  while (c != kEnd) {
    if (skip_blanks(input, c)) return;
    std::string opcode;
    while (c != kEnd && !is_blank(c) && opcode.size() < kMaxOpcodeLength) {
      opcode += static_cast<char>(c);
      c = input.get();
    }
    while (is_blank(c) && !is_line_end(c)) c = input.get();
    std::string operand;
    if (c == '"') {
      if (!read_quoted(input, c, operand)) {
        record.setError(kMissingQuote);
        if (c != '\n') input.skip_line();
        return;
      }
    } else {
      read_plain(input, c, operand);
    }
    if (!opcode.empty() && !operand.empty()) record.add(opcode, operand);
    if (c == kEnd) return;
    // At a line end the blank skip above ends the record.
    if (!is_line_end(c)) c = input.get();
  }
}

}  // namespace

bool EPDRecord::getData(int index, std::string& opcode, std::string& operand) const {
  if (index < 0 || index >= getSize()) return false;
  opcode = operations_[index].first;
  operand = operations_[index].second;
  return true;
}

void EPDRecord::add(const std::string& opcode, const std::string& operand) {
  operations_.emplace_back(opcode, operand);
}

std::unique_ptr<EPDRecord> readEPDRecord(std::istream& in, Board& board) {
  RecordInput input(in);
  std::string text;
  PositionRead read = read_position_text(input, text);
  if (read == PositionRead::EndOfInput) return nullptr;
  if (read == PositionRead::AtLineEnd && text.empty()) return nullptr;
  auto record = std::make_unique<EPDRecord>();
  if (read == PositionRead::AtLineEnd ||
      read_checked_fen(board, text.c_str()) != PositionStatus::Accepted) {
    record->setError(kBadPosition);
    if (read == PositionRead::Read) input.skip_line();
    return record;
  }
  read_operations(input, *record);
  return record;
}

bool load_fen(std::istream& in, Board& board) {
  RecordInput input(in);
  std::string text;
  read_position_text(input, text);
  // The text may end without the blank after its fourth field.
  if (text.empty() || read_checked_fen(board, text.c_str()) != PositionStatus::Accepted) {
    return false;
  }
  board.clear_repetitions();
  return true;
}
