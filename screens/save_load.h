// The save and load lists.
#pragma once

void SaveLoadInit();  // set-up: hands over to the per-frame state
void SaveLoadMain();  // once a frame while the screen runs
