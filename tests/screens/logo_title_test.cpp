// The logo's timeline on the fake clock, the title's hit areas, its keyboard
// and mouse control, the cursor sound and every decision.
#include "screens/logo_title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/game_main.h"
#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/omake.h"
#include "screens/play.h"
#include "screens/save_data.h"
#include "screens/save_load.h"
#include "screens/sys_data.h"
#include "tests/support/title_fixture.h"
#include "tests/support/video_setup.h"

namespace {

class LogoTitleTest : public ::testing::Test, public TitleFixture {
protected:
    // The title keeps its state in globals that outlive a test, so they are set to known values
    // here. The -1 values differ from the modes the tests expect, so a mode found later was really
    // written.
    void SetUp() override {
        SetUpScreens();
        TitleSelection = 0;
        TitlePrevSelection = 0;
        TitleKeyboardMode = -1;
        ClientOrigin = {0, 0};
        CursorClientOrigin[0] = CursorClientOrigin[1] = 0;
        ExtrasState = {};
        SaveListMode = -1;
    }
    void TearDown() override { TearDownScreens(); }

    // The title entered from another screen, its fade over.
    void EnterTitle() {
        // The logo leaves StateTitleInit in ReturnState; 0 differs from it, so the title takes its
        // entrance from another screen.
        ReturnState = 0;
        GameState = StateTitleInit;
        Frame();
        FramesUntilFadeEnds();
        // The title's spoken call starts on the first frame after the fade, so this frame gets it
        // out of the way before a test begins.
        Frame();
    }
    void MouseAt(int32_t x, int32_t y) {
        MouseState.x = x;
        MouseState.y = y;
    }
    int cursorX = 0, cursorY = 0;
    void ReadCursor() { PlatformGetCursorPos(&cursorX, &cursorY); }
};

// The stored narrator setting and the voice line it should lead to.
struct NarratorCase {
    uint8_t stored;
    const char* line;
};

class LogoNarratorTest : public LogoTitleTest, public ::testing::WithParamInterface<NarratorCase> {};

// Follows the logo frame by frame. At 20 ms a frame the fades take 30 frames and the wait 2,000 /
// 20 = 100, and the limits are checked from both sides.
TEST_P(LogoNarratorTest, FadesInSpeaksWaitsFadesOutAndOpensTheTitleWithItsMusic) {
    SettingsBlock.navigator = GetParam().stored;
    Frame();  // the boot frame: the logo's set-up
    ASSERT_EQ(GameState, StateLogo);
    EXPECT_EQ(TextureSlots[0].width, 1024);
    EXPECT_EQ(Cells[0].width, 800);
    EXPECT_EQ(Cells[0].height, 600);
    EXPECT_EQ(Sprites[0].visible, 1);
    EXPECT_EQ(Sprites[0].cell, 0);
    EXPECT_EQ(FadeState.frames, 30);

    // 30 frames of fade from white, no line yet.
    for (int i = 1; i <= 30; ++i) {
        Frame();
        // Checked on each frame of the fade, so a line that starts early is caught with its frame
        // number.
        EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 0) << "frame " << i;
    }
    // The line starts one frame after the fade has run out, not on its last frame.
    Frame();
    EXPECT_EQ(LineIn(SlotSystemVoice), GetParam().line);
    EXPECT_TRUE(Playing(SlotSystemVoice));
    // The wait: 2,000 ms is not yet more than 2,000 ms.
    for (int k = 1; k <= 100; ++k) {
        Frame();
        ASSERT_EQ(FadeState.busy, 0) << "frame " << k << " after the line";
        ASSERT_EQ(GameState, StateLogo);
    }
    // Frame 101 of the wait reaches 2,020 ms, the first time more than 2,000 have passed, and the
    // fade-out begins at once.
    Frame();
    EXPECT_EQ(LogoFadingOut, 1);
    EXPECT_EQ(FadeState.busy, 1);
    EXPECT_EQ(FadeState.targetA, 255.0);  // to white
    EXPECT_EQ(FadeState.frames, 30);
    // A click or a key does not shorten it.
    for (int i = 0; i < 30; ++i) {
        // Return and a click are sent on every frame of the fade-out, so a shortcut at any point
        // of it would change the state too soon.
        Frame({DIK_RETURN}, true);
        ASSERT_EQ(GameState, StateLogo);
    }
    Frame();
    EXPECT_EQ(GameState, StateTitle);
    // This value marks the logo as the place the title was entered from; the entrance from another
    // screen leaves ReturnState as it was.
    EXPECT_EQ(ReturnState, StateTitleInit);
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm020.ogg");
    EXPECT_TRUE(Playing(SlotBgm));
    EXPECT_EQ(SoundSlotLooping(SlotBgm), 1);
    // The title's own fade is the logo's fade from white.
    EXPECT_EQ(FadeState.busy, 1);
    // Alpha goes to 0 while red stays at 255: a white cover that clears, the reverse of the logo's
    // fade-out.
    EXPECT_EQ(FadeState.targetA, 0.0);
    EXPECT_EQ(FadeState.targetR, 255.0);
}

