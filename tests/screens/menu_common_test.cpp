// The screens' shared helpers: the cursor record (when keyboard control
// ends, what is remembered of the pointer, when a new selection sounds) and
// the length of a screen fade.
#include "screens/menu_common.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/draw_thread.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/window.h"
#include "scenario/screen_helpers.h"
#include "tests/support/game_setup.h"
#include "tests/support/sound_fixtures.h"

namespace {

int32_t Mode, RememberedX, RememberedY, Selection, SelectionPrev;
// The record refers to the five variables and holds no copies, so the helpers write to them
// through a constant record and the tests can read the result directly.
constexpr MenuCursor kCursor{Mode, RememberedX, RememberedY, Selection, SelectionPrev};

class MenuCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        // Tests start under keyboard control, with the pointer remembered at (300, 200) and
        // nothing selected.
        Mode = 1;
        RememberedX = 300;
        RememberedY = 200;
        Selection = SelectionPrev = -1;
    }
    void TearDown() override {
        // The fade test leaves its last measured rate here, so it is cleared for whatever runs
        // next.
        DrawFps = 0;
        GameTearDown();
    }
};

TEST_F(MenuCursorTest, ThePointerIsOffOnlyWhenItLeftOnBothAxes) {
    // One pixel is enough, but it has to be on both axes: (301, 200) and (300, 199) still count as
    // resting, (301, 199) does not.
    struct Case {
        int32_t x, y;
        bool off;
    } cases[] = {{300, 200, false}, {301, 200, false}, {300, 199, false}, {301, 199, true}, {0, 0, true}};
    for (const Case& c : cases) {
        MouseState.x = c.x;
        MouseState.y = c.y;
        EXPECT_EQ(PointerMovedOff(kCursor), c.off) << c.x << "," << c.y;
    }
}

TEST_F(MenuCursorTest, RememberingTakesWherePointerStandsAndTouchesNothingElse) {
    MouseState.x = 17;
    MouseState.y = 42;
    RememberPointer(kCursor);
    EXPECT_EQ(RememberedX, 17);
    EXPECT_EQ(RememberedY, 42);
    EXPECT_EQ(Mode, 1);
    EXPECT_FALSE(PointerMovedOff(kCursor));
}

TEST_F(MenuCursorTest, PlacingTheCursorRemembersTheClientPointItLandsOn) {
    // Both origins agree, so the offset added for the screen, giving 350, 170, is taken off again
    // and the client point comes back unchanged.
    ClientOrigin = {100, 50};
    CursorClientOrigin[0] = 100;
    CursorClientOrigin[1] = 50;
    PlaceCursor(kCursor, 250, 120);
    EXPECT_EQ(RememberedX, 250);
    EXPECT_EQ(RememberedY, 120);
}

TEST_F(MenuCursorTest, TheCursorSoundsOnlyForAMoveOntoAnotherItem) {
    // The slot needs a real sound; with an empty one, silence would not show whether the helper
    // had held back.
    std::vector<uint8_t> wav = MakeWavImage(1, 22050, 16, ConstantPcm16(22050, 1, 100));
    ASSERT_EQ(LoadWaveFile(SlotSeCursor, "cursor", wav.data(), static_cast<uint32_t>(wav.size())), 1);
    struct Case {
        int32_t prev, now;
        // A sound needs a selection that is new and is not -1: 3 to 3 and 3 to -1 are silent, -1
        // to 2 is not.
        bool sound;
    } cases[] = {{-1, 2, true}, {2, 3, true}, {3, 3, false}, {3, -1, false}, {-1, -1, false}, {0, 1, true}};
    for (const Case& c : cases) {
        StopSoundSlot(SlotSeCursor);
        SelectionPrev = c.prev;
        Selection = c.now;
        SoundOnNewSelection(kCursor);
        EXPECT_EQ(IsSoundPlaying(SlotSeCursor), c.sound ? 1 : 0) << c.prev << " -> " << c.now;
    }
}

TEST_F(MenuCursorTest, AScreenFadeLastsHalfASecondAtTheMeasuredRate) {
    struct Case {
        int32_t fps, frames;
    } cases[] = {{50, 25}, {60, 31}, {30, 15}, {0, 31}, {-5, 31}, {2000, 500}};
    for (const Case& c : cases) {
        DrawFps = c.fps;
        EXPECT_EQ(HalfSecondFrames(), c.frames) << c.fps;
    }
}

}  // namespace
