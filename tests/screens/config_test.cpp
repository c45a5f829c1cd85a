// The configuration screen: its sliders, options, focus, keyboard editing,
// the screen mode and what leaving writes.
#include "screens/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/device.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/save_data.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_setup.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        SetDefaultSettings();
        ResetPopupHelp();
        SetSprite(kCursorSprite, 0x13, 0, 0, 0, 0, kCursorCell);
        ConfigKeyboardMode = 1;
        ConfigFocusTabs = 1;
        ConfigSelection = ConfigSelectionPrev = 0;
        ConfigMouseX = ConfigMouseY = 0;
        ReturnState = StateTitleInit;
        GameState = StateConfigInit;
        for (int s = 0; s < kSoundSlotCount; ++s) SoundSlots[s].volume = 1;
    }
    void TearDown() override { GameTearDown(); }
    void Open() {
        ConfigInit();
        FadeState.busy = 0;
        Frame();
    }
    // One frame: the pressed keys and buttons hold for it only.
    void Frame() {
        ConfigMain();
        std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
        std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
        std::memcpy(MouseState.prevDown, MouseState.down, sizeof MouseState.down);
    }
    // A key in keyboard mode: the pointer stands where the screen last put it.
    void Key(uint8_t key) {
        if (ConfigKeyboardMode == 1) {
            MouseState.x = ConfigMouseX;
            MouseState.y = ConfigMouseY;
        }
        KeyboardState.pressed[key] = 1;
        Frame();
    }
    // The pointer at (x, y) in mouse mode.
    void Point(int32_t x, int32_t y, bool down = false) {
        ConfigKeyboardMode = 0;
        MouseState.x = x;
        MouseState.y = y;
        MouseState.down[0] = down ? 1 : 0;
        Frame();
    }
    void ToEnvironmentPage() {
        Point(100, 200);
        MouseState.pressed[0] = 1;
        Point(100, 200);
        Point(100, 200);  // the page's set-up runs in the next frame
        ASSERT_EQ(ConfigPage, ConfigEnv);
    }
};

TEST_F(ConfigTest, SliderStepsClampAtBothEnds) {
    struct Case {
        int32_t x, env, volume;
    } cases[] = {{0, 0, 0},     {337, 0, 0},  {338, 0, 0},   {369, 0, 0},   {370, 1, 0}, {473, 4, 0},
                 {495, 4, 0},   {496, 4, 1},  {679, 10, 6},  {689, 10, 6},  {690, 10, 6}, {5000, 10, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(EnvSliderStep(c.x), c.env) << c.x;
        EXPECT_EQ(VolumeSliderStep(c.x), c.volume) << c.x;
    }
}

TEST_F(ConfigTest, TheVolumePageOpensWithTheDefaults) {
    Open();
    EXPECT_EQ(GameState, StateConfig);
    EXPECT_EQ(ConfigPage, ConfigVolume);
    EXPECT_DOUBLE_EQ(Sprites[7].x, 576);
    EXPECT_DOUBLE_EQ(Sprites[8].x, 576);
    EXPECT_DOUBLE_EQ(Sprites[9].x, 672);
    EXPECT_DOUBLE_EQ(Sprites[9].y, 174);
    EXPECT_DOUBLE_EQ(Sprites[7].angle, 90);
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

TEST_F(ConfigTest, OutOfRangeLevelsFromTheFileStayOnTheScale) {
    SettingsBlock.bgmVolume = 40;
    SettingsBlock.textSpeed = 0xFFFFFFFFu;
    Open();
    EXPECT_DOUBLE_EQ(Sprites[7].x, 672);
    ToEnvironmentPage();
    EXPECT_DOUBLE_EQ(Sprites[42].x, 674);
    // The balloon row keeps its table entry across a volume page set-up.
    EXPECT_EQ(PopupHelpTable[0].placement, -1);
    EXPECT_EQ(PopupHelpTable[0].voice, -1);
}

TEST_F(ConfigTest, DraggingAVolumeHandleChangesTheSlotEveryFrame) {
    Open();
    Point(576, 74);
    Point(576, 74, true);
    EXPECT_EQ(SoundSlots[SlotBgm].volume, -1500);
    Point(610, 74, true);  // step 4
    EXPECT_EQ(SettingsBlock.bgmVolume, 4u);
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
    EXPECT_DOUBLE_EQ(Sprites[7].x, 672);
    EXPECT_EQ(Sprites[7].cell, 135);
    EXPECT_EQ(SettingsBlock.bgmVolume, 6u);
    // The effects slider reaches every effect slot.
    Point(500, 124);
    Point(500, 124, true);
    for (int slot : {1, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(SoundSlots[slot].volume, -2500) << slot;
    EXPECT_EQ(SoundSlots[SlotVoice].volume, 1);
}

TEST_F(ConfigTest, DraggingTheTextSpeedSetsItOnlyAtTheEndsAndOnRelease) {
    Open();
    ToEnvironmentPage();
    Point(500, 156);
    Point(500, 156, true);
    Point(600, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 5u);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 600);
    Point(350, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 0u);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 354);
    Point(676, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 10u);
    Point(450, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 10u);
    Point(450, 156, false);  // step (450 - 338) / 32 = 3
    EXPECT_EQ(SettingsBlock.textSpeed, 3u);
    EXPECT_EQ(ConfigWork.textSpeed, 3);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 354 + 96);
    EXPECT_EQ(Sprites[42].cell, 135);
}

TEST_F(ConfigTest, AKeyboardChangeIsLostWhenTheSelectionMovesOn) {
    Open();
    ToEnvironmentPage();
    ConfigKeyboardMode = 1;
    MouseState.x = ConfigMouseX;
    MouseState.y = ConfigMouseY;
    ConfigFocusTabs = 0;
    ConfigSelection = 0;
    Key(DIK_RIGHT);
    Key(DIK_RIGHT);
    EXPECT_EQ(ConfigWork.textSpeed, 7);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 354 + 32 * 7);
    EXPECT_EQ(SettingsBlock.textSpeed, 5u);
    Key(DIK_DOWN);
    Key(DIK_UP);
    EXPECT_EQ(ConfigWork.textSpeed, 5);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 354 + 32 * 5);
    Key(DIK_LEFT);
    Key(DIK_RETURN);
    EXPECT_EQ(SettingsBlock.textSpeed, 4u);
    // An option row: Right toggles, the hover face shows the change.
    Key(DIK_DOWN);
    Key(DIK_DOWN);
    ASSERT_EQ(ConfigSelection, 2);
    Key(DIK_RIGHT);
    EXPECT_EQ(Sprites[15].visible, 1);
    Key(DIK_DOWN);
    EXPECT_EQ(Sprites[15].visible, 0);
    EXPECT_EQ(SettingsBlock.skipKind, 0u);
    // The cursor went onto the hovered option of the screen-mode row.
    EXPECT_EQ(ConfigMouseX, 491 + 48);
    EXPECT_EQ(ConfigMouseY, 396 + 16 + CaptionButtonHeight);
}

