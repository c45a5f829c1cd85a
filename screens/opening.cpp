#include "screens/opening.h"

#include <cstdio>

#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/picture_loader.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/screen_helpers.h"

int32_t OpeningNextPicture = 0;
static int32_t OpeningCurrent = 0;  // ring position shown: 0-3, 4 the black step
static uint32_t OpeningStartTime = 0, OpeningNowTime = 0;
static int32_t OpeningReloadPending = 0;   // the slot under the current picture is due
static int32_t OpeningRestartPending = 0;  // the step timer restarts once the fade-in ends

namespace {

constexpr int32_t kRing = 4;

// A missing file leaves the slot with the picture it held.
void LoadNumbered(int32_t slot, int32_t number) {
    char path[64];
    std::snprintf(path, sizeof path, "PICTURE/OPENING/%d.bmp", number);
    LoadBmpFile(slot, path);
}

}  // namespace

void OpeningInit() {
    ClearScreenCells();
    ClearScreenSprites();
    for (int32_t i = 0; i < kRing; ++i) {
        LoadNumbered(i, OpeningNextPicture + 1);
        ++OpeningNextPicture;
    }
    // From a counter of 0 the loop loads files 1 to 4 and leaves 4; this makes it 5, the number
    // OpeningMain loads next.
    ++OpeningNextPicture;
    // Sprite s shows slot 3 - s, so the first file lies on top.
    for (int32_t i = 0; i < kRing; ++i) SetCell(kRing - 1 - i, i, 0, 0, 800, 600);
    for (int32_t s = 0; s < kRing; ++s) {
        SetSprite(s, 0x13, 0, 0, 0, 0, s);
        Sprites[s].visible = 0;
    }
    Sprites[0].visible = 1;
    OpeningStartTime = TimeGetTime();
    OpeningCurrent = 0;
    OpeningReloadPending = 0;
    OpeningRestartPending = 0;
    GameState = StateOpening;
}

void OpeningMain() {
    int32_t c = OpeningCurrent;
    if (Sprites[c].alphaFadeActive) return;
    if (OpeningRestartPending == 1) {
        OpeningRestartPending = 0;
        OpeningStartTime = TimeGetTime();
        if (c != 0) Sprites[c - 1].visible = 0;
    }
    OpeningNowTime = TimeGetTime();
    if (OpeningNowTime - OpeningStartTime <= static_cast<uint32_t>(kOpeningStepMs)) return;
    if (c != 0 && OpeningReloadPending == 1) {
        // Sprite c - 1 shows slot 4 - c and has been hidden since the last fade ended: at c = 1
        // that is slot 3, the picture of sprite 0.
        LoadNumbered(kRing - c, OpeningNextPicture);
        ++OpeningNextPicture;
        OpeningReloadPending = 0;
    }
    ++c;
    if (c > kRing) {
        StartAlphaFadeOut(kOpeningFadeFrames, kRing - 1);
        c = 0;
    }
    OpeningCurrent = c;
    Sprites[c].visible = 1;
    Sprites[c].alpha = 0;
    StartAlphaFadeIn(kOpeningFadeFrames, c);
    OpeningReloadPending = 1;
    OpeningRestartPending = 1;
}
