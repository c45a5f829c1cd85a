// The yes/no dialog: its two layouts, the opening warp, the hit bands, the
// keyboard's toggles, every kind's Yes, the save's refusals and the goodbye
// by the local hour with its bounded wait.
#include "screens/confirm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/play.h"
#include "screens/save_data.h"
#include "screens/save_load.h"
#include "screens/sys_data.h"
#include "tests/support/title_fixture.h"
#include "tests/support/video_setup.h"

namespace fs = std::filesystem;

namespace {

// Drives the dialog through its state machine: Open sets the kind and the state to return to, one
// frame runs the init, and later frames feed it mouse positions, clicks and keys. Kind selects the
// layout, the question and what Yes does; No goes back to DialogReturnState. Quitting takes
// several frames, since the goodbye line must end or time out before the settings are written and
// the quit event is posted. Local time, clock, audio and event queue are all under the tests'
// control, so hours and waits can be set exactly.
PlatformDateTime g_now{2026, 12, 19, 12, 0, 0};
// Handed to the platform as its local time source; it reads g_now at each call, so a test can
// change the hour between two dialogs.
void FixedTime(PlatformDateTime* out) { *out = g_now; }

// Holds what the dialog tests share. The dialog keeps its state in globals, so SetUp has to put
// back those a former test may have changed, and TearDown has to remove the time source before the
// screens go.
class ConfirmTest : public ::testing::Test, public TitleFixture {
protected:
    void SetUp() override {
        SetUpScreens();
        ClientOrigin = {0, 0};
        ConfirmKeyboardMode = 0;
        ConfirmHoverPrev = 0;
        ConfirmQuitting = 0;
        SlotListPage = 0;
        // -1 stands for no row chosen, which a save has to refuse.
        SlotListSelection = -1;
        g_now = {2026, 12, 19, 12, 0, 0};
        PlatformSetLocalTimeSource(FixedTime);
        DrainEvents();
    }
    void TearDown() override {
        PlatformSetLocalTimeSource(nullptr);
        TearDownScreens();
    }
    // Opens the dialog of that kind over state `from` with the mouse at (x, y).
    void Open(int32_t kind, int32_t from, int32_t x = 100, int32_t y = 100) {
        MouseAt(x, y);
        ConfirmKind = kind;
        DialogReturnState = from;
        // The init state lasts one frame and hands over to StateConfirm. A failed ASSERT here
        // returns from Open alone; the calling test runs on.
        GameState = StateConfirmInit;
        Frame();
        ASSERT_EQ(GameState, StateConfirm);
    }
    void MouseAt(int32_t x, int32_t y) {
        MouseState.x = x;
        MouseState.y = y;
    }
    // Reads the queue until it is empty, so each answer covers just the events since the last
    // call. Asking twice in a row gives false the second time, and other events are lost.
    bool QuitPosted() {
        PlatformEvent ev;
        bool quit = false;
        while (PlatformPeekEvent(&ev))
            if (ev.type == EventType::Quit) quit = true;
        return quit;
    }
    // Throws the answer away; a quit left in the queue by an earlier test must not count in this
    // one.
    void DrainEvents() { QuitPosted(); }
    int cx = 0, cy = 0;
    // A warp moves the platform's cursor, not MouseState; tests hand cx and cy to MouseAt to let
    // the next frame see it.
    void ReadCursor() { PlatformGetCursorPos(&cx, &cy); }
};

struct LayoutCase {
    int32_t kind;
    int32_t questionCell, qx, qy;
};

TEST_F(ConfirmTest, EachKindShowsItsQuestionAndTheStartDialogSitsLow) {
    const LayoutCase cases[] = {
        {0, 227, 249, 421}, {1, 229, 255, 236}, {2, 228, 277, 236},
        {3, 249, 277, 236}, {4, 248, 277, 236}, {5, 248, 277, 236},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Starts at 1 so that the 0 checked below can come only from ConfirmInit.
        PopupHelpState.request = 1;
        ConfirmKind = c.kind;
        ArmSounds();
        ConfirmInit();
        // Kind 0 moves panel, highlights and question down by 185; its qy of 421 already has that
        // included, so drop is not added there.
        int32_t drop = c.kind == 0 ? 185 : 0;
        EXPECT_EQ(Sprites[800].x, 184.0);
        EXPECT_EQ(Sprites[800].y, 192.0 + drop);
        EXPECT_EQ(Sprites[800].cell, 247);
        EXPECT_EQ(Sprites[801].x, 289.0);
        EXPECT_EQ(Sprites[801].y, 322.0 + drop);
        EXPECT_EQ(Sprites[801].cell, 175);
        EXPECT_EQ(Sprites[801].visible, 0);
        EXPECT_EQ(Sprites[802].x, 441.0);
        EXPECT_EQ(Sprites[802].y, 322.0 + drop);
        EXPECT_EQ(Sprites[802].cell, 190);
        EXPECT_EQ(Sprites[802].visible, 1);
        EXPECT_EQ(Sprites[803].cell, c.questionCell);
        EXPECT_EQ(Sprites[803].x, c.qx);
        EXPECT_EQ(Sprites[803].y, c.qy);
        EXPECT_EQ(Sprites[803].visible, 1);
        // The dialog opens on No: selection 0 goes with highlight 802 visible and 801 hidden.
        EXPECT_EQ(ConfirmSelection, 0);
        EXPECT_EQ(ConfirmHovered, 1);
        EXPECT_EQ(PopupHelpState.request, 0);
        EXPECT_TRUE(Playing(SlotSeDialog));
        EXPECT_EQ(GameState, StateConfirm);
    }
    // No question belongs to kind 9. The loop left sprite 803 showing kind 5's, so the init has to
    // leave it inactive instead of keeping the old one.
    ConfirmKind = 9;
    ConfirmInit();
    EXPECT_EQ(Sprites[803].active, 0);
}

TEST_F(ConfirmTest, TheOpeningWarpIsTheClientOriginPlusTheMiddleOfNo) {
    ClientOrigin = {30, -2};
    ConfirmKind = 2;
    MouseAt(11, 12);
    ConfirmInit();
    ReadCursor();
    // The cursor is set in screen coordinates, hence the client origin. No starts at x 441, and
    // 441 + 36 = 477; y is 322 + 42 = 364, four pixels lower than where the arrow keys put it.
    EXPECT_EQ(cx, 30 + 477);
    EXPECT_EQ(cy, -2 + 364);
    EXPECT_EQ(ConfirmMouseX, 11);  // the mouse of the frame, before the warp
    EXPECT_EQ(ConfirmMouseY, 12);
    ConfirmKind = 0;
    ConfirmInit();
    ReadCursor();
    EXPECT_EQ(cx, 30 + 477);
    EXPECT_EQ(cy, -2 + 364 + 185);
}

// One mouse position and the button it should hit; hit doubles as the expected ConfirmSelection
// when it is not -1.
struct BandCase {
    int32_t x, y;  // y relative to the highlights' top
    int32_t hit;   // 1 Yes, 0 No, -1 none
};

// The bands include both edges and begin one pixel inside the highlight: x offsets 1 to 71 from
// 289 or 441, y offsets 1 to 27 from the top. The cases sit on these edges and one pixel beyond.
TEST_F(ConfirmTest, YesAndNoAreHitInTheirBandsInBothLayouts) {
    const BandCase cases[] = {
        {290, 1, 1},  {360, 27, 1},  {289, 10, -1}, {361, 10, -1}, {300, 0, -1}, {300, 28, -1},
        {442, 1, 0},  {512, 27, 0},  {441, 10, -1}, {513, 10, -1}, {400, 10, -1}, {442, 28, -1},
    };
    for (int32_t kind : {3, 0}) {
        Open(kind, StateSaveLoad);
        int32_t top = kind == 0 ? 507 : 322;
        for (const BandCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << c.x << ", " << top + c.y);
            MouseAt(c.x, top + c.y);
            Frame();
            EXPECT_EQ(ConfirmHovered, c.hit >= 0 ? 1 : 0);
            EXPECT_EQ(Sprites[801].visible, c.hit == 1 ? 1 : 0);
            EXPECT_EQ(Sprites[802].visible, c.hit == 0 ? 1 : 0);
            // Off the buttons the selection is not compared, since there hit is -1 and names no
            // button.
            if (c.hit >= 0) {
                EXPECT_EQ(ConfirmSelection, c.hit);
            }
        }
        // A click on the panel outside both does nothing.
        MouseAt(400, top + 10);
        Frame({}, true);
        EXPECT_EQ(GameState, StateConfirm);
    }
}

