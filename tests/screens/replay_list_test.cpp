// The scene and ending lists: their key tables, the endings' hit areas and
// locks, the scene rate, the pages, and a scene replayed from the list and
// back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/gallery.h"
#include "screens/omake.h"
#include "screens/play.h"
#include "screens/replay_list.h"
#include "screens/sys_data.h"
#include "tests/support/extras_fixture.h"
#include "tests/support/extras_setup.h"
#include "tests/support/story_ops.h"

namespace {

constexpr uint8_t U = DIK_UP, D = DIK_DOWN, L = DIK_LEFT, R = DIK_RIGHT;

// Tiles 0 to 15 form four rows of four, and items 16 and 17 lie below them, under the left and
// right halves. Left and right wrap inside a row, so left from 4 gives 7. Up and down wrap through
// the lower pair: down from 12 gives 16, and down again gives 0.
TEST(SceneListKeys, EveryRowOfTheKeyTableOnEachPage) {
    struct Case {
        std::vector<int32_t> pages;
        int32_t from;
        uint8_t key;
        int32_t to;
    };
    const std::vector<int32_t> first = {0, 1};
    // The rows for pages 0 and 1 run on both pages. Page 2 has tiles 0 and 1 alone, so there up
    // from 16 must land on 0 and not on 12.
    std::vector<Case> cases = {
        {first, 16, U, 12}, {first, 17, U, 15}, {first, 0, U, 16},  {first, 1, U, 16},  {first, 2, U, 17},
        {first, 3, U, 17},  {first, 9, U, 5},   {first, 12, D, 16}, {first, 13, D, 16}, {first, 14, D, 17},
        {first, 15, D, 17}, {first, 16, D, 0},  {first, 17, D, 3},  {first, 5, D, 9},   {first, 0, L, 3},
        {first, 4, L, 7},   {first, 8, L, 11},  {first, 12, L, 15}, {first, 16, L, 17}, {first, 17, L, 16},
        {first, 6, L, 5},   {first, 3, R, 0},   {first, 7, R, 4},   {first, 11, R, 8},  {first, 15, R, 12},
        {first, 17, R, 16}, {first, 16, R, 17}, {first, 6, R, 7},
        {{2}, 16, U, 0},    {{2}, 17, U, 1},    {{2}, 0, U, 16},    {{2}, 1, U, 17},    {{2}, 16, D, 0},
        {{2}, 17, D, 1},    {{2}, 0, D, 16},    {{2}, 1, D, 17},    {{2}, 0, L, 1},     {{2}, 1, L, 0},
        {{2}, 16, L, 17},   {{2}, 17, L, 16},   {{2}, 0, R, 1},     {{2}, 1, R, 0},     {{2}, 16, R, 17},
        {{2}, 17, R, 16},
    };
    for (uint8_t k : {U, D, L, R}) cases.push_back({{0, 1, 2}, -1, k, 0});  // none selects the first tile
    for (const Case& c : cases)
        for (int32_t page : c.pages) {
            SCOPED_TRACE("page " + std::to_string(page) + " from " + std::to_string(c.from) + " key " +
                         std::to_string(c.key));
            EXPECT_EQ(SceneKeyTarget(c.from, c.key, page), c.to);
        }
}

// Columns are the start, the target of up and of down, then left, then right. Two rows of pictures
// make up and down the same swap, 0 to 4 and 4 to 0. By screen position the top row reads 1, 0, 3
// and the bottom row 2, 4, 5, so left from 1 wraps to 3.
TEST(EndingListKeys, EveryRowOfTheKeyTable) {
    const int32_t table[6][4] = {{0, 4, 1, 3}, {1, 2, 3, 0}, {2, 1, 5, 4}, {3, 5, 0, 1}, {4, 0, 2, 5}, {5, 3, 4, 2}};
    for (const auto& row : table) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(EndingKeyTarget(row[0], U), row[1]);
        EXPECT_EQ(EndingKeyTarget(row[0], D), row[1]);
        EXPECT_EQ(EndingKeyTarget(row[0], L), row[2]);
        EXPECT_EQ(EndingKeyTarget(row[0], R), row[3]);
    }
}

