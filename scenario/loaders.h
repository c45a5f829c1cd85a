// Finding sounds, voices, scripts and pictures in the compiled-in indexes.
#pragma once

#include <cstdint>

extern char CurrentBgmName[256];  // the music member now playing, or empty

int32_t LoadSe(int32_t slot, const char* name);
int32_t LoadBgm(const char* name);
int32_t LoadScript(const char* name);
