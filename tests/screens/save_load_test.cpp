// The save and load lists: pages, rows, the left column, what a row shows and
// where each list leads.
#include "screens/save_load.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "data/index_tables.h"
#include "platform/glyph.h"
#include "runtime/capture.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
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
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/video_setup.h"

namespace {

const char kNoData[] = "\x82m\x82n\x81@\x82" "c\x82`\x82s\x82`";

std::string Sjis(const char* s) { return s; }

SaveRecord MakeRecord(const char* version = "ver1.03") {
    SaveRecord r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.version, version);
    // A loadable record names a script of the set and a place inside it.
    std::strcpy(r.scriptName, "SCRIPT/sc0001.bin");
    r.opOffset = 40 + (std::strcmp(version, "ver1.01") == 0 ? 0x2EEF88Cu : 0u);
    std::strcpy(r.familyName, "ABCD");
    std::strcpy(r.givenName, "EF");
    std::strcpy(r.speakerName, "\x81@Taro");
    std::strcpy(r.snippet, "Hello there");
    const uint16_t t[6] = {2005, 12, 12, 9, 5, 3};
    std::memcpy(r.time, t, sizeof t);
    return r;
}

void WriteSave(const char* name, const SaveRecord& r) {
    WriteBytes(name, std::string(reinterpret_cast<const char*>(&r), sizeof r));
}

class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        ASSERT_EQ(mkdir("SAVE", 0755), 0);
        savedScripts = ScriptIndex;
        std::strcpy(scriptRow.name, "SCRIPT/sc0001.bin");
        scriptRow.size = 4096;
        ScriptIndex = {&scriptRow, 1};
        SetDefaultSettings();
        ResetPopupHelp();
        CreateTextureSlot(2, 1024, 1024);
        SetSprite(kCursorSprite, 0x13, 0, 0, 0, 0, kCursorCell);
        SlotListKeyboardMode = 0;
        SlotListSelection = SlotListSelectionPrev = -1;
        SlotListFocusLeft = 0;
        SlotListFromGame = 1;
        ReturnState = StatePlay;
        RebuildOnResume = 0;
        PlaySubState = 1;
        ConfirmKind = -1;
    }
    void TearDown() override {
        ScriptIndex = savedScripts;
        GameTearDown();
    }
    void Open(int32_t mode) {
        SaveListMode = mode;
        GameState = StateSaveLoadInit;
        SaveLoadInit();
        FadeState.busy = 0;
        Frame();
    }
    void Frame() {
        SaveLoadMain();
        std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
        std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
    }
    void Point(int32_t x, int32_t y) {
        MouseState.x = x;
        MouseState.y = y;
        Frame();
    }
    void Click(int32_t x, int32_t y) {
        MouseState.pressed[0] = 1;
        Point(x, y);
    }
    void Key(uint8_t key) {
        MouseState.x = SlotListMouseX;
        MouseState.y = SlotListMouseY;
        KeyboardState.pressed[key] = 1;
        Frame();
    }
    ScratchDir dir;
    ArchiveIndexEntry scriptRow{};
    ArchiveIndex savedScripts{};
};

TEST_F(SaveLoadTest, RowAndColumnBandsPickTheirItems) {
    Open(ListLoadSetUp);
    struct Case {
        int32_t x, y, selection, focusLeft;
    } cases[] = {
        {300, 30, 0, 0},   {300, 129, 0, 0},  {300, 130, -1, 0}, {300, 139, 1, 0}, {300, 563, 4, 0},
        {251, 50, -1, 0},  {252, 50, 0, 0},   {762, 50, 0, 0},   {763, 50, -1, 0}, {100, 133, 0, 1},
        {100, 164, -1, 1}, {100, 191, 1, 1},  {100, 286, 2, 1},  {198, 350, 3, 1}, {199, 350, -1, 1},
        {28, 450, 4, 1},   {200, 470, 5, 1},  {100, 460, -1, 1}, {227, 200, -1, 1},
    };
    for (const Case& c : cases) {
        Point(c.x, c.y);
        EXPECT_EQ(SlotListFocusLeft, c.focusLeft) << c.x << "," << c.y;
        EXPECT_EQ(SlotListSelection, c.selection) << c.x << "," << c.y;
    }
    // Opened from the title the resume item is covered and not selectable.
    ReturnState = StateTitle;
    Open(ListLoadSetUp);
    EXPECT_EQ(SlotListFromGame, 0);
    EXPECT_EQ(Sprites[3].visible, 1);
    Point(100, 140);
    EXPECT_EQ(SlotListSelection, -1);
    // The save list has no list switch.
    ReturnState = StatePlay;
    SlotListFromGame = 1;
    Open(ListSaveSetUp);
    Point(100, 330);
    EXPECT_EQ(SlotListSelection, -1);
    EXPECT_EQ(Sprites[7].visible, 1);
}

