/*
 * Resets the record of a search and turns its counters into text. print_statistics passes the
 * record through one helper per block of lines, in a fixed order: nodes, hash table, pruning and
 * extensions, tablebases and threads, then the evaluation caches. That last block reads the
 * separate ScoringCounters, the others only the Statistics record. format_nps divides by the
 * elapsed time without testing it, so a caller has to check it first.
 */
#include "search/stats.h"

#include <cmath>
#include <cstdio>

#include "eval/evalcache.h"
#include "platform/console.h"

Statistics::Statistics() {
  // Set here because clear() leaves it alone, so later searches start with the previous value.
  displayValue = 0;
  clear();
}

void Statistics::clear() {
  state = NoState;
  value = 0;
  elapsedTime = 0;
  depth = 0;
  generatedMoves = 0;
  nodes = 0;
  qnodes = 0;
  rootMoves = 0;
  rootMovesLeft = 0;
  tbProbes = 0;
  tbHits = 0;
  futilityPrunes = 0;
  nullCutoffs = 0;
  razoredNodes = 0;
  checkExtensions = 0;
  recaptureExtensions = 0;
  threatExtensions = 0;
  pawnExtensions = 0;
  forcedExtensions = 0;
  hashHits = 0;
  hashInserts = 0;
  hashSearches = 0;
  hashReplacements = 0;
  failedInserts = 0;
  hashEntriesUsed = 0;
  splits = 0;
  samples = 0;
  threadsSum = 0;
  endOfGame = 0;
  bestLineImage[0] = '\0';
  // Every slot is emptied, so a reader that stops at NullMove sees no moves left from the last
  // search.
  for (Move& move : bestLine) move = NullMove;
}

void format_nps(const Statistics& stats, char* buffer, size_t size) {
  constexpr double Thousand = 1000.0;
  float nodes = static_cast<float>(static_cast<uint64_t>(stats.nodes));
  float elapsed = static_cast<float>(static_cast<int64_t>(stats.elapsedTime));
  // Elapsed time is in centiseconds, so the factor 100 gives nodes per second and the division
  // thousands of them: 500000 nodes in 200 centiseconds make 250, printed as "250.00k". From 1000
  // on the unit becomes M.
  double rate = static_cast<double>(nodes) * 100.0 / elapsed / Thousand;
  if (rate >= Thousand) {
    std::snprintf(buffer, size, "%.2fM", rate / Thousand);
  } else {
    std::snprintf(buffer, size, "%.2fk", rate);
  }
}

namespace {

uint64_t rounded_percent(uint64_t part, uint64_t whole) {
  if (whole == 0) return 0;
  // Halves round away from zero: 1 of 8 is 12.5 and gives 13.
  return static_cast<uint64_t>(std::llround(100.0 * static_cast<double>(part) / whole));
}

void print_rate(const char* text, uint64_t part, uint64_t whole) {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.2f%%", ScoringCounters::percent(part, whole));
  console::Line() << text << rate;
}

void print_node_lines(const Statistics& s) {
  // A search too short to measure has no rate, and format_nps would divide by zero.
  if (s.elapsedTime > 0) {
    char nps[NpsTextSize];
    format_nps(s, nps);
    console::Line() << nps << " nodes/second.";
  }
  // nodes includes the quiescence nodes, so the regular ones are the difference.
  console::Line() << s.nodes - s.qnodes << " regular nodes, " << s.qnodes << " quiescence nodes.";
}

void print_hash_lines(const Statistics& s) {
  {
    // The inner scope ends this Line before the next one is created.
    console::Line line;
    line << s.hashSearches << " searches of hash table, " << s.hashHits << " successful";
    if (s.hashSearches != 0) {
      line << " (" << rounded_percent(s.hashHits, s.hashSearches) << " percent).";
    }
  }
  console::Line() << s.hashInserts << " hash entries inserted, " << s.hashReplacements
                  << " entries replaced, " << s.failedInserts << " inserts failed.";
}

void print_pruning_lines(const Statistics& s) {
  console::Line() << "null cutoffs: " << s.nullCutoffs << " ("
                  << rounded_percent(s.nullCutoffs, s.nodes) << "%)";
  console::Line() << "pruning: " << s.futilityPrunes << " moves (futility)"
                  << ", " << s.razoredNodes << " nodes razored";
  console::Line() << "extensions: " << s.checkExtensions << " check, " << s.recaptureExtensions
                  << " recapture, " << s.pawnExtensions << " pawn, ";
  console::Line() << "            " << s.threatExtensions << " threat, " << s.forcedExtensions
                  << " forced move.";
}

void print_thread_lines(const Statistics& s) {
  console::Line() << s.tbProbes << " tablebase probes, " << s.tbHits << " tablebase hits";
  // Average of busy threads per time-check sample: a sum of 30 over 12 samples prints 2.50. A
  // search that ended before the first sample shows 0.00.
  float usage = s.samples == 0 ? 0.0f
                               : static_cast<float>(static_cast<uint64_t>(s.threadsSum)) /
                                     static_cast<float>(static_cast<uint64_t>(s.samples));
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", usage);
  console::Line() << s.splits << " splits,"
                  << " average thread usage=" << text;
}

void print_eval_lines(const ScoringCounters& c) {
  print_rate("position hash hit rate = ", c.evalCacheHits, c.evalCalls);
  print_rate("pawn hash hit rate     = ", c.pawnHashHits, c.pawnHashProbes);
  print_rate("king/pawn hash hit rate= ", c.kingPawnHashHits, c.kingPawnHashProbes);
  print_rate("king cover hash hit rate= ", c.kingCoverHashHits, c.kingCoverHashProbes);
  // The share is taken of fullEvals, not evalCalls, and the line is dropped when no cutoff
  // occurred.
  if (c.lazyCutoffs >= 1) print_rate("lazy cutoff in eval    = ", c.lazyCutoffs, c.fullEvals);
}

}  // namespace

void print_statistics(const Statistics& stats, const ScoringCounters& counters) {
  print_node_lines(stats);
  print_hash_lines(stats);
  print_pruning_lines(stats);
  print_thread_lines(stats);
  print_eval_lines(counters);
}
