// The volume page: its set-up, its sliders on the sound slots, the voice
// switches, and the page as drawn.
#include "screens/config.h"

#include <gtest/gtest.h>

#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "tests/support/config_fixture.h"
#include "tests/support/video_setup.h"

namespace {

// Checks the volume page at three levels: the sprites after set-up, the values that reach
// SoundSlots and ScenarioState while the page is used, and the pixels of a drawn frame. A held
// slider writes both its setting and its sound slots in the same frame, unlike the text speed, and
// release moves the handle onto its step. A click on a voice switch changes the setting, the
// running scenario and the switch's faces together.
TEST_F(ConfigTest, TheVolumePageOpensWithTheDefaults) {
    Open();
    EXPECT_EQ(GameState, StateConfig);
    EXPECT_EQ(ConfigPage, ConfigVolume);
    EXPECT_DOUBLE_EQ(Sprites[7].x, 576);
    EXPECT_DOUBLE_EQ(Sprites[8].x, 576);
    EXPECT_DOUBLE_EQ(Sprites[9].x, 672);
    EXPECT_DOUBLE_EQ(Sprites[9].y, 174);
    EXPECT_DOUBLE_EQ(Sprites[7].angle, 90);
    // Character j has four sprites: 21 + j and 29 + j show On or Off as chosen, 37 + j and 45 + j
    // are the hover faces. With the defaults just the first of them is visible.
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(Sprites[21 + j].visible, 1) << j;
        EXPECT_EQ(Sprites[29 + j].visible, 0) << j;
        EXPECT_EQ(Sprites[37 + j].visible, 0) << j;
        EXPECT_DOUBLE_EQ(Sprites[21 + j].y, 252 + 37 * j);
    }
    EXPECT_EQ(Sprites[56].visible, 1);
    EXPECT_EQ(Sprites[57].visible, 0);
    // The switches' faces have rectangles of their own.
    EXPECT_EQ(Cells[Sprites[21].cell].used, 1);
    EXPECT_EQ(Cells[Sprites[45].cell].width, 58);
    // Keyboard mode from the last visit puts the focus on the rows.
    EXPECT_EQ(ConfigFocusTabs, 0);
    EXPECT_EQ(Sprites[59].visible, 1);
    EXPECT_DOUBLE_EQ(Sprites[59].y, 59);
}

TEST_F(ConfigTest, DraggingAVolumeHandleChangesTheSlotEveryFrame) {
    Open();
    Point(576, 74);
    Point(576, 74, true);
    EXPECT_EQ(SoundSlots[SlotBgm].volume, -1500);
    Point(610, 74, true);  // step 4
    EXPECT_EQ(SettingsBlock.bgmVolume, 4u);
    // Levels 1, 3, 4 and 6 give (level - 6) * 500, so 4 is -1000. Level 0 breaks the line: it is
    // -4000, not -3000.
    EXPECT_EQ(SoundSlots[SlotBgm].volume, -1000);
    EXPECT_DOUBLE_EQ(Sprites[7].x, 610);
    EXPECT_EQ(Sprites[7].cell, 241);
    // Below the scale the handle stops at 480 with level 0.
    Point(473, 74, true);
    EXPECT_EQ(SoundSlots[SlotBgm].volume, -4000);
    EXPECT_DOUBLE_EQ(Sprites[7].x, 480);
    // The held row stays the row of the press.
    Point(679, 130, true);
    EXPECT_EQ(SoundSlots[SlotBgm].volume, 0);
    EXPECT_EQ(SettingsBlock.seVolume, 3u);
    Point(679, 130, false);
    // Release drops the free position 679 onto its step: (679 - 464) / 32 = 6, and 480 + 32 * 6 =
    // 672. The cell goes back from the held face 241 to 135.
    EXPECT_DOUBLE_EQ(Sprites[7].x, 672);
    EXPECT_EQ(Sprites[7].cell, 135);
    EXPECT_EQ(SettingsBlock.bgmVolume, 6u);
    // The effects slider reaches every effect slot.
    Point(500, 124);
    Point(500, 124, true);
    for (int slot : {1, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(SoundSlots[slot].volume, -2500) << slot;
    // The voice slot still holds 1, which none of the levels above produces, so the effects slider
    // has not written it.
    EXPECT_EQ(SoundSlots[SlotVoice].volume, 1);
}

TEST_F(ConfigTest, AVoiceSwitchTakesEffectInTheRunningGame) {
    Open();
    Point(650, 252 + 37 * 2 + 10);  // character 2, off
    // The switches follow the three sliders in the row count, so character 2 is row 3 + 2 = 5.
    EXPECT_EQ(ConfigSelection, 5);
    EXPECT_EQ(Sprites[45 + 2].visible, 1);
    MouseState.pressed[0] = 1;
    Point(650, 252 + 37 * 2 + 10);
    EXPECT_EQ(SettingsBlock.charaVoiceOn[2], 0u);
    EXPECT_EQ(ScenarioState.voiceOn[2], 0);
    EXPECT_EQ(Sprites[29 + 2].visible, 1);
    EXPECT_EQ(Sprites[21 + 2].visible, 0);
    EXPECT_EQ(PopupHelpState.request, 0);
}

TEST_F(ConfigTest, AFrameWithTheDefaultsShowsTheHandlesAndTheEightOnSwitches) {
    constexpr uint32_t kGrey = 0xFF404040u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    FillSlot(0, 1024, 1024, [](int, int) { return kGrey; });
    auto in = [](int x, int y, int x0, int y0, int w, int h) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; };
    FillSlot(1, 1024, 1024, [&](int x, int y) -> uint32_t {
        if (in(x, y, 328, 64, 32, 44)) return kRed;  // the handle, normal and active
        if (in(x, y, 182, 160, 45, 32)) return kGreen;
        if (in(x, y, 286, 160, 58, 32)) return kBlue;
        // The rest of the sheet is transparent, so other sprites cut from it leave the grey
        // background as it was.
        return 0;
    });
    ConfigInit();
    // The fade-in and the cursor sprite would both change the pixels read below, so they are
    // removed before the frame is built.
    FadeReset();
    ClearSprite(kCursorSprite);
    ConfigMain();
    DrawAllSprites();
    VideoRenderBuilt();
    for (int x : {576, 672}) ASSERT_EQ(BackPixel(x, x == 576 ? 74 : 174) & 0xFFFFFF, 0xFF0000u) << x;
    // Turned a quarter: 22 wide and 32 high about the pivot.
    for (int y : {74, 124}) {
        EXPECT_EQ(BackPixel(576, y + 13) & 0xFFFFFF, 0xFF0000u) << y;
        EXPECT_EQ(BackPixel(576 + 9, y) & 0xFFFFFF, 0xFF0000u) << y;
        EXPECT_EQ(BackPixel(576 + 13, y) & 0xFFFFFF, 0x404040u) << y;
    }
    EXPECT_EQ(BackPixel(672, 174 + 13) & 0xFFFFFF, 0xFF0000u);
    for (int j = 0; j < 8; ++j) {
        // 16 is half the switch's height of 32, and 20 lies inside both faces' widths; grey at 630
        // + 20 shows that the Off face is hidden.
        int y = 252 + 37 * j + 16;
        EXPECT_EQ(BackPixel(552 + 20, y) & 0xFFFFFF, 0x00FF00u) << j;
        EXPECT_EQ(BackPixel(630 + 20, y) & 0xFFFFFF, 0x404040u) << j;
    }
    (void)kBlue;
}

}  // namespace
