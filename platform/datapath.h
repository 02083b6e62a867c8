#pragma once
// Paths of the data files that live beside the engine (option file, log, book,
// bitbases, tablebase folder). The program's directory is the directory of the
// running executable, so the engine finds its files from any working
// directory and when started through PATH.

#include <string>

namespace platform {

// The directory of the running executable, with a trailing '/'; empty when it
// cannot be found (then data files are looked up in the working directory).
const std::string& programDirectory();

// fileName inside the program's directory.
std::string programDataPath(const std::string& fileName);

}  // namespace platform
