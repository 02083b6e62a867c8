#pragma once
// The king-and-pawn-against-king bitbases: two 24,576-byte tables loaded once
// at start-up from "kpk-w.bit" (the pawn side to move) and "kpk-b.bit" (the
// bare king to move) in the program's directory, read-only afterwards and
// safe to probe from every search thread. Used by the draw rules, tryBitbase
// and the endgame terms.

#include <cstdint>
#include <string>

constexpr int kBitbaseBytes = 24576;

// One table: bit i of byte i / 8 is set when the pawn side wins.
using Bitbase = uint8_t[kBitbaseBytes];

extern Bitbase kpkPawnSideToMove;
extern Bitbase kpkBareKingToMove;

// Loads both files from the program's directory: 1 on success, 0 when either
// is missing or short.
int initBitbase();

// Loads both tables from the given files: 1 on success, 0 otherwise.
int loadBitbases(const std::string& pawnSideToMovePath, const std::string& bareKingToMovePath);

// 1 when the pawn side wins. A Black pawn side is looked up on the board
// mirrored top to bottom; squares the tables do not cover give 0.
int lookupBitbase(int pawnSideKing, int pawn, int otherKing, int pawnSide, int sideToMove);

// Bit index of a table.
int lookupBitbase(const Bitbase& table, int index);
