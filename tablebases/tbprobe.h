#pragma once
// The endgame tablebases as the search and the front end see them: initTB
// starts them once at the delayed start, probe_tb gives the exact score of a
// position from every search thread at once.

class Board;

// Largest number of men of the tablebases found by initTB; 0 when none.
extern int tablebaseMen;

// Registers the tablebases of the directories (separated by "," or ";") with a
// block cache of cacheKb units of 1024 bytes and, for compressed files, a
// decoder state for each of up to searchThreads threads probing at once (more
// wait for one); returns the largest number of men found, 0 when there are none.
int initTB(const char* paths, int cacheKb, int searchThreads = 1);

// 1 with the score for the side to move (mates counted from the root, so they
// include ply) when a tablebase covers the position, else 0 with score unset.
int probe_tb(const Board& board, int* score, int ply);
