// Writes the tablebase files solved by the test generators into a directory,
// for the tests and the benchmarks: the three-men tables (kqk, krk, kbk, knk,
// kpk), and with "4" also the four-men tables of one man against one man
// (kqkr, krkp, kpkp and the others their promotions lead to); .nbw and .nbb.
// Entries that no legal position reaches hold 127 (illegal).
//
//   tovrel-tbgen DIRECTORY [4]

#include <cstdio>
#include <cstring>
#include <string>

#include "board/tables.h"
#include "tablebases/tbdescriptor.h"
#include "tests/support/tbsolver.h"
#include "tests/support/tbsolver4.h"

namespace {

// The longest win of the first-named side to move with its position, and
// the longest mate over both sides where that is longer.
void describe(const std::vector<tbtest::SolvedTable>& tables) {
  for (const tbtest::SolvedTable& t : tables) {
    const bool win = !t.longestWinFen.empty();
    std::printf("%s: longest mate %d moves%s%s, %llu and %llu entries illegal (no legal position)",
                tb::tbDescriptors[t.table].name, win ? t.longestWin : t.longestMate,
                win ? " from " : "", t.longestWinFen.c_str(),
                static_cast<unsigned long long>(t.unreached[0]),
                static_cast<unsigned long long>(t.unreached[1]));
    if (win && t.longestMate > t.longestWin)
      std::printf("; %d moves over both sides", t.longestMate);
    std::printf("\n");
  }
}

bool write(const std::vector<tbtest::SolvedTable>& tables, const char* directory) {
  std::string error;
  if (tbtest::writeTables(tables, directory, error)) return true;
  std::fprintf(stderr, "tovrel-tbgen: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool fourMen = argc == 3 && std::strcmp(argv[2], "4") == 0;
  if (argc != 2 && !fourMen) {
    std::fprintf(stderr, "usage: tovrel-tbgen DIRECTORY [4]\n");
    return 2;
  }
  init_board_tables();
  if (!write(tbtest::threeMenTables(), argv[1])) return 1;
  describe(tbtest::threeMenTables());
  if (fourMen) {
    if (!write(tbtest::fourMenTables(), argv[1])) return 1;
    describe(tbtest::fourMenTables());
  }
  return 0;
}
