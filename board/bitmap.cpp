// The per-square mask table of the occupancy sets.

#include "board/bitmap.h"

// Builds four one-bit masks per square, one for each numbering, and their complements, so Board
// can flip a square in its sets by table lookup.
constinit Bitmap Bitmap::masks[64][8];

void Bitmap::init() {
  for (Square sq = 0; sq < 64; ++sq) {
    masks[sq][Plain] = square(sq);
    masks[sq][A1H8] = square(rotation::rot_a1h8_index(sq));
    masks[sq][A8H1] = square(rotation::rot_a8h1_index(sq));
    masks[sq][Rot90] = square(rotation::rot90_index(sq));
    for (int kind = Plain; kind < Complement; ++kind)
      masks[sq][kind + Complement] = Bitmap(~masks[sq][kind].value());
  }
}
