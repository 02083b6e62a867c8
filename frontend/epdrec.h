#pragma once
// EPD records: a position in the first four FEN fields followed by
// operations (an opcode and an operand ended by ";"). The EPD test mode reads
// its suites with readEPDRecord; "setboard" reads bare positions with
// load_fen.

#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Board;

// The operations of one record, in the order read, and the text of the
// first reading error (empty for a good record).
class EPDRecord {
 public:
  int getSize() const { return static_cast<int>(operations_.size()); }
  // Copies the pair at index and returns true; false past the end.
  bool getData(int index, std::string& opcode, std::string& operand) const;
  void add(const std::string& opcode, const std::string& operand);
  bool hasError() const { return !error_.empty(); }
  void setError(const std::string& text) { error_ = text; }
  const std::string& getError() const { return error_; }

 private:
  std::vector<std::pair<std::string, std::string>> operations_;
  std::string error_;
};

// Reads one record (one line) into board and a new record; null when the
// input ends before a position was read.
std::unique_ptr<EPDRecord> readEPDRecord(std::istream& in, Board& board);

// Reads a position for "setboard" (the four FEN fields; the text may end
// after the fourth). On success the board holds it with an empty repetition
// history and a half-move count of 0, and the result is true; a text that is
// not a legal position leaves the board unchanged.
bool load_fen(std::istream& in, Board& board);