TEST_F(ConfirmTest, CursorSoundWhenTheMouseComesOntoAButton) {
    Open(3, StateSaveLoad);
    struct Step {
        int32_t x, y;
        bool sound;
    };
    // What counts is the change from no button to a button. Going straight from Yes at 300 to No
    // at 450 is silent, while reaching No from the gap at 400 sounds.
    const Step steps[] = {{300, 330, true}, {310, 330, false}, {450, 330, false}, {400, 330, false}, {450, 330, true}};
    for (const Step& s : steps) {
        MouseAt(s.x, s.y);
        ArmSounds();
        Frame();
        EXPECT_EQ(Playing(SlotSeCursor), s.sound) << s.x;
    }
}

TEST_F(ConfirmTest, TheFirstArrowEndsKeyboardControlLaterTogglesKeepIt) {
    ClientOrigin = {0, 0};
    Open(3, StateSaveLoad, 100, 100);
    // The first arrow: Yes, the cursor warped to (289 + 36, 322 + 38).
    ArmSounds();
    Frame({DIK_RIGHT});
    EXPECT_EQ(ConfirmSelection, 1);
    EXPECT_EQ(ConfirmKeyboardMode, 1);
    EXPECT_EQ(Sprites[801].visible, 1);
    EXPECT_TRUE(Playing(SlotSeCursor));
    ReadCursor();
    EXPECT_EQ(cx, 325);
    EXPECT_EQ(cy, 360);
    // The remembered point is the one from before the warp, so the warp
    // itself (both axes changed) ends keyboard control.
    MouseAt(cx, cy);
    Frame();
    EXPECT_EQ(ConfirmKeyboardMode, 0);
    EXPECT_EQ(ConfirmHovered, 0);  // y 360 is below the band
    // Later toggles move along one axis only: the keyboard keeps control.
    Frame({DIK_LEFT});
    EXPECT_EQ(ConfirmSelection, 0);
    ReadCursor();
    EXPECT_EQ(cx, 477);
    EXPECT_EQ(cy, 360);
    // The remembered point is now (325, 360) and the warp goes to (477, 360): x alone changes, so
    // the mouse does not take over.
    MouseAt(cx, cy);
    Frame();
    EXPECT_EQ(ConfirmKeyboardMode, 1);
    EXPECT_EQ(Sprites[802].visible, 1);
    Frame({DIK_RIGHT});
    ReadCursor();
    MouseAt(cx, cy);
    Frame();
    EXPECT_EQ(ConfirmKeyboardMode, 1);
    EXPECT_EQ(Sprites[801].visible, 1);
    EXPECT_EQ(Sprites[802].visible, 0);
    // Return answers the highlighted Yes.
    FadeReset();
    // At y 360 the mouse is on neither button, so Return has to act on the selection the keyboard
    // made.
    Frame({DIK_RETURN});
    EXPECT_EQ(GameState, StateSaveLoad);
}

