/*
 * Turns the packed bytes of a book entry into usable numbers and folds learning results back into
 * their byte. The scale flags and the recommendation share the flags byte, so each accessor masks
 * out its own bits.
 */
#include "book/bookentr.h"

#include "book/bookformat.h"

namespace {

constexpr int kFrequency32Shift = 5;
constexpr int kFrequency256Shift = 8;
constexpr uint8_t kResultBits = 0x7F;
constexpr uint8_t kResultSign = 0x40;
constexpr int kResultRange = 128;
constexpr int kResultLimit = 63;

}  // namespace

void Book_Entry::init(uint64_t hash, uint8_t freq, uint8_t entryFlags, uint8_t index) {
  hashCode = hash;
  frequency = freq;
  flags = entryFlags;
  moveIndex = index;
  winloss = 0;
  learnedResult = 0;
}

bool Book_Entry::is_last() const { return (flags & book_format::LastFlag) != 0; }

int Book_Entry::get_recommend() const {
  return (flags & book_format::RecommendMask) * book_format::RecommendUnit;
}

unsigned Book_Entry::get_frequency() const {
  // The 256 flag is tested first: with both bits set it wins.
  if (flags & book_format::Frequency256Flag) return unsigned{frequency} << kFrequency256Shift;
  if (flags & book_format::Frequency32Flag) return unsigned{frequency} << kFrequency32Shift;
  return frequency;
}

int Book_Entry::get_learned_result() const {
  const int value = learnedResult & kResultBits;
  // Bit 6 is the sign: 0x7F becomes 127 - 128 = -1, while 0x3F stays 63.
  return (value & kResultSign) ? value - kResultRange : value;
}

void Book_Entry::update_learned_result(int delta) {
  const int value = get_learned_result() + delta;
  // A sum out of range is dropped, not clamped: 60 plus 5 leaves 60.
  if (value < -kResultLimit || value > kResultLimit) return;
  const int bits = value < 0 ? value + kResultRange : value;
  learnedResult = static_cast<uint8_t>((learnedResult & ~kResultBits) | bits);
}
