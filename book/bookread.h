#pragma once
// Book_Reader: the reader of the opening-book file. It checks the file's
// header, keeps at most one page mapped at a time, finds the chain of entries
// of a position from its hash code, decodes entries, weighs them and draws a
// book move, lists the weighted moves of a position and counts them. Owned by
// the Book; used on the main thread only, without locks.
//
// The file comes from outside and may be damaged: every head, entry and chain
// is checked against the page and the file before it is read, a move index
// outside the position's move list is skipped, and every move handed out is a
// legal move of the position.

#include <cstdint>
#include <functional>
#include <string>

#include "board/chess.h"
#include "book/bookinfo.h"
#include "book/booklocn.h"
#include "book/booksettings.h"
#include "book/bookutil.h"

class Board;

class Book_Reader {
 public:
  // Numbers 0 to 32767.
  using RandomSource = std::function<int()>;
  // A weighed entry of a position, with the move its index denotes.
  struct Candidate {
    Book_Info entry;
    int weight = 0;
  };
  static constexpr int MaxCandidates = 100;

  // Opens and checks the book file at path; reports what fails.
  explicit Book_Reader(const std::string& path);
  ~Book_Reader();
  Book_Reader(const Book_Reader&) = delete;
  Book_Reader& operator=(const Book_Reader&) = delete;

  bool is_open() const { return open_; }

  // The chain head of the board's position, or an empty location when there
  // is none, the position occurred before in the game, or its page cannot be
  // mapped.
  void head(const Board& board, Book_Location& location);
  // The same for a bare hash code, without the repetition test.
  void head(uint64_t key, Book_Location& location);
  // Makes the page current; false when it cannot be mapped.
  bool fetch_page(int page);
  // Decodes the entry at the location in the current page; false when the
  // location is not in it.
  bool get_entry(const Book_Location& location, Book_Info& info) const;

  // Weighs the chain from head for the board's position and draws a move;
  // fills info when one is chosen.
  Move pick(const Board& board, const Book_Location& head, Book_Info& info,
            const BookSettings& settings, const RandomSource& random);
  // The draw among count candidates whose weights add up to sum: the index
  // of the chosen one, or -1 when sum is 0.
  static int choose(const Candidate* candidates, int count, int sum, const RandomSource& random);
  // The weight of an entry, 0 to 100, given the position's frequency total.
  static int get_weight(const Book_Entry& entry, uint64_t total, const BookSettings& settings);
  // The position's moves of non-zero weight, heaviest first, at most limit
  // of them, with their weights; returns their number.
  int book_moves(const Board& board, Move* moves, int* weights, int limit,
                 const BookSettings& settings);
  // The number of entries of the position with a non-zero weight.
  int book_move_count(uint64_t key, const BookSettings& settings);

  // Learning's write-backs into the entry at the record's location, flushed
  // at once: the record's learned-result byte, or factor added to the
  // learned score. False when nothing reached the file: the page cannot be
  // mapped, the location holds no entry of the record's position, or the
  // flush fails.
  bool update(const Book_Info& info);
  bool update(const Book_Info& info, float factor);
  // Writes the current page to the file.
  bool sync();

 private:
  // Calls use for every entry of the chain from head whose hash code is key.
  template <typename Use>
  void walk(const Book_Location& head, uint64_t key, Use use) const;
  // The frequency total and the number of recommended entries of key.
  void recommended(const Book_Location& head, uint64_t key, uint64_t& total, int& count) const;
  // The candidates of the board's position: entries of non-zero weight with
  // a legal move, at most MaxCandidates; returns their number, and the number
  // of recommended entries in recommendedCount.
  int weigh(const Board& board, const Book_Location& head, const BookSettings& settings,
            Candidate* candidates, int& recommendedCount) const;
  // Opens the file and maps the part of page 0 that holds the header; the
  // handles got so far stay for the destructor when a step fails.
  bool map_header(const std::string& path);
  void read_header();
  // A file of another version: reported, and every handle released.
  void reject_version();
  void unmap_page();
  uint64_t entries_offset() const;
  // The bytes of the record's entry in the current page, made current; null
  // when they are not the entry of the record's position.
  uint8_t* entry_bytes(const Book_Info& info);

  BookUtil util_;
  BookUtil::FileHandle file_ = BookUtil::NoFile;
  BookUtil::MapHandle mapping_ = BookUtil::NoMap;
  void* view_ = nullptr;
  const uint8_t* pageData_ = nullptr;
  uint32_t viewSize_ = 0;
  bool open_ = false;
  int currentPage_ = -1;
  int version_ = 0;
  int pageCount_ = 0;
  uint32_t pageSize_ = 0;
  uint32_t headCount_ = 0;
};
