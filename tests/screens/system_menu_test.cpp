// The system menu: its fade-in, items, refusals in a replay and decisions.
#include "screens/system_menu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/save_data.h"
#include "screens/save_load.h"
#include "tests/support/game_setup.h"

namespace {

// Drives the menu through the same globals the game uses, so SetUp must put back every one that an
// earlier test may have changed.
class SystemMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        ResetPopupHelp();
        CreateTextureSlot(4, 1024, 1024);
        SetCell(192, 4, 0, 184, 368, 424);
        // The six highlight strips lie one under another below the panel's cell, which ends at y
        // 184 + 424 = 608: the first starts at 616, the last at 616 + 32 * 5 = 776.
        for (int c = 193; c <= 198; ++c) SetCell(c, 4, 0, 616 + 32 * (c - 193), 192, 32);
        SetSprite(287, 0x13, 0, 0, 216, 88, 192);
        Sprites[287].visible = 0;
        // One highlight sprite per item, 48 apart and 32 high, hidden until its item is selected.
        // Item 5 stands at y 184 + 48 * 5 = 424.
        for (int i = 0; i < 6; ++i) {
            SetSprite(288 + i, 0x13, 0, 0, 306, 184 + 48 * i, 193 + i);
            Sprites[288 + i].visible = 0;
        }
        // Sprites 0 to 26 stand in for the scene behind the menu; later tests check which of them
        // stay, fade or are cleared.
        for (int s = 0; s <= 26; ++s) SetSprite(s, 0x13, 0, 0, 0, 0, 192);
        std::memset(&ScenarioState, 0, sizeof ScenarioState);
        GameState = StatePlay;
        PlaySubState = 4;
        ReplayMode = 0;
        PlayKeyboardMode = 0;
        WindowSelection = WindowSelectionPrev = -1;
        SaveListMode = -1;
        SlotListFromGame = 0;
        ConfirmKind = -1;
        DrawFps = 50;
        MouseState.x = MouseState.y = 0;
    }
    void TearDown() override {
        DrawFps = 0;
        GameTearDown();
    }
    // One frame: the menu, then the sprites drawn (which runs the alpha fades).
    void Frame() {
        // The presses are wiped after the menu has read them, so a key or button set by a test
        // counts for exactly one frame.
        SystemMenuMain();
        DrawAllSprites();
        std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
        std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
    }
    // Returns once the panel's fade has ended, because the menu takes no input before that; the
    // next Frame can select or decide.
    void Open() {
        SystemMenuInit();
        SystemMenuMain();
        DrawAllSprites();
        while (Sprites[287].alphaFadeActive) Frame();
    }
    void ClickItem(int item) {
        MouseState.x = 400;
        // Six pixels below the item's top edge, well inside its 32-pixel band: item 2 gives y 286,
        // in the band 280 to 311.
        MouseState.y = 190 + 48 * item;
        MouseState.pressed[0] = 1;
        Frame();
    }
};

TEST_F(SystemMenuTest, InputWaitsWhileThePanelFadesIn) {
    SystemMenuInit();
    EXPECT_EQ(PlaySubState, 5);
    EXPECT_EQ(Sprites[287].alpha, 0);
    EXPECT_EQ(Sprites[287].alphaFadeFrames, 25);
    SystemMenuMain();
    DrawAllSprites();
    // The draw just made by hand counts as frame 1, so 24 passes of the loop bring the count to
    // 25. The bound of 100 turns a fade that never ends into a failed count.
    int frames = 1;
    for (; frames < 100 && Sprites[287].alphaFadeActive; ++frames) {
        // Either input would show if it were heard: Down would move the selection off -1, and the
        // right button would close the menu and change the substate.
        KeyboardState.pressed[DIK_DOWN] = 1;
        MouseState.pressed[1] = 1;
        Frame();
        EXPECT_EQ(WindowSelection, -1) << frames;
        EXPECT_EQ(PlaySubState, 5) << frames;
    }
    EXPECT_EQ(frames, 25);
    EXPECT_EQ(Sprites[287].alpha, 255);
    // With nothing selected (-1), the first Down lands on item 0, whose top edge at 184 is also
    // the help's anchor.
    KeyboardState.pressed[DIK_DOWN] = 1;
    Frame();
    EXPECT_EQ(WindowSelection, 0);
    EXPECT_EQ(Sprites[288].visible, 1);
    EXPECT_EQ(PopupHelpState.index, 6);
    EXPECT_EQ(PopupByKeyboard, 1);
    EXPECT_DOUBLE_EQ(PopupAnchorY, 184);
}

