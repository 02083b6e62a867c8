#pragma once
// Book_Location: where an entry lies in the book file, a page and an entry
// number within it. The reader hands out chain heads as locations, and a
// chosen move's record keeps the location of its own entry, through which
// learning writes back.

#include <cstdint>

#include "book/bookformat.h"

struct Book_Location {
  int page = 0;
  uint16_t entry = 0;  // book_format::NoEntry: none

  bool empty() const { return entry == book_format::NoEntry; }
};
