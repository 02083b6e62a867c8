/*
 * Finds a position's entries in the memory-mapped book file, turns them into weights, and draws or
 * lists moves from them. The position's key selects a page and a slot in its head table; head()
 * maps that page and yields the chain's first entry, from which walk() goes on. One page is mapped
 * at a time and get_entry() reads only from it, so head() or fetch_page() must come first.
 * Weighing takes two passes, because a move's share needs the total frequency. Learning writes
 * into the mapped page and then syncs it.
 */
#include "book/bookread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/see.h"
#include "book/bookformat.h"
#include "platform/console.h"

namespace fmt = book_format;

namespace {

constexpr int kMaxWeight = 100;
constexpr int kMaxResult = 100;
constexpr int kResultLearnLimit = 20;
constexpr int kResultLearnScale = 8;
constexpr int kShareDivisor = 40;
constexpr int kSelectivityDivisor = 4;
constexpr int kThresholdScale = 4;
constexpr int kThresholdDivisor = 500;
// Learned scores in pawns: -10 removes a move, +10 doubles its weight. Beyond
// the upper bound every weight is already 100, so clamping there changes no
// weight and keeps the products small.
constexpr double kMinLearnedScore = -10.0;
constexpr double kMaxLearnedScore = 990.0;
constexpr int kScoreScale = 10;
constexpr uint64_t kMaxMappedOffset = UINT32_MAX;

// Built byte by byte, so neither the host's byte order nor the odd alignment of 17-byte entries
// matters.
uint32_t read_u32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint64_t read_u64(const uint8_t* p) {
  return uint64_t{read_u32(p)} | (uint64_t{read_u32(p + 4)} << 32);
}

void write_u32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

float read_float(const uint8_t* p) {
  const uint32_t bits = read_u32(p);
  float value;
  static_assert(sizeof value == sizeof bits);
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void write_float(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  write_u32(p, bits);
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The learned score rounded to whole pawns, halves to the even neighbour; a
// score that is not a number counts as nothing learned.
int learned_pawns(float score) {
  // Must come before the clamp, which lets a NaN through to an integer conversion that is
  // undefined for it.
  if (std::isnan(score)) return 0;
  return static_cast<int>(
      std::nearbyint(std::clamp(static_cast<double>(score), kMinLearnedScore, kMaxLearnedScore)));
}

// The position's list in the repeatable order that move indexes refer to.
class RepeatableMoves {
 public:
  // Keeps a reference to the board, which must outlive this object and stay unchanged while at()
  // is used.
  explicit RepeatableMoves(const Board& board) : board_(board) {
    Move_Generator generator(board, nullptr, 0, NullMove);
    count_ = generator.GenerateAllMoves(moves_, 1);
  }

  // The legal move at index, or NullMove.
  Move at(int index) const {
    // The index is a raw byte from the file and may lie beyond this position's list.
    if (index < 0 || index >= count_) return NullMove;
    const Move move = moves_[index];
    const PieceType promotion = IsPromotion(move) ? PromoteTo(move) : InvalidPiece;
    const Move legal = Notation::LegalMove(board_, StartSquare(move), DestSquare(move), promotion);
    // The listed move counts only if the legality lookup gives back the same move, so a stale or
    // foreign index yields NullMove.
    return !IsNull(legal) && MovesEqual(legal, move) ? legal : NullMove;
  }

 private:
  const Board& board_;
  Move moves_[MaxMoves];
  int count_ = 0;
};

// Keeps, in order, the candidates that weigh at least the selectivity's share
// of the heaviest; returns their number, and their weights' sum in sum.
int keep_heaviest(Book_Reader::Candidate* candidates, int count, int selectivity, int& sum) {
  int largest = 0;
  for (int i = 0; i < count; ++i) largest = std::max(largest, candidates[i].weight);
  // With a largest weight of 100 and selectivity 50 the threshold is 100 * 50 * 4 / 500 = 40, so
  // weights 100, 60 and 30 leave the first two and a sum of 160. Selectivity 0 keeps all
  // candidates.
  const int64_t threshold = int64_t{largest} * selectivity * kThresholdScale / kThresholdDivisor;
  int kept = 0;
  sum = 0;
  for (int i = 0; i < count; ++i) {
    if (candidates[i].weight < threshold) continue;
    // Compacts in place: kept never passes i, so no candidate is overwritten before it has been
    // looked at.
    candidates[kept++] = candidates[i];
    sum += candidates[i].weight;
  }
  return kept;
}

}  // namespace

// The reader opens only when the version matches. After a failed mapping, whatever handles were
// obtained stay in the members for the destructor to close.
Book_Reader::Book_Reader(const std::string& path) {
  if (!map_header(path)) return;
  console::writeLine("Using book file " + base_name(path));
  read_header();
  // The header view covers only the first 4096 bytes. Dropping it makes the first request for page
  // 0 map that page at its full size.
  unmap_page();
  if (version_ == fmt::Version) {
    open_ = true;
  } else {
    reject_version();
  }
}

bool Book_Reader::map_header(const std::string& path) {
  file_ = util_.openFile(path);
  if (file_ == BookUtil::NoFile) {
    console::writeError("Warning: could not open book file");
    return false;
  }
  mapping_ = util_.createMap(file_);
  if (mapping_ == BookUtil::NoMap) {
    console::writeError("Error: could not create file mapping for opening book");
    return false;
  }
  view_ = util_.map(mapping_, 0, fmt::HeaderMapSize);
  if (view_ == nullptr) {
    console::writeError("Error: file mapping failed for opening book");
    return false;
  }
  viewSize_ = fmt::HeaderMapSize;
  return true;
}

void Book_Reader::reject_version() {
  char text[80];
  std::snprintf(text, sizeof text, "Expected book version %d, got %d instead", fmt::Version,
                version_);
  console::writeError(text);
  util_.closeMap(mapping_);
  util_.closeFile(file_);
  // Reset so that the destructor does not close the same handles again.
  mapping_ = BookUtil::NoMap;
  file_ = BookUtil::NoFile;
}

// Releases in reverse order of acquisition: view, mapping, file.
Book_Reader::~Book_Reader() {
  unmap_page();
  if (mapping_ != BookUtil::NoMap) util_.closeMap(mapping_);
  if (file_ != BookUtil::NoFile) util_.closeFile(file_);
}

void Book_Reader::read_header() {
  const auto* header = static_cast<const uint8_t*>(view_);
  version_ = header[fmt::VersionOffset];
  pageCount_ = header[fmt::PageCountOffset];
  pageSize_ = read_u32(header + fmt::PageSizeOffset);
  headCount_ = read_u32(header + fmt::HeadCountOffset);
}

void Book_Reader::unmap_page() {
  if (view_ != nullptr) util_.unmap(view_, viewSize_);
  view_ = nullptr;
  // Points into the view just released, so it must go with it.
  pageData_ = nullptr;
  viewSize_ = 0;
  currentPage_ = -1;
}

// Entries start right after the head table: with 1000 heads at 12 + 2 * 1000 = 2012 bytes into the
// page. The 64-bit product cannot wrap for any head count.
uint64_t Book_Reader::entries_offset() const {
  return fmt::PageHeaderSize + uint64_t{fmt::HeadSize} * headCount_;
}

// Makes page the mapped one. Any change of page invalidates pointers into the previous one; after
// a failure no page is current, so the next call tries again.
bool Book_Reader::fetch_page(int page) {
  if (page == currentPage_) return true;
  unmap_page();
  const uint64_t offset = uint64_t(page) * pageSize_;
  // The map call takes a 32-bit offset. A page may end exactly at 4 GiB but not beyond it.
  if (offset + pageSize_ > kMaxMappedOffset + 1) {
    BookUtil::show_error("map operation failed:", "", "the page lies beyond 4 GiB");
  } else {
    view_ = util_.map(mapping_, static_cast<uint32_t>(offset), pageSize_);
  }
  if (view_ == nullptr) {
    console::writeError("File mapping failed for opening book");
    return false;
  }
  viewSize_ = pageSize_;
  pageData_ = static_cast<const uint8_t*>(view_);
  currentPage_ = page;
  return true;
}

void Book_Reader::head(const Board& board, Book_Location& location) {
  const uint64_t key = board.HashCode();
  // A positive repetition count reports an empty chain, which keeps the book silent in that
  // position even if it has entries.
  if (board.rep_count() > 0) {
    location.page = pageCount_ == 0 ? 0 : static_cast<int>(key % uint64_t(pageCount_));
    location.entry = fmt::NoEntry;
    return;
  }
  head(key, location);
}

// The page comes from the whole key and the slot from its upper 32 bits. With 4 pages and 1000
// heads, key 5 * 2^32 + 6 gives page 2 and slot 5, whose head lies at byte 12 + 2 * 5 = 22. Every
// failure leaves the location empty.
void Book_Reader::head(uint64_t key, Book_Location& location) {
  location.page = 0;
  location.entry = fmt::NoEntry;
  if (!open_ || pageCount_ == 0 || headCount_ == 0) return;
  location.page = static_cast<int>(key % uint64_t(pageCount_));
  const uint64_t slot = (key >> 32) % headCount_;
  const uint64_t slotOffset = fmt::PageHeaderSize + fmt::HeadSize * slot;
  // The slot is checked against the page size before mapping, so a head table larger than its page
  // is not read past the end.
  if (slotOffset + fmt::HeadSize > pageSize_ || !fetch_page(location.page)) return;
  const uint8_t* p = pageData_ + slotOffset;
  location.entry = static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Does not map anything itself: a location on a page other than the current one fails.
bool Book_Reader::get_entry(const Book_Location& location, Book_Info& info) const {
  if (pageData_ == nullptr || location.page != currentPage_ || location.empty()) return false;
  const uint64_t offset = entries_offset() + uint64_t{fmt::EntrySize} * location.entry;
  if (offset + fmt::EntrySize > viewSize_) return false;
  const uint8_t* p = pageData_ + offset;
  // init() zeroes the win/loss and learned result, so those two must be filled in after it.
  info.init(read_u64(p + fmt::HashOffset), p[fmt::FrequencyOffset], p[fmt::FlagsOffset],
            p[fmt::MoveIndexOffset]);
  info.winloss = static_cast<int8_t>(p[fmt::WinLossOffset]);
  info.set_location(location);
  info.learnedScore = read_float(p + fmt::LearnedScoreOffset);
  info.learnedResult = p[fmt::LearnedResultOffset];
  return true;
}

// Hands use the entries whose hash code equals key. Different keys can share a slot, so a chain
// may hold other positions' entries, which are passed over. Entry number 0xFFFF is the empty mark,
// which also ends the walk before the 16-bit number could wrap.
template <typename Use>
void Book_Reader::walk(const Book_Location& head, uint64_t key, Use use) const {
  // Entry numbers only go up and every entry is checked against the page, so
  // a chain without an end mark stops at the end of its page.
  Book_Location at = head;
  while (!at.empty()) {
    Book_Info info;
    if (!get_entry(at, info)) return;
    if (info.hash_code() == key) use(info);
    if (info.is_last()) return;
    ++at.entry;
  }
}

// The total is the denominator of each move's share in get_weight(), so entries with
// recommendation 0 do not dilute the others.
void Book_Reader::recommended(const Book_Location& head, uint64_t key, uint64_t& total,
                              int& count) const {
  total = 0;
  count = 0;
  walk(head, key, [&](const Book_Info& entry) {
    if (entry.get_recommend() == 0) return;
    total += entry.get_frequency();
    ++count;
  });
}

// Example without result learning: frequency 30 of 120 is a share of 25, and win/loss 20 a result
// of 60. At recommendation 50 this gives 60 * 25 / 40 = 37; selectivity 60 adds 10, making 47, and
// a learned score of +5 pawns raises it to 15 * 47 / 10 = 70.
int Book_Reader::get_weight(const Book_Entry& entry, uint64_t total, const BookSettings& settings) {
  const int recommend = entry.get_recommend();
  if (recommend == 0 && !settings.random) return 0;
  const int winloss = entry.get_winloss();
  if (winloss == fmt::LostMove && !settings.random) return 0;
  // Without any recommended frequency there is no share to take.
  const int share = total == 0 ? 0
                               : static_cast<int>(std::min<uint64_t>(
                                     uint64_t{entry.get_frequency()} * 100 / total, 100));
  // Maps -100 to 100 onto 0 to 100, an even record giving 50. The stored byte can exceed that
  // range, hence the clamp below.
  int result = (winloss + 100) / 2;
  if (settings.resultLearning) {
    // The learned part reaches 20 * 8 = 160 either way, enough to override the whole win/loss
    // record.
    result += kResultLearnScale *
              std::clamp(entry.get_learned_result(), -kResultLearnLimit, kResultLearnLimit);
  }
  result = std::clamp(result, 0, kMaxResult);
  int weight = recommend == fmt::FrequencyRecommend ? (result * share) / kShareDivisor : recommend;
  // The bonus runs from 25 at selectivity 0 down to 0 at 100. A weight of 0 gets none unless
  // random is set, so an excluded move stays out.
  if (weight != 0 || settings.random) weight += (100 - settings.selectivity) / kSelectivityDivisor;
  weight = std::min(weight, kMaxWeight);
  if (weight == 0 || !settings.scoreLearning) return weight;
  const int score = learned_pawns(entry.learnedScore);
  // A score of -5 halves the weight, and -10 makes it 0.
  const int scaled = ((score + kScoreScale) * weight) / kScoreScale;
  return score >= 0 ? std::min(scaled, kMaxWeight) : std::max(scaled, 0);
}

// The head's page must still be mapped, as both walks read from it. Candidates come out in chain
// order with positive weights and legal moves.
int Book_Reader::weigh(const Board& board, const Book_Location& head, const BookSettings& settings,
                       Candidate* candidates, int& recommendedCount) const {
  const uint64_t key = board.HashCode();
  uint64_t total = 0;
  recommended(head, key, total, recommendedCount);
  const RepeatableMoves moves(board);
  int count = 0;
  walk(head, key, [&](const Book_Info& entry) {
    // Once the array is full, later entries of the chain are ignored.
    if (count == MaxCandidates) return;
    const int weight = get_weight(entry, total, settings);
    if (weight <= 0) return;
    const Move move = moves.at(entry.moveIndex);
    if (IsNull(move)) return;
    candidates[count].entry = entry;
    candidates[count].entry.set_move(move);
    candidates[count].weight = weight;
    ++count;
  });
  return count;
}

// Leaves info untouched when nothing can be chosen. The recorded number of moves is what remains
// after the selectivity cut, not the length of the chain.
Move Book_Reader::pick(const Board& board, const Book_Location& head, Book_Info& info,
                       const BookSettings& settings, const RandomSource& random) {
  Candidate candidates[MaxCandidates];
  int recommendedCount = 0;
  const int count = weigh(board, head, settings, candidates, recommendedCount);
  int sum = 0;
  const int kept = keep_heaviest(candidates, count, settings.selectivity, sum);
  const int chosen = choose(candidates, kept, sum, random);
  if (chosen < 0) return NullMove;
  const Book_Info& entry = candidates[chosen].entry;
  info = Book_Info(entry);
  info.set_move(entry.move);
  info.set_total_moves(kept);
  info.set_location(entry.get_location());
  return entry.move;
}

// Draws in proportion to weight by walking the running sum. With weights 60 and 40 and r = 75, the
// sum is 60 after the first and 100 after the second, so the second is chosen.
int Book_Reader::choose(const Candidate* candidates, int count, int sum,
                        const RandomSource& random) {
  if (sum <= 0 || count <= 0) return -1;
  int r = random() % sum;
  // A source that returns negative numbers still ends up within 0 to sum - 1.
  if (r < 0) r += sum;
  int running = 0;
  for (int i = 0; i < count; ++i) {
    running += candidates[i].weight;
    if (running >= r) return i;
  }
  return count - 1;
}

// Unlike pick(), this applies no selectivity threshold, so it can list moves that the draw would
// leave out.
int Book_Reader::book_moves(const Board& board, Move* moves, int* weights, int limit,
                            const BookSettings& settings) {
  if (!open_ || limit <= 0) return 0;
  Book_Location location;
  head(board, location);
  if (location.empty()) return 0;
  Candidate candidates[MaxCandidates];
  int recommendedCount = 0;
  const int count = weigh(board, location, settings, candidates, recommendedCount);
  // Gives no list when every entry has recommendation 0, even if the random setting gave some of
  // them weight.
  if (recommendedCount == 0) return 0;
  Move found[MaxCandidates];
  int foundWeights[MaxCandidates];
  for (int i = 0; i < count; ++i) {
    found[i] = candidates[i].entry.move;
    foundWeights[i] = candidates[i].weight;
  }
  sort_moves(found, foundWeights, count);
  // Cut only after sorting, so a small limit drops the lightest moves.
  const int n = std::min(count, limit);
  for (int i = 0; i < n; ++i) {
    moves[i] = found[i];
    weights[i] = foundWeights[i];
  }
  return n;
}

// Works from the key alone, without a board: neither repetition nor the legality of the moves is
// checked, so the count can exceed what book_moves() lists.
int Book_Reader::book_move_count(uint64_t key, const BookSettings& settings) {
  Book_Location location;
  head(key, location);
  uint64_t total = 0;
  int count = 0;
  recommended(location, key, total, count);
  if (count == 0) return 0;
  int weighted = 0;
  walk(location, key, [&](const Book_Info& entry) {
    if (get_weight(entry, total, settings) != 0) ++weighted;
  });
  return weighted;
}

// Reads the entry again and compares hash codes before giving out a writable address, so a record
// with a wrong location changes nothing. The pointer holds only until another page is mapped.
uint8_t* Book_Reader::entry_bytes(const Book_Info& info) {
  const Book_Location& location = info.get_location();
  Book_Info stored;
  if (!open_ || !fetch_page(location.page) || !get_entry(location, stored) ||
      stored.hash_code() != info.hash_code()) {
    return nullptr;
  }
  return static_cast<uint8_t*>(view_) + entries_offset() +
         uint64_t{fmt::EntrySize} * location.entry;
}

bool Book_Reader::update(const Book_Info& info) {
  uint8_t* entry = entry_bytes(info);
  if (entry == nullptr) return false;
  entry[fmt::LearnedResultOffset] = info.learnedResult;
  return sync();
}

// Adds factor to the score stored in the file, not to the one in info, so repeated calls
// accumulate: 0.5 with factor -0.25 becomes 0.25.
bool Book_Reader::update(const Book_Info& info, float factor) {
  uint8_t* entry = entry_bytes(info);
  if (entry == nullptr) return false;
  write_float(entry + fmt::LearnedScoreOffset,
              read_float(entry + fmt::LearnedScoreOffset) + factor);
  return sync();
}

// Covers the whole mapped page, not just the changed entry.
bool Book_Reader::sync() { return view_ != nullptr && util_.sync(view_, viewSize_); }