// The setting picks the voice, as 4 gives sv004. The values 0 and 9 have no line of their own here
// and fall back to the line of narrator 1.
INSTANTIATE_TEST_SUITE_P(Narrators, LogoNarratorTest,
                         ::testing::Values(NarratorCase{1, "SOUND/SE/sv001044.ogg"},
                                           NarratorCase{0, "SOUND/SE/sv001044.ogg"},
                                           NarratorCase{9, "SOUND/SE/sv001044.ogg"},
                                           NarratorCase{4, "SOUND/SE/sv004044.ogg"}));

// The counterpart of the entrance from the logo: black instead of white, 25 frames instead of 30,
// and a call spoken once the fade is over.
TEST_F(LogoTitleTest, FromAnotherScreenTheTitleFadesInFromBlackAndCallsAfterTheFade) {
    SettingsBlock.navigator = 2;
    // An arbitrary value other than StateTitleInit; finding it unchanged below shows that the
    // title leaves it alone.
    ReturnState = 50;
    GameState = StateTitleInit;
    Frame();
    EXPECT_EQ(GameState, StateTitle);
    EXPECT_EQ(FadeState.frames, 25);  // 500 ms at 20 ms a frame
    EXPECT_EQ(FadeState.targetR, 0.0);
    EXPECT_EQ(ReturnState, 50);
    EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 0);
    FramesUntilFadeEnds();
    EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 0);
    Frame();
    EXPECT_EQ(LineIn(SlotSystemVoice), "SOUND/SE/sv002045.ogg");
    // The pending mark is cleared when the call is spoken, so it is not repeated on later frames.
    EXPECT_EQ(TitleCallPending, 0);
    // Sprite 0 the picture, 1-5 the hidden highlights at their places.
    const int ys[5] = {230, 286, 343, 401, 459};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Sprites[1 + k].x, 504.0);
        EXPECT_EQ(Sprites[1 + k].y, ys[k]);
        EXPECT_EQ(Sprites[1 + k].cell, 176 + k);
        // The highlights are stacked in one sheet, 48 pixels apart, so button 3 is cut from y =
        // 144.
        EXPECT_EQ(Cells[176 + k].y, 48 * k);
        EXPECT_EQ(Cells[176 + k].width, 224);
    }
}

struct HitCase {
    int32_t x, y, selection;
};