// Right on a slider already at its top, and Left at its bottom, leave the
// value and the handle where they are, on both pages.
TEST_F(ConfigTest, AKeyPastASlidersEndKeepsItsValueAndHandle) {
    struct Case {
        bool env;
        uint32_t value;
        uint8_t key;
        double x;  // the handle's place
    } cases[] = {{false, 6, DIK_RIGHT, 480 + 32 * 6}, {false, 0, DIK_LEFT, 480},
                 {true, 10, DIK_RIGHT, 354 + 32 * 10}, {true, 0, DIK_LEFT, 354}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.env ? "text speed " : "music ") << c.value);
        SetDefaultSettings();
        ConfigPage = 0;
        (c.env ? SettingsBlock.textSpeed : SettingsBlock.bgmVolume) = c.value;
        Open();
        if (c.env) ToEnvironmentPage();
        const int32_t sprite = c.env ? 42 : 7;  // the text speed's or the music's handle
        ConfigKeyboardMode = 1;
        ConfigFocusTabs = 0;
        ConfigSelection = 0;
        Key(c.key);
        Key(c.key);
        EXPECT_EQ(c.env ? ConfigWork.textSpeed : ConfigWork.bgmVolume, static_cast<int32_t>(c.value));
        EXPECT_DOUBLE_EQ(Sprites[sprite].x, c.x);
        Key(DIK_RETURN);
        EXPECT_EQ(c.env ? SettingsBlock.textSpeed : SettingsBlock.bgmVolume, c.value);
        EXPECT_DOUBLE_EQ(Sprites[sprite].x, c.x);
    }
}

TEST_F(ConfigTest, TheScreenModeFollowsTheModeInForce) {
    SettingsBlock.screenMode = 2;  // disagrees with the framed start
    ASSERT_EQ(Windowed, 1);
    Open();
    ToEnvironmentPage();
    Point(520, 410);  // window
    MouseState.pressed[0] = 1;
    Point(520, 410);
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(SettingsBlock.screenMode, 1u);
    EXPECT_EQ(Sprites[16].visible, 1);
    EXPECT_EQ(Sprites[18].visible, 0);

    Point(650, 410);  // full screen
    MouseState.pressed[0] = 1;
    Point(650, 410);
    EXPECT_EQ(Windowed, 0);
    EXPECT_EQ(SettingsBlock.screenMode, 0u);
    EXPECT_EQ(Sprites[18].visible, 1);
    EXPECT_EQ(Sprites[16].visible, 0);
    // Full screen again changes nothing.
    MouseState.pressed[0] = 1;
    Point(650, 410);
    EXPECT_EQ(Windowed, 0);
    ChangeScreenMode();
}

