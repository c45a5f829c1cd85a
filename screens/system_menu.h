// The in-game system menu: save, load, configuration, resume, title, quit.
#pragma once

#include <cstdint>

void SystemMenuInit();  // play sub-state 4
void SystemMenuMain();  // play sub-state 5, every frame
