#pragma once
// PositionBook: the position-learning file "position.bin", a table of 32768
// records that survives the run. Position learning stores in it positions
// whose score swung sharply; the node search consults it when its
// transposition table has no entry for a position, and the root search when
// it looks for a ponder move. Made once at the delayed start whatever the
// learning options (thePositionBook), deleted at exit after the book.
//
// The file comes from outside: a short one is never mapped (it stays closed),
// and a record's move is handed out only when it is a legal move of the
// position. Files are created or replaced whole under another name and
// renamed into place, so two engines in one folder never break each other's
// mapping.

#include <cstdint>
#include <mutex>
#include <string>

#include "book/bookutil.h"
#include "search/pinfo.h"

class Board;
class LearningLog;

class PositionBook {
 public:
  static constexpr int Version = 10;
  static constexpr uint32_t HeaderSize = 12;
  static constexpr uint32_t Slots = 32768;
  static constexpr uint32_t RecordSize = sizeof(Hash_Entry);
  static constexpr uint32_t FileSize = HeaderSize + Slots * RecordSize;

  // "position.bin" in the program's directory, or the file at path: opened,
  // created when missing (a line in log, when given), recreated when of
  // another version.
  explicit PositionBook(LearningLog* log);
  PositionBook(const std::string& path, LearningLog* log);
  ~PositionBook();
  PositionBook(const PositionBook&) = delete;
  PositionBook& operator=(const PositionBook&) = delete;

  bool is_open() const { return open_; }
  // Stores the record in its key's slot, replacing what was there; nothing
  // while the file is closed. Main thread, while no search runs.
  void add(const Hash_Entry& record);
  // Fills info from the record of the key and returns 1, or returns 0 when
  // the key's slot holds another key or the file is closed. Any thread; the
  // caller holds hashLock, taken before this book's lock.
  int lookup(const Board& board, uint64_t key, Position_Info& info);

 private:
  void open_file(LearningLog* log);
  // Maps the whole file; true when it holds the current version.
  bool map_file();
  void release();
  uint8_t* record(uint64_t key) const;

  std::string path_;
  BookUtil util_;
  BookUtil::FileHandle file_ = BookUtil::NoFile;
  BookUtil::MapHandle mapping_ = BookUtil::NoMap;
  uint8_t* view_ = nullptr;
  bool open_ = false;
  std::mutex lock_;  // guards the search threads' reads of the table
};

extern PositionBook* thePositionBook;
