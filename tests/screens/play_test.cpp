// The in-game controller: starting play, the sub-states, Ctrl, the staff
// roll, and the message window's buttons and keys.
#include "screens/play.h"

#include <gtest/gtest.h>

#include "data/index_tables.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/opcodes.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/name_entry.h"
#include "screens/save_data.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/story_ops.h"

namespace {

// Holds the arguments of the latest fake save and a count of the calls. The -1 defaults differ
// from the 0 that a quick save passes as thumbnail and slot, so a check for 0 can't pass on a save
// that never took place. The result is what FakeSave hands back, 1 standing for success.
struct SaveCall {
    int calls = 0;
    int32_t thumbnail = -1, kind = -1, slot = -1;
    int32_t result = 1;
};
SaveCall g_save;
std::vector<std::string> g_loads;

// Stands in for the real writer through ScenarioCalls, so no file is written. The answer comes
// from g_save.result, which lets a test choose between the save sound and the refusal.
int32_t FakeSave(int32_t thumbnail, int32_t kind, int32_t slot, void*) {
    g_save.calls += 1;
    g_save.thumbnail = thumbnail;
    g_save.kind = kind;
    g_save.slot = slot;
    return g_save.result;
}
// Notes the requested script name and reports success without loading anything. The order of
// g_loads is the order of the requests, which the replay test relies on.
int32_t FakeLoad(const char* name) {
    g_loads.push_back(name);
    return 1;
}

// One frame's input.
struct Input {
    std::vector<uint8_t> pressed = {};  // keys pressed this frame (and down)
    std::vector<uint8_t> held = {};  // keys down, not new
    // A press sets both the pressed and the down state. The right button alone can also be down
    // without being newly pressed, through rightHeld.
    bool left = false, right = false, middle = false, rightHeld = false;
    int32_t x = -1, y = -1;        // mouse position; -1 keeps it
    int32_t wheel = 0;             // turned this frame
};

// Drives the controller one frame at a time through PlayMain, with a fake clock and hand-written
// input state. The call table and the script index are globals, so the fixture keeps their old
// values and puts them back after the test.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        DrawFps = 60;
        // Must be copied before the two fakes go in. The copy serves twice: TearDown restores it,
        // and the tests that need a real save file take the real writer from it.
        savedCalls = ScenarioCalls;
        ScenarioCalls.saveGameData = FakeSave;
        ScenarioCalls.loadScript = FakeLoad;
        g_save = {};
        g_loads.clear();
        std::vector<uint8_t> wav = MakeWavImage(1, 22050, 16, ConstantPcm16(22050, 1, 1));
        // Puts a playable wave in slots 5 to 11, with the names taken from index 0 to 6 of the
        // table. Without a loaded wave, Heard would have nothing to report for the button sounds.
        for (int slot = 5; slot <= 11; ++slot)
            LoadWaveFile(slot, kSystemSoundNames[slot - 5], wav.data(), static_cast<uint32_t>(wav.size()));
        PlayUiInit();
        ScenarioInit();
        PlaySubState = SubRun;
        GameState = StatePlay;
        // Both the current and the previous selection start at -1, so a test begins with no focus
        // and no change of focus pending.
        WindowSelection = WindowSelectionPrev = -1;
        PlayKeyboardMode = 0;
        WindowHidden = 0;
        ReplayMode = 0;
        RebuildOnResume = 0;
        QuickLoadPending = 0;
        // The current, previous and controller's own positions all agree, so the first frame sees
        // no mouse movement. The point 300,200 lies outside the button column.
        MouseState.x = MouseState.prevX = PlayMouseX = 300;
        MouseState.y = MouseState.prevY = PlayMouseY = 200;
    }
    void TearDown() override {
        ScenarioCalls = savedCalls;
        // QuickSaveALoadableGame points the global index at scriptRow, a member of this fixture.
        // It has to be pointed back before the fixture is destroyed, or the index would refer to a
        // dead object.
        ScriptIndex = savedScripts;
        RemoveFakeClock();
        ScenarioInit();
        FadeReset();
        GameTearDown();
    }
    // Builds the input state as the difference from the frame before, advances the clock and runs
    // the controller once. A key has to be passed again in every frame in which it stays down.
    // Leaving it out is a release: after a frame with Ctrl held, an empty Frame() has Ctrl set in
    // prevDown and clear in down.
    void Frame(const Input& in = {}) {
        std::memcpy(KeyboardState.prevDown, KeyboardState.down, sizeof KeyboardState.down);
        std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
        std::memset(KeyboardState.down, 0, sizeof KeyboardState.down);
        for (uint8_t k : in.pressed) KeyboardState.pressed[k] = KeyboardState.down[k] = 1;
        for (uint8_t k : in.held) KeyboardState.down[k] = 1;
        MouseState.prevX = MouseState.x;
        MouseState.prevY = MouseState.y;
        MouseState.prevWheel = MouseState.wheel;
        // The wheel is a running total, and prevWheel keeps the total from before this frame. A
        // turn of 120 therefore shows as a difference of 120, and the next frame without a turn
        // shows 0.
        MouseState.wheel += in.wheel;
        if (in.x >= 0) MouseState.x = in.x;
        if (in.y >= 0) MouseState.y = in.y;
        // Pressed is set directly and not worked out from the earlier state, so two frames in a
        // row with left set count as two separate clicks.
        MouseState.pressed[0] = MouseState.down[0] = in.left;
        MouseState.pressed[1] = in.right;
        MouseState.down[1] = in.right || in.rightHeld;
        MouseState.pressed[2] = MouseState.down[2] = in.middle;
        // The 16 ms pass before PlayMain runs. A test that needs an exact time must take them off
        // its own advance, as the staff roll test does.
        FakeAdvance(16);
        PlayMain();
        std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
    }
    // Stops every system sound, so a test hears only what comes next.
    void Quiet() {
        for (int slot = 5; slot <= 11; ++slot) StopSoundSlot(slot);
    }
    // Tells that the slot is playing now, not that this frame started it. A sound from an earlier
    // frame counts too, so call Quiet first where that matters.
    bool Heard(int slot) { return IsSoundPlaying(slot) == 1; }
    // A quick save taken with its button, the story halted, that the quick
    // load accepts: it names a script of the set and a place inside it.
    void QuickSaveALoadableGame() {
        // Brings the real writer back, since FakeSave would leave no file for the quick load to
        // read.
        ScenarioCalls.saveGameData = savedCalls.saveGameData;
        std::filesystem::create_directory("SAVE");
        std::strcpy(scriptRow.name, kFirstScript);
        scriptRow.size = 4096;
        ScriptIndex = {&scriptRow, 1};
        std::strcpy(ScenarioState.scriptName, kFirstScript);
        // The position 32 lies inside the 4096 bytes given to the script row, and the script name
        // matches that row. Both must hold for the quick load to accept the save.
        ScenarioState.pc = ScenarioState.opPc = 32;
        ScriptHalted = 1;
        // The point 700,520 is on the quick save button, selection 10.
        Frame({.left = true, .x = 700, .y = 520});
        ASSERT_TRUE(std::filesystem::exists("SAVE/q_save.sav"));
    }
    // A choice of n options waiting, as the choice opcode leaves it.
    void ChoiceWaits(int32_t n) {
        ScenarioState.waitActive = 1;
        ScenarioState.waitKind = 2;
        ScenarioState.choiceCount = n;
    }
    ScratchDir dir;
    ScenarioCallTable savedCalls{};
    // Taken while the fixture is constructed, before SetUp runs, so it holds the index as it was
    // before the test.
    ArchiveIndex savedScripts = ScriptIndex;
    // ScriptIndex points here after QuickSaveALoadableGame, so the row has to live as long as the
    // index is in use. That is why it is a member and not a local of the helper.
    ArchiveIndexEntry scriptRow{};
};