TEST_F(SaveLoadTest, PagesWrapBothWaysAndShowTheirNumber) {
    Open(ListLoadSetUp);
    EXPECT_EQ(SlotListPage, 0);
    EXPECT_EQ(Sprites[37].cell, 91);
    EXPECT_EQ(Sprites[38].cell, 92);
    Click(30, 450);  // left arrow
    EXPECT_EQ(SlotListPage, 9);
    EXPECT_EQ(Sprites[37].cell, 92);  // "1", "0"
    EXPECT_EQ(Sprites[38].cell, 91);
    EXPECT_EQ(SlotListSlotNumber[4], 50);
    EXPECT_EQ(Sprites[30].cell, 148 + 5);
    EXPECT_EQ(Sprites[35].cell, 148 + 0);
    Click(180, 450);
    EXPECT_EQ(SlotListPage, 0);
    EXPECT_EQ(Sprites[38].cell, 92);
    // With the keys on the arrows.
    SlotListKeyboardMode = 1;
    SlotListFocusLeft = 1;
    SlotListSelection = 4;
    Key(DIK_RIGHT);
    EXPECT_EQ(SlotListPage, 1);
    EXPECT_EQ(Sprites[38].cell, 93);
    Key(DIK_LEFT);
    Key(DIK_LEFT);
    EXPECT_EQ(SlotListPage, 9);
    EXPECT_EQ(Sprites[12].visible, 1);
    EXPECT_EQ(Sprites[13].visible, 1);
}

TEST_F(SaveLoadTest, TheLastSaveOpensItsPageWithItsNumberMarked) {
    SettingsBlock.lastSaveSlot = 23;
    WriteSave("SAVE/save23.sav", MakeRecord());
    WriteSave("SAVE/save21.sav", MakeRecord("ver1.01"));
    WriteBytes("SAVE/save23.bmp", std::string(reinterpret_cast<const char*>(PatternBmp24(116, 85, 3).data()),
                                              PatternBmp24(116, 85, 3).size()));
    Open(ListLoadSetUp);
    EXPECT_EQ(SlotListPage, 4);
    EXPECT_EQ(SlotListStatus[2], 2);
    EXPECT_EQ(SlotListStatus[0], 1);
    EXPECT_EQ(Sprites[28].cell, 158 + 2);
    EXPECT_EQ(Sprites[33].cell, 158 + 3);
    EXPECT_EQ(Sprites[26].cell, 148 + 2);
    EXPECT_EQ(Sprites[31].cell, 148 + 1);
    // Row 2 shows its thumbnail, row 0 (no picture) the empty frame.
    EXPECT_EQ(Sprites[23].cell, 278 + 2);
    EXPECT_EQ(Cells[280].x, 232);
    EXPECT_EQ(Cells[280].width, 116);
    EXPECT_EQ(Sprites[21].cell, 120);
    EXPECT_EQ(Sprites[22].cell, 120);
    // Texts: the old save in its own colour, the empty rows "NO DATA".
    EXPECT_EQ(TextLayers[0].blue, 255);
    EXPECT_EQ(TextLayers[0].red, 90);
    EXPECT_EQ(TextLayers[6].red, 0);
    EXPECT_STREQ(TextLayers[4].text, kNoData);
    EXPECT_EQ(TextLayers[4].y, 72 + 109);
    EXPECT_STREQ(TextLayers[8].text, "Hello there");
    EXPECT_EQ(TextLayers[8].x, 256);
    EXPECT_EQ(TextLayers[8].y, 104 + 218);
    // The marked number needs a save in its row.
    SettingsBlock.lastSaveSlot = 24;
    SlotListPageSet(0, 4);
    EXPECT_EQ(Sprites[29].cell, 148 + 2);
    EXPECT_EQ(Sprites[34].cell, 148 + 4);
}