// Both edges belong to a picture: x 259 and 407 hit ending 1, while 258 and 408 miss. The gaps
// between pictures answer -1, the same as the outside.
TEST(EndingListHits, TheBandsOfThePictures) {
    EXPECT_EQ(EndingAt(259, 90), 1);
    EXPECT_EQ(EndingAt(258, 90), -1);
    EXPECT_EQ(EndingAt(259, 89), -1);
    EXPECT_EQ(EndingAt(407, 287), 1);
    EXPECT_EQ(EndingAt(408, 200), -1);
    EXPECT_EQ(EndingAt(259, 288), -1);
    EXPECT_EQ(EndingAt(427, 200), 0);
    EXPECT_EQ(EndingAt(600, 200), 3);
    EXPECT_EQ(EndingAt(300, 318), 2);
    EXPECT_EQ(EndingAt(500, 501), 4);
    EXPECT_EQ(EndingAt(737, 400), 5);
    EXPECT_EQ(EndingAt(738, 400), -1);
    EXPECT_EQ(EndingAt(500, 502), -1);
}

class ReplayListTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper. The calling test runs on with the failure recorded.
    void OpenSceneList() {
        game.Enter(0);
        game.Click(100, 260);
        game.Frame();
        ASSERT_EQ(ExtrasState.subState, ExtrasSceneList);
    }
    void OpenEndingList() {
        game.Enter(0);
        game.Click(100, 320);
        game.Frame();
        ASSERT_EQ(ExtrasState.subState, ExtrasEndingList);
    }
    // Members are built in this order and destroyed in reverse, so the directory is there before
    // the harness and the data and outlives both.
    ScratchDir dir;
    ExtrasHarness game;
    ExtrasFixture data;
};

