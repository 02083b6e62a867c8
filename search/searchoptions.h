#pragma once
// The settings the search reads: extensions, reductions, table sizes,
// resignation, tablebases and threads. The front end's option record holds
// the one instance (as its `search` member) and hands the SearchController a
// reference to it, so a changed option reaches the next search at once.
//
// Flags are ints holding 0 or 1.

#include <string>

// Limits of the number of search threads.
inline constexpr int kMinSearchThreads = 1;
inline constexpr int kMaxSearchThreads = 32;

struct SearchOptions {
  SearchOptions();

  int null_depth_reduction;  // in plies
  int check_extension;
  int pawn_extension;
  int recapture_extension;
  int threat_extension;
  int forced_extension;
  int late_move_reductions;
  int checks_in_qsearch;  // quiescence plies that generate checks
  int hash_table_size;    // thousands of bytes; 0 or less: no table
  int can_resign;
  int resign_threshold;  // hundredths of a pawn
  int use_tablebases;
  int tb_cache_size;               // units of 1024 bytes
  int multipv_count;               // set only by UCI "MultiPV"
  std::string tablebase_location;  // empty: "TB" in the program's directory
  int ncpus;                       // search threads
};
