/*
 * Gives the numeric settings their starting values: a resign_threshold of -500 hundredths means
 * five pawns down, and tb_cache_size of 1024 units makes 1 MiB.
 */
#include "search/searchoptions.h"

SearchOptions::SearchOptions()
    : null_depth_reduction(2),
      check_extension(1),
      pawn_extension(1),
      recapture_extension(0),
      threat_extension(1),
      forced_extension(1),
      late_move_reductions(1),
      checks_in_qsearch(1),
      hash_table_size(8000),
      can_resign(1),
      resign_threshold(-500),
      use_tablebases(1),
      tb_cache_size(1024),
      multipv_count(1),
      ncpus(1) {}
