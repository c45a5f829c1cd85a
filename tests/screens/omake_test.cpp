// The extras' frame: the side menu's hit bands and keys, the portrait's line,
// leaving for the title, the return from a replay with its music, and the
// frame as drawn on the headless device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/gallery.h"
#include "screens/logo_title.h"
#include "screens/omake.h"
#include "screens/play.h"
#include "screens/sys_data.h"
#include "tests/support/extras_fixture.h"
#include "tests/support/extras_setup.h"
#include "tests/support/video_setup.h"

namespace {

// Members are built in declaration order and destroyed in reverse, so the scratch directory exists
// before the harness and the fixture and outlives both.
class OmakeTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ExtrasHarness game;
    ExtrasFixture data;
};

bool AnySideHighlight() {
    for (int32_t h : kSideHighlight)
        if (Sprites[h].visible) return true;
    return false;
}

// Hit testing runs in the sound room, where entry 1 is the current screen and stays unlit. In the
// gallery that would be entry 0.
TEST_F(OmakeTest, TheBandsOfTheSideMenuEndWhereTheyStart) {
    game.Enter(0);
    ExtrasState.subState = ExtrasSoundRoomInit;
    game.Frame();
    ASSERT_EQ(ExtrasState.subState, ExtrasSoundRoom);
    struct Case {
        int32_t x, y, item;
    };
    // Each pair straddles an edge. Entry 0 takes rows 120 to 167, rows 168 to 178 are a gap that
    // selects nothing, and entry 1 starts at 179. Columns 10 to 215 count, both ends included. At
    // x 216 and 227 the menu still has the focus but no entry is chosen.
    const Case cases[] = {
        {100, 119, -1}, {100, 120, 0}, {100, 167, 0}, {100, 168, -1}, {100, 178, -1}, {100, 179, 1},
        {100, 403, 4},  {100, 404, -1}, {9, 150, -1},  {10, 150, 0},   {215, 150, 0},  {216, 150, -1},
        {227, 150, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        game.MoveTo(c.x, c.y);
        game.Frame();
        EXPECT_EQ(ExtrasState.sideMenuFocus, 1);
        EXPECT_EQ(ExtrasState.item, c.item);
        // The sound room's own entry 1 is never lit; the others are.
        for (int32_t e = 0; e < 5; ++e) EXPECT_EQ(Sprites[kSideHighlight[e]].visible, e == c.item && e != 1);
        // Pointing at an entry also asks for its help popup, anchored at the top of that entry's
        // band. In a gap or beside the entries the request must fall back to 0, or the last
        // entry's help would linger.
        if (c.item >= 0) {
            static const int32_t kIds[5] = {44, 45, 46, 47, 41};
            EXPECT_EQ(PopupHelpState.request, 1);
            EXPECT_EQ(PopupHelpState.index, kIds[c.item]);
            EXPECT_EQ(PopupAnchorY, SideMenuBands[c.item].lo);
        } else {
            EXPECT_EQ(PopupHelpState.request, 0);
        }
    }
    // Column 228 is the first one outside the menu's focus area, one past the last case above.
    game.MoveTo(228, 150);
    game.Frame();
    EXPECT_EQ(ExtrasState.sideMenuFocus, 0);
    EXPECT_FALSE(AnySideHighlight());
}

TEST_F(OmakeTest, TheSideMenuKeysNeverLeaveItsFiveEntries) {
    game.Enter(0);
    // Over the gallery's right arrow (item 23), then across into the side
    // menu with Up pressed in that very frame.
    game.MoveTo(690, 549);
    game.Frame();
    ASSERT_EQ(ExtrasState.item, GalleryRightArrow);
    // No frame runs between this move and the key, so the crossing and the Up press are handled
    // together. The item is still 23 at that point, far beyond the five entries, and it has to end
    // as 0, not 22.
    game.MoveTo(100, 500);
    game.Key(DIK_UP);
    EXPECT_EQ(ExtrasState.sideMenuFocus, 1);
    EXPECT_EQ(ExtrasState.item, 0);
    EXPECT_EQ(ExtrasState.keyboardMode, 1);
    EXPECT_FALSE(AnySideHighlight());  // entry 0 is the gallery's own
    // The item is 0 here, so the first Up wraps to 4. Six presses go once round and wrap a second
    // time.
    const int32_t upFrom0[] = {4, 3, 2, 1, 0, 4};
    for (int32_t want : upFrom0) {
        game.Key(DIK_UP);
        ASSERT_EQ(ExtrasState.item, want);
        EXPECT_EQ(Sprites[kSideHighlight[want]].visible, want != 0);
        EXPECT_EQ(ExtrasState.sideMenuFocus, 1);
    }
    // This continues from the 4 that the Up presses ended on. The last press leaves the item at 0,
    // which the cursor check below relies on.
    const int32_t downFrom4[] = {0, 1, 2, 3, 4, 0};
    for (int32_t want : downFrom4) {
        game.Key(DIK_DOWN);
        ASSERT_EQ(ExtrasState.item, want);
    }
    // Keyboard control keeps the system cursor inside the entry.
    int x, y;
    PlatformGetCursorPos(&x, &y);
    EXPECT_GT(x, 9);
    EXPECT_LT(x, 216);
    EXPECT_EQ(GetRangeIndex(0, 5, y, SideMenuBands), 0);
}

// The clicks at y 200, 260, 320 and 150 fall in the bands of entries 1, 2, 3 and 0. A click only
// sets the sub-screen's set-up state, and the frame after it brings up the screen itself.
TEST_F(OmakeTest, TheSideMenuSwitchesSubScreensAndLeavesByKeyForTheTitle) {
    game.Enter(0);
    game.Click(100, 200);  // entry 1
    EXPECT_EQ(ExtrasState.subState, ExtrasSoundRoomInit);
    game.Frame();
    EXPECT_EQ(ExtrasState.subState, ExtrasSoundRoom);
    EXPECT_EQ(FadeState.busy, 0);  // switching starts no fade
    game.Click(100, 260);
    game.Frame();
    EXPECT_EQ(ExtrasState.subState, ExtrasSceneList);
    game.Click(100, 320);
    game.Frame();
    EXPECT_EQ(ExtrasState.subState, ExtrasEndingList);
    // A page other than 0 is planted so that the gallery's reset to its first page can be seen.
    ExtrasState.page = 5;
    game.Click(100, 150);
    game.Frame();
    EXPECT_EQ(ExtrasState.subState, ExtrasGallery);
    EXPECT_EQ(ExtrasState.page, 0);
    // Both values differ from those expected below, so a pass means that leaving wrote them.
    TitleSelection = -1;
    TitleKeyboardMode = 0;
    // Row 380 lies in entry 4, the one that leaves. The mouse only points at it and Return
    // confirms, so the title must open in keyboard mode, with a fade running.
    game.MoveTo(100, 380);
    game.Frame();
    game.Key(DIK_RETURN);
    EXPECT_EQ(GameState, StateTitleInit);
    EXPECT_EQ(TitleSelection, 3);
    EXPECT_EQ(TitleKeyboardMode, 1);
    EXPECT_EQ(FadeState.busy, 1);
}

TEST_F(OmakeTest, TheRightButtonLeavesFromEverySubStateButTheGallerySetUpAndTheView) {
    for (int32_t sub : {ExtrasGallery, ExtrasSoundRoom, ExtrasSceneList, ExtrasEndingList, ExtrasViewInit}) {
        SCOPED_TRACE(sub);
        // The previous round ended in the title's state, so each round puts the extras back by
        // hand. Keyboard mode starts at 1 to show that leaving by mouse clears it.
        GameState = StateOmake;
        ExtrasState.subState = sub;
        TitleSelection = 0;
        TitleKeyboardMode = 1;
        FadeState.busy = 0;
        MouseState.pressed[1] = 1;
        game.Frame();
        EXPECT_EQ(GameState, StateTitleInit);
        EXPECT_EQ(TitleSelection, 3);
        EXPECT_EQ(TitleKeyboardMode, 0);
        game.Settle();
    }
    // In the view the same press must not leave the extras.
    GameState = StateOmake;
    ExtrasState.subState = ExtrasView;
    MouseState.pressed[1] = 1;
    game.Frame();
    EXPECT_EQ(GameState, StateOmake);
}

TEST_F(OmakeTest, ThePortraitSpeaksOnlyForAClickStrictlyInside) {
    data.Make({}, {}, {}, {"SOUND/SE/sv001050.ogg", "SOUND/SE/sv001056.ogg", "SOUND/SE/sv001060.ogg"});
    game.Enter(0);
    struct Case {
        int32_t x, y;
        bool inside;
    };
    // The portrait: (24, 400), 176 x 192.
    const Case cases[] = {{24, 500, false}, {25, 500, true}, {199, 500, true}, {200, 500, false},
                          {100, 400, false}, {100, 401, true}, {100, 591, true}, {100, 592, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // The top rows are also side-menu entry 4, which leaves.
        game.Settle();
        // The voice slot is emptied first, so its loaded flag can only come from the click below.
        ReleaseSoundSlot(SlotSystemVoice);
        ExtrasState.subState = ExtrasGallery;
        GameState = StateOmake;
        game.Click(c.x, c.y);
        EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, c.inside ? 1 : 0);
    }
}

TEST_F(OmakeTest, ThePortraitSpeaksTheEndingLineOnceTheNavigatorsEndingIsReached) {
    data.Make({}, {}, {}, {"SOUND/SE/sv003001.ogg"});
    SettingsBlock.navigator = 3;
    // Navigator n has ending bit n - 1 and portrait cell 619 + n, so navigator 3 gives bit 2 and
    // cell 622.
    SettingsBlock.endingBits = 1 << 2;
    game.Enter(0);
    EXPECT_EQ(Sprites[kPortraitSprite].cell, 622);
    // Only the ending line's file is supplied and the slot is emptied before each click, so five
    // loads in a row show that no click picked another line.
    for (int i = 0; i < 5; ++i) {
        ReleaseSoundSlot(SlotSystemVoice);
        game.Click(100, 500);
        EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 1);
    }
}