TEST_F(SystemMenuTest, TheKeysWrapAndTheMouseSelectsByBand) {
    Open();
    // Up from no selection goes to the last item, as it does from item 0.
    KeyboardState.pressed[DIK_UP] = 1;
    Frame();
    EXPECT_EQ(WindowSelection, 5);
    KeyboardState.pressed[DIK_DOWN] = 1;
    Frame();
    EXPECT_EQ(WindowSelection, 0);
    KeyboardState.pressed[DIK_UP] = 1;
    Frame();
    EXPECT_EQ(WindowSelection, 5);
    // Moving on both axes ends keyboard mode.
    struct Case {
        int32_t x, y, item;
    } cases[] = {{400, 184, 0}, {400, 215, 0}, {400, 216, -1}, {306, 232, 1}, {305, 232, -1},
                 {496, 455, 5}, {497, 455, -1}, {400, 456, -1}, {400, 330, 3}};
    // The first case has to differ from the pointer's start at (0, 0) on both axes; later ones may
    // move along one axis, since keyboard mode is over by then.
    for (const Case& c : cases) {
        MouseState.x = c.x;
        MouseState.y = c.y;
        Frame();
        EXPECT_EQ(WindowSelection, c.item) << c.x << "," << c.y;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Sprites[288 + i].visible, i == c.item ? 1 : 0);
    }
    EXPECT_EQ(PlayKeyboardMode, 0);
}

TEST_F(SystemMenuTest, SaveAndLoadAreRefusedSilentlyInAReplay) {
    for (int mode : {1, 2}) {
        ReplayMode = mode;
        Open();
        for (int item : {0, 1}) {
            SoundSlots[SlotSeDecide].state = kSoundStopped;
            ClickItem(item);
            EXPECT_EQ(GameState, StatePlay);
            // Substate 5 means the menu is still open, which is why the second item can be clicked
            // without opening it again.
            EXPECT_EQ(PlaySubState, 5);
            EXPECT_EQ(SaveListMode, -1);
            EXPECT_EQ(FadeState.busy, 0);
        }
        // The configuration stays open to a replay.
        ClickItem(2);
        EXPECT_EQ(GameState, StateConfigInit);
        // The configuration click has left play and started a fade; both are undone by hand before
        // the next mode opens the menu.
        GameState = StatePlay;
        FadeState.busy = 0;
    }
}

// The value -2 marks a return state that the item must leave unwritten. Items 0 to 2 come back to
// play with the menu closed (substate 1), while 4 and 5 keep it open (5) behind the dialog.
TEST_F(SystemMenuTest, EachItemLeadsWhereItShould) {
    struct Case {
        int item;
        int32_t state, listMode, fromGame, returnState, subState, confirmKind, dialogReturn;
    } cases[] = {
        {0, StateSaveLoadInit, ListSaveSetUp, 1, StatePlay, 1, -1, -2},
        {1, StateSaveLoadInit, ListLoadSetUp, 1, StatePlay, 1, -1, -2},
        {2, StateConfigInit, -1, 0, StatePlay, 1, -1, -2},
        {3, StatePlay, -1, 0, -2, 1, -1, -2},
        {4, StateConfirmInit, -1, 0, -2, 5, 1, StatePlay},
        {5, StateConfirmInit, -1, 0, -2, 5, 2, StatePlay},
    };
    for (const Case& c : cases) {
        GameState = StatePlay;
        SaveListMode = -1;
        SlotListFromGame = 0;
        ReturnState = -2;
        DialogReturnState = -2;
        ConfirmKind = -1;
        FadeReset();
        Open();
        ClickItem(c.item);
        EXPECT_EQ(GameState, c.state) << c.item;
        EXPECT_EQ(SaveListMode, c.listMode) << c.item;
        EXPECT_EQ(SlotListFromGame, c.fromGame) << c.item;
        EXPECT_EQ(ReturnState, c.returnState) << c.item;
        EXPECT_EQ(PlaySubState, c.subState) << c.item;
        EXPECT_EQ(ConfirmKind, c.confirmKind) << c.item;
        EXPECT_EQ(DialogReturnState, c.dialogReturn) << c.item;
        EXPECT_EQ(PopupHelpState.request, 0) << c.item;
        if (c.item <= 2) {
            EXPECT_EQ(FadeState.drawSlot, 1058) << c.item;
            EXPECT_EQ(FadeState.busy, 1) << c.item;
            EXPECT_EQ(Sprites[0].active, 1) << c.item;  // the scene stays under the fade
        }
        // Resume doesn't hide the panel at once: it fades towards 0 while sprite 14 starts an
        // alpha fade of its own.
        if (c.item == 3) {
            EXPECT_EQ(Sprites[287].alphaFadeTarget, 0);
            EXPECT_EQ(Sprites[14].alphaFadeActive, 1);
            EXPECT_EQ(WindowSelection, -1);
        }
    }
}

