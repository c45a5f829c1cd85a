// The maker's logo and the title screen.
#pragma once

#include <array>
#include <cstdint>

extern int32_t LogoFadingOut;       // 1 once the fade to white has started
extern int32_t TitleSelection;      // -1 none, 0 start, 1 load, 2 configuration, 3 extras, 4 quit
extern int32_t TitlePrevSelection;  // last frame's selection under the mouse
extern int32_t TitleKeyboardMode;   // 1 while the arrow keys drive the selection
extern int32_t TitleMouseX, TitleMouseY;  // cursor remembered under keyboard control
extern int32_t TitleCallPending;          // 1 until the title's call has played

// The narrator 1 to 5 of the settings; a stored value outside that is 1.
int32_t NarratorIndex();

void LogoInit();   // state 1
void LogoMain();   // state 2, every frame
void TitleInit();  // state 10
void TitleMain();  // state 11, every frame
