// The opening slideshow: numbered full-screen pictures, each standing two
// seconds and fading in over the one before, in a ring of four sprites.
#pragma once

#include <cstdint>

extern int32_t OpeningNextPicture;  // number of the next file to load

inline constexpr int32_t kOpeningStepMs = 2000;
inline constexpr int32_t kOpeningFadeFrames = 60;

void OpeningInit();  // state 80: the first four files into the ring
void OpeningMain();  // state 81, every frame: never leaves
