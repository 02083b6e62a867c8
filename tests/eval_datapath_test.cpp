// Data-file paths come from the directory of the running executable.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/datapath.h"

namespace {

// Compares the reported program directory with the build's tests folder, then checks that data
// file names are appended to it; canonical paths keep links from mattering.
TEST(DataPath, ProgramDirectoryIsTheExecutablesDirectory) {
  std::filesystem::path expected =
      std::filesystem::canonical(std::filesystem::path(TOVREL_BUILD_DIR) / "tests");
  const std::string& directory = platform::programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  EXPECT_EQ(std::filesystem::canonical(directory), expected);
}

TEST(DataPath, FileNamesGoInsideTheProgramDirectory) {
  EXPECT_EQ(platform::programDataPath("kpk-w.bit"), platform::programDirectory() + "kpk-w.bit");
  // The joined path must keep all 400 characters, with nothing cut off.
  std::string longName(400, 'x');
  EXPECT_EQ(platform::programDataPath(longName), platform::programDirectory() + longName);
}

}  // namespace
