#pragma once
// Tables of the static evaluation: square-set and square-pair tables built
// once by init_bitmaps, and the constant score tables. Written before any
// search thread exists and read-only afterwards; every evaluation term reads
// them.

#include <cstdint>

#include "board/bitmap.h"

namespace evaltables {

// Built by init_bitmaps.
extern int kingDistance[64][64];
extern int oppositionCode[64][64];
extern Bitmap passedMaskW[64];
extern Bitmap passedMaskB[64];
extern Bitmap fileAheadW[64];
extern Bitmap fileAheadB[64];
extern Bitmap adjacentAheadW[64];
extern Bitmap adjacentAheadB[64];
extern Bitmap supportSpanW[64];
extern Bitmap supportSpanB[64];
extern Bitmap shieldRow1W[64];
extern Bitmap shieldRow1B[64];
extern Bitmap shieldRow2W[64];
extern Bitmap shieldRow2B[64];
extern Bitmap rankNeighbours[64];
extern Bitmap outsideSquarePawnToMove[64];
extern Bitmap outsideSquareKingToMove[64];
extern Bitmap kingArea[64];
// The squares within two king steps, where pieces count as reaching the king.
extern Bitmap kingReach[64];
extern Bitmap knightZone[64];
extern Bitmap stormZoneW[64];
extern Bitmap stormZoneB[64];
extern Bitmap filesLeftOf[8];
extern Bitmap filesRightOf[8];
extern Bitmap threeFiles[8];
extern Bitmap threeRanks[8];
extern int lowBitOfByte[256];
extern Bitmap rookFiles;
extern Bitmap queenSideFiles;
extern Bitmap kingSideFiles;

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