TEST_F(ConfigTest, CrossingIntoTheTabsFromTheLastRowSelectsTheBackTab) {
    Open();
    Point(570, 530);
    ASSERT_EQ(ConfigSelection, 10);
    ConfigKeyboardMode = 0;
    MouseState.x = 100;
    MouseState.y = 530;
    Key(DIK_UP);
    EXPECT_EQ(ConfigFocusTabs, 1);
    EXPECT_EQ(ConfigSelection, 2);
    EXPECT_EQ(Sprites[55].visible, 1);
    EXPECT_EQ(PopupHelpState.index, 12);
    EXPECT_EQ(Sprites[62].cell, 234);
    // From the flowers Down starts at the first tab.
    Point(50, 400);
    ASSERT_EQ(ConfigSelection, 3);
    Key(DIK_DOWN);
    EXPECT_EQ(ConfigSelection, 0);
}

TEST_F(ConfigTest, TabsSwitchPagesAndBackLeavesWritingTheSettings) {
    ScratchDir dir;
    ASSERT_EQ(mkdir("SAVE", 0755), 0);
    Open();
    ToEnvironmentPage();
    Point(100, 140);
    EXPECT_EQ(Sprites[53].visible, 1);
    MouseState.pressed[0] = 1;
    Point(100, 140);
    Point(100, 140);
    EXPECT_EQ(ConfigPage, ConfigVolume);
    Point(640, 180);
    Point(640, 180, true);
    Point(640, 180, false);
    SettingsBlock.textSpeed = 9;
    MouseState.pressed[0] = 1;
    Point(100, 260);
    EXPECT_EQ(GameState, StateTitleInit);
    EXPECT_EQ(FadeState.busy, 1);
    std::string file = ReadBytes("SAVE/sys.dat");
    ASSERT_GE(file.size(), 0x15Cu);
    uint32_t v[5];
    std::memcpy(v, file.data() + 0x148, sizeof v);
    EXPECT_EQ(v[0], 9u);
    EXPECT_EQ(v[1], 5u);
    EXPECT_EQ(v[2], 3u);
    EXPECT_EQ(v[3], 3u);
    EXPECT_EQ(v[4], 5u);  // (640 - 464) / 32
}

TEST_F(ConfigTest, ARightClickLeavesAtOnceEvenWhileFadingIn) {
    ScratchDir dir;
    ASSERT_EQ(mkdir("SAVE", 0755), 0);
    ReturnState = StatePlay;
    ConfigInit();
    ASSERT_EQ(FadeState.busy, 1);
    SoundSlots[SlotSeDecide].state = kSoundStopped;
    MouseState.pressed[1] = 1;
    Frame();
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(RebuildOnResume, 1);
    EXPECT_EQ(PlaySubState, 0);
    EXPECT_EQ(ReadBytes("SAVE/sys.dat").size(), sizeof(SettingsBlockRecord));
}

TEST_F(ConfigTest, TheCursorSoundPlaysOnlyWhenTheSelectionMovesToAnotherItem) {
    std::vector<uint8_t> wav = MakeWavImage(1, 22050, 16, ConstantPcm16(22050, 1, 100));
    ASSERT_EQ(LoadWaveFile(SlotSeCursor, "cursor", wav.data(), static_cast<uint32_t>(wav.size())), 1);
    Open();
    struct Step {
        int32_t x, y;
        bool sound;
    } steps[] = {
        {100, 140, true},  {110, 150, false}, {100, 200, true}, {100, 300, false},  // between tabs: nothing
        {100, 260, true},  {50, 400, true},   {50, 410, false},
        // The rows compare with the last row selected, row 0 since the set-up.
        {576, 74, false},  {600, 80, false},  {576, 124, true}, {700, 124, false}, {576, 124, true},
    };
    for (const Step& s : steps) {
        StopSoundSlot(SlotSeCursor);
        Point(s.x, s.y);
        EXPECT_EQ(IsSoundPlaying(SlotSeCursor), s.sound ? 1 : 0) << s.x << "," << s.y;
    }
}

TEST_F(ConfigTest, AVoiceSwitchTakesEffectInTheRunningGame) {
    Open();
    Point(650, 252 + 37 * 2 + 10);  // character 2, off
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

}  // namespace

namespace {

// The volume page drawn by the headless device over a sheet whose handle
// faces are red and whose "on" and "off" faces are green and blue.
TEST_F(ConfigTest, AFrameWithTheDefaultsShowsTheHandlesAndTheEightOnSwitches) {
    constexpr uint32_t kGrey = 0xFF404040u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    FillSlot(0, 1024, 1024, [](int, int) { return kGrey; });
    auto in = [](int x, int y, int x0, int y0, int w, int h) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; };
    FillSlot(1, 1024, 1024, [&](int x, int y) -> uint32_t {
        if (in(x, y, 328, 64, 32, 44)) return kRed;  // the handle, normal and active
        if (in(x, y, 182, 160, 45, 32)) return kGreen;
        if (in(x, y, 286, 160, 58, 32)) return kBlue;
        return 0;
    });
    ConfigInit();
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
        int y = 252 + 37 * j + 16;
        EXPECT_EQ(BackPixel(552 + 20, y) & 0xFFFFFF, 0x00FF00u) << j;
        EXPECT_EQ(BackPixel(630 + 20, y) & 0xFFFFFF, 0x404040u) << j;
    }
    (void)kBlue;
}

}  // namespace
