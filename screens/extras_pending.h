// Stand-ins for the title screen's selection until it lands.
#pragma once

#include <cstdint>

extern int32_t TitleSelection;     // -1 none, 0 start ... 3 extras, 4 quit
extern int32_t TitleKeyboardMode;  // 1 while the keys drive the title
