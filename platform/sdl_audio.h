// The SDL2 output under the mixer (platform internal).
#pragma once

#include <cstdint>

// Opens the default output at 44.1 kHz stereo 16-bit with blocks of
// blockFrames; SDL's audio thread then calls mix for every block it needs.
// 1 or 0.
int SdlAudioOpen(void (*mix)(int16_t* out, uint32_t frames), uint32_t blockFrames);
void SdlAudioClose();