TEST_F(SystemMenuTest, AFadedSceneIsClearedBeforeTheFadeToBlack) {
    // With this flag at 0, as in the test above, sprite 0 stays active under the fade.
    ScenarioState.fadeActive = 1;
    Open();
    ClickItem(2);
    for (int s = 0; s <= 10; ++s) EXPECT_EQ(Sprites[s].active, 0) << s;
}

// Only the sprites know that a character is leaving without a wait, and the
// screen the menu leads to clears them: the name goes as the menu leaves, so
// that the rebuild on return and a save from the list show the removal's end.
TEST_F(SystemMenuTest, ACharacterLeavingWithoutAWaitIsGoneWhenTheMenuLeadsAway) {
    for (int item : {0, 2}) {
        // The scene's sprites are treated differently in the two cases, and the name has to go in
        // both.
        for (int32_t faded : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "item " << item << ", faded " << faded);
            ScenarioState.fadeActive = faded;
            std::strcpy(ScenarioState.charImage[0], "a");
            std::strcpy(ScenarioState.charImage[1], "b");
            for (int s = 2; s <= 3; ++s) {
                // Character i is shown by sprite 2 + i. Both sprites are moving, so an active move
                // alone must not drop a name; A differs by its updater of 1 and its target at x
                // -200.
                SetSprite(s, 0x13, 0, 0, 200 + 400 * (s - 2), 300, s);
                Sprites[s].moveTargetX = s == 2 ? -200 : 600;
                Sprites[s].moveTargetY = 300;
            }
            Sprites[2].moveActive = 1;  // A on its way out, B coming in
            Sprites[2].moveUpdater = 1;
            Sprites[3].moveActive = 1;
            Sprites[3].moveUpdater = 0;
            GameState = StatePlay;
            Open();
            ClickItem(item);
            EXPECT_NE(GameState, StatePlay);
            EXPECT_STREQ(ScenarioState.charImage[0], "");
            EXPECT_STREQ(ScenarioState.charImage[1], "b");
        }
    }
}

TEST_F(SystemMenuTest, CancellingClosesLikeResume) {
    for (int how = 0; how < 4; ++how) {
        // The previous round closed the menu and left substate 1, so each round starts again from
        // 4.
        PlaySubState = 4;
        Open();
        // An item is selected first, so that the check for -1 after closing proves the selection
        // was reset.
        MouseState.x = 400;
        MouseState.y = 190;
        Frame();
        ASSERT_EQ(WindowSelection, 0);
        if (how == 0) MouseState.pressed[1] = 1;
        if (how == 1) KeyboardState.pressed[DIK_X] = 1;
        if (how == 2) KeyboardState.pressed[DIK_BACK] = 1;
        if (how == 3) KeyboardState.pressed[DIK_DELETE] = 1;
        Frame();
        EXPECT_EQ(PlaySubState, 1) << how;
        EXPECT_EQ(WindowSelection, -1) << how;
        EXPECT_EQ(WindowSelectionPrev, -1) << how;
        EXPECT_EQ(GameState, StatePlay);
    }
}

TEST_F(SystemMenuTest, PicturesNotOnScreenAreForgotten) {
    std::strcpy(ScenarioState.eventName, "ev");
    std::strcpy(ScenarioState.charImage[0], "a");
    std::strcpy(ScenarioState.charImage[1], "b");
    // Covers two ways of being off screen: a sprite still set but with alpha 0, and a cleared one.
    // Only the init runs, so the names are dropped on opening, before any frame.
    Sprites[2].alpha = 255;
    Sprites[3].alpha = 0;
    ClearSprite(4);
    SystemMenuInit();
    EXPECT_STREQ(ScenarioState.eventName, "");
    EXPECT_STREQ(ScenarioState.charImage[0], "a");
    EXPECT_STREQ(ScenarioState.charImage[1], "");
}

}  // namespace
