// The game-state dispatcher, the boot frame's one-time set-up and the
// helpers every screen shares.
#include "game/game_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "platform/audio.h"
#include "platform/headless.h"
#include "runtime/device.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_setup.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The last letter decides what the fixture packs: names ending in 'a' become a grey mask, the
// others a colour pattern.
const char* const kFixedSheets[] = {"gamea", "game",   "bac",    "titlea",  "title",  "setupa",  "setup",
                                    "savea", "save",   "popupa", "popup",   "omake2a", "omake2", "omake1a",
                                    "omake1", "namea", "name",   "generala", "general"};

// Runs each test on a fully set-up game. The state table and the two archive indexes are globals
// that tests replace, so they are saved first and put back before the game is taken down.
class GameMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        // A global that another test may have left set; the title test depends on its value.
        DialogReturnState = 0;
        savedTable = GameStateTable;
        savedSheet = SheetIndex;
        savedSe = SeIndex;
    }
    void TearDown() override {
        GameStateTable = savedTable;
        SheetIndex = savedSheet;
        SeIndex = savedSe;
        GameTearDown();
    }
    // The two permanent sheets (a pattern, its mask 0x80) and the seven
    // system sounds, in the archives the set-up reads.
    void PackBootData() {
        std::vector<std::string> names;
        std::vector<Bytes> sources;
        for (const char* f : kFixedSheets) {
            names.push_back(std::string("PICTURE/SEET/") + f + ".bmp");
            bool mask = f[std::strlen(f) - 1] == 'a' && std::strcmp(f, "omake2a") != 0;
            uint8_t grey[16 * 16];
            std::memset(grey, 0x80, sizeof grey);
            sources.push_back(mask || !std::strcmp(f, "omake2a") ? MakeGreyMask(16, 16, grey)
                                                                 : PatternBmp24(16, 16, 9));
        }
        sheetRows = MakeArchive("PICTURE/SEET/set.vrk", names, sources);
        // The index only points at the rows, so they are kept as members of the fixture: a local
        // vector would be gone before the boot frame reads it.
        SheetIndex = {sheetRows.data(), static_cast<int32_t>(sheetRows.size())};
        std::vector<std::string> se(kSystemSoundNames.begin(), kSystemSoundNames.end());
        std::vector<Bytes> wavs;
        // The first argument grows by 10 with each sound (100, 110, 120 and so on), so no two
        // waves are made alike.
        for (size_t i = 0; i < se.size(); ++i)
            wavs.push_back(MakeWavImage(1, 22050, 16, ConstantPcm16(100 + 10 * static_cast<uint32_t>(i), 1, 1)));
        seRows = MakeArchive("SOUND/SE/se.vrk", se, wavs);
        SeIndex = {seRows.data(), static_cast<int32_t>(seRows.size())};
    }
    ScratchDir dir;
    std::array<GameStateRow, kGameStateRowCount> savedTable;
    ArchiveIndex savedSheet, savedSe;
    std::vector<ArchiveIndexEntry> sheetRows, seRows;
};

