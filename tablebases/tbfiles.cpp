#include "tablebases/tbfiles.h"

#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "tablebases/tbdecoderpool.h"
#include "tablebases/tbdescriptor.h"

namespace tb {

namespace {

// Blocks of one extent of a split table (2 GiB).
constexpr int kExtentBlockBits = 18;
// Descriptors left for everything else the engine opens.
constexpr int kReservedDescriptors = 64;

struct Extent {
  std::string path;                       // under the side lock
  std::atomic<bool> registered{false};    // written under the side lock
  std::unique_ptr<TbBlockSource> source;  // under the side lock
  // Written only while no search runs, so read without the lock; kept when
  // the extent is unregistered, as a decode may still be using it.
  std::unique_ptr<const comp_file> compressed;
};

struct TableSide {
  std::mutex lock;
  Extent extents[kTbMaxExtents];
};

TableSide tableSides[kTbTables + 1][2];
std::atomic<int> openFiles{0};
std::atomic<int> openFileLimit{0};
TbDecoderPool decoders;

void closeSource(Extent& extent) {
  if (!extent.source) return;
  extent.source.reset();
  openFiles.fetch_sub(1, std::memory_order_relaxed);
}

void unregister(Extent& extent) {
  closeSource(extent);
  extent.registered.store(false, std::memory_order_release);
  extent.path.clear();
}

int currentLimit() {
  int limit = openFileLimit.load(std::memory_order_relaxed);
  return limit > 0 ? limit : tbDefaultOpenFileLimit();
}

TbReadStatus openExtent(Extent& extent) {
  if (openFiles.load(std::memory_order_relaxed) >= currentLimit()) return TbReadStatus::Transient;
  TbReadStatus status;
  extent.source = openBlockSource(extent.path, extent.compressed.get(), status);
  if (extent.source) openFiles.fetch_add(1, std::memory_order_relaxed);
  return status;
}

// Opens the extent on first use and reads the block (its packed bytes into
// state for a compressed extent) under the side lock.
TbBlockRead readLocked(TableSide& s, Extent& extent, uint32_t block, uint8_t* dest,
                       comp_block* state) {
  std::unique_lock<std::mutex> lock(s.lock);
  if (!extent.registered.load(std::memory_order_relaxed)) return {TbReadStatus::Failed, 0};
  if (!extent.source) {
    TbReadStatus status = openExtent(extent);
    if (status != TbReadStatus::Ok) {
      // Free descriptors held by other tables and try once more.
      lock.unlock();
      VTbCloseFiles();
      lock.lock();
      if (!extent.registered.load(std::memory_order_relaxed)) return {TbReadStatus::Failed, 0};
      if (!extent.source) status = openExtent(extent);
      if (!extent.source) {
        if (status == TbReadStatus::Failed) unregister(extent);
        return {status, 0};
      }
    }
  }
  const TbBlockRead read = extent.source->read(block, dest, state);
  if (read.status == TbReadStatus::Failed) unregister(extent);
  return read;
}

}  // namespace

void tbForgetRegistrations() {
  for (auto& table : tableSides) {
    for (TableSide& side : table) {
      std::lock_guard<std::mutex> guard(side.lock);
      for (Extent& extent : side.extents) {
        unregister(extent);
        extent.compressed.reset();
      }
    }
  }
}

void tbRegisterExtent(int table, int side, int extent, const std::string& path,
                      std::unique_ptr<const comp_file> compressed) {
  TableSide& s = tableSides[table][side];
  std::lock_guard<std::mutex> guard(s.lock);
  Extent& x = s.extents[extent];
  closeSource(x);
  x.path = path;
  x.compressed = std::move(compressed);
  x.registered.store(true, std::memory_order_release);
}

bool tbExtentRegistered(int table, int side, int extent) {
  return tableSides[table][side].extents[extent].registered.load(std::memory_order_acquire);
}

bool FRegisteredFun(int table, int side) {
  const TbDescriptor& d = tbDescriptors[table];
  const int fileSide = d.fileSide(side);
  for (int e = 0; e < d.extentCount(fileSide) && e < kTbMaxExtents; ++e) {
    if (tbExtentRegistered(table, fileSide, e)) return true;
  }
  return false;
}

TbBlockRead tbReadBlock(int table, int side, uint32_t block, uint8_t* dest) {
  const bool split = tbDescriptors[table].split();
  const uint32_t e = split ? block >> kExtentBlockBits : 0;
  const uint32_t within = split ? block & ((1u << kExtentBlockBits) - 1) : block;
  if (e >= uint32_t(kTbMaxExtents)) return {TbReadStatus::Failed, 0};
  TableSide& s = tableSides[table][side];
  Extent& extent = s.extents[e];
  const comp_file* compressed = extent.compressed.get();
  if (!compressed) return readLocked(s, extent, within, dest, nullptr);
  // Leased before the side lock: no thread waits for a state while holding it.
  TbDecoderLease lease(decoders);
  TbBlockRead read = readLocked(s, extent, within, dest, lease.get());
  if (read.status != TbReadStatus::Ok || read.length == 0) return read;
  read = decodeBlock(lease.get(), *compressed);
  if (read.status == TbReadStatus::Failed) {
    std::lock_guard<std::mutex> guard(s.lock);
    unregister(extent);
  }
  return read;
}

int tbFillDecoders(int count) { return decoders.fill(count, kTbBlockSize); }

int tbDecoderCount() { return decoders.size(); }

void VTbCloseFiles() {
  for (auto& table : tableSides) {
    for (TableSide& side : table) {
      std::lock_guard<std::mutex> guard(side.lock);
      for (Extent& extent : side.extents) closeSource(extent);
    }
  }
}

void tbSetOpenFileLimit(int limit) { openFileLimit.store(limit, std::memory_order_relaxed); }

int tbDefaultOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
  const long soft = long(limit.rlim_cur);
  return int(soft > 2 * kReservedDescriptors ? soft - kReservedDescriptors
             : soft / 2 > 0                  ? soft / 2
                                             : 1);
}

int tbOpenFileCount() { return openFiles.load(std::memory_order_relaxed); }

}  // namespace tb
