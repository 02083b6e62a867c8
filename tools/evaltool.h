#pragma once
// Start-up shared by the evaluation tools (evalfen, evalbench): the tables,
// the bitbase files and one set of evaluation caches.

#include "board/tables.h"
#include "eval/bitprobe.h"
#include "eval/evalcache.h"
#include "eval/scoring.h"
#include "platform/console.h"

namespace evaltool {

// Builds the tables and reads the bitbases; false (reported on standard
// error) when the bitbase files or the caches are missing.
inline bool start(const ScoringCaches& caches) {
  init_board_tables();
  Scoring::init();
  if (!initBitbase()) {
    console::writeError("Error: missing bitbase files kpk-w.bit and kpk-b.bit");
    return false;
  }
  if (!caches.allocated()) {
    console::writeError("Error: cannot allocate the evaluation caches");
    return false;
  }
  return true;
}

}  // namespace evaltool