// Waiting choices take selections 1 to n and the buttons 6 to 11, and the arrows treat the two as
// one ring. With three choices, down goes from 3 straight to 6 and from 11 back to 1. From no
// selection, down enters at the first entry and up at the last.
TEST_F(PlayTest, ArrowKeysRingTheButtonsAndTheChoices) {
    ScriptHalted = 1;
    struct Case {
        int32_t choices;  // 0: none waiting
        bool next;
        int32_t start;
        std::vector<int32_t> ring;
    };
    // The last two rows test the seam between choices and buttons. With five choices the numbers
    // run on without a gap, 4 to 5 to 6. With two, up from 6 skips the unused 5, 4 and 3 and lands
    // on 2.
    const Case cases[] = {
        {0, true, -1, {6, 7, 8, 9, 10, 11, 6}},
        {0, false, -1, {11, 10, 9, 8, 7, 6, 11}},
        {3, true, -1, {1, 2, 3, 6, 7, 8, 9, 10, 11, 1}},
        {3, false, -1, {11, 10, 9, 8, 7, 6, 3, 2, 1, 11}},
        {5, true, 4, {5, 6}},
        {2, false, 6, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choices << (c.next ? " next" : " previous"));
        // Clears the wait left by the case before, so a row with 0 choices really has none
        // waiting.
        ScenarioState.waitActive = 0;
        ScenarioState.waitKind = 0;
        if (c.choices) ChoiceWaits(c.choices);
        WindowSelection = c.start;
        for (int32_t expect : c.ring) {
            // Silences the cursor sound of the previous step, so that every step has to ring by
            // itself.
            Quiet();
            Frame({.pressed = {c.next ? DIK_DOWN : DIK_UP}});
            EXPECT_EQ(WindowSelection, expect);
            EXPECT_EQ(PlayKeyboardMode, 1);
            EXPECT_TRUE(Heard(SlotSeCursor));
        }
    }
    ScriptHalted = 0;
}