TEST_F(LogoTitleTest, ButtonsAreHitInsideTheirHighlightsBorderExcluded) {
    EnterTitle();
    // A highlight is 224 x 48, so button 0 spans x 504 to 728 and y 230 to 278. The edges
    // themselves do not count: 505 and 727 hit, 504 and 728 miss. Between buttons there is a gap,
    // as at y 278.
    const HitCase cases[] = {
        {505, 231, 0}, {727, 277, 0}, {504, 250, -1}, {728, 250, -1}, {600, 230, -1}, {600, 278, -1},
        {505, 287, 1}, {727, 333, 1}, {600, 286, -1}, {600, 334, -1}, {600, 344, 2}, {600, 390, 2},
        {600, 343, -1}, {600, 391, -1}, {600, 402, 3}, {600, 448, 3}, {600, 460, 4}, {727, 506, 4},
        {600, 507, -1}, {100, 100, -1},
    };
    for (const HitCase& c : cases) {
        MouseAt(c.x, c.y);
        Frame();
        EXPECT_EQ(TitleSelection, c.selection) << c.x << ", " << c.y;
        // All five highlights are checked on each point. The title is not entered again between
        // points, so a highlight left on by the previous one would show up.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Sprites[1 + k].visible, k == c.selection ? 1 : 0) << c.x << ", " << c.y << " sprite " << k + 1;
        EXPECT_EQ(PopupHelpState.request, c.selection >= 0 ? 1 : 0);
        if (c.selection >= 0) {
            // Help texts for the buttons follow each other from 55, so the quit button, 4, asks
            // for 59.
            EXPECT_EQ(PopupHelpState.index, 55 + c.selection);
            EXPECT_EQ(Sprites[kCursorSprite].cell, 185);
        }
    }
}

TEST_F(LogoTitleTest, CursorSoundOnlyWhenTheButtonChanges) {
    EnterTitle();
    struct Step {
        int32_t x, y;
        bool sound;
    };
    // Compared is the previous frame's selection, not the last button touched: leaving button 1 is
    // silent, and coming back to it sounds because nothing was selected in between.
    const Step steps[] = {
        {600, 250, true}, {610, 260, false}, {600, 300, true}, {100, 100, false}, {600, 300, true}, {600, 300, false},
    };
    for (const Step& s : steps) {
        MouseAt(s.x, s.y);
        // Armed anew before each step, so that the check speaks for this frame and not for a sound
        // started earlier.
        ArmSounds();
        Frame();
        EXPECT_EQ(Playing(SlotSeCursor), s.sound) << s.x << ", " << s.y;
    }
}

TEST_F(LogoTitleTest, ArrowsWrapPinTheCursorAndKeepKeyboardControlUntilADiagonalMove) {
    // An origin other than zero tells screen points from client points; with (0, 0) a forgotten
    // offset would go unnoticed.
    ClientOrigin = {40, 10};
    EnterTitle();
    MouseAt(100, 100);
    Frame();
    ASSERT_EQ(TitleSelection, -1);
    ArmSounds();
    Frame({DIK_DOWN});
    EXPECT_EQ(TitleSelection, 0);
    EXPECT_EQ(TitleKeyboardMode, 1);
    EXPECT_TRUE(Playing(SlotSeCursor));
    Frame({DIK_UP});
    // Up from the first button wraps to the last.
    EXPECT_EQ(TitleSelection, 4);
    EXPECT_EQ(Sprites[5].visible, 1);
    EXPECT_EQ(Sprites[1].visible, 0);
    ReadCursor();
    // The cursor is put at the middle of the highlight's lower edge: 504 + 224 / 2 = 616 and 459 +
    // 48 = 507, plus the window's origin. That edge lies outside the hit area, so the selection
    // here is the keyboard's and not a hover.
    EXPECT_EQ(cursorX, 40 + 616);
    EXPECT_EQ(cursorY, 10 + 507);
    EXPECT_EQ(PopupByKeyboard, 1);
    EXPECT_EQ(PopupHelpState.index, 59);
    EXPECT_EQ(PopupAnchorX, 504.0);
    EXPECT_EQ(PopupAnchorY, 459.0);
    Frame({DIK_DOWN});
    EXPECT_EQ(TitleSelection, 0);
    ReadCursor();
    EXPECT_EQ(cursorY, 10 + 278);
    // The remembered point is the cursor less the client origin of the input.
    EXPECT_EQ(TitleMouseX, 40 + 616);
    EXPECT_EQ(TitleMouseY, 10 + 278);

    // Purely horizontal, then purely vertical: still the keyboard's.
    MouseAt(TitleMouseX, TitleMouseY);
    Frame();
    MouseAt(TitleMouseX + 30, TitleMouseY);
    Frame();
    EXPECT_EQ(TitleKeyboardMode, 1);
    EXPECT_EQ(Sprites[kCursorSprite].visible, 0);
    MouseAt(TitleMouseX, TitleMouseY + 90);
    Frame();
    EXPECT_EQ(TitleKeyboardMode, 1);
    EXPECT_EQ(TitleSelection, 0);
    // Diagonal: the mouse's again, in that frame.
    MouseAt(600, 350);
    Frame();
    // 600, 350 differs from 656, 288 on both axes, and y 350 lies in button 2, which is selected
    // without waiting another frame.
    EXPECT_EQ(TitleKeyboardMode, 0);
    EXPECT_EQ(TitleSelection, 2);
    EXPECT_EQ(Sprites[kCursorSprite].visible, 1);
}