// Digits cut the share down and the bar rounds it up. For 33 of 34 scenes the rate is 97.06, which
// gives the digits 97 and 98 segments; 1 of 34 is 2.94, which gives 02 and 3.
TEST_F(ReplayListTest, TheSceneRateReadsAsDigitsAndBar) {
    struct Case {
        int32_t unlocked;
        const char* digits;
        int32_t segments;
    };
    const Case cases[] = {{0, "00", 0},   {1, "02", 3},   {7, "20", 21},   {17, "50", 50},
                          {24, "70", 71}, {33, "97", 98}, {34, "100", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        // Without this the bits of the case before would add to the count.
        std::memset(SettingsBlock.sceneBits, 0, sizeof SettingsBlock.sceneBits);
        // Unlock from the last scene down, so that the count is what matters.
        for (int32_t s = kSceneCount - 1; s >= kSceneCount - c.unlocked; --s)
            SettingsBlock.sceneBits[s / 8] |= static_cast<uint8_t>(1u << (s % 8));
        // Entering through the init state makes a single frame recount the scenes and lay out the
        // digits and the bar again.
        GameState = StateOmake;
        ExtrasState.subState = ExtrasSceneListInit;
        game.Frame();
        EXPECT_EQ(SceneUnlockCount, c.unlocked);
        std::string digits;
        // The hundreds digit is active only at 100, while a leading zero in the tens stays, as in
        // 02. Cell 91 is the digit 0, so cells 100 and 98 read as 97.
        if (Sprites[118].active) digits += static_cast<char>('0' + Sprites[118].cell - 91);
        digits += static_cast<char>('0' + Sprites[119].cell - 91);
        digits += static_cast<char>('0' + Sprites[120].cell - 91);
        EXPECT_EQ(digits, c.digits);
        int32_t segments = 0;
        // Slots 125 to 224 are the hundred segments of the bar, so the sum of their active flags
        // is its length.
        for (int32_t s = 125; s < 225; ++s) segments += Sprites[s].active;
        EXPECT_EQ(segments, c.segments);
        // 100 and 50 are exact in a double, so plain equality holds; a share such as 1 of 34 is
        // not.
        if (c.unlocked == 34) {
            EXPECT_EQ(SceneRate, 100.0);
        }
        if (c.unlocked == 17) {
            EXPECT_EQ(SceneRate, 50.0);
        }
    }
}

// Thirty-four scenes at sixteen to a page leave two for the last one. The right arrow at x 690
// runs 1, 2, 0, and the left one at x 329 then wraps from 0 back to 2.
TEST_F(ReplayListTest, ANewRecordShowsPlaceholdersOnThreePagesThatCycle) {
    OpenSceneList();
    EXPECT_EQ(Sprites[231].cell, 106);  // of 03
    EXPECT_EQ(Sprites[232].cell, 109);
    const int32_t tiles[3] = {16, 16, 2};
    const int32_t order[] = {1, 2, 0, 2};
    const int32_t arrows[] = {690, 690, 690, 329};
    for (int i = 0; i < 4; ++i) {
        game.Click(arrows[i], 549);
        ASSERT_EQ(ExtrasState.page, order[i]);
        EXPECT_EQ(Sprites[230].cell, 107 + order[i]);
        // Going to page 2 must switch off the fourteen tiles left over from a full page, and going
        // on to page 0 must bring them back.
        for (int32_t t = 0; t < 16; ++t) {
            EXPECT_EQ(Sprites[85 + t].active, t < tiles[order[i]] ? 1 : 0);
            if (t < tiles[order[i]]) {
                EXPECT_EQ(Sprites[85 + t].cell, kPlaceholderCell);
            }
        }
    }
    // A locked tile starts nothing.
    game.Click(266 + 58, 78 + 42);
    EXPECT_EQ(GameState, StateOmake);
}

// With ending 4 alone unlocked, the key table leads from it to 0, 2 and 5, all locked, so the
// selection has to stay where it is.
TEST_F(ReplayListTest, OnlyUnlockedEndingsAreShownAndReachedByTheKeys) {
    SettingsBlock.endingBits = 1 << 4;
    OpenEndingList();
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Sprites[76 + i].visible, i == 4 ? 1 : 0);
    // The own side-menu entry, chosen by keyboard, selects the first
    // unlocked ending.
    game.Key(DIK_UP);
    game.Key(DIK_DOWN);
    ASSERT_EQ(ExtrasState.item, EntryEndingList);
    game.Key(DIK_RETURN);
    // Focus 0 means that the arrows now act on the list and no longer on the side menu.
    EXPECT_EQ(ExtrasState.sideMenuFocus, 0);
    EXPECT_EQ(ExtrasState.item, 4);
    int x, y;
    // The cursor was moved onto the chosen picture, so a hit test at its position agrees with the
    // selection.
    PlatformGetCursorPos(&x, &y);
    EXPECT_EQ(EndingAt(x, y), 4);
    for (uint8_t k : {U, D, L, R}) {
        game.Key(k);
        EXPECT_EQ(ExtrasState.item, 4);
        // Highlights start at sprite 82, so 86 belongs to ending 4.
        EXPECT_EQ(Sprites[86].visible, 1);
    }
}

// There is nothing to select, so the focus stays on the side menu and the item stays on its entry.
TEST_F(ReplayListTest, WithNoEndingTheOwnEntryDoesNothing) {
    OpenEndingList();
    game.Click(100, 320);
    EXPECT_EQ(ExtrasState.sideMenuFocus, 1);
    EXPECT_EQ(ExtrasState.item, EntryEndingList);
}

// The first arrow only switches to keyboard mode and drops the hovered item to -1. The second
// finds no item to move from and leaves -1, unlike the scene list, where an arrow from -1 selects
// tile 0.
TEST_F(ReplayListTest, InMouseModeTheArrowsNeverMoveTheEndingSelection) {
    SettingsBlock.endingBits = 0x3F;
    OpenEndingList();
    game.MoveTo(500, 200);  // over ending 0
    game.Frame();
    ASSERT_EQ(ExtrasState.item, 0);
    EXPECT_EQ(Sprites[82].visible, 1);
    game.Key(DIK_UP);
    EXPECT_EQ(ExtrasState.keyboardMode, 1);
    EXPECT_EQ(ExtrasState.item, -1);
    game.Key(DIK_UP);
    EXPECT_EQ(ExtrasState.item, -1);
}