// Each list opens on the page of its last save: slots 1-5 are page 0, 6-10
// page 1, and so on; the automatic list's last save is the counter minus one.
TEST_F(SaveLoadTest, EachListOpensOnThePageOfItsLastSave) {
    struct Case {
        int32_t mode;
        uint32_t last;  // lastSaveSlot, or autoSaveCounter for the automatic list
        int32_t page;
    } cases[] = {
        {ListSaveSetUp, 1, 0}, {ListSaveSetUp, 5, 0}, {ListSaveSetUp, 6, 1}, {ListSaveSetUp, 50, 9},
        {ListLoadSetUp, 6, 1}, {ListLoadSetUp, 50, 9}, {ListAutoSetUp, 6, 0}, {ListAutoSetUp, 7, 1},
        {ListAutoSetUp, 51, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", last " << c.last);
        SettingsBlock.lastSaveSlot = c.mode == ListAutoSetUp ? 0 : c.last;
        SettingsBlock.autoSaveCounter = c.mode == ListAutoSetUp ? c.last : 0;
        Open(c.mode);
        EXPECT_EQ(SlotListPage, c.page);
        EXPECT_EQ(SlotListSlotNumber[0], 5 * c.page + 1);
    }
}

TEST_F(SaveLoadTest, AnEmptyListShowsNoDataAndTheEmptyFrames) {
    Open(ListLoadSetUp);
    for (int r = 0; r < 5; ++r) {
        EXPECT_STREQ(TextLayers[3 * r + 1].text, kNoData) << r;
        EXPECT_EQ(TextLayers[3 * r + 1].drawSlot, 651 + 3 * r);
        EXPECT_EQ(TextLayers[3 * r].active, 0);
        EXPECT_EQ(Sprites[21 + r].cell, 120);
        EXPECT_EQ(Sprites[16 + r].red, 126);
    }
    // The automatic list opens on the page of the last automatic save.
    SettingsBlock.autoSaveCounter = 12;
    WriteSave("SAVE/a_save11.sav", MakeRecord());
    Click(100, 330);
    EXPECT_EQ(SaveListMode, ListAutoSetUp);
    Frame();
    EXPECT_EQ(SaveListMode, ListAuto);
    EXPECT_EQ(SlotListPage, 2);
    EXPECT_EQ(SlotListStatus[0], 2);
    EXPECT_EQ(Sprites[26].cell, 158 + 1);
    EXPECT_EQ(Sprites[8].visible, 1);
    EXPECT_EQ(Sprites[16].blue, 197);
}

TEST_F(SaveLoadTest, DecidingOnARowOpensTheDialogOnlyWhereItCan) {
    WriteSave("SAVE/save2.sav", MakeRecord());
    Open(ListLoadSetUp);
    Click(300, 60);  // row 0: empty
    EXPECT_EQ(GameState, StateSaveLoad);
    Click(300, 160);  // row 1: slot 2
    EXPECT_EQ(GameState, StateConfirmInit);
    EXPECT_EQ(ConfirmKind, 4);
    EXPECT_EQ(DialogReturnState, StateSaveLoad);
    EXPECT_EQ(SlotListSelection, 1);
    // A row highlighted under the mouse.
    GameState = StateSaveLoad;
    Point(300, 260);
    EXPECT_EQ(Sprites[18].red, 191);
    EXPECT_EQ(Sprites[17].red, 126);

    Open(ListSaveSetUp);
    Click(300, 60);
    EXPECT_EQ(GameState, StateConfirmInit);
    EXPECT_EQ(ConfirmKind, 3);
}

TEST_F(SaveLoadTest, TheRightButtonLeavesEachListItsWay) {
    struct Case {
        int32_t mode, returnState, state, confirmKind, rebuild;
    } cases[] = {
        {ListLoadSetUp, StateTitle, StateConfirmInit, 1, 0},
        {ListLoadSetUp, StatePlay, StatePlay, -1, 1},
        {ListSaveSetUp, StatePlay, StatePlay, -1, 1},
        {ListAutoSetUp, StateTitle, StateConfirmInit, 1, 0},
        {ListAutoSetUp, StatePlay, StatePlay, -1, 1},
    };
    for (const Case& c : cases) {
        ReturnState = c.returnState;
        SlotListFromGame = c.returnState == StatePlay;
        ConfirmKind = -1;
        RebuildOnResume = 0;
        Open(c.mode);
        MouseState.pressed[1] = 1;
        Frame();
        EXPECT_EQ(GameState, c.state) << c.mode;
        EXPECT_EQ(ConfirmKind, c.confirmKind) << c.mode;
        EXPECT_EQ(RebuildOnResume, c.rebuild) << c.mode;
        EXPECT_EQ(DialogReturnState, StateSaveLoad) << c.mode;
        if (c.state == StatePlay) {
            EXPECT_EQ(FadeState.busy, 1);
        }
    }
}