TEST_F(OmakeTest, ANavigatorOutsideOneToFiveCountsAsTheNearest) {
    data.Make({}, {}, {}, {"SOUND/SE/sv005001.ogg"});
    // 9 counts as 5, which gives ending bit 4 (0x10), cell 624 and the line sv005001. Further
    // down, 0 counts as 1 and gives cell 620.
    SettingsBlock.navigator = 9;
    SettingsBlock.endingBits = 0x10;
    game.Enter(0);
    EXPECT_EQ(Sprites[kPortraitSprite].cell, 624);
    game.Click(100, 500);
    EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 1);
    GameState = StateTitleInit;
    game.Settle();
    SettingsBlock.navigator = 0;
    game.Enter(0);
    EXPECT_EQ(Sprites[kPortraitSprite].cell, 620);
}

TEST_F(OmakeTest, ReturningFromAReplayOpensItsListWithTheExtrasMusicRecorded) {
    data.Make({}, {}, {"SOUND/BGM/bgm005.ogg", "SOUND/BGM/bgm020.ogg"});
    // Mode 1 is a scene replay and returns to the scene list. Mode 2 is an ending replay and
    // returns to the ending list.
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // The replay's own music, as its music opcode left it.
        LoadBgm("SOUND/BGM/bgm005.ogg");
        PlayStreamSound(SlotBgm, 1);
        std::strcpy(CurrentBgmName, "SOUND/BGM/bgm005.ogg");
        ReplayMode = mode;
        ExtrasState.page = 1;
        ExtrasState.keyboardMode = 0;
        GameState = StateOmakeInit;
        game.Frame();
        EXPECT_EQ(ExtrasState.subState, mode == 1 ? ExtrasSceneList : ExtrasEndingList);
        if (mode == 1) {
            EXPECT_EQ(ExtrasState.page, 0);
        }
        EXPECT_EQ(ExtrasState.item, 0);
        EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm020.ogg");
        EXPECT_EQ(SoundSlots[SlotBgm].loaded, 1);
        game.Settle();
    }
}

