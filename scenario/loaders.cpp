#include "scenario/loaders.h"

char CurrentBgmName[256];

int32_t LoadSe(int32_t, const char*) { return -1; }
int32_t LoadBgm(const char*) { return -1; }
int32_t LoadScript(const char*) { return 0; }
