#pragma once
// The piece-count tree: from the numbers of pawns, knights, bishops, rooks and
// queens of two sides to the table that covers them, negative when the table's
// first-named side is the second group of counts. Registration fills it at
// start-up; the probe looks positions up in it from every search thread.

#include <array>
#include <cstdint>

#include "tablebases/tbdescriptor.h"

namespace tb {

// Five counters per side (pawns ... queens), the first side's then the
// second's.
using TbCounters = std::array<int, 10>;

// Counters of a table name, the letters before its second "k" first.
TbCounters VSetCounters(const char* name);

// Slots of a node with the budget and the levels below it, children included.
constexpr int tbCountTreeSlots(int budget, int levels) {
  int slots = budget + 2;
  if (levels > 1) {
    for (int i = 0; i <= budget; ++i) slots += tbCountTreeSlots(budget - i, levels - 1);
  }
  return slots;
}

class TbCountTree {
 public:
  static constexpr int kBudget = 4;  // non-king men of the largest table
  static constexpr int kLevels = 10;

  // Lays out the nodes with every leaf 0; later calls do nothing.
  void build();
  // Stores the number at the leaf of the counters; false when they leave the
  // tree.
  bool registerHalf(int table, const TbCounters& counters);
  // Both colourings of the table's men (one for symmetric tables).
  bool registerTable(const TbDescriptor& descriptor);
  // The signed table number of the counters; 0 for none.
  int find(const TbCounters& counters) const;

 private:
  int layOut(int budget, int levels);
  // The slot of the counters' leaf, -1 when they leave the tree.
  int leafSlot(const TbCounters& counters) const;

  // Each node: its maximum m, then m + 1 slots holding a child's offset or,
  // at the last level, a signed table number. An unbuilt tree is all zeros,
  // which finds nothing.
  std::array<int32_t, tbCountTreeSlots(kBudget, kLevels)> nodes_{};
  int used_ = 0;
};

extern TbCountTree tbCountTree;

// Lookups in tbCountTree.
int IDescFindFromCounters(const TbCounters& counters);

}  // namespace tb