// The hit area ignores the lock; the lock decides about the highlight and the start. Hovering
// therefore still asks for the popup help, while a press does nothing until the cursor is on an
// unlocked ending.
TEST_F(ReplayListTest, AHoveredLockedEndingIsTheItemWithoutAHighlight) {
    SettingsBlock.endingBits = 1;
    OpenEndingList();
    game.MoveTo(300, 200);  // ending 1, locked
    game.Frame();
    EXPECT_EQ(ExtrasState.item, 1);
    for (int32_t s = 82; s < 88; ++s) EXPECT_EQ(Sprites[s].visible, 0);
    game.Frame();
    EXPECT_EQ(PopupHelpState.request, 1);
    EXPECT_EQ(PopupHelpState.index, 54);
    MouseState.pressed[0] = 1;
    game.Frame();
    EXPECT_EQ(GameState, StateOmake);
    game.Click(500, 200);  // ending 0
    EXPECT_EQ(GameState, StatePlayInit);
    // An ending replays in mode 2, a scene in mode 1.
    EXPECT_EQ(ReplayMode, 2);
    EXPECT_STREQ(ReplayScript, "SCRIPT/sc3680.bin");
}

// The script the replay asks for, and what it holds.
std::vector<std::string> g_loaded;
// Takes the place of the game's script loader. Whatever the name, it loads one message followed by
// the opcode that returns to the extras, so the name is recorded to be checked later.
int32_t LoadReplayScript(const char* name) {
    g_loaded.push_back(name);
    LoadOps({MessageOp(1, "NO", 0, {"\x82\xA0"}), {static_cast<uint8_t>(OpGoOmake), 0}, HaltOp()});
    return 1;
}

TEST_F(ReplayListTest, ASceneReplaysAndComesBackToItsListWithTheExtrasMusic) {
    // Two tracks, so that the replay's music and the extras' music can be told apart by name.
    data.Make({}, {}, {"SOUND/BGM/bgm005.ogg", "SOUND/BGM/bgm020.ogg"});
    SettingsBlock.sceneBits[0] = 1;
    SettingsBlock.textSpeed = 10;
    // The call table is global. It is put back right after the frame loop, ahead of the ASSERTs
    // that could leave the test early.
    ScenarioCallTable saved = ScenarioCalls;
    ScenarioCalls.loadScript = LoadReplayScript;
    g_loaded.clear();
    PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628);
    OpenSceneList();
    game.Click(690, 549);  // to page 1 and back, so the return's page 0 shows
    game.Click(329, 549);
    game.Click(266 + 58, 78 + 42);
    EXPECT_EQ(GameState, StatePlayInit);
    EXPECT_EQ(ReplayMode, 1);
    EXPECT_STREQ(ReplayScript, "SCRIPT/sc7100.bin");
    // The replay's own music, as its music opcode would leave it.
    LoadBgm("SOUND/BGM/bgm005.ogg");
    // The loaded script has no music opcode, so the track is set by hand. Without it, finding
    // bgm020 at the end would not show that the return changes the music.
    PlayStreamSound(SlotBgm, 1);
    std::strcpy(CurrentBgmName, "SOUND/BGM/bgm005.ogg");
    bool played = false;
    // The frame limit turns a replay that never returns into a failure instead of a hang. A press
    // on every twentieth frame gets past the message.
    for (int i = 0; i < 3000 && !(GameState == StateOmake && ExtrasState.subState == ExtrasSceneList); ++i) {
        played = played || GameState == StatePlay;
        if (GameState == StatePlay && i % 20 == 0) MouseState.pressed[0] = 1;
        game.Frame();
    }
    ScenarioCalls = saved;
    // Shows that the replay really ran and did not fall straight back to the list.
    EXPECT_TRUE(played);
    ASSERT_FALSE(g_loaded.empty());
    EXPECT_EQ(g_loaded.back(), "SCRIPT/sc7100.bin");
    ASSERT_EQ(GameState, StateOmake);
    EXPECT_EQ(ExtrasState.subState, ExtrasSceneList);
    EXPECT_EQ(ExtrasState.page, 0);
    EXPECT_EQ(ExtrasState.item, 0);
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm020.ogg");
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 1);
    // A screen-mode change restarts the extras' music, not the replay's.
    game.Key(DIK_F2);
    game.Frame();
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 1);
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm020.ogg");
}

}  // namespace
