/*
 * Runs the start-up search: after clearing the old state, IInitializeTb goes through each
 * directory and table, and findSide asks FCheckExtentExistance for one extent after another. That
 * opens the plain file or else a compressed one, checks its number of entries where it can be
 * measured, closes it and registers its path. A missing file just ends that side's search in the
 * directory, but one that fails a check stops the program. compressedFiles carries the need for
 * decoders from the checks to the end of the search.
 */
#include "tablebases/tbdiscovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

#include "tablebases/tbcache.h"
#include "tablebases/tbcompressednames.h"
#include "tablebases/tbcounttree.h"
#include "tablebases/tbdecodeerror.h"
#include "tablebases/tbdescriptor.h"
#include "tablebases/tbenum.h"
#include "tablebases/tbfatal.h"
#include "tablebases/tbfiles.h"

namespace tb {

namespace {

char extentCharacter(int extent) {
  // Extents 10 to 17 become a to h.
  return extent < 10 ? char('0' + extent) : char('a' + extent - 10);
}

// Tables up to this size in 8-bit entries are checked against the file's
// length; the others are not measured.
constexpr uint64_t kMeasuredEntries = uint64_t(1) << 31;

void checkPlainFile(int fd, int table, int side, int extent, const std::string& path) {
  const TbDescriptor& d = tbDescriptors[table];
  // A byte length equals an entry count only for 8-bit tables, so wide ones skip the check.
  if (d.wide() || d.sizes[side] >= kMeasuredEntries) return;
  const off_t length = ::lseek(fd, 0, SEEK_END);
  if (length < 0) {
    ::close(fd);
    fatal("Seek in " + path + " failed");
  }
  VCheckSize(table, side, extent, uint64_t(length), path);
}

// Compressed files opened since the start; any of them needs the decoders.
int compressedFiles = 0;

// The header of a compressed file, checked for its block size and its number
// of entries; a file that fails ends the program.
std::unique_ptr<const comp_file> checkCompressedFile(int fd, int table, int side, int extent,
                                                     const std::string& path) {
  ++compressedFiles;
  std::unique_ptr<comp_file> file;
  if (const int code = comp_open_file(&file, fd, kTbBlockChecksums))
    fatalLine(tbOpenFailureLine(path, code));
  if (file->blockSize != kTbBlockSize) fatalLine(tbBlockSizeLine(path, file->blockSize));
  VCheckSize(table, side, extent, comp_entry_count(*file, tbDescriptors[table].wide()), path);
  return file;
}

// A regular file at path opened for reading, or -1.
int openRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void registerExtent(int table, int side, int extent, const std::string& path,
                    std::unique_ptr<const comp_file> compressed) {
  if (!tbCountTree.registerTable(tbDescriptors[table])) fatal("Unable to register " + path);
  tbRegisterExtent(table, side, extent, path, std::move(compressed));
  tbCreateBuckets(table, side);
}

// Registers the extents of a table side found in the directory, up to the
// first one missing; whether any was found.
bool findSide(const std::string& directory, int table, int side) {
  const int extents = tbDescriptors[table].extentCount(side);
  bool found = false;
  // Extents registered from an earlier directory count as found, so a side whose extent 0 lies in
  // one directory can go on with extent 1 in the next.
  for (int e = 0; e < extents && FCheckExtentExistance(directory, table, side, e); ++e)
    found = true;
  return found;
}

}  // namespace

std::vector<std::string> tbDirectories(const std::string& list) {
  std::vector<std::string> directories;
  size_t start = 0;
  while (true) {
    const size_t end = list.find_first_of(",;", start);
    // With no separator left, npos as the length takes the rest; "a;;b" gives "a", "" and "b".
    directories.push_back(list.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return directories;
    start = end + 1;
  }
}

std::string tbExtentPath(const std::string& directory, int table, int side, int extent) {
  std::string path = directory;
  // An empty directory gets no slash, as that would name the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += tbDescriptors[table].name;
  if (tbDescriptors[table].split()) {
    path += '.';
    path += extentCharacter(extent);
  }
  path += side == 0 ? ".nbw" : ".nbb";
  return path;
}

std::string tbCorruptedText(const std::string& path, uint64_t cap, uint64_t size, uint64_t n) {
  return path + " corrupted " + std::to_string(cap) + " " + std::to_string(size) + " " +
         std::to_string(n);
}

void VCheckSize(int table, int side, int, uint64_t n, const std::string& path) {
  const TbDescriptor& d = tbDescriptors[table];
  uint64_t size = d.sizes[side];
  if (size == 0) return;
  uint64_t cap = size;
  if (d.split()) {
    cap = d.extentEntries();
    // A split size of 5 * 2^30 in 8-bit entries has a cap of 2^31 and leaves 2^30: two full
    // extents and a shorter third. Either length passes for any extent, as the extent number is
    // not used.
    size %= cap;
  }
  if (n == cap || n == size) return;
  fatal(tbCorruptedText(path, cap, size, n));
}

bool FCheckExtentExistance(const std::string& directory, int table, int side, int extent) {
  // The earliest directory wins; a symmetric table is looked up under side 0.
  if (tbExtentRegistered(table, tbDescriptors[table].fileSide(side), extent)) return true;
  std::string path = tbExtentPath(directory, table, side, extent);
  int fd = openRegularFile(path);
  // A plain file is preferred; compressed names are tried only when it cannot be opened.
  const bool compressed = fd < 0;
  if (compressed) {
    for (const std::string& name : tbCompressedNames(path, tbDescriptors[table].split(), table)) {
      fd = openRegularFile(name);
      if (fd >= 0) {
        path = name;
        break;
      }
    }
    if (fd < 0) return false;
  }
  std::unique_ptr<const comp_file> file;
  if (compressed)
    file = checkCompressedFile(fd, table, side, extent, path);
  else
    checkPlainFile(fd, table, side, extent, path);
  ::close(fd);
  // file is null for a plain table. The descriptor is closed by now, so only the path and the
  // decoder state are passed on.
  registerExtent(table, side, extent, path, std::move(file));
  return true;
}

int IInitializeTb(const char* directories, int decoders) {
  VTbCloseFiles();
  compressedFiles = 0;
  VInitEnumerations();
  tbCountTree.build();
  // Must come before the search, or FCheckExtentExistance would report extents of the former
  // directories as found.
  tbForgetRegistrations();
  tbReleaseCache();
  if (directories == nullptr) return 0;
  int largest = 0;
  for (const std::string& directory : tbDirectories(directories)) {
    for (int j = 1; j <= kTbTables; ++j) {
      if (findSide(directory, j, 0)) largest = std::max(largest, j);
      if (!tbDescriptors[j].symmetric() && findSide(directory, j, 1))
        largest = std::max(largest, j);
    }
  }
  if (compressedFiles > 0) {
    if (const int code = tbFillDecoders(decoders)) fatalLine(tbDecoderAllocLine(code));
  }
  // Taking the highest number as the largest table relies on numbers rising with the count of men.
  return tbMenOfTable(largest);
}

}  // namespace tb
