#pragma once
// The front end's "(debug) " lines: written to standard output in trace mode
// ("-t"), or always for the few warnings that interfaces rely on. Used by the
// dispatcher, the search driver, pondering and the UCI handlers.

#include <sstream>

#include "frontend/globals.h"
#include "platform/console.h"

template <typename... Args>
void debug_line(const Args&... args) {
  std::ostringstream text;
  text << "(debug) ";
  (text << ... << args);
  console::writeLine(text.str());
}

template <typename... Args>
void trace(const Args&... args) {
  if (frontend::doTrace) debug_line(args...);
}