// The resume item is covered wherever it cannot be chosen: on every load list
// opened from the title, also after switching lists there.
TEST_F(SaveLoadTest, TheResumeItemIsCoveredWhereverItCannotBeChosen) {
    struct Case {
        int32_t returnState;
        bool switched;  // the automatic list reached by the load list's switch item
        int32_t mode;
    } cases[] = {
        {StateTitle, false, ListLoadSetUp}, {StateTitle, false, ListAutoSetUp}, {StateTitle, true, ListAutoSetUp},
        {StatePlay, false, ListLoadSetUp},  {StatePlay, false, ListAutoSetUp},  {StatePlay, true, ListAutoSetUp},
        {StatePlay, false, ListSaveSetUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << (c.returnState == StateTitle ? "the title" : "the game")
                                        << ", mode " << c.mode << (c.switched ? ", switched" : ""));
        ReturnState = c.returnState;
        SlotListFromGame = c.returnState == StatePlay;
        Open(c.switched ? ListLoadSetUp : c.mode);
        if (c.switched) {
            Click(100, 335);  // the list switch
            Frame();
            ASSERT_EQ(SaveListMode, ListAuto);
        }
        const bool fromGame = c.returnState == StatePlay;
        EXPECT_EQ(Sprites[3].active, 1);
        EXPECT_EQ(Sprites[3].visible, fromGame ? 0 : 1);
        Point(100, 150);  // over the resume item
        EXPECT_EQ(SlotListSelection, fromGame ? 0 : -1);
    }
}

TEST_F(SaveLoadTest, TheLeftColumnByKeyboardAndItsDecisions) {
    ReturnState = StateTitle;
    SlotListFromGame = 0;
    Open(ListLoadSetUp);
    Point(300, 60);
    KeyboardState.pressed[DIK_LEFT] = 1;
    Frame();
    EXPECT_EQ(SlotListFocusLeft, 1);
    EXPECT_EQ(SlotListSelection, 1);  // resume is left out from the title
    Key(DIK_UP);
    EXPECT_EQ(SlotListSelection, 4);  // wraps past the covered item
    EXPECT_EQ(SlotListMouseX, 116);
    EXPECT_EQ(SlotListMouseY, 415);
    Key(DIK_DOWN);
    EXPECT_EQ(SlotListSelection, 1);
    EXPECT_EQ(SlotListMouseY, 223);
    EXPECT_EQ(Sprites[kCursorSprite].visible, 0);
    Key(DIK_DOWN);
    EXPECT_EQ(PopupHelpState.request, 0);  // only once the item stays selected
    Point(SlotListMouseX, SlotListMouseY);
    EXPECT_EQ(PopupHelpState.request, 1);
    EXPECT_EQ(PopupHelpState.index, 11);
    EXPECT_EQ(PopupByKeyboard, 1);
    EXPECT_DOUBLE_EQ(PopupAnchorY, 248);
    Key(DIK_RETURN);
    EXPECT_EQ(GameState, StateConfirmInit);
    EXPECT_EQ(ConfirmKind, 2);
    // Back from the rows goes to the left column's title item.
    GameState = StateSaveLoad;
    SlotListFocusLeft = 0;
    SlotListSelection = 3;
    Key(DIK_BACK);
    EXPECT_EQ(SlotListFocusLeft, 1);
    EXPECT_EQ(SlotListMouseX, 105);
    EXPECT_EQ(SlotListMouseY, 223);
    // Resume from the game.
    ReturnState = StatePlay;
    SlotListFromGame = 1;
    Open(ListLoadSetUp);
    Click(100, 140);
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(RebuildOnResume, 1);
    EXPECT_EQ(PlaySubState, 0);
}

