/*
 * Builds candidate names by string edits alone, without touching the disk. For an unsplit
 * "kqk.nbw" they are "kqk.nbw.emd", "kqk_nbw.emd", "kqk_nbw_emd" and, up to table 145,
 * "kqknbw.emd".
 */
#include "tablebases/tbcompressednames.h"

namespace {

constexpr int kLastShortNameTable = 145;
constexpr size_t kSideSuffix = 4;  // ".nbw" or ".nbb"

}  // namespace

std::vector<std::string> tbCompressedNames(const std::string& plainPath, bool split,
                                           int tableNumber) {
  std::vector<std::string> names = {plainPath + ".emd"};
  // A path too short for the suffix gets only the first name.
  if (split || plainPath.size() < kSideSuffix) return names;
  std::string stem = plainPath.substr(0, plainPath.size() - kSideSuffix);
  std::string letters = plainPath.substr(plainPath.size() - kSideSuffix + 1);
  names.push_back(stem + "_" + letters + ".emd");
  names.push_back(stem + "_" + letters + "_emd");
  if (tableNumber <= kLastShortNameTable) names.push_back(stem + letters + ".emd");
  return names;
}
