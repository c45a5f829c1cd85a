// The per-frame game-state dispatcher.
#pragma once

#include <cstdint>

extern int32_t NameEntryActive;  // 1 in the name-entry states
void GameMain();
// Applies the settings' volume levels to the sound slots.
void SetSoundVolume();
