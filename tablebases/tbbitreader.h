#pragma once
// Most-significant-bit-first reader of one bit stream of a compressed table
// file (the header's size section, its code lengths, one packed block). The
// window holds at least 17 unread bits before every field; it is refilled two
// bytes at a time and fetches at most 4 bytes past the stream's end, which
// the owner of the bytes keeps readable. Reading past that point yields zero
// bits and marks the stream as overrun. Used by the code-length reader, the
// header parse and the block decoder.

#include <cstddef>
#include <cstdint>

class TbBitReader {
 public:
  static constexpr size_t kLookAhead = 4;

  TbBitReader() = default;
  // A stream of limit bytes at data; data[0 .. limit + kLookAhead) is readable.
  TbBitReader(const uint8_t* data, size_t limit);

  // The next k bits (1 to 16) without taking them.
  uint32_t peek(int k) const { return window_ >> (32 - k); }

  // Takes k bits (0 to 16).
  void skip(int k) {
    window_ <<= k;
    count_ -= k;
    if (count_ <= 0) refill();
  }

  // Takes and returns the next k bits (0 to 31).
  uint32_t read(int k);

  // True once more bits were taken than the stream holds.
  bool overrun() const {
    return overrun_ ||
           8 * static_cast<int64_t>(pos_) - (count_ + 16) > 8 * static_cast<int64_t>(limit_);
  }

 private:
  // The unread bits sit at the top; the next two bytes go right below them.
  void refill() {
    if (pos_ + 2 > limit_ + kLookAhead) {
      overrun_ = true;
    } else {
      window_ |= (uint32_t{data_[pos_]} << 8 | data_[pos_ + 1]) << -count_;
    }
    pos_ += 2;
    count_ += 16;
  }

  const uint8_t* data_ = nullptr;
  size_t limit_ = 0;
  size_t pos_ = 0;
  uint32_t window_ = 0;
  int count_ = 0;
  bool overrun_ = false;
};
