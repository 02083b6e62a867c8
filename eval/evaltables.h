#pragma once
// Tables of the static evaluation: square-set and square-pair tables built
// once by init_bitmaps, and the constant score tables. Written before any
// search thread exists and read-only afterwards; every evaluation term reads
// them. Square sets are plain 64-bit words, bit n = square n (a8 = 0, h1 = 63).

#include <cstdint>

namespace evaltables {

using SquareSet = uint64_t;

// Built by init_bitmaps.
extern int kingDistance[64][64];
extern int oppositionCode[64][64];
extern SquareSet passedMaskW[64];
extern SquareSet passedMaskB[64];
extern SquareSet fileAheadW[64];
extern SquareSet fileAheadB[64];
extern SquareSet adjacentAheadW[64];
extern SquareSet adjacentAheadB[64];
extern SquareSet supportSpanW[64];
extern SquareSet supportSpanB[64];
extern SquareSet shieldRow1W[64];
extern SquareSet shieldRow1B[64];
extern SquareSet shieldRow2W[64];
extern SquareSet shieldRow2B[64];
extern SquareSet rankNeighbours[64];
extern SquareSet outsideSquarePawnToMove[64];
extern SquareSet outsideSquareKingToMove[64];
extern SquareSet kingArea[64];
extern SquareSet knightZone[64];
extern SquareSet stormZoneW[64];
extern SquareSet stormZoneB[64];
extern SquareSet filesLeftOf[8];
extern SquareSet filesRightOf[8];
extern SquareSet threeFiles[8];
extern SquareSet threeRanks[8];
extern int lowBitOfByte[256];
extern SquareSet rookFiles;
extern SquareSet queenSideFiles;
extern SquareSet kingSideFiles;

// Constant score tables. Tables by relative rank have entries 0 to 8.
extern const int passerBonus[9];
extern const int connectedPasserBonus[9];
extern const int isolatedPawnPenalty[9];
extern const int blockedPasserPenalty[9];
extern const int fullBlockerTypes[8];
extern const int castleStatusScore[6];
extern const int outsidePasserBonus[16];
extern const int kingSafetyScale[32];
extern const int stormPenalty[8];
extern const int pawnSquareMidgame[64];
extern const int kingActivityW[64];
extern const int kingActivityB[64];
extern const int knightSquare[64];
extern const int knightOutpost[64];
extern const int bishopSquare[64];
extern const int queenSquare[64];
extern const int knightMobility[9];
extern const int bishopMobility[14];
extern const int rookMobility[3];
extern const uint8_t fileGroups[8];
extern const int kbnMateTable[64];
extern const int centralTable[64];

// Clears and fills every table above that is not constant.
void init_bitmaps();

}  // namespace evaltables

// King distance of two squares.
inline int distance1(int a, int b) { return evaltables::kingDistance[a][b]; }