// The opener's state number comes back unchanged whatever the kind, and No to the quit question
// leaves ConfirmQuitting at 0.
TEST_F(ConfirmTest, NoReturnsToTheOpenerAndClearsTheDialog) {
    for (int32_t kind : {0, 1, 2, 3, 4, 5}) {
        int32_t top = kind == 0 ? 507 : 322;
        Open(kind, 55);
        MouseAt(450, top + 10);
        ArmSounds();
        Frame({}, true);
        EXPECT_EQ(GameState, 55) << kind;
        for (int s = 800; s <= 803; ++s) EXPECT_EQ(Sprites[s].active, 0) << kind << " sprite " << s;
        EXPECT_TRUE(Playing(SlotSeDecide));
        EXPECT_EQ(ConfirmQuitting, 0);
    }
}

struct YesCase {
    int32_t kind;
    int32_t state;
    int32_t drawSlot;
    int32_t sound;
    // These tell whether Yes unloads the music, the script's effect and the voice. Going to the
    // title drops all three, starting a game just the music, and kinds 4 and 5 keep everything.
    bool released0, released1, released3;
};

// Kinds 2 and 3 are left to the tests below, as their Yes depends on the goodbye line and on the
// chosen save slot.
TEST_F(ConfirmTest, EachKindsYes) {
    const YesCase cases[] = {
        {0, StatePlayInit, 1058, SlotSeDecide, true, false, false},
        {1, StateTitleInit, 1057, SlotSeDecide, true, true, true},
        {4, StatePlay, 1057, SlotSeSave, false, false, false},
        {5, StatePlay, 1057, SlotSeSave, false, false, false},
    };
    for (const YesCase& c : cases) {
        SCOPED_TRACE(c.kind);
        FadeReset();
        ASSERT_GE(LoadBgm("SOUND/BGM/bgm020.ogg"), 0);
        LoadSe(SlotScriptSe, kSystemSoundNames[0]);
        LoadSe(SlotVoice, kSystemSoundNames[1]);
        // These start from values opposite to the expected ones, and the input method starts open,
        // so that each change checked below must come from Yes.
        PlaySubState = 0;
        QuickLoadPending = 1;
        PlatformImeOpen();
        Open(c.kind, 31);
        int32_t top = c.kind == 0 ? 507 : 322;
        MouseAt(300, top + 10);
        ArmSounds();
        FadeState.drawSlot = 0;
        Frame({}, true);
        EXPECT_EQ(GameState, c.state);
        EXPECT_EQ(FadeState.drawSlot, c.drawSlot);
        EXPECT_EQ(FadeState.frames, 50);  // 1000 ms at 20 ms a frame
        EXPECT_EQ(FadeState.busy, 1);
        EXPECT_EQ(FadeState.targetA, 255.0);
        EXPECT_EQ(FadeState.targetR, 0.0);
        EXPECT_TRUE(Playing(c.sound));
        EXPECT_EQ(SoundSlots[SlotBgm].loaded, c.released0 ? 0 : 1);
        EXPECT_EQ(SoundSlots[SlotScriptSe].loaded, c.released1 ? 0 : 1);
        EXPECT_EQ(SoundSlots[SlotVoice].loaded, c.released3 ? 0 : 1);
        if (c.kind == 0) {
            EXPECT_EQ(PlatformImeIsOpen(), 0);
        }
        if (c.kind >= 4) {
            EXPECT_EQ(PlaySubState, 6);
            EXPECT_EQ(QuickLoadPending, 0);
        }
        // The dialog stays up until the next screen clears it.
        EXPECT_EQ(Sprites[800].visible, 1);
        // Kinds 4 and 5 leave the music loaded; it is released here so that the next case starts
        // with an empty slot.
        ReleaseSoundSlot(SlotBgm);
    }
}

