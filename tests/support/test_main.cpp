// The main of every unit test program: the board's tables are built first,
// as the engine builds them at start-up, then the program's tests run.

#include <gtest/gtest.h>

#include "board/tables.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  init_board_tables();
  return RUN_ALL_TESTS();
}