TEST_F(SaveLoadTest, TheSaveListsKeysOnlyEnterKeyboardModeFromTheMouseAndKeepTheCursor) {
    Open(ListSaveSetUp);
    Point(100, 200);
    ASSERT_EQ(SlotListSelection, 1);
    Sprites[kCursorSprite].visible = 1;
    KeyboardState.pressed[DIK_DOWN] = 1;
    Frame();
    EXPECT_EQ(SlotListKeyboardMode, 1);
    EXPECT_EQ(SlotListSelection, 1);
    EXPECT_EQ(SlotListMouseX, 105);
    EXPECT_EQ(SlotListMouseY, 223);
    Key(DIK_DOWN);
    EXPECT_EQ(SlotListSelection, 2);
    Key(DIK_DOWN);
    EXPECT_EQ(SlotListSelection, 4);  // the list switch is skipped
    EXPECT_EQ(Sprites[kCursorSprite].visible, 1);
    // Left on the rows goes to the resume item.
    SlotListFocusLeft = 0;
    SlotListSelection = 2;
    Key(DIK_LEFT);
    EXPECT_EQ(SlotListFocusLeft, 1);
    EXPECT_EQ(SlotListSelection, 0);
}

TEST_F(SaveLoadTest, RowTextsKeepTheColumnsAndStayWithinALine) {
    SaveRecord r = MakeRecord();
    char names[128], speaker[128], snippet[128];
    SlotRowTexts(r, names, speaker, snippet, sizeof names);
    EXPECT_EQ(Sjis(names), "ABCD\x81@\x81@\x81@\x81@" "EF");
    EXPECT_EQ(Sjis(speaker), "Taro\x81@\x81@\x81@\x81@" "2005/12/12 09:05:03");
    // Exactly 14 bytes: the date follows at once.
    std::strcpy(r.speakerName, "\x81@123456789012");
    SlotRowTexts(r, names, speaker, snippet, sizeof names);
    EXPECT_EQ(Sjis(speaker), "123456789012" "2005/12/12 09:05:03");
    // Under two bytes nothing of the name is printed.
    std::strcpy(r.speakerName, "A");
    SlotRowTexts(r, names, speaker, snippet, sizeof names);
    EXPECT_EQ(Sjis(speaker), "\x81@\x81@\x81@\x81@\x81@\x81@" "2005/12/12 09:05:03");

    std::mt19937 rng(17);
    for (int i = 0; i < 2000; ++i) {
        auto* bytes = reinterpret_cast<uint8_t*>(&r);
        for (size_t k = 0; k < sizeof r; ++k) bytes[k] = static_cast<uint8_t>(rng() % 4 ? rng() : 0);
        SlotRowTexts(r, names, speaker, snippet, sizeof names);
        EXPECT_LE(std::strlen(names), 127u);
        EXPECT_LE(std::strlen(speaker), 127u);
        EXPECT_LE(std::strlen(snippet), 31u);
    }
}

TEST_F(SaveLoadTest, SavingFromTheListWritesTheSlotAndItsPicture) {
    SettingsBlock.lastSaveSlot = 23;
    Open(ListSaveSetUp);
    Click(300, 270);  // page 4, row 2
    ASSERT_EQ(ConfirmKind, 3);
    // What the dialog's Yes does with the chosen row.
    int32_t slot = SlotListSlotNumber[SlotListSelection];
    ASSERT_EQ(slot, 23);
    // The game being saved, and its picture as the system menu takes it.
    std::strcpy(ScenarioState.scriptName, "SCRIPT/sc0001.bin");
    ScenarioState.pc = ScenarioState.opPc = 40;
    GetScreenShot(nullptr, 0, 0, 116, 85);
    ASSERT_EQ(SaveGameData(1, 0, slot, &SlotRecords[SlotListSelection]), 1);
    SettingsBlock.lastSaveSlot = static_cast<uint32_t>(slot);
    SlotListPageSet(0, SlotListPage);
    EXPECT_EQ(ReadBytes("SAVE/save23.sav").size(), sizeof(SaveRecord));
    EXPECT_FALSE(ReadBytes("SAVE/save23.bmp").empty());
    EXPECT_EQ(SlotListStatus[2], 2);
    EXPECT_EQ(Sprites[28].cell, 158 + 2);
    EXPECT_EQ(Sprites[33].cell, 158 + 3);
    EXPECT_EQ(Sprites[23].cell, 278 + 2);
}