TEST_F(GameMainTest, BootFrameSetsUpTheGameAndEndsInTheLogo) {
    PackBootData();
    // Three different volumes, so that a mix-up shows. The slots checked below fit 500 for each
    // step under 6: 3 gives -1500, 2 gives -2000 and 6 gives 0.
    SettingsBlock.bgmVolume = 3;
    SettingsBlock.seVolume = 2;
    SettingsBlock.voiceVolume = 6;
    // A stale value, so that the reset to -1 can be seen.
    PopupHelpState.lastIndex = 4;
    MouseState.x = 123;
    MouseState.y = 45;
    GameMain();

    EXPECT_EQ(GameState, StateLogo);
    const int sizes[7] = {1024, 1024, 1024, 1024, 1024, 512, 256};
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(TextureSlots[s].inUse, 1) << s;
        EXPECT_EQ(TextureSlots[s].width, sizes[s]) << s;
        EXPECT_EQ(TextureSlots[s].height, sizes[s]) << s;
    }
    // The sheets with their masks: pattern colour, the mask's alpha.
    EXPECT_EQ(Texel(5, 1, 2), Argb(0x80, 17, 34, 9));
    // The pattern's red is 16x + 1 and its green 16y + 2: x = 3 and y = 1 give 49 and 18. The 9 is
    // the last argument of PatternBmp24.
    EXPECT_EQ(Texel(6, 3, 1), Argb(0x80, 49, 18, 9));
    for (const PermanentCell& c : PermanentCells) {
        const CellRecord& r = Cells[c.cell];
        EXPECT_EQ(r.used, 1) << c.cell;
        EXPECT_EQ(r.textureSlot, c.slot) << c.cell;
        EXPECT_EQ(r.x, c.x) << c.cell;
        EXPECT_EQ(r.width, c.w) << c.cell;
        EXPECT_EQ(r.pivotX, c.pivotX) << c.cell;
    }
    // The loop above compares the cells with the table they are filled from; these fixed numbers
    // also catch a wrong entry in the table itself.
    EXPECT_EQ(Cells[181].x, 480);
    EXPECT_EQ(Cells[395].textureSlot, 6);
    EXPECT_EQ(Cells[74].pivotY, 12);
    // Cursor and balloon exist but are hidden until the next frame.
    EXPECT_EQ(Sprites[kCursorSprite].active, 1);
    EXPECT_EQ(Sprites[kCursorSprite].visible, 0);
    EXPECT_EQ(Sprites[kCursorSprite].flags, 0x13u);
    EXPECT_EQ(Sprites[kPopupSprite].active, 1);
    EXPECT_EQ(Sprites[kPopupSprite].visible, 0);
    EXPECT_EQ(Sprites[kPopupSprite].cell, kPopupCell);
    // The seven sounds take slots 5 to 11 in the order of kSystemSoundNames, so slot 5 holds name
    // 0.
    for (int slot = 5; slot <= 11; ++slot) {
        EXPECT_EQ(SoundSlots[slot].loaded, 1) << slot;
        EXPECT_STREQ(SoundSlots[slot].name, kSystemSoundNames[slot - 5]);
    }
    EXPECT_EQ(SoundSlots[0].volume, -1500);
    EXPECT_EQ(SoundSlots[7].volume, -2000);
    EXPECT_EQ(SoundSlots[3].volume, 0);
    EXPECT_EQ(PopupHelpState.lastIndex, -1);

    MouseState.x = 300;
    MouseState.y = 200;
    GameMain();
    EXPECT_EQ(Sprites[kCursorSprite].visible, 1);
    EXPECT_EQ(Sprites[kCursorSprite].x, 300.0);
    EXPECT_EQ(Sprites[kCursorSprite].y, 200.0);
    EXPECT_EQ(Sprites[kCursorSprite].cell, kCursorCell);
    EXPECT_EQ(GameState, StateLogo);
}

// Empty indexes make every sheet and sound lookup fail. The boot must still go on: the texture
// slot exists without its picture, while the sound slot stays unloaded.
TEST_F(GameMainTest, BootWithoutDataStillReachesTheLogo) {
    SheetIndex = {};
    SeIndex = {};
    GameMain();
    EXPECT_EQ(GameState, StateLogo);
    EXPECT_EQ(TextureSlots[5].inUse, 1);
    EXPECT_EQ(SoundSlots[5].loaded, 0);
}

// Globals, because the functions put into the state table take no arguments through which a
// counter could reach them.
int g_setUps, g_perFrames;
// Moves to the next state as a real set-up does (1 to 2, 70 to 71), so the dispatcher can go on to
// the per-frame function in the same frame.
void CountSetUp() {
    ++g_setUps;
    ++GameState;
}
void CountPerFrame() { ++g_perFrames; }

