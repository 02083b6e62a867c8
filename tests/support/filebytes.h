#pragma once
// Whole files as bytes, for the tests that damage, compare or rewrite the
// files the engine reads and writes (book, position file, tablebases).

#include <cstdint>
#include <string>
#include <vector>

namespace testfiles {

// The bytes of a whole file (none when it cannot be read), and a file
// written anew with the bytes; false on failure.
std::vector<uint8_t> readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testfiles