TEST_F(ConfirmTest, ASaveWithNoRowChosenIsRefusedAndWritesNothing) {
    Open(3, StateSaveLoad);
    // 17 is a mark: it must still be there after each refusal.
    SettingsBlock.lastSaveSlot = 17;
    SlotListPage = 0;
    SlotListSelection = -1;
    MouseAt(300, 330);
    ArmSounds();
    Frame({}, true);
    EXPECT_TRUE(Playing(SlotSeRefuse));
    EXPECT_FALSE(Playing(SlotSeSave));
    EXPECT_EQ(SettingsBlock.lastSaveSlot, 17u);
    EXPECT_TRUE(fs::is_empty("SAVE"));
    EXPECT_EQ(GameState, StateSaveLoad);
    EXPECT_EQ(Sprites[800].active, 0);
    // A page past the last names slot 51: refused the same way.
    Open(3, StateSaveLoad);
    // The slot is page * 5 + row + 1, so page 10 and row 0 give 51, just past the last slot, 50.
    SlotListPage = 10;
    SlotListSelection = 0;
    MouseAt(300, 330);
    ArmSounds();
    Frame({}, true);
    EXPECT_TRUE(Playing(SlotSeRefuse));
    EXPECT_EQ(SettingsBlock.lastSaveSlot, 17u);
    EXPECT_TRUE(fs::is_empty("SAVE"));
}

