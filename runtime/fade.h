// The screen fade and the alpha fades of sprites and text layers.
#pragma once

#include <cstdint>

#include "platform/device.h"

struct FadeStateRecord {
    int32_t visible;
    double currentA, currentR, currentG, currentB;
    double targetA, targetR, targetG, targetB;
    double startA, startR, startG, startB;
    int32_t busy;
    int32_t wipe;      // 0 whole screen; 1 up from the bottom, 2 down, 3 leftward, 4 rightward
    int32_t gradient;  // 0 none; 1 bottom, 2 top, 3 right, 4 left edge drawn stronger
    int32_t count;
    int32_t frames;
    int32_t drawSlot;
};

extern FadeStateRecord FadeState;
// 32 x 32 opaque white: the fade quad and rectangle sprites draw with it.
extern TextureHandle FadeTexture;

void FadeInit();
// Releases FadeTexture (device release and shutdown).
void FadeRelease();
void FadeReset();
void SetFadeColor(double alpha, double red, double green, double blue);
void StartFade(int32_t frames, int32_t gradient, int32_t wipe, double alpha, double red, double green, double blue);
void FadeUpdate();
void FadeOutBlack(int32_t frames, int32_t gradient, int32_t wipe);
void FadeInBlack(int32_t frames, int32_t gradient, int32_t wipe);
void FadeOutWhite(int32_t frames, int32_t gradient, int32_t wipe);
void FadeInWhite(int32_t frames, int32_t gradient, int32_t wipe);
// Alpha fades: index 0-1041 a sprite, 1042-1057 text layer index - 1042.
void StartAlphaFadeIn(int32_t frames, int32_t index);
void StartAlphaFadeOut(int32_t frames, int32_t index);
