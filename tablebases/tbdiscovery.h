#pragma once
// Finding the table files at start-up: every directory of the list is searched
// for the plain or compressed files of all 440 tables, each file found is checked against
// its descriptor's size and registered (its path, the piece-count tree, the
// buckets of its table side). Run by initTB on the main thread.

#include <cstdint>
#include <string>
#include <vector>

namespace tb {

// The directories of a list separated by "," or ";"; an empty item stands
// for the working directory.
std::vector<std::string> tbDirectories(const std::string& list);

// The path of an extent file: the directory, "/", the table's name, for a
// split table "." and the extent's character, then ".nbw" (side 0) or ".nbb".
std::string tbExtentPath(const std::string& directory, int table, int side, int extent);

// Resets the registrations, builds the shared tables and registers the files
// of the directories, with decoder states for that many threads when a file
// is compressed; returns the men of the largest table found, 0 for none.
int IInitializeTb(const char* directories, int decoders);

// Whether that extent is registered, registering it when its file is in the
// directory.
bool FCheckExtentExistance(const std::string& directory, int table, int side, int extent);

// Returns when a file of n entries fits the descriptor, else ends the program
// with the "corrupted" message.
void VCheckSize(int table, int side, int extent, uint64_t n, const std::string& path);

// The text of that message, without its "*** ".
std::string tbCorruptedText(const std::string& path, uint64_t cap, uint64_t size, uint64_t n);

}  // namespace tb