// The whole game on the demo data set, driven by quenvale-headless: a new
// game, one message on, saved into the first row from the system menu, back
// to the title, the load list's first row, Yes: the game comes back at the
// saved message and draws the frame it drew before the save.
TEST_F(SaveLoadTest, LoadingFromTheTitleResumesAtTheSavedMessage) {
    namespace fs = std::filesystem;
    const std::string data = std::string(QV_BINARY_DIR) + "/demo-data";
    ASSERT_TRUE(fs::exists(data + "/SCRIPT")) << "the build made no demo data set at " << data;
    fs::copy(data, dir.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all("SAVE");
    fs::create_directory("SAVE");
    // Times are game milliseconds; each step leaves the screen's fades time to end.
    WriteBytes("t.txt",
               "0 move 790 590\n"
               "7100 move 616 254\n7200 click left\n"      // title: new game
               "9500 move 400 490\n9600 click left\n"      // name entry: start
               "10500 move 324 521\n10600 click left\n"    // Yes
               "14000 move 700 480\n14100 click left\n"    // system menu
               "15500 move 400 200\n15600 click left\n"    // save list
               "17500 click right\n"                       // back to the scene
               "20000 move 300 300\n20100 click left\n"    // the next message
               "26000 move 100 100\n26500 frame before.bmp\n"
               "26600 move 700 480\n26700 click left\n"    // system menu
               "28200 move 400 200\n28300 click left\n"    // save list
               "30100 move 500 80\n30200 click left\n"     // row 1
               "31200 move 324 340\n31300 click left\n"    // Yes: saved
               "32900 click right\n"                       // back to the scene
               "35500 move 700 480\n35600 click left\n"    // system menu
               "37100 move 400 392\n37200 click left\n"    // to the title
               "38400 move 324 340\n38500 click left\n"    // Yes
               "42100 move 616 310\n42200 click left\n"    // title: load
               "44000 frame list.bmp\n"
               "44100 move 500 80\n44200 click left\n"     // row 1
               "45200 move 324 340\n45300 click left\n"    // Yes: loaded
               "49000 move 100 100\n54000 frame after.bmp\n"
               "54100 end\n");
    std::string out = RunHeadlessDriver("t.txt");
    ASSERT_NE(out.find("exit 0"), std::string::npos) << out;
    ASSERT_FALSE(ReadBytes("SAVE/save1.sav").empty()) << "nothing was saved\n" << out;
    const std::string before = ReadBytes("before.bmp"), after = ReadBytes("after.bmp");
    constexpr size_t kFrameBytes = 54 + 800u * 600u * 3u;
    ASSERT_EQ(before.size(), kFrameBytes) << out;
    ASSERT_EQ(after.size(), kFrameBytes) << out;
    // The saved scene shows something: the speaker's plate and line on the window.
    auto pixel = [](const std::string& f, int x, int y) {
        size_t at = 54 + static_cast<size_t>(599 - y) * 2400 + static_cast<size_t>(x) * 3;
        return f.substr(at, 3);
    };
    int lit = 0;
    for (int y = 350; y < 470; ++y)
        for (int x = 0; x < 800; ++x) lit += pixel(before, x, y) != std::string(3, '\0');
    ASSERT_GT(lit, 10000) << "the scene before the save is black";
    // The frames agree but for the click indicator, whose animation runs on:
    // whatever differs lies within one small box.
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (pixel(before, x, y) != pixel(after, x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right >= 0) {
        EXPECT_LE(right - left, 32) << "differs from x " << left << " to " << right;
        EXPECT_LE(bottom - top, 32) << "differs from y " << top << " to " << bottom;
    }
}

}  // namespace

namespace {

// An empty load list drawn by the headless device with the real face: each
// row's "NO DATA" is inked where the row's second line stands, nothing beside it.
TEST_F(SaveLoadTest, AFrameOfAnEmptyListInksNoDataInEveryRow) {
    GlyphSetSource(GlyphSource::FreeType);
    ASSERT_EQ(TextFontInit(), 1);
    FillSlot(0, 1024, 1024, [](int, int) { return 0xFF404040u; });
    Open(ListLoadSetUp);
    FadeReset();
    ClearSprite(kCursorSprite);
    TextUpdateAll();
    DrawAllSprites();
    VideoRenderBuilt();
    for (int r = 0; r < 5; ++r) {
        const uint32_t plain = BackPixel(700, 80 + 109 * r);  // the row's own colour
        int inked = 0, beside = 0;
        for (int y = 72 + 109 * r; y < 96 + 109 * r; ++y) {
            for (int x = 256; x < 256 + 12 * 12; ++x) inked += BackPixel(x, y) != plain;
            for (int x = 420; x < 560; ++x) beside += BackPixel(x, y) != plain;
        }
        EXPECT_GT(inked, 100) << r;
        EXPECT_EQ(beside, 0) << r;
    }
    ReleaseTextResources();
}

}  // namespace
