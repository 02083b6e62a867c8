/*
 * Turns piece counts into table numbers by walking a tree kept as offsets in one array. build lays
 * it out, registerTable then stores tables at its leaves, and find reads a leaf back. Nothing here
 * locks, so registration must be finished before other threads look up.
 */
#include "tablebases/tbcounttree.h"

#include <utility>

namespace tb {

TbCountTree tbCountTree;

namespace {

int counterOf(char letter) {
  switch (letter) {
    case 'p':
      return 0;
    case 'n':
      return 1;
    case 'b':
      return 2;
    case 'r':
      return 3;
    case 'q':
      return 4;
    default:
      return -1;
  }
}

// Counts the letters up to the next "k" or the end; returns where it stopped.
const char* PchSetHalfCounters(int* counters, const char* text) {
  for (int i = 0; i < 5; ++i) counters[i] = 0;
  for (; *text != '\0' && *text != 'k'; ++text) {
    const int c = counterOf(*text);
    if (c >= 0) ++counters[c];
  }
  return text;
}

}  // namespace

// Skips the leading "k", so the name must not be empty. "kppkp" gives 2 in counter 0, 1 in counter
// 5 and 0 elsewhere.
TbCounters VSetCounters(const char* name) {
  TbCounters counters{};
  const char* rest = PchSetHalfCounters(counters.data(), name + 1);
  if (*rest == 'k') ++rest;
  PchSetHalfCounters(counters.data() + 5, rest);
  return counters;
}

void TbCountTree::build() {
  if (used_ != 0) return;
  layOut(kBudget, kLevels);
}

int TbCountTree::layOut(int budget, int levels) {
  const int node = used_;
  // The node's own slots are reserved before its children, which puts the root at offset 0, where
  // leafSlot starts.
  used_ += budget + 2;
  nodes_[node] = budget;
  for (int i = 0; i <= budget; ++i) {
    nodes_[node + 1 + i] = levels > 1 ? layOut(budget - i, levels - 1) : 0;
  }
  return node;
}

int TbCountTree::leafSlot(const TbCounters& counters) const {
  int node = 0;
  for (int level = 0; level < kLevels; ++level) {
    const int count = counters[level];
    // A node's maximum is what the earlier counts left over: after two pawns, 2 of the 4 men
    // remain.
    if (count < 0 || count > nodes_[node]) return -1;
    const int slot = node + 1 + count;
    if (level == kLevels - 1) return slot;
    node = nodes_[slot];
  }
  return -1;
}

bool TbCountTree::registerHalf(int table, const TbCounters& counters) {
  const int slot = leafSlot(counters);
  // In an unbuilt tree all-zero counters still reach a slot, hence the test of used_.
  if (slot < 0 || used_ == 0) return false;
  nodes_[slot] = table;
  return true;
}

bool TbCountTree::registerTable(const TbDescriptor& descriptor) {
  TbCounters counters = VSetCounters(descriptor.name);
  if (!registerHalf(descriptor.number, counters)) return false;
  if (descriptor.symmetric()) return true;
  // A symmetric table would reach the same leaf again and overwrite its number with the negative.
  for (int i = 0; i < 5; ++i) std::swap(counters[i], counters[i + 5]);
  return registerHalf(-descriptor.number, counters);
}

int TbCountTree::find(const TbCounters& counters) const {
  const int slot = leafSlot(counters);
  return slot < 0 ? 0 : nodes_[slot];
}

int IDescFindFromCounters(const TbCounters& counters) { return tbCountTree.find(counters); }

}  // namespace tb