// The last saved slot may change only after the file is written; here the directory is gone, so
// the write fails, 17 stays and no settings file appears either. The dialog closes all the same.
TEST_F(ConfirmTest, AFailingSaveIsRefusedAndKeepsTheLastSavedSlot) {
    fs::remove_all("SAVE");  // nowhere to write
    Open(3, StateSaveLoad);
    SettingsBlock.lastSaveSlot = 17;
    SlotListPage = 1;
    SlotListSelection = 2;
    MouseAt(300, 330);
    ArmSounds();
    Frame({}, true);
    EXPECT_TRUE(Playing(SlotSeRefuse));
    EXPECT_FALSE(Playing(SlotSeSave));
    EXPECT_EQ(SettingsBlock.lastSaveSlot, 17u);
    EXPECT_FALSE(fs::exists("SAVE/sys.dat"));
    EXPECT_EQ(GameState, StateSaveLoad);
}

TEST_F(ConfirmTest, ASaveThatIsWrittenIsTheLastSavedSlot) {
    Open(3, StateSaveLoad);
    SettingsBlock.lastSaveSlot = 17;
    SlotListPage = 1;
    // Page 1 and row 2 make slot 1 * 5 + 2 + 1 = 8, the number in the file's name.
    SlotListSelection = 2;
    MouseAt(300, 330);
    ArmSounds();
    Frame({}, true);
    EXPECT_TRUE(Playing(SlotSeSave));
    EXPECT_FALSE(Playing(SlotSeRefuse));
    EXPECT_TRUE(fs::exists("SAVE/save8.sav"));
    EXPECT_EQ(SettingsBlock.lastSaveSlot, 8u);
    std::string sys = ReadBytes("SAVE/sys.dat");
    ASSERT_EQ(sys.size(), 7552u);
    // The settings file carries the new slot as well, so it has to be written after lastSaveSlot
    // is updated.
    EXPECT_EQ(static_cast<uint8_t>(sys[0x930]), 8);
    EXPECT_EQ(GameState, StateSaveLoad);
}

struct HourCase {
    int hour, minute;
    const char* line;
};

// The day has four parts of six hours, and each pair of cases takes the first and last minute of
// one. The line's name joins the narrator, 003, with 046 to 049 for the part of the day: 11:59
// still gives 047, 12:00 gives 048.
TEST_F(ConfirmTest, TheGoodbyeFollowsTheHourAndTheProgramEndsWhenItIsOver) {
    const HourCase cases[] = {
        {0, 0, "SOUND/SE/sv003046.ogg"},  {5, 59, "SOUND/SE/sv003046.ogg"},  {6, 0, "SOUND/SE/sv003047.ogg"},
        {11, 59, "SOUND/SE/sv003047.ogg"}, {12, 0, "SOUND/SE/sv003048.ogg"}, {17, 59, "SOUND/SE/sv003048.ogg"},
        {18, 0, "SOUND/SE/sv003049.ogg"},  {23, 59, "SOUND/SE/sv003049.ogg"},
    };
    SettingsBlock.navigator = 3;
    for (const HourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        // The file of the case before must go, or the check that nothing is written during the
        // line would fail.
        fs::remove("SAVE/sys.dat");
        g_now.hour = c.hour;
        g_now.minute = c.minute;
        Open(2, StateTitle);
        MouseAt(300, 330);
        Frame({}, true);
        EXPECT_EQ(ConfirmQuitting, 1);
        EXPECT_EQ(LineIn(SlotSystemVoice), c.line);
        EXPECT_TRUE(Playing(SlotSystemVoice));
        // While the line plays: no input, no file, no end.
        MouseAt(450, 330);
        ArmSounds();
        // Started again after ArmSounds, without looping, so the line is certain to be playing in
        // the next frame and can still end by itself.
        PlaySoundSlot(SlotSystemVoice, 0);
        Frame({DIK_LEFT}, true);
        // The mouse is on No and Left is pressed, yet Yes stays selected: the dialog takes no
        // input while it waits.
        EXPECT_EQ(ConfirmSelection, 1);
        EXPECT_FALSE(Playing(SlotSeCursor));
        EXPECT_FALSE(Playing(SlotSeDecide));
        EXPECT_EQ(GameState, StateConfirm);
        EXPECT_FALSE(fs::exists("SAVE/sys.dat"));
        EXPECT_FALSE(QuitPosted());
        // The line ends: the settings are written, then the quit.
        int16_t mixed[2 * 4096];
        for (int i = 0; i < 40 && IsSoundPlaying(SlotSystemVoice); ++i) AudioNullStep(4096, mixed);
        ASSERT_FALSE(IsSoundPlaying(SlotSystemVoice));
        Frame();
        EXPECT_EQ(fs::file_size("SAVE/sys.dat"), 7552u);
        EXPECT_TRUE(QuitPosted());
        Frame();
        EXPECT_FALSE(QuitPosted());  // once
        // The next case opens a new dialog in the same process, so the quitting flag has to be
        // cleared by hand.
        ConfirmQuitting = 0;
    }
}

