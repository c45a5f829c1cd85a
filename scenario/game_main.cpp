#include "scenario/game_main.h"

int32_t NameEntryActive = 0;

void GameMain() {}
void SetSoundVolume() {}
