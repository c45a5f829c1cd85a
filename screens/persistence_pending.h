// Stand-ins for the save reader and the scene rebuild until they land.
#pragma once

#include <cstdint>

// Reads the save of the kind and slot into record; 0 missing, empty or
// unknown, 1 or 2 by its version.
int32_t LoadGameData(int32_t kind, int32_t slot, void* record);
// Applies the loaded record to the scenario.
void SetLoadGameData();
// Rebuilds the whole in-game picture from the scenario state.
void PlayScreenRebuild();
// Play sub-state 6 after the fade: loads the chosen save and rebuilds.
void PlayLoad();