TEST_F(GameMainTest, EachStateRunsItsSetUpAndPerFrameFunctionAsTheFadeAllows) {
    // A set-up is replaced only where the row has one, so the test still sees which states the
    // real table gives a set-up.
    for (GameStateRow& row : GameStateTable) {
        if (row.setUp) row.setUp = CountSetUp;
        row.perFrame = CountPerFrame;
    }
    struct Case {
        int32_t state;
        // Expected calls in one frame without and with a fade. State 2 runs per frame in both
        // cases, 71 waits for the fade, 80 and 100 run even their set-up during it, and a number
        // without a row runs nothing.
        int setUpIdle, perFrameIdle, setUpFading, perFrameFading;
    } cases[] = {
        {1, 1, 1, 0, 0},   {2, 0, 1, 0, 1},   {10, 1, 1, 0, 0},  {11, 0, 1, 0, 1},  {20, 1, 1, 0, 0},
        {21, 0, 1, 0, 1},  {30, 1, 1, 0, 0},  {31, 0, 1, 0, 1},  {50, 1, 1, 0, 0},  {51, 0, 1, 0, 1},
        {60, 1, 1, 0, 0},  {61, 0, 1, 0, 1},  {70, 1, 1, 0, 0},  {71, 0, 1, 0, 0},  {80, 1, 1, 1, 1},
        {81, 0, 1, 0, 1},  {100, 1, 1, 1, 1}, {101, 0, 1, 0, 1}, {3, 0, 0, 0, 0},   {12, 0, 0, 0, 0},
        {99, 0, 0, 0, 0},  {-1, 0, 0, 0, 0},  {1000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (int fading = 0; fading < 2; ++fading) {
            // Set again for each pass, because CountSetUp moved the state on in the one before.
            GameState = c.state;
            FadeState.busy = fading;
            g_setUps = g_perFrames = 0;
            GameMain();
            EXPECT_EQ(g_setUps, fading ? c.setUpFading : c.setUpIdle) << c.state << " fading " << fading;
            EXPECT_EQ(g_perFrames, fading ? c.perFrameFading : c.perFrameIdle) << c.state << " fading " << fading;
            EXPECT_EQ(GameState, c.state + (g_setUps ? 1 : 0)) << c.state;
            // Follows the state alone: it is 1 for 70 and 71 even when the fade holds both
            // functions back.
            EXPECT_EQ(NameEntryActive, c.state == 70 || c.state == 71 ? 1 : 0) << c.state;
        }
    }
}

TEST_F(GameMainTest, NameEntrySetUpThatStartsAFadeDefersItsFirstFrame) {
    for (GameStateRow& row : GameStateTable) {
        // Differs from case 70 above, where the fade stays idle and the per-frame function follows
        // at once: here the set-up itself makes the fade busy, so the dispatcher has to look at it
        // again after the set-up.
        if (row.state == StateNameInputInit) row.setUp = [] {
                GameState = StateNameInput;
                FadeState.busy = 1;
            };
        if (row.perFrame) row.perFrame = CountPerFrame;
    }
    GameState = StateNameInputInit;
    g_perFrames = 0;
    GameMain();
    EXPECT_EQ(GameState, StateNameInput);
    EXPECT_EQ(g_perFrames, 0);
}

// Uses the table's own title functions. The first frame, with the fade busy, must leave both the
// marker 21 and the state alone; the second runs the set-up, which clears the marker.
TEST_F(GameMainTest, TitleSetUpForgetsTheDialogReturnOnlyOnceTheFadeIsOver) {
    GameState = StateTitleInit;
    DialogReturnState = 21;
    FadeState.busy = 1;
    GameMain();
    EXPECT_EQ(DialogReturnState, 21);
    EXPECT_EQ(GameState, StateTitleInit);
    FadeState.busy = 0;
    GameMain();
    EXPECT_EQ(DialogReturnState, -1);
    EXPECT_EQ(GameState, StateTitle);
}

TEST_F(GameMainTest, F2TogglesTheScreenModeAndRunsNothingElse) {
    PackBootData();
    for (GameStateRow& row : GameStateTable) {
        if (row.setUp) row.setUp = CountSetUp;
        row.perFrame = CountPerFrame;
    }
    GameState = StateNameInput;
    // In this state an ordinary frame would set it to 1, so a 0 after the key shows that the
    // update was skipped.
    NameEntryActive = 0;
    g_setUps = g_perFrames = 0;
    MouseState.x = 10;
    MouseState.y = 20;
    KeyboardState.pressed[DIK_F2] = 1;
    ASSERT_EQ(Windowed, 1);
    GameMain();
    EXPECT_EQ(Windowed, 0);
    EXPECT_EQ(SettingsBlock.screenMode, 0u);
    EXPECT_EQ(g_perFrames, 0);
    EXPECT_EQ(NameEntryActive, 0);  // not updated in that frame
    EXPECT_EQ(Sprites[kCursorSprite].x, 10.0);  // the cursor still follows
    KeyboardState.pressed[DIK_F2] = 1;  // the mode change re-created the input devices
    GameMain();
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(SettingsBlock.screenMode, 1u);
    // Without the key the frame is ordinary again: the per-frame function gets its first call and
    // NameEntryActive is brought up to date.
    KeyboardState.pressed[DIK_F2] = 0;
    GameMain();
    EXPECT_EQ(g_perFrames, 1);
    EXPECT_EQ(NameEntryActive, 1);
}

}  // namespace
