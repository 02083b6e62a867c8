#pragma once
// The game log. It is the record of the game in progress (one Log_Entry per
// half-move, with the board state before the move, so undo can take moves
// back and the time control and learning can look at earlier moves), and it
// is the text file "tovrel.log" to which every move is written as a line with
// its time, depth, nodes, score and predicted continuation. One global
// instance, theLog, lives from the global initialisation to the exit.

#include <cstdint>
#include <fstream>
#include <string>

#include "board/board.h"
#include "board/chess.h"
#include "board/tovrvec.h"
#include "book/bookinfo.h"

struct Statistics;

// One half-move of the game.
class Log_Entry {
 public:
  Log_Entry();
  Log_Entry(const BoardState& state, Move move, const std::string& image, uint64_t movesGenerated,
            int score, int depth);

  const BoardState& state() const { return state_; }
  Move move() const { return move_; }
  const std::string& image() const { return image_; }
  const std::string& result() const { return result_; }
  void setResult(const std::string& result) { result_ = result; }
  uint64_t movesGenerated() const { return movesGenerated_; }
  int score() const { return score_; }
  int depth() const { return depth_; }
  Book_Info& get_book_info() { return bookInfo_; }
  const Book_Info& get_book_info() const { return bookInfo_; }
  void set_book_info(const Book_Info& info) { bookInfo_ = info; }

 private:
  BoardState state_;  // of the board before the move
  Move move_;
  std::string image_;
  uint64_t movesGenerated_;
  int score_;
  int depth_;
  std::string result_;  // the game's result when this was its last move
  Book_Info bookInfo_;
};

class Log : public TovrelVector<Log_Entry> {
 public:
  // Opens the log file unless logging is off in the options.
  Log();
  ~Log() override;
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Records a move about to be made on board and composes its line; stats
  // are given for the engine's own moves only.
  void add_move(const Board& board, Move move, const std::string& image, const Statistics* stats,
                const Book_Info* bookInfo, bool writeNow);
  // Writes text (after any composed line), without a newline.
  void write(const std::string& text);
  void write_eol();
  // Writes the composed line, if any, and empties it.
  void flush();
  // Ends the file's current line and forgets every entry.
  void clear();
  void write_header();

  int current() const { return current_; }
  int num_moves() const { return length(); }
  // Steps back one half-move; 0 at the start of the game.
  int back_up();
  // The result text of the last entry, "" when there is none.
  std::string result() const;
  void setResult(const std::string& result);
  bool enabled() const { return enabled_ != 0; }

 private:
  bool writable() const { return enabled_ != 0 && file_.is_open(); }
  void compose_line(const Board& board, const std::string& image, const Statistics* stats);

  int current_;  // index of the next entry: half-moves from the start to now
  std::ofstream file_;
  std::string line_;  // the line being composed
  int enabled_;
};

// "hh:mm:ss" of a time in centiseconds.
std::string time_image(int64_t centiseconds);
