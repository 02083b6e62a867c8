#include "book/posnbook.h"

PositionBook* thePositionBook = nullptr;

int PositionBook::lookup(const Board&, uint64_t, Position_Info&) { return 0; }
