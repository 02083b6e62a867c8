#pragma once
// Tunable settings of the engine. One global record, `options`, holds them;
// it is built with its defaults before main, filled once from "tovrel.rc" in
// the program's directory, and later changed only by the command-line
// switches, the protocols' option commands and the test command. The front
// end, the book and the tablebases read its fields directly; the search reads
// its own group through the reference its controller is given.
//
// Flags are ints holding 0 or 1. The record has no lock: it is filled before
// any search thread exists, and later changes are single-field stores.

#include <string>

#include "search/searchoptions.h"

// Options of the opening book.
struct BookOptions {
  BookOptions();

  int selectivity;
  int random;
  int book_enabled;
};

// Options of position, score and result learning.
struct LearningOptions {
  LearningOptions();

  int position_learning;
  int position_learning_threshold;  // score units (pawn = 64)
  int position_learning_minDepth;
  int score_learning;
  int score_learning_horizon;
  int score_learning_threshold;  // score units (pawn = 64)
  int score_learning_minDepth;
  int result_learning;
};

// The whole record: the three groups (the search's own is declared by the
// search), then the log and games-file settings.
struct Options {
  Options();

  // Reads name=value lines from the file at path into this record; returns
  // 0 after the last line, -1 when the file cannot be opened.
  int read_option_file(const std::string& path);

  BookOptions book;
  SearchOptions search;
  LearningOptions learning;
  int log_enabled;
  int log_append;
  int store_games;
  std::string log_pathname;   // empty: "tovrel.log" in the program's directory
  std::string game_pathname;  // empty: "games.pgn" in the program's directory
};

// The largest transposition-table size taken (thousands of bytes): half the
// machine's memory.
int max_table_size();

extern Options options;

// Reads programDirectory + "tovrel.rc" into `options` (programDirectory ends
// in '/', or is empty for the current directory). Returns the reader's result.
int init_options(const std::string& programDirectory);

// Applies one pair of the option file to `options`; unknown names and bad
// values get a warning on standard error and change nothing.
void set_option(std::string name, std::string value);

// The two value parsers: store into field, or warn and keep it.
void set_bool_option(const std::string& name, int& field, const std::string& value);
void set_int_option(const std::string& name, int& field, const std::string& value);