TEST_F(OmakeTest, AReplaysLastMessageDoesNotStayOverTheList) {
    data.Make({}, {}, {"SOUND/BGM/bgm020.ogg"});
    // The replay's name plate and last line, as the message opcode left them.
    SetTextLayer(0, 650, 24, 15, 368, 255, 255, 255, 255, "Rio");
    SetTextLayer(1, 651, 24, 32, 395, 255, 255, 255, 255, "last line");
    ReplayMode = 1;
    GameState = StateOmakeInit;
    game.Frame();
    game.Settle();
    ASSERT_EQ(ExtrasState.subState, ExtrasSceneList);
    for (int32_t l : {0, 1}) {
        SCOPED_TRACE(l);
        // A layer shows text only when it is active, visible and not empty, so clearing any one of
        // the three is enough.
        EXPECT_FALSE(TextLayers[l].active && TextLayers[l].visible && TextLayers[l].text[0]);
    }
}

TEST_F(OmakeTest, WithoutTheExtrasMusicNothingIsRecordedToRestart) {
    data.Make({}, {}, {"SOUND/BGM/bgm005.ogg"});
    std::strcpy(CurrentBgmName, "SOUND/BGM/bgm005.ogg");
    ReplayMode = 1;
    GameState = StateOmakeInit;
    game.Frame();
    // The replay's track name must be emptied as well, or it would still name music that is no
    // longer loaded.
    EXPECT_EQ(CurrentBgmName[0], 0);
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 0);
}