TEST_F(ConfirmTest, AGoodbyeThatNeverStopsEndsTheProgramAfterTenSeconds) {
    SettingsBlock.navigator = 9;  // not a narrator: the first one speaks
    Open(2, StateTitle);
    MouseAt(300, 330);
    Frame({}, true);
    EXPECT_EQ(LineIn(SlotSystemVoice), "SOUND/SE/sv001048.ogg");
    // The fake clock has moved 20 ms on by the time Frame returns; taking that off gives the time
    // the frame itself saw. The end is measured the same way.
    uint32_t start = FakeNow() - 20;  // the Yes frame's time
    PlaySoundSlot(SlotSystemVoice, 1);  // a slot that keeps playing
    int frames = 0;
    // 1000 frames are 20 seconds of fake time, twice the expected wait, so a quit that fails to
    // come ends the loop and trips the assert.
    while (!QuitPosted() && frames < 1000) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 1000);
    uint32_t ended = FakeNow() - 20;
    EXPECT_GE(ended - start, kGoodbyeWaitCapMs);
    // The wait is tested once a frame, so the end may overshoot the cap, here by less than two
    // frames of 20 ms.
    EXPECT_LT(ended - start, kGoodbyeWaitCapMs + 40);
    EXPECT_EQ(fs::file_size("SAVE/sys.dat"), 7552u);
}

TEST_F(ConfirmTest, AGoodbyeThatCannotBeLoadedQuitsAtOnce) {
    // The shortened index has no goodbye line to find. Yes still sets ConfirmQuitting, and as
    // nothing is playing, the following frame writes the settings and quits without waiting for
    // the cap.
    SeIndex = {seRows.data(), 7};  // the system sounds only
    Open(2, StateTitle);
    MouseAt(300, 330);
    Frame({}, true);
    EXPECT_EQ(ConfirmQuitting, 1);
    Frame();
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(fs::exists("SAVE/sys.dat"));
}

TEST_F(ConfirmTest, ThePanelIsDrawnAtItsPlaceAndLowerForTheStartQuestion) {
    for (int32_t kind : {2, 0}) {
        SCOPED_TRACE(kind);
        int32_t top = kind == 0 ? 377 : 192;
        Open(kind, StateTitle, 50, 50);
        Frame({}, false, true);
        // The common sheet's pattern (x * 16 + 1, y * 16 + 2, 77) from (0, 0).
        EXPECT_EQ(BackPixel(184, top), 0x01024Du);
        // The pattern wraps at a byte: 431 * 16 + 1 = 6897 leaves 0xF1 and 215 * 16 + 2 = 3442
        // leaves 0x72. This is the panel's last pixel, as it is 432 by 216.
        EXPECT_EQ(BackPixel(184 + 431, top + 215), 0xF1724Du);  // (431, 215) of the sheet
        // The sheet's pattern has 77, or 0x4D, as blue at every pixel, so a different blue just
        // outside shows where the panel ends.
        EXPECT_NE(BackPixel(183, top) & 0xFF, 0x4Du);
        EXPECT_NE(BackPixel(184, top - 1) & 0xFF, 0x4Du);
        EXPECT_NE(BackPixel(184 + 432, top + 215) & 0xFF, 0x4Du);
        MouseAt(450, (kind == 0 ? 507 : 322) + 10);
        Frame({}, true);  // No
    }
}

}  // namespace
