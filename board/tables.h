#pragma once
// The start-up of the board's lookup tables: the square masks of Bitmap, then
// the attack tables of Bearing that are built from them. The engine, the
// tools and the tests call it once before they use any board.

void init_board_tables();
