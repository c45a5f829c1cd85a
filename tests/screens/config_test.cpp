// The configuration screen: its tabs, the row code both pages share (the
// slider steps, focus, keyboard editing), its sounds and what leaving writes.
#include "screens/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "scenario/window_focus.h"
#include "screens/play.h"
#include "tests/support/config_fixture.h"
#include "tests/support/headless_env.h"
#include "tests/support/sound_fixtures.h"

namespace {

// Runs the configuration screen through whole frames, with the mouse placed by Point and the keys
// sent by Key. A change made by keyboard lives in ConfigWork and in the handle's place until
// Return copies it to SettingsBlock; leaving the screen then writes that block to SAVE/sys.dat.
// ConfigFocusTabs tells whether ConfigSelection counts tabs or rows, so the tests set or check the
// two together. The globals outlive a visit, which is why some tests put page, focus and selection
// in place by hand.
TEST_F(ConfigTest, SliderStepsClampAtBothEnds) {
    // Both scales have 32 pixels a step; the environment's starts at 338 and ends at step 10, the
    // volume's starts at 464 and ends at step 6. At 496 that is 158 / 32 = 4 and 32 / 32 = 1,
    // while 495 still gives the volume 31 / 32 = 0.
    struct Case {
        int32_t x, env, volume;
    } cases[] = {{0, 0, 0},     {337, 0, 0},  {338, 0, 0},   {369, 0, 0},   {370, 1, 0}, {473, 4, 0},
                 {495, 4, 0},   {496, 4, 1},  {679, 10, 6},  {689, 10, 6},  {690, 10, 6}, {5000, 10, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(EnvSliderStep(c.x), c.env) << c.x;
        EXPECT_EQ(VolumeSliderStep(c.x), c.volume) << c.x;
    }
}

TEST_F(ConfigTest, OutOfRangeLevelsFromTheFileStayOnTheScale) {
    SettingsBlock.bgmVolume = 40;
    // Read as signed this would be -1 and put the handle at the low end; the expected 674 = 354 +
    // 32 * 10 is the high end, so the clamp has to work on the unsigned value.
    SettingsBlock.textSpeed = 0xFFFFFFFFu;
    Open();
    EXPECT_DOUBLE_EQ(Sprites[7].x, 672);
    ToEnvironmentPage();
    EXPECT_DOUBLE_EQ(Sprites[42].x, 674);
    // The balloon row keeps its table entry across a volume page set-up.
    EXPECT_EQ(PopupHelpTable[0].placement, -1);
    EXPECT_EQ(PopupHelpTable[0].voice, -1);
}

TEST_F(ConfigTest, AKeyboardChangeIsLostWhenTheSelectionMovesOn) {
    Open();
    ToEnvironmentPage();
    ConfigKeyboardMode = 1;
    // The mouse rests on the remembered point, so the first key's frame sees no mouse movement
    // that could take control from the keyboard.
    MouseState.x = ConfigMouseX;
    MouseState.y = ConfigMouseY;
    ConfigFocusTabs = 0;
    ConfigSelection = 0;
    Key(DIK_RIGHT);
    Key(DIK_RIGHT);
    EXPECT_EQ(ConfigWork.textSpeed, 7);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 354 + 32 * 7);
    EXPECT_EQ(SettingsBlock.textSpeed, 5u);
    // Down and Up leave the row and come back without Return, which reloads the work value from
    // SettingsBlock: 7 falls back to 5.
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
        // An earlier case may have left the environment page open, and the music cases need the
        // volume page.
        ConfigPage = 0;
        (c.env ? SettingsBlock.textSpeed : SettingsBlock.bgmVolume) = c.value;
        Open();
        if (c.env) ToEnvironmentPage();
        const int32_t sprite = c.env ? 42 : 7;  // the text speed's or the music's handle
        ConfigKeyboardMode = 1;
        ConfigFocusTabs = 0;
        ConfigSelection = 0;
        Key(c.key);
        // The second press shows that nothing piles up beyond the end: Return would otherwise
        // store a value off the scale.
        Key(c.key);
        EXPECT_EQ(c.env ? ConfigWork.textSpeed : ConfigWork.bgmVolume, static_cast<int32_t>(c.value));
        EXPECT_DOUBLE_EQ(Sprites[sprite].x, c.x);
        Key(DIK_RETURN);
        EXPECT_EQ(c.env ? SettingsBlock.textSpeed : SettingsBlock.bgmVolume, c.value);
        EXPECT_DOUBLE_EQ(Sprites[sprite].x, c.x);
    }
}

TEST_F(ConfigTest, CrossingIntoTheTabsFromTheLastRowSelectsTheBackTab) {
    Open();
    Point(570, 530);
    ASSERT_EQ(ConfigSelection, 10);
    // The mouse leaves the rows in the same frame as the key, so it is Up that crosses over. A
    // plain step from row 10 would give 9, which is no tab; the selection has to be set to 2, the
    // last tab.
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
    // The settings go to a relative SAVE directory that must exist; mkdir fails if it is there
    // already, so the working directory has to start without one.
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
    // Set in the block directly, past the page's work copy; the 9 read back below shows that
    // leaving writes the block itself.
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
    // ConfigInit is called directly, without Open, so that the fade-in is still running when the
    // right button arrives.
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
    // After (700, 124) the return to the same row sounds again: having been off the row counts,
    // not just a change of row.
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
        // Stopping the slot first means that a sound found playing after Point was started by that
        // step.
        StopSoundSlot(SlotSeCursor);
        Point(s.x, s.y);
        EXPECT_EQ(IsSoundPlaying(SlotSeCursor), s.sound ? 1 : 0) << s.x << "," << s.y;
    }
}

}  // namespace
