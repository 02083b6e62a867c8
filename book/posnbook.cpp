/*
 * Keeps learned positions in a memory-mapped file of fixed size, a version byte in front and then
 * one record per slot. The constructor opens, creates or replaces the file, and the book counts as
 * open when the mapped version byte matches. The low bits of a position's key choose its slot for
 * both add and lookup. While the book is not open, add does nothing and lookup finds nothing.
 */
#include "book/posnbook.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "board/board.h"
#include "board/notation.h"
#include "book/learnlog.h"
#include "platform/console.h"
#include "platform/datapath.h"

PositionBook* thePositionBook = nullptr;

namespace {

constexpr const char* kFileName = "position.bin";
// Works as a mask because the number of slots is a power of two.
constexpr uint32_t kSlotMask = PositionBook::Slots - 1;
constexpr Square kLastSquare = 63;

// Records are Hash_Entry images, whose layout is the file's.
static_assert(std::endian::native == std::endian::little, "the file is little-endian");
static_assert(PositionBook::FileSize == 524300);

// The stored move if it is a legal move of the position, else NullMove.
Move legal_move(const Board& board, const Position_Info& stored) {
  // The squares come from file bytes, so their range is tested before the move generator sees
  // them.
  if (stored.start() > kLastSquare || stored.dest() > kLastSquare) return NullMove;
  return Notation::LegalMove(board, stored.start(), stored.dest(),
                             static_cast<PieceType>(stored.promotion()));
}

}  // namespace

PositionBook::PositionBook(LearningLog* log)
    : PositionBook(platform::programDataPath(kFileName), log) {}

PositionBook::PositionBook(const std::string& path, LearningLog* log) : path_(path) {
  open_file(log);
  if (file_ == BookUtil::NoFile) return;
  // A view with a false result means the file was mapped but has another version byte, and that
  // file is replaced. One that cannot be mapped, for instance because it is too short, is left
  // alone and the book stays closed.
  if (!map_file() && view_ != nullptr) {
    console::writeError("Creating new position.bin\n");
    release();
    file_ = util_.createFile(path_, FileSize, std::string(1, char{Version}));
    if (file_ != BookUtil::NoFile) map_file();
  }
  open_ = view_ != nullptr && view_[0] == Version;
}

void PositionBook::open_file(LearningLog* log) {
  file_ = util_.openFile(path_);
  if (file_ != BookUtil::NoFile) return;
  // Saved because writing to the log may change errno.
  const int error = errno;
  if (log != nullptr) log->write("creating position.bin\n");
  if (error == ENOENT) {
    file_ = util_.createFile(path_, FileSize, std::string(1, char{Version}));
  } else {
    // There is a file, but not one to write: it is not replaced.
    errno = error;
    BookUtil::show_error("create failed", path_);
  }
}

bool PositionBook::map_file() {
  mapping_ = util_.createMap(file_);
  if (mapping_ == BookUtil::NoMap) return false;
  view_ = static_cast<uint8_t*>(util_.map(mapping_, 0, FileSize));
  return view_ != nullptr && view_[0] == Version;
}

// Resets each handle after giving it up, so the destructor can call this again after the
// constructor did.
void PositionBook::release() {
  if (view_ != nullptr) util_.unmap(view_, FileSize);
  if (mapping_ != BookUtil::NoMap) util_.closeMap(mapping_);
  if (file_ != BookUtil::NoFile) util_.closeFile(file_);
  view_ = nullptr;
  mapping_ = BookUtil::NoMap;
  file_ = BookUtil::NoFile;
  open_ = false;
}

PositionBook::~PositionBook() { release(); }

uint8_t* PositionBook::record(uint64_t key) const {
  return view_ + HeaderSize + (key & kSlotMask) * RecordSize;
}

void PositionBook::add(const Hash_Entry& entry) {
  if (!open_) return;
  // Overwrites whatever the slot held, also the record of another position whose key has the same
  // low bits.
  std::memcpy(record(entry.key()), &entry, RecordSize);
}

int PositionBook::lookup(const Board& board, uint64_t key, Position_Info& info) {
  if (!open_) return 0;
  Hash_Entry stored;
  {
    std::lock_guard<std::mutex> guard(lock_);
    std::memcpy(static_cast<void*>(&stored), record(key), RecordSize);
  }
  // Different keys share a slot, so the full key decides. On a mismatch info is left untouched.
  if (stored.key() != key) return 0;
  const Position_Info& found = stored.info();
  // The score, depth and flags are kept even when the stored move is not legal here; the move
  // alone becomes NullMove.
  info = Position_Info(found.value(), found.depth(), found.flags(), legal_move(board, found));
  return 1;
}