// Two starts from no selection, Down out of band 1 and Up out of band 3, both ending on button 2.
TEST_F(LogoTitleTest, AnArrowFromNothingStartsFromTheBandUnderTheMouse) {
    EnterTitle();
    MouseAt(100, 300);  // left of the buttons, in the load button's band
    Frame();
    ASSERT_EQ(TitleSelection, -1);
    Frame({DIK_DOWN});
    EXPECT_EQ(TitleSelection, 2);
    // Gives control back to the mouse by hand, so that the next frame drops the selection and the
    // second arrow starts from nothing as well.
    TitleKeyboardMode = 0;
    MouseAt(100, 420);
    Frame();
    Frame({DIK_UP});
    EXPECT_EQ(TitleSelection, 2);
}

// What one button should leave behind. A -1, or a returnState of 0, means that the value reset
// before the decision is untouched.
struct DecisionCase {
    int32_t button;
    int32_t state, returnState, dialogReturn, confirmKind, saveListMode;
    bool fade;
};

// Runs the five buttons with the three deciding keys and the click, twenty rounds, each from a
// freshly entered title.
TEST_F(LogoTitleTest, EveryDecisionByKeyAndByClick) {
    const DecisionCase cases[] = {
        {0, StateNameInputInit, 0, -1, -1, -1, true}, {1, StateSaveLoadInit, StateTitle, -1, -1, 0, true},
        {2, StateConfigInit, StateTitleInit, -1, -1, -1, true}, {3, StateOmakeInit, 0, -1, -1, -1, true},
        {4, StateConfirmInit, 0, StateTitle, 2, -1, false},
    };
    const int ys[5] = {250, 300, 360, 420, 480};
    for (const DecisionCase& c : cases)
        for (int how = 0; how < 4; ++how) {  // Return, Z, keypad Enter, click
            SCOPED_TRACE(testing::Message() << "button " << c.button << " how " << how);
            EnterTitle();
            ReturnState = 0;
            // These resets follow EnterTitle, so what is found after the decision was written by
            // the decision.
            ConfirmKind = -1;
            SaveListMode = -1;
            ExtrasState = {};
            // 7 is neither a result for the page nor for the mode, so the 0 and 1 expected for the
            // extras button prove that both fields were set.
            ExtrasState.page = 7;
            ExtrasState.keyboardMode = 7;
            MouseAt(600, ys[c.button]);
            Frame();
            ASSERT_EQ(TitleSelection, c.button);
            ASSERT_EQ(GameState, StateTitle);
            // Armed after the hover frame, which has already played the cursor sound; what plays
            // next belongs to the decision.
            ArmSounds();
            if (how == 0) Frame({DIK_RETURN});
            else if (how == 1) Frame({DIK_Z});
            else if (how == 2) Frame({DIK_NUMPADENTER});
            else Frame({}, true);
            EXPECT_EQ(GameState, c.state);
            EXPECT_EQ(ReturnState, c.returnState);
            EXPECT_EQ(DialogReturnState, c.dialogReturn);
            EXPECT_EQ(ConfirmKind, c.confirmKind);
            EXPECT_EQ(SaveListMode, c.saveListMode);
            // Quitting opens a dialog over the title and does not fade; the other four buttons
            // leave with a half-second fade to black.
            EXPECT_EQ(FadeState.busy, c.fade ? 1 : 0);
            if (c.fade) {
                EXPECT_EQ(FadeState.frames, 25);
                EXPECT_EQ(FadeState.targetA, 255.0);
                EXPECT_EQ(FadeState.targetR, 0.0);
            }
            if (c.button == 3) {
                EXPECT_EQ(ExtrasState.page, 0);
                // The extras are told how they were opened: 1 for the three keys, 0 for the click.
                EXPECT_EQ(ExtrasState.keyboardMode, how < 3 ? 1 : 0);
            }
            EXPECT_TRUE(Playing(SlotSeDecide));
            EXPECT_EQ(PopupHelpState.request, 0);
            // Drops the fade the decision started, so the next round does not enter the title with
            // one still running.
            FadeReset();
        }
}

