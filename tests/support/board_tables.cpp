// Builds the board's attack tables once before any test of a program runs
// (at start-up the engine does this itself).

#include <gtest/gtest.h>

#include "board/bearing.h"
#include "board/bitmap.h"

namespace {

class BoardTables : public ::testing::Environment {
 public:
  void SetUp() override {
    Bitmap::init();
    Bearing::init();
  }
};

const auto* const boardTables = ::testing::AddGlobalTestEnvironment(new BoardTables);

}  // namespace
