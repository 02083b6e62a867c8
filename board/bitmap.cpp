// The per-square mask table of the occupancy sets.

#include "board/bitmap.h"

constinit Bitmap Bitmap::masks[64][8];

void Bitmap::init() {
  for (Square sq = 0; sq < 64; ++sq) {
    masks[sq][Plain] = square(sq);
    masks[sq][A1H8] = square(rotation::a1h8(sq));
    masks[sq][A8H1] = square(rotation::a8h1(sq));
    masks[sq][Rot90] = square(rotation::rot90(sq));
    for (int kind = Plain; kind < Complement; ++kind)
      masks[sq][kind + Complement] = Bitmap(~masks[sq][kind].value());
  }
}