TEST_F(OmakeTest, FromThePlayTheMusicThatPlaysGoesOn) {
    data.Make({}, {}, {"SOUND/BGM/bgm005.ogg", "SOUND/BGM/bgm020.ogg"});
    std::strcpy(CurrentBgmName, "SOUND/BGM/bgm005.ogg");
    // Both tracks are available here, so the recorded name stays because of the way in, not
    // because the extras' music is missing.
    game.Enter(0);
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm005.ogg");
    EXPECT_EQ(ExtrasState.subState, ExtrasGallery);
}

TEST_F(OmakeTest, EnteringByKeyboardPutsTheCursorOnTheFirstTab) {
    game.Enter(1);
    EXPECT_EQ(ExtrasState.subState, ExtrasGallery);
    EXPECT_EQ(ExtrasState.keyboardMode, 1);
    EXPECT_EQ(ExtrasState.sideMenuFocus, 0);
    EXPECT_EQ(ExtrasState.item, 0);
    EXPECT_EQ(Sprites[79].visible, 1);
    EXPECT_EQ(Sprites[kCursorSprite].visible, 0);
    int x, y;
    PlatformGetCursorPos(&x, &y);
    EXPECT_EQ(x, 441);
    EXPECT_EQ(y, 45);
    // Moving along one axis keeps keyboard control; both axes end it.
    game.MoveTo(300, 45);
    game.Frame();
    EXPECT_EQ(ExtrasState.keyboardMode, 1);
    // Counted from (441, 45), where the keyboard put the cursor, the first move changes only x and
    // this one changes both. Between the two moves themselves only y differs.
    game.MoveTo(300, 300);
    game.Frame();
    EXPECT_EQ(ExtrasState.keyboardMode, 0);
    EXPECT_EQ(Sprites[kCursorSprite].visible, 1);
}

// The frame as drawn: the backdrop, the side-menu panel at (30, 133) and the
// portrait at (24, 400), each from its own sheet.
void ExpectFrame() {
    EXPECT_EQ(BackPixel(5, 5), kBackdropColour);
    EXPECT_EQ(BackPixel(29, 200), kBackdropColour);
    EXPECT_EQ(BackPixel(30, 200), kSheet1Colour);
    EXPECT_EQ(BackPixel(30, 133), kSheet1Colour);
    EXPECT_EQ(BackPixel(100, 132), kBackdropColour);
    // Column 197 is the panel's last, 168 wide from 30, and column 198 shows the backdrop again.
    EXPECT_EQ(BackPixel(197, 395), kSheet1Colour);
    EXPECT_EQ(BackPixel(198, 380), kBackdropColour);
    EXPECT_EQ(BackPixel(23, 500), kBackdropColour);
    EXPECT_EQ(BackPixel(24, 400), kSheet2Colour);
    EXPECT_EQ(BackPixel(199, 591), kSheet2Colour);
    EXPECT_EQ(BackPixel(200, 500), kBackdropColour);
}

TEST_F(OmakeTest, TheFrameStandsAfterItsFadeAndAgainAfterAScreenModeChange) {
    // Thumbnails seen on pages 0-6, so every page turn loads some.
    std::vector<std::string> thumbs;
    // Seven pages of sixteen tiles. Each variant that has a thumbnail name gets a file and its bit
    // in the picture's seen mask.
    for (int32_t p = 0; p < 7 * 16; ++p)
        for (int32_t v = 0; v < kGalleryVariants; ++v)
            if (GalleryThumbNames[p][v][0]) {
                thumbs.push_back(GalleryThumbNames[p][v].data());
                SettingsBlock.cgSeen[p] |= static_cast<uint16_t>(1u << v);
            }
    data.Make(thumbs, {}, {});
    PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628);
    game.Enter(0);
    ExpectFrame();
    for (int i = 0; i < 6; ++i) game.Click(690, 549);
    ASSERT_EQ(ExtrasState.page, 6);
    // The sheet's pixels and its record are copied before the mode change, to be compared with the
    // slot afterwards.
    const std::vector<uint32_t> before = SlotSnapshot(1);
    const TextureSlotRecord listBefore = TextureSlots[1];
    KeyboardState.pressed[DIK_F2] = 1;
    game.Frame();
    game.Frame();
    ExpectFrame();
    EXPECT_EQ(TextureSlots[1].restoreCount, listBefore.restoreCount);
    EXPECT_TRUE(SlotSnapshot(1) == before);
    // The tiles of page 6 still show their thumbnails.
    EXPECT_EQ(BackPixel(300, 100), FixtureColour(GalleryThumbNames[6 * 16][0].data()));
}

}  // namespace
