#pragma once
// The registered extent files of every table side: their paths, whether they
// are registered, and the files opened on first use. Discovery registers
// files; the probe asks whether a table side is registered; the block cache
// reads blocks through here. Each table side has one lock, held while its
// files are opened, read, closed or unregistered; the registered flags are
// atomic so that the probe can test them without it. A compressed extent
// keeps its decoder state from registration to the next start, and its
// blocks are decoded with a state of the decoder pool outside the side lock.

#include <cstdint>
#include <memory>
#include <string>

#include "tablebases/tbblocksource.h"
#include "tablebases/tbdecode.h"

namespace tb {

// Closes every file and forgets every registration (main thread, no search
// running).
void tbForgetRegistrations();

// Registers the file at path; compressed is its decoder state, or null for a
// plain file.
void tbRegisterExtent(int table, int side, int extent, const std::string& path,
                      std::unique_ptr<const comp_file> compressed = nullptr);
bool tbExtentRegistered(int table, int side, int extent);

// Whether any extent file of the table side is registered (side 0's for a
// symmetric table).
bool FRegisteredFun(int table, int side);

// Reads a block of a table side's file (the side that holds the entries),
// opening the extent on first use. A file that cannot be opened or read is
// unregistered; running out of descriptors only fails this read.
TbBlockRead tbReadBlock(int table, int side, uint32_t block, uint8_t* dest);

// Makes decoder states until there are count, one for each thread that can
// decode at once; 0 or the decoder's code.
int tbFillDecoders(int count);
int tbDecoderCount();

// Closes every open table file; they are opened again when next read.
void VTbCloseFiles();

// Table files open at once stay below this; reaching it closes them all.
void tbSetOpenFileLimit(int limit);
// A limit well under the process's descriptor limit.
int tbDefaultOpenFileLimit();
int tbOpenFileCount();

}  // namespace tb
