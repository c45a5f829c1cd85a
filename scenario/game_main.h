// The per-frame game-state dispatcher.
#pragma once

#include <cstdint>

extern int32_t NameEntryActive;  // 1 in the name-entry states
void GameMain();