// The popup is anchored at the selected button and not at the mouse, which stays at 300,200 during
// the key presses. Sprite 19 shows cell 52 while its button is selected and 272 when it is not.
TEST_F(PlayTest, KeyboardSelectionLightsItsButtonAndAnchorsThePopup) {
    ScriptHalted = 1;
    Frame({.pressed = {DIK_RIGHT}});
    EXPECT_EQ(WindowSelection, ButtonBacklog);
    EXPECT_EQ(Sprites[19].cell, 52);
    EXPECT_EQ(PopupHelpState.request, 1);
    EXPECT_EQ(PopupHelpState.index, 0);
    EXPECT_EQ(PopupByKeyboard, 1);
    EXPECT_EQ(PopupAnchorX, 641);
    EXPECT_EQ(PopupAnchorY, 420);
    // Four steps from 6 reach 10, the quick save button. Its popup index is 5, so the index is not
    // simply the selection minus 6.
    for (int i = 0; i < 4; ++i) Frame({.pressed = {DIK_RIGHT}});
    EXPECT_EQ(WindowSelection, ButtonQuickSave);
    EXPECT_EQ(PopupHelpState.index, 5);
    EXPECT_EQ(Sprites[19].cell, 272);
    EXPECT_EQ(Sprites[23].cell, 58);
    // A move in one direction only keeps keyboard control; both ends it.
    Frame({.x = 400});
    EXPECT_EQ(PlayKeyboardMode, 1);
    // Both coordinates change here, 400 to 410 and 200 to 210, so the mouse takes over. Nothing
    // lies under the new position, so the keyboard's selection is dropped together with its popup.
    Frame({.x = 410, .y = 210});
    EXPECT_EQ(PlayKeyboardMode, 0);
    EXPECT_EQ(WindowSelection, -1);
    EXPECT_EQ(PopupHelpState.request, 0);
    ScriptHalted = 0;
}

