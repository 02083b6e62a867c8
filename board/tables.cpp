/*
 * Bitmap's masks must exist before Bearing builds its attack tables.
 */
#include "board/tables.h"

#include "board/bearing.h"
#include "board/bitmap.h"

void init_board_tables() {
  Bitmap::init();
  Bearing::init();
}
