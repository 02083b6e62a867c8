/*
 * Starts the tablebases, setting the file limit and the cache only once some tables are found, and
 * answers probes by locating a position's entry, reading it and converting its value to a search
 * score.
 */
#include "tablebases/tbprobe.h"

#include "platform/console.h"
#include "tablebases/tbcache.h"
#include "tablebases/tbdiscovery.h"
#include "tablebases/tbfiles.h"
#include "tablebases/tblocate.h"

int tablebaseMen = 0;

namespace {

// A win in n moves scores 10000 - 2n - ply, a loss in n moves -(10000 - 2n - ply).
int scoreOf(int value, int ply) {
  // The score formula implies a stored value of 32767 - n for a win: mate in 1 is 32766, and 65532
  // - 55534 gives 9998 at ply 0.
  if (value > 0) return 2 * value - 55534 - ply;
  if (value < 0) return 2 * value + 55532 + ply;
  return 0;
}

}  // namespace

int initTB(const char* paths, int cacheKb, int searchThreads) {
  const int men = tb::IInitializeTb(paths, searchThreads);
  if (men == 0) return 0;
  tb::tbSetOpenFileLimit(tb::tbDefaultOpenFileLimit());
  if (!tb::FTbSetCacheSize(tb::tbCacheBytes(cacheKb))) {
    // A failed cache is only reported; the tables found still count.
    console::writeError("Warning: failed to allocate memory for TB cache!");
  }
  return men;
}

int probe_tb(const Board& board, int* score, int ply) {
  tb::TbLocation location;
  if (tb::locate(board, tb::tbCountTree, true, location) != tb::TbLocateResult::Found) return 0;
  const tb::TbEntry entry = tb::L_TbtProbeTable(location.table, location.side, location.index);
  if (entry.status == tb::TbEntryStatus::Illegal) {
    console::writeLine("tb probe: illegal position");
    return 0;
  }
  if (entry.status != tb::TbEntryStatus::Value) return 0;
  *score = scoreOf(entry.value, ply);
  return 1;
}
