// Writes the three-men tablebase files (kqk, krk, kbk, knk, kpk; .nbw and
// .nbb) solved by the test generator into a directory, for the tests and the
// benchmarks. Entries that no legal position reaches hold 127 (illegal).
//
//   tovrel-tbgen DIRECTORY

#include <cstdio>
#include <string>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "tablebases/tbdescriptor.h"
#include "tests/support/tbsolver.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovrel-tbgen DIRECTORY\n");
    return 2;
  }
  Bitmap::init();
  Bearing::init();
  const auto& tables = tbtest::threeMenTables();
  std::string error;
  if (!tbtest::writeTables(tables, argv[1], error)) {
    std::fprintf(stderr, "tovrel-tbgen: %s\n", error.c_str());
    return 1;
  }
  for (const tbtest::SolvedTable& t : tables) {
    std::printf(
        "%s: longest mate %d moves%s%s, %llu and %llu entries illegal (no legal position)\n",
        tb::tbDescriptors[t.table].name, t.longestMate, t.longestWinFen.empty() ? "" : " from ",
        t.longestWinFen.c_str(), static_cast<unsigned long long>(t.unreached[0]),
        static_cast<unsigned long long>(t.unreached[1]));
  }
  return 0;
}
