#include "tablebases/tbprobe.h"

int tablebaseMen = 0;

int initTB(const char*, int) { return 0; }

int probe_tb(const Board&, int*, int) { return 0; }
