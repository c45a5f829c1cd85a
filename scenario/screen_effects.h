// The colour codes, gradient edges and lengths of the scene fades and flashes.
#pragma once

#include <cstdint>

// A three-bit colour code (4 red, 2 green, 1 blue; 0 black, 7 white) as
// 0 or 255 per channel.  A fade type is its code + 1.
void ColorOfCode(int32_t code, int32_t* red, int32_t* green, int32_t* blue);
// The gradient edge an effect keyword gives a scene fade (0 none).
int32_t FadeGradient(int32_t keyword);
// A scene fade's frames: 1 ms is one frame; a fade-in counts at most 60 a second.
int32_t SceneFadeFrames(int32_t ms, bool fadeIn);