TEST_F(LogoTitleTest, ADecisionWithNothingSelectedOnlyClearsTheRequest) {
    EnterTitle();
    MouseAt(100, 100);
    Frame();
    // Set by hand, because with nothing selected the request is already 0 and its clearing could
    // not be seen.
    PopupHelpState.request = 1;
    ArmSounds();
    GameMain();  // the title's own frame with Return, without the next frame's request
    // The key is pressed for this one direct call and released right after, so it cannot reach
    // another frame.
    KeyboardState.pressed[DIK_RETURN] = 1;
    TitleMain();
    KeyboardState.pressed[DIK_RETURN] = 0;
    EXPECT_EQ(GameState, StateTitle);
    EXPECT_EQ(PopupHelpState.request, 0);
    EXPECT_FALSE(Playing(SlotSeDecide));
    EXPECT_EQ(FadeState.busy, 0);
}

TEST_F(LogoTitleTest, BackFromTheExtrasByKeyboardTheCursorGoesToTheirButton) {
    ClientOrigin = {5, 7};
    TitleKeyboardMode = 1;
    // Returning by keyboard keeps both the mode and the selection, and the set-up uses them to
    // place the cursor: 504 + 112 = 616 and 401 + 48 = 449, plus the origin.
    TitleSelection = 3;
    ReturnState = 0;
    GameState = StateTitleInit;
    Frame();
    ReadCursor();
    EXPECT_EQ(cursorX, 5 + 616);
    EXPECT_EQ(cursorY, 7 + 449);
    // The quit button is not warped to by the set-up.
    PlatformSetCursorPos(0, 0);
    TitleSelection = 4;
    GameState = StateTitleInit;
    FadeReset();
    TitleInit();
    ReadCursor();
    EXPECT_EQ(cursorX, 0);
    EXPECT_EQ(cursorY, 0);
}

TEST_F(LogoTitleTest, TheHoveredHighlightIsDrawnOverItsButton) {
    EnterTitle();
    MouseAt(600, 300);
    // The last argument is given where the frame's pixels are read afterwards.
    Frame({}, false, true);
    ASSERT_EQ(TitleSelection, 1);
    // Pattern pixels (x * 16 + 1, y * 16 + 2, seed): the sheet's cell 177
    // from (0, 48) at (504, 286), the title picture around it.
    EXPECT_EQ(BackPixel(504, 286), 0x01022Cu);
    EXPECT_EQ(BackPixel(727, 333), 0xF1F22Cu);
    EXPECT_EQ(BackPixel(503, 286), 0x71E216u);
    EXPECT_EQ(BackPixel(728, 333), 0x81D216u);
    // The low byte is enough to tell which picture a pixel came from, so one row above and one
    // below the highlight are checked by seed alone.
    EXPECT_EQ(BackPixel(504, 285) & 0xFF, 0x16u);
    EXPECT_EQ(BackPixel(504, 334) & 0xFF, 0x16u);
    EXPECT_EQ(BackPixel(504, 240) & 0xFF, 0x16u);  // the start button's highlight is off
}

}  // namespace
