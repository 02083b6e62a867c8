#pragma once
// The constant description of every table the engine knows: number, storage
// flags, the two index functions, name and the entries of each side's file.
// Discovery builds file names from it, the probe takes its index functions
// and the block cache its geometry. Entry 0 is a placeholder ("kk").
//
// A family whose index functions do not exist yet has null functions; such a
// table is registered normally but every probe of it finds nothing.

#include <cstdint>

#include "tablebases/tbindex.h"

namespace tb {

inline constexpr uint8_t kTbSymmetric = 1;  // only the first-named side's file exists
inline constexpr uint8_t kTb16Bit = 2;      // entries of two bytes, low byte first
inline constexpr uint8_t kTbSplit = 4;      // each side's entries spread over extents
inline constexpr int kTbTables = 440;
inline constexpr int kTbMaxExtents = 18;

struct TbDescriptor {
  int32_t number;
  uint8_t flags;
  // [0] the first-named side to move (IndCalcW), [1] the second (IndCalcB).
  IndCalcFun indexFunctions[2];
  const char* name;
  uint64_t sizes[2];

  bool symmetric() const { return flags & kTbSymmetric; }
  bool wide() const { return flags & kTb16Bit; }
  bool split() const { return flags & kTbSplit; }
  // The side whose file holds the entries of the side to move.
  int fileSide(int side) const { return symmetric() ? 0 : side; }
  // Entries of one extent: 2^31, or 2^30 for 16-bit tables.
  uint64_t extentEntries() const { return wide() ? uint64_t(1) << 30 : uint64_t(1) << 31; }
  // Extent files of a side: 1, or for a split table size / extent + 1.
  int extentCount(int side) const { return split() ? int(sizes[side] / extentEntries()) + 1 : 1; }
};

extern const TbDescriptor tbDescriptors[kTbTables + 1];

// Men of a table, kings included, by its number (1 to 440).
int tbMenOfTable(int table);

// The index function of a table side; null while its family has none.
IndCalcFun PfnIndCalcFun(int table, int side);

}  // namespace tb