// The points sit close to the edges of the hit areas. In the top row, x 682 still belongs to
// button 6, 683 and 684 to none, and 726 to button 8 while 725 is in a gap. Lower down, y 574 is
// still on button 11 and 575 is off it.
TEST_F(PlayTest, TheMouseSelectsTheButtonUnderIt) {
    ScriptHalted = 1;
    struct Case {
        int32_t x, y, selection;
    };
    const Case cases[] = {
        {660, 430, 6},  {682, 430, 6},  {683, 430, -1}, {684, 430, -1}, {700, 430, 7}, {725, 430, -1},
        {726, 430, 8},  {768, 460, 8},  {700, 462, 9},  {700, 510, 10}, {700, 574, 11}, {700, 575, -1},
        {700, 423, -1}, {642, 430, -1}, {769, 430, -1}, {400, 300, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Frame({.x = c.x, .y = c.y});
        EXPECT_EQ(WindowSelection, c.selection);
    }
    ScriptHalted = 0;
}

TEST_F(PlayTest, TheMouseOverAWaitingChoiceFocusesIt) {
    ScriptHalted = 1;
    ChoiceWaits(2);
    // ChoiceWaits sets just the wait state. The boxes that the mouse is tested against come from
    // the sprites, 27 for the first option and 32 for the second, so they are placed by hand.
    SetSprite(27, 0x13, 0, 0, 184, 147, 60);
    SetSprite(32, 0x13, 0, 0, 592, 147, 61);
    Frame({.x = 300, .y = 152});
    EXPECT_EQ(WindowSelection, 1);
    EXPECT_EQ(ScenarioState.choiceHover, 1);
    Frame({.x = 615, .y = 212});  // inside the second box
    EXPECT_EQ(WindowSelection, 2);
    Frame({.x = 643, .y = 212});  // the part that reaches the button column is not the box
    EXPECT_EQ(WindowSelection, -1);
    // One row above the first point of this test, which did hit. Leaving the box clears
    // choiceHover as well as the selection.
    Frame({.x = 300, .y = 151});
    EXPECT_EQ(WindowSelection, -1);
    EXPECT_EQ(ScenarioState.choiceHover, -1);
    ScriptHalted = 0;
}

TEST_F(PlayTest, CtrlHeldSkipsAndItsReleaseEndsAnyMode) {
    ScriptHalted = 1;
    ScenarioState.messageMode = MsgAuto;
    Frame({.held = {DIK_LCONTROL}});
    EXPECT_EQ(ScenarioState.messageMode, MsgSkip);
    EXPECT_EQ(Sprites[26].cell, 56);
    // The left key is released in this very frame while the right one is down. Skipping goes on,
    // because one Ctrl key is still held.
    Frame({.held = {DIK_RCONTROL}});
    EXPECT_EQ(ScenarioState.messageMode, MsgSkip);
    // With no Ctrl key down any more, the mode becomes normal. It does not return to the auto mode
    // that was on before the skip.
    Frame();
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    EXPECT_EQ(Sprites[26].cell, 274);
    // Skip chosen with the button stays until a Ctrl key is released.
    ScenarioState.messageMode = MsgSkip;
    Frame();
    EXPECT_EQ(ScenarioState.messageMode, MsgSkip);
    ScriptHalted = 0;
}

// One press does one thing. While auto or skip is on, the press is spent on ending it and the
// window stays. In normal mode the same press hides the window, and the next one shows it again.
TEST_F(PlayTest, TheRightButtonEndsAutoOrSkipAndOtherwiseHidesTheWindow) {
    ScriptHalted = 1;
    for (int32_t mode : {MsgSkip, MsgAuto}) {
        ScenarioState.messageMode = mode;
        Frame({.right = true});
        EXPECT_EQ(ScenarioState.messageMode, MsgNormal) << mode;
        EXPECT_EQ(WindowHidden, 0) << mode;
    }
    Frame({.right = true});
    EXPECT_EQ(WindowHidden, 1);
    for (int s : {12, 13, 19, 26}) EXPECT_EQ(Sprites[s].visible, 0) << s;
    EXPECT_EQ(PopupHelpState.index, -1);
    Frame({.right = true});
    EXPECT_EQ(WindowHidden, 0);
    for (int s : {12, 13, 19, 26}) EXPECT_EQ(Sprites[s].visible, 1) << s;
    ScriptHalted = 0;
}

// Unlike most tests here, the story is not halted, so a key that got through would show as a
// changed pc or as an ended wait.
TEST_F(PlayTest, AHiddenWindowStopsTheStoryUntilOneOfItsKeysShowsIt) {
    LoadOps({MessageOp(1, "NO", 0, {"first"}), MessageOp(2, "NO", 0, {"second"})});
    SettingsBlock.textSpeed = 10;
    Frame();  // the first message
    Frame();  // complete
    ASSERT_EQ(ScenarioState.messageComplete, 1);
    Frame({.pressed = {DIK_SPACE}});
    ASSERT_EQ(WindowHidden, 1);
    EXPECT_EQ(TextLayers[1].visible, 0);
    EXPECT_EQ(Sprites[337].visible, 0);
    int32_t pc = ScenarioState.pc;
    for (uint8_t key : {DIK_RETURN, DIK_Z, DIK_F1, DIK_PRIOR}) Frame({.pressed = {key}});
    Frame({.left = true});
    EXPECT_EQ(ScenarioState.pc, pc);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    EXPECT_EQ(WindowHidden, 1);
    EXPECT_EQ(PlaySubState, SubRun);
    Frame({.held = {DIK_LCONTROL}});
    EXPECT_EQ(ScenarioState.messageMode, MsgSkip);
    // Releases Ctrl, so the skip mode is over before the keys that show the window are tried.
    Frame();
    for (uint8_t key : {DIK_SPACE, DIK_BACK, DIK_DELETE, DIK_X}) {
        SCOPED_TRACE(static_cast<int>(key));
        Frame({.pressed = {key}});
        EXPECT_EQ(WindowHidden, 0);
        EXPECT_EQ(TextLayers[1].visible, 1);
        EXPECT_EQ(Sprites[337].visible, 1);
        EXPECT_EQ(Sprites[26].visible, 1);
        // Hides the window again, so that the next key also starts from a hidden window.
        Frame({.pressed = {DIK_SPACE}});
        EXPECT_EQ(WindowHidden, 1);
    }
}

// The three heights are those of the menu, quick save and quick load buttons. The clicks are
// swallowed without a sound and skipping goes on, while Return on a button selected by key still
// acts in skip mode.
TEST_F(PlayTest, InSkipModeAClickOnMenuSaveOrLoadDoesNothingButTheKeyboardWorks) {
    ScriptHalted = 1;
    for (int32_t y : {480, 520, 550}) {
        SCOPED_TRACE(y);
        ScenarioState.messageMode = MsgSkip;
        Quiet();
        Frame({.left = true, .x = 700, .y = y});
        EXPECT_EQ(PlaySubState, SubRun);
        EXPECT_EQ(g_save.calls, 0);
        EXPECT_FALSE(Heard(SlotSeDecide));
        EXPECT_EQ(ScenarioState.messageMode, MsgSkip);
    }
    // The middle button does nothing in skip mode either.
    Frame({.middle = true, .x = 300, .y = 200});
    EXPECT_EQ(PlaySubState, SubRun);
    // Up from nothing reaches quick load, then quick save; Return saves.
    Frame({.pressed = {DIK_UP}});
    Frame({.pressed = {DIK_UP}});
    ASSERT_EQ(WindowSelection, ButtonQuickSave);
    Frame({.pressed = {DIK_RETURN}});
    EXPECT_EQ(g_save.calls, 1);
    // One more step up from 10 selects 9, the menu button.
    Frame({.pressed = {DIK_UP}});
    Frame({.pressed = {DIK_RETURN}});
    EXPECT_EQ(PlaySubState, SubSystemMenuInit);
    ScriptHalted = 0;
}

TEST_F(PlayTest, ButtonActions) {
    ScriptHalted = 1;
    // Auto: on, then off; the frame ends with it.
    Frame({.left = true, .x = 700, .y = 430});
    EXPECT_EQ(ScenarioState.messageMode, MsgAuto);
    EXPECT_EQ(Sprites[25].cell, 55);
    EXPECT_TRUE(Heard(SlotSeDecide));
    Frame({.left = true, .x = 700, .y = 430});
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    // Skip: on, then off.
    Frame({.left = true, .x = 740, .y = 430});
    EXPECT_EQ(ScenarioState.messageMode, MsgSkip);
    EXPECT_EQ(Sprites[26].cell, 56);
    Frame({.left = true, .x = 740, .y = 430});
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    EXPECT_EQ(Sprites[26].cell, 274);
    // F1 toggles auto.
    Frame({.pressed = {DIK_F1}, .x = 300, .y = 200});
    EXPECT_EQ(ScenarioState.messageMode, MsgAuto);
    Frame({.pressed = {DIK_F1}});
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    // Backspace drops the focus and ends auto.
    ScenarioState.messageMode = MsgAuto;
    // Gives the focus something to lose. With the window shown, Backspace clears the selection,
    // whereas with a hidden window the same key shows it.
    Frame({.pressed = {DIK_DOWN}});
    Frame({.pressed = {DIK_BACK}});
    EXPECT_EQ(WindowSelection, -1);
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    ScriptHalted = 0;
}

TEST_F(PlayTest, TheBacklogOpensFromItsButtonTheWheelAndItsKeys) {
    ScriptHalted = 1;
    struct Case {
        const char* what;
        Input in;
    };
    const Case cases[] = {
        {"button", {.left = true, .x = 660, .y = 430}},
        {"page up", {.pressed = {DIK_PRIOR}}},
        {"page down", {.pressed = {DIK_NEXT}}},
        {"keypad 9", {.pressed = {DIK_NUMPAD9}}},
        {"keypad 3", {.pressed = {DIK_NUMPAD3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaySubState = SubRun;
        // Fills the text layer and shows sprite 337 before each case, since the previous one left
        // them empty and hidden and the checks would pass without any work done.
        SetTextLayer(1, 651, 24, 32, 431, 255, 255, 255, 255, "text");
        Sprites[337].visible = 1;
        Frame(c.in);
        EXPECT_EQ(PlaySubState, SubBacklogInit);
        EXPECT_STREQ(TextLayers[1].text, "");
        EXPECT_EQ(TextLayers[1].y, 300);
        EXPECT_EQ(Sprites[337].visible, 0);
        // Moves the pointer off the button before the next way in is tried.
        Frame({.x = 300, .y = 200});
    }
    PlaySubState = SubRun;
    Frame({.wheel = 120});
    EXPECT_EQ(PlaySubState, SubBacklogInit);
    ScriptHalted = 0;
}

TEST_F(PlayTest, TheSystemMenuFadesTheWindowOutAndTakesTheThumbnail) {
    ScriptHalted = 1;
    // The name plate shows; the other layers stand empty, and only a shown
    // layer can fade.
    SetTextLayer(0, 1042, 24, 32, 395, 255, 255, 255, 255, "name");
    Frame({.middle = true});
    EXPECT_EQ(PlaySubState, SubSystemMenuInit);
    EXPECT_EQ(Sprites[13].alphaFadeActive, 1);
    // The fade lasts 500 ms, counted in frames. The divisor uses 60 because SetUp sets DrawFps to
    // 60, so the two must change together.
    EXPECT_EQ(Sprites[13].alphaFadeFrames, 500 / GetFrameTimeMs(60));
    EXPECT_EQ(TextLayers[0].alphaFadeActive, 1);
    EXPECT_EQ(TextLayers[5].alphaFadeActive, 0);
    EXPECT_EQ(Sprites[337].alphaFadeActive, 1);
    EXPECT_EQ(PopupHelpState.request, 0);
    ScriptHalted = 0;
}

TEST_F(PlayTest, QuickSaveAsksForAQuickSaveWithoutThumbnailAndSoundsByTheResult) {
    ScriptHalted = 1;
    SetSprite(4, 0x13, 0, 0, 0, 0, 0);
    // Makes the event picture's sprite fully transparent while its name is still set. The quick
    // save then drops the name, but keeps the character image, whose sprite 3 stays shown.
    Sprites[4].alpha = 0;
    std::strcpy(ScenarioState.eventName, "ev01");
    std::strcpy(ScenarioState.charImage[1], "ch02");
    SetSprite(3, 0x13, 0, 0, 0, 0, 0);
    // The fake writer's answer alone decides the sound: 1 gives the save sound, 0 the refusal, and
    // the usual decide sound is heard in neither case.
    for (int32_t result : {1, 0}) {
        SCOPED_TRACE(result);
        g_save.result = result;
        Quiet();
        Frame({.left = true, .x = 700, .y = 520});
        EXPECT_EQ(g_save.thumbnail, 0);
        EXPECT_EQ(g_save.kind, SaveKindQuick);
        EXPECT_EQ(g_save.slot, 0);
        EXPECT_EQ(Heard(SlotSeSave), result == 1);
        EXPECT_EQ(Heard(SlotSeRefuse), result == 0);
        EXPECT_FALSE(Heard(SlotSeDecide));
    }
    EXPECT_STREQ(ScenarioState.eventName, "");     // its picture was not shown
    EXPECT_STREQ(ScenarioState.charImage[1], "ch02");
    // In a replay nothing is saved and nothing sounds.
    ReplayMode = 1;
    // Resets the count and also sets the result back to 1, as the loop ended on 0.
    g_save = {};
    Quiet();
    Frame({.left = true, .x = 700, .y = 520});
    EXPECT_EQ(g_save.calls, 0);
    EXPECT_FALSE(Heard(SlotSeSave));
    EXPECT_FALSE(Heard(SlotSeRefuse));
    ScriptHalted = 0;
}

// The real writer does not create the folder itself, so the save fails and the player hears the
// refusal.
TEST_F(PlayTest, QuickSaveWithoutASaveFolderPlaysTheRefusal) {
    ScenarioCalls.saveGameData = savedCalls.saveGameData;  // the real writer
    ScriptHalted = 1;
    Quiet();
    Frame({.left = true, .x = 700, .y = 520});
    EXPECT_FALSE(std::filesystem::exists("SAVE/q_save.sav"));
    EXPECT_TRUE(Heard(SlotSeRefuse));
    EXPECT_FALSE(Heard(SlotSeSave));
    ScriptHalted = 0;
}

TEST_F(PlayTest, QuickSaveWritesTheQuickSaveFile) {
    ScenarioCalls.saveGameData = savedCalls.saveGameData;  // the real writer
    std::filesystem::create_directory("SAVE");
    ScriptHalted = 1;
    Quiet();
    Frame({.left = true, .x = 700, .y = 520});
    ASSERT_TRUE(std::filesystem::exists("SAVE/q_save.sav"));
    // Pins the size of the save file, so a change in the saved data that alters its length shows
    // up here.
    EXPECT_EQ(std::filesystem::file_size("SAVE/q_save.sav"), 4252u);
    // A quick save passes 0 for the thumbnail, so no bitmap may appear beside the save file.
    for (const auto& e : std::filesystem::directory_iterator("SAVE"))
        EXPECT_NE(e.path().extension(), ".bmp") << e.path();
    EXPECT_TRUE(Heard(SlotSeSave));
    EXPECT_FALSE(Heard(SlotSeRefuse));
    ScriptHalted = 0;
}

TEST_F(PlayTest, QuickLoadOfAMissingEmptyOrUnreadableSaveStaysInTheGame) {
    ScriptHalted = 1;
    std::filesystem::create_directory("SAVE");
    // The cast gives the null pointer the same type as the two strings, as a braced list needs one
    // common type. Null stands for no file at all.
    for (const char* content : {static_cast<const char*>(nullptr), "", "not a save at all"}) {
        SCOPED_TRACE(content ? content : "missing");
        std::filesystem::remove("SAVE/q_save.sav");
        if (content) WriteBytes("SAVE/q_save.sav", content);
        Quiet();
        // The button answers with its decide sound even though the load is turned down, and
        // neither a fade nor a pending load is left behind.
        Frame({.left = true, .x = 700, .y = 550});
        EXPECT_EQ(PlaySubState, SubRun);
        EXPECT_EQ(QuickLoadPending, 0);
        EXPECT_EQ(FadeState.busy, 0);
        EXPECT_TRUE(Heard(SlotSeDecide));
    }
    ScriptHalted = 0;
}

// The click does not load at once. It starts a fade and leaves the load pending in SubLoad until
// the fade is over.
TEST_F(PlayTest, QuickLoadOfAGoodSaveFadesOutAndLoads) {
    QuickSaveALoadableGame();
    Frame({.left = true, .x = 700, .y = 550});
    EXPECT_EQ(PlaySubState, SubLoad);
    EXPECT_EQ(QuickLoadPending, 1);
    EXPECT_EQ(FadeState.busy, 1);
    EXPECT_EQ(FadeState.drawSlot, 1058);
}

// A quick load stops what the story plays, the music, its sound effect and
// the voice, and nothing of the system's own sounds.
TEST_F(PlayTest, AQuickLoadStopsTheStorysMusicEffectAndVoice) {
    QuickSaveALoadableGame();
    std::vector<uint8_t> wav = MakeWavImage(1, 22050, 16, ConstantPcm16(22050, 1, 1));
    // SetUp fills slots 5 to 11 only, so these get their waves here. They are confirmed to be
    // playing first, or the silence checked later would prove nothing.
    for (int slot : {0, 1, 2, 3, 4, 12}) {
        ASSERT_EQ(LoadWaveFile(slot, "story", wav.data(), static_cast<uint32_t>(wav.size())), 1) << slot;
        PlaySoundSlot(slot, 1);
        ASSERT_TRUE(Heard(slot)) << slot;
    }
    Frame({.left = true, .x = 700, .y = 550});  // quick load
    ASSERT_EQ(PlaySubState, SubLoad);
    for (int slot : {0, 1, 3}) EXPECT_FALSE(Heard(slot)) << slot;  // music, effect, voice
    for (int slot : {2, 4, 12, 7}) EXPECT_TRUE(Heard(slot)) << slot;  // 7: the button's own sound
}

TEST_F(PlayTest, PlayInitStartsTheFirstScriptWithTheCarriedProgress) {
    SettingsBlock.flag115Bit = 1;
    // Only the lowest bit is carried into the script flag: 2 has it clear, so flag 116 ends up 0,
    // while the 1 above sets flag 115.
    SettingsBlock.flag116Bit = 2;  // bit 0 clear
    SettingsBlock.allFlowersBit = 1;
    GameState = StatePlayInit;
    PlayInit();
    ASSERT_EQ(g_loads.size(), 1u);
    EXPECT_EQ(g_loads[0], "SCRIPT/sc1009.bin");
    EXPECT_STREQ(ScenarioState.scriptName, "SCRIPT/sc1009.bin");
    EXPECT_EQ(ScriptFlag(115), 1);
    EXPECT_EQ(ScriptFlag(116), 0);
    EXPECT_EQ(ScriptFlag(1), 1);
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(PlaySubState, SubResume);
    EXPECT_EQ(BacklogCount, 0);
    EXPECT_EQ(Sprites[12].cell, 51);
    EXPECT_EQ(Sprites[18].x, 642);
    EXPECT_EQ(Sprites[337].visible, 0);
    EXPECT_EQ(Sprites[294].flags & SpriteRect, SpriteRect);
}

// A replay asks for two scripts, and the second is the one that plays. The carried progress is
// left out, so flag 115 stays 0 although its setting is 1, and the names typed since give way to
// those in the settings.
TEST_F(PlayTest, AReplayStartsItsScriptWithTheStoredNames) {
    std::strcpy(SettingsBlock.familyName, "Kept");
    std::strcpy(SettingsBlock.givenName, "Name");
    std::strcpy(FamilyName, "Typed");
    std::strcpy(GivenName, "Since");
    SettingsBlock.flag115Bit = 1;
    ReplayMode = 1;
    std::strcpy(ReplayScript, "SCRIPT/sc2001.bin");
    PlayInit();
    ASSERT_EQ(g_loads.size(), 2u);
    EXPECT_EQ(g_loads[1], "SCRIPT/sc2001.bin");
    EXPECT_STREQ(ScenarioState.scriptName, "SCRIPT/sc2001.bin");
    EXPECT_EQ(ScriptFlag(115), 0);
    EXPECT_STREQ(FamilyName, "Kept");
    EXPECT_STREQ(GivenName, "Name");
    ReplayMode = 0;
}

TEST_F(PlayTest, TheFirstFrameHidesTheWindowUntilTheFirstMessage) {
    LoadOps({MessageOp(1, "NO", 0, {"hello"})});
    PlaySubState = SubResume;
    // While a fade is running, the resume state waits and no opcode runs. Once it is over, a
    // single frame both resumes and reaches the message, which leaves wait kind 1.
    FadeState.busy = 1;
    Frame();
    EXPECT_EQ(PlaySubState, SubResume);
    FadeState.busy = 0;
    Frame();  // resume, then the first opcode
    EXPECT_EQ(PlaySubState, SubRun);
    EXPECT_EQ(Sprites[294].visible, 0);
    EXPECT_EQ(ScenarioState.waitKind, 1);
    for (int s : {13, 14, 16, 18, 19, 22, 26}) EXPECT_EQ(Sprites[s].visible, 1) << s;
}

TEST_F(PlayTest, AReturnToPlayFadesInAndKeepsAHiddenWindowHidden) {
    ScenarioState.tintKind = 0;  // a scene faded in; a tinted one returns without a fade
    // Asks for a rebuild on return. The request is good for one frame: it is cleared as the fade
    // in starts and the state moves on to SubRun.
    RebuildOnResume = 1;
    WindowHidden = 1;
    PlaySubState = SubResume;
    ScriptHalted = 1;
    Frame();
    EXPECT_EQ(FadeState.busy, 1);
    EXPECT_EQ(FadeState.drawSlot, 1058);
    EXPECT_EQ(FadeState.frames, 500 / GetFrameTimeMs(60));
    EXPECT_EQ(PlaySubState, SubRun);
    EXPECT_EQ(RebuildOnResume, 0);
    for (int s : {12, 13, 26}) EXPECT_EQ(Sprites[s].visible, 0) << s;
    EXPECT_EQ(WindowHidden, 1);
    ScriptHalted = 0;
}

TEST_F(PlayTest, ThePointerShowsTheItemCursorWhileSomethingHasTheFocus) {
    ScriptHalted = 1;
    // The cell is put back by hand before each step, so a change can only come from the frame that
    // follows.
    Sprites[kCursorSprite].cell = kCursorCell;
    Frame({.x = 700, .y = 510});
    EXPECT_EQ(Sprites[kCursorSprite].cell, 185);
    Sprites[kCursorSprite].cell = kCursorCell;
    Frame({.x = 300, .y = 200});
    EXPECT_EQ(Sprites[kCursorSprite].cell, kCursorCell);
    // Not while a load waits for its fade.
    WindowSelection = 6;
    PlaySubState = SubLoad;
    FadeState.busy = 1;
    Frame();
    EXPECT_EQ(Sprites[kCursorSprite].cell, kCursorCell);
    ScriptHalted = 0;
}

TEST_F(PlayTest, TheStaffRollMovesItsStripsAndTurnsItsLegs) {
    ScriptHalted = 1;
    // The first leg lasts 20000 ms and the later ones checked here 10000 ms. At the halfway point,
    // strip 7 is at -20 + 1680 * 0.5 = 820 and strip 9 at 820 - 1660 * 0.5 = -10.
    ScrStaffRollStart();
    uint32_t start = StaffRollTimer.startTime;
    FakeAdvance(10000 - 16);  // the frame lands at half the first leg
    Frame({.pressed = {DIK_SPACE}});
    EXPECT_EQ(WindowHidden, 0);  // no window input during the roll
    EXPECT_DOUBLE_EQ(Sprites[7].x, -20 + (1660 + 20) * 0.5);
    EXPECT_DOUBLE_EQ(Sprites[9].x, 820 + (-840 - 820) * 0.5);
    // Frame adds the missing 16 ms, so the clock stands at exactly 20000 ms after the start. That
    // ends the first leg, and the new one begins at that moment with the toggle at 1.
    FakeAdvance(10000 - 16);
    Frame();  // the leg is over: the second row, as the toggle was 0
    EXPECT_EQ(StaffRollTimer.legLength, 10000u);
    EXPECT_EQ(StaffRollTimer.legToggle, 1u);
    EXPECT_EQ(StaffRollTimer.startTime, start + 20000);
    EXPECT_DOUBLE_EQ(Sprites[7].x, -20);
    EXPECT_DOUBLE_EQ(Sprites[7].moveTargetX, 820);
    EXPECT_DOUBLE_EQ(Sprites[10].moveTargetX, -840);
    // Another 10000 ms ends the second leg. The toggle returns to 0, and strip 7 starts from 820,
    // the target it had just been moving to.
    FakeAdvance(10000 - 16);
    Frame();
    EXPECT_EQ(StaffRollTimer.legToggle, 0u);
    EXPECT_DOUBLE_EQ(Sprites[7].x, 820);
    EXPECT_DOUBLE_EQ(Sprites[8].moveTargetX, 820);
    ScrStaffRollEnd();
    ScriptHalted = 0;
}

}  // namespace
