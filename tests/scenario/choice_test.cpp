// Choices: the automatic save, hidden options, the layout, the backlog record
// and picking by keyboard and mouse.
#include "scenario/choice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/screen_helpers.h"
#include "screens/play.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/story_ops.h"

namespace {

// What the scene looked like when the automatic save was asked for.
struct SaveSnapshot {
    // The starting values differ from what a correct save records, so a save that was never called
    // cannot pass for a good one.
    int calls = 0;
    int32_t kind = -1, thumbnail = -1;
    int32_t waitKind = -1;
    uint8_t optionLayerActive = 1;
    int32_t backlogCount = -1;
};
SaveSnapshot g_save;

// Takes the place of the real save function and copies the state at the moment of the call,
// because the rest of the same frame changes it. Returning 1 reports success.
int32_t SnapshotSave(int32_t thumbnail, int32_t kind, int32_t, void*) {
    g_save.calls += 1;
    g_save.kind = kind;
    g_save.thumbnail = thumbnail;
    g_save.waitKind = ScenarioState.waitKind;
    g_save.optionLayerActive = TextLayers[6].active;
    g_save.backlogCount = BacklogCount;
    return 1;
}

// Gives each test a fake clock, an empty stage and backlog, and a call table in which saving only
// takes a snapshot.
class ChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        ScenarioInit();
        for (int s = 0; s < kSpriteCount; ++s) ClearSprite(s);
        for (BacklogRecord& r : Backlog) r = BacklogRecord{};
        BacklogCount = BacklogLineTotal = 0;
        PlaySubState = SubRun;
        WindowSelection = -1;
        // The table is copied before its save entry is replaced; TearDown writes the copy back, so
        // tests that run later save normally.
        savedCalls = ScenarioCalls;
        ScenarioCalls.saveGameData = SnapshotSave;
        g_save = {};
        // The decide sound, so a test can hear it.
        std::vector<uint8_t> wav = MakeWavImage(1, 22050, 16, ConstantPcm16(22050, 1, 1));
        LoadWaveFile(SlotSeDecide, "decide", wav.data(), static_cast<uint32_t>(wav.size()));
    }
    void TearDown() override {
        ScenarioCalls = savedCalls;
        RemoveFakeClock();
        ScenarioInit();
        GameTearDown();
    }
    // One frame with the mouse at (x, y) (moved or not) and the given presses.
    void Frame(bool enter = false, bool click = false) {
        // The previous position is set to the current one, so ScriptMain sees a mouse at rest even
        // right after MoveMouse. Tests that click therefore set the focus in WindowSelection
        // themselves.
        MouseState.prevX = MouseState.x;
        MouseState.prevY = MouseState.y;
        KeyboardState.pressed[DIK_RETURN] = enter ? 1 : 0;
        MouseState.pressed[0] = click ? 1 : 0;
        FakeAdvance(16);
        ScriptMain();
        // A press lasts for one frame; left set, it would decide the next choice as well.
        KeyboardState.pressed[DIK_RETURN] = 0;
        MouseState.pressed[0] = 0;
    }
    void MoveMouse(int32_t x, int32_t y) {
        MouseState.x = x;
        MouseState.y = y;
    }
    // Runs the choice opcode (one frame).
    void Select(const SelectOperand& op) {
        LoadOps({SelectOp(op), HaltOp()});
        Frame();
    }
    // Picks the visible option by the keyboard focus and Return.
    void PickByKey(int32_t shown) {
        WindowSelection = shown;
        Frame(true);
    }
    ScenarioCallTable savedCalls{};
};

// Four options with history id 12, in white, red, green and blue. The caller supplies the list
// that decides which are hidden.
SelectOperand Four(const std::string& conditions) {
    SelectOperand s;
    s.id = 12;
    s.count = 4;
    s.colours = {0, 4, 2, 1};
    s.conditions = conditions;
    s.texts = {"one", "two", "three", "four"};
    return s;
}

TEST_F(ChoiceTest, FlagsAndOnesHideOptionsAndThePickMapsBackToTheScript) {
    SetScriptFlag(11, 1);
    Select(Four("$F10,$F11,1"));
    // Bit 0 stands for the first option. Flag 10 is clear and keeps "one", flag 11 is set and
    // hides "two", the 1 hides "three", and "four" has no entry and stays.
    EXPECT_EQ(ScenarioState.choiceHiddenMask, 0b0110);
    EXPECT_EQ(ScenarioState.choiceCount, 2);
    EXPECT_STREQ(ScenarioState.choiceText[0], "one");
    EXPECT_STREQ(ScenarioState.choiceText[1], "four");
    EXPECT_EQ(ScenarioState.choiceColor[1], 1);
    // Visible options close up without gaps: the second one takes layer 7, whatever its number in
    // the script, and brings its own colour along.
    EXPECT_STREQ(TextLayers[7].text, "four");
    EXPECT_EQ(TextLayers[7].blue, 255);
    EXPECT_EQ(TextLayers[7].red, 0);
    PickByKey(2);
    EXPECT_EQ(ScenarioState.choiceResult, 4);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.waitKind, -1);
    EXPECT_EQ(WindowSelection, -1);
    // The history keeps one bit for each script option number, so option 4 sets bit 4, value 16.
    EXPECT_EQ(ScenarioState.choiceHistory[12], 1u << 4);
    EXPECT_EQ(Backlog[0].choiceIndex, 4);
    EXPECT_EQ(Backlog[0].choiceLine, 2);  // the second line the player saw
    EXPECT_EQ(IsSoundPlaying(SlotSeDecide), 1);
    EXPECT_EQ(TextLayers[6].active, 0);
    EXPECT_EQ(Sprites[27].active, 0);
}

TEST_F(ChoiceTest, HidingCases) {
    struct Case {
        std::string list;
        int flag10, var3;
        uint8_t mask;
        int32_t pickSecond;
    };
    // Flags and variables work in opposite ways: $F hides when the flag is set, $V when the
    // variable is zero. In "$F10 ,0,$V3" with flag 10 set and variable 3 at 0, options 1 and 3 are
    // hidden, so the second visible one is option 4.
    const Case cases[] = {
        {"$F10,$F11,1", 0, 0, 0b0100, 2},
        {"1", 0, 0, 0b0001, 3},           // first hidden: the second visible is option 3
        {"OK", 1, 0, 0, 2},
        {"", 1, 0, 0, 2},
        {"$F10 ,0,$V3", 1, 0, 0b0101, 4},     // a blank before the comma; V3 0 hides
        {"$X1,,$V3", 0, 5, 0, 2},             // another letter and V3 non-zero keep
        {"0,0,0,0,1,1,1", 0, 0, 0, 2},        // tokens past the options do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ScenarioInit();
        BacklogCount = BacklogLineTotal = 0;
        SetScriptFlag(10, c.flag10);
        SetScriptVar(3, c.var3);
        Select(Four(c.list));
        EXPECT_EQ(ScenarioState.choiceHiddenMask, c.mask);
        PickByKey(2);
        EXPECT_EQ(ScenarioState.choiceResult, c.pickSecond);
    }
}

TEST_F(ChoiceTest, LayoutOfTwoOptions) {
    SelectOperand s;
    s.count = 2;
    s.texts = {std::string(20, 'a'), std::string(32, 'b')};
    Select(s);
    // The longest text sets the width of both boxes: 32 bytes / 2 = 16 tiles of 24, which is 384,
    // and (800 - 384) / 2 puts the left edge at 208.
    EXPECT_EQ(ScenarioState.choiceTiles, 16);
    EXPECT_EQ(TextLayers[6].x, 208);
    EXPECT_EQ(TextLayers[6].y, 155);
    EXPECT_EQ(TextLayers[7].y, 215);
    EXPECT_EQ(TextLayers[6].drawSlot, 656);
    // Sprites from 27 are the left ends, one tile before the text (208 - 24), and those from 32
    // the right ends after the last tile.
    EXPECT_EQ(Sprites[27].x, 184);
    EXPECT_EQ(Sprites[27].y, 147);
    EXPECT_EQ(Sprites[27].cell, 60);
    EXPECT_EQ(Sprites[37].x, 208);
    EXPECT_EQ(Sprites[37 + 15].x, 208 + 24 * 15);
    // The tiles of all boxes follow each other without a break from sprite 37, so the second box
    // starts 16 sprites on and sprite 37 + 32 is the first unused one.
    EXPECT_EQ(Sprites[37 + 16].y, 207);  // second box's first tile
    EXPECT_EQ(Sprites[32].x, 208 + 24 * 16);
    EXPECT_EQ(Sprites[33].cell, 61);
    EXPECT_EQ(Sprites[157].visible, 0);
    EXPECT_EQ(Sprites[167].cell, 65);
    EXPECT_EQ(Sprites[37 + 32].active, 0);
    for (int sprite : {13, 18, 19, 22, 26}) EXPECT_EQ(Sprites[sprite].visible, 1);
}

TEST_F(ChoiceTest, VerticalPlacesByVisibleCount) {
    const int32_t tops[] = {183, 153, 113, 93, 53};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ScenarioInit();
        SelectOperand s;
        s.count = 5;
        s.texts = {"a1", "a2", "a3", "a4", "a5"};
        // Two characters for each option to hide: for n = 3 the list is "1,1,", which hides the
        // first two and leaves an empty entry that hides nothing.
        s.conditions = std::string("1,1,1,1,1").substr(0, 2 * (5 - n));
        Select(s);
        ASSERT_EQ(ScenarioState.choiceCount, n);
        EXPECT_EQ(ChoiceTop(n), tops[n - 1]);
        EXPECT_EQ(TextLayers[6].y, tops[n - 1] + 2);
        EXPECT_EQ(Sprites[27].y, tops[n - 1] - 6);
    }
}

TEST_F(ChoiceTest, NoVisibleOptionGoesOnInTheNextFrame) {
    SelectOperand s;
    s.conditions = "1,1";
    ScenarioState.choiceResult = 9;
    LoadOps({SelectOp(s), MessageOp(5, "NO", 0, {"after"})});
    Frame();
    // The save is made even though there turns out to be nothing to choose, and the old result 9
    // is replaced by 0, so a script cannot mistake it for a pick.
    EXPECT_EQ(g_save.calls, 1);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.choiceResult, 0);
    Frame();
    EXPECT_EQ(ScenarioState.messageNo, 5);
}

TEST_F(ChoiceTest, OneVisibleOptionStandsAt183AndIsHitFrom181) {
    SelectOperand s;
    s.texts = {"abcd", "efgh"};
    s.conditions = "0,1";
    Select(s);
    EXPECT_EQ(TextLayers[6].y, 185);
    // Just inside the band's top and bottom, then on its edges.
    WindowSelection = 1;
    MoveMouse(390, 182);
    Frame(false, true);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.choiceResult, 1);
    ScenarioInit();
    Select(s);
    WindowSelection = 1;
    // The band's edge itself does not count: 182 hits and 181 misses, two pixels above the
    // option's top of 183.
    MoveMouse(390, 181);
    Frame(false, true);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    EXPECT_EQ(ScenarioState.choiceHover, -1);
}

TEST_F(ChoiceTest, MouseDecisions) {
    SelectOperand s;
    s.count = 3;
    s.texts = {"aaaa", "bbbb", "cccc"};  // E 2, x 376: boxes from 352 to 448
    Select(s);
    struct Case {
        int32_t x, y;
        int32_t result;  // 0: no decision
    };
    // Three options start at 113, so their bands start at 111 and follow every 60 pixels, each 40
    // high with both edges left out. For the second, 172 to 210 hit while 171 and 211 miss.
    // Sideways, 353 and 447 hit while 352 and 448 miss.
    const Case cases[] = {
        {400, 111 + 60 + 1, 2}, {400, 111 + 60 + 39, 2}, {400, 111 + 60, 0}, {400, 111 + 100, 0},
        {353, 120, 1},          {352, 120, 0},          {447, 250, 3},       {448, 250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ScenarioInit();
        Select(s);
        // The window's input has put the focus on an option under the mouse.
        WindowSelection = 1;
        MoveMouse(c.x, c.y);
        Frame(false, true);
        if (c.result) {
            EXPECT_EQ(ScenarioState.waitActive, 0);
            EXPECT_EQ(ScenarioState.choiceResult, c.result);
        } else {
            EXPECT_EQ(ScenarioState.waitActive, 1);
            EXPECT_EQ(ScenarioState.choiceHover, -1);
            // A click that misses also takes the focus away, although it was on option 1.
            EXPECT_EQ(WindowSelection, -1);
        }
    }
}

TEST_F(ChoiceTest, KeyboardFocusHighlightsAndReturnWithoutFocusDecidesNothing) {
    Select(Four("OK"));
    WindowSelection = 3;
    Frame();
    EXPECT_EQ(ScenarioState.choiceHover, 3);
    EXPECT_EQ(ScenarioState.choiceByKeyboard, 1);
    // The highlight of an option has a left end from sprite 157 and a right end from 162, so
    // option 3 lights up 159 and 164.
    EXPECT_EQ(Sprites[159].visible, 1);
    EXPECT_EQ(Sprites[164].visible, 1);
    EXPECT_EQ(Sprites[158].visible, 0);
    WindowSelection = 9;  // a button: no option
    Frame(true);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    EXPECT_EQ(Sprites[159].visible, 0);
    EXPECT_EQ(IsSoundPlaying(SlotSeDecide), 0);
}

TEST_F(ChoiceTest, TheAutomaticSaveIsWrittenFirst) {
    ScenarioState.waitKind = 1;
    Select(Four("OK"));
    EXPECT_EQ(g_save.calls, 1);
    EXPECT_EQ(g_save.kind, 1);
    EXPECT_EQ(g_save.thumbnail, 1);
    // The save still sees the wait kind from before the choice, no option on screen and an empty
    // backlog, so it captures the scene just before the choice and not half of it.
    EXPECT_EQ(g_save.waitKind, 1);
    EXPECT_EQ(g_save.optionLayerActive, 0);
    EXPECT_EQ(g_save.backlogCount, 0);
}

TEST_F(ChoiceTest, TheChoiceRecord) {
    SetScriptFlag(11, 1);
    Select(Four("0,$F11"));
    ASSERT_EQ(BacklogCount, 1);
    // A reference, so the pick further down shows up in the same record.
    const BacklogRecord& r = Backlog[0];
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.voiceId, -1);
    EXPECT_EQ(r.lineCount, 6);  // four options + 2, the hidden one a blank at the end
    EXPECT_EQ(BacklogLineTotal, 6);
    EXPECT_EQ(std::string(r.lines[0]), "\x81\x40\x91\x49\x91\xF0\x8E\x88");
    EXPECT_STREQ(r.lines[1], "one");
    EXPECT_STREQ(r.lines[2], "three");
    EXPECT_STREQ(r.lines[3], "four");
    EXPECT_STREQ(r.lines[4], "");
    EXPECT_STREQ(r.lines[5], "");
    EXPECT_EQ(r.choiceIndex, 0);
    // The second visible option is "three", number 3 in the script: choiceIndex keeps the script
    // number and choiceLine the line in the record.
    PickByKey(2);
    EXPECT_EQ(r.choiceIndex, 3);
    EXPECT_EQ(r.choiceLine, 2);
}

TEST_F(ChoiceTest, OutOfRangeOperandsStayInsideTheirTables) {
    SelectOperand s;
    s.id = 250;
    s.count = 9;
    s.colours = {99, -5, 7, 3, 6};
    std::string text;
    for (int i = 0; i < 32; ++i) text += "\x82\xA0";  // 64 bytes, no terminator
    // 64 bytes would need 32 tiles, but a box holds 24 at most. The record keeps 62 bytes, an even
    // number, so no two-byte character is cut in half.
    s.texts = {text, text, text, text, text};
    uint8_t history[200];
    std::memcpy(history, ScenarioState.choiceHistory, sizeof history);
    Select(s);
    EXPECT_EQ(ScenarioState.choiceCount, 5);
    EXPECT_EQ(ScenarioState.choiceTiles, 24);
    EXPECT_EQ(BacklogLineTotal, 7);
    EXPECT_EQ(TextLayers[10].y, 53 + 240 + 2);
    EXPECT_EQ(std::strlen(Backlog[0].lines[1]), 62u);
    // Five boxes of 24 highlight tiles fill sprites 167 to 286; an active sprite from 287 on would
    // mean that a box had run over its block.
    for (int sprite = 287; sprite < 337; ++sprite) EXPECT_EQ(Sprites[sprite].active, 0) << sprite;
    // Nothing from the history onward changes with the pick of an id past it.
    constexpr size_t kFrom = offsetof(ScenarioStateRecord, choiceHistory);
    std::vector<uint8_t> tail(sizeof(ScenarioStateRecord) - kFrom);
    // Copied after the choice is shown and just before the pick, so any difference comes from the
    // pick. Id 250 lies past the 200 entries, and a write there would land in the fields behind
    // the history.
    std::memcpy(tail.data(), reinterpret_cast<const uint8_t*>(&ScenarioState) + kFrom, tail.size());
    PickByKey(5);
    EXPECT_EQ(ScenarioState.choiceResult, 5);
    EXPECT_EQ(std::memcmp(history, ScenarioState.choiceHistory, sizeof history), 0);
    EXPECT_EQ(std::memcmp(tail.data(), reinterpret_cast<const uint8_t*>(&ScenarioState) + kFrom, tail.size()), 0);

    // A negative count is no choice at all.
    ScenarioInit();
    s.count = -3;
    Select(s);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.choiceCount, 0);
}

TEST_F(ChoiceTest, Colours) {
    struct Case {
        int32_t code, r, g, b;
    };
    // The code works as three bits, 4 for red, 2 for green and 1 for blue, so 5 is red and blue.
    // The two ends are swapped: 0 gives white and 7 black.
    const Case cases[] = {{0, 255, 255, 255}, {1, 0, 0, 255}, {2, 0, 255, 0}, {3, 0, 255, 255},
                          {4, 255, 0, 0},     {5, 255, 0, 255}, {6, 255, 255, 0}, {7, 0, 0, 0}};
    for (const Case& c : cases) {
        int32_t r, g, b;
        ChoiceRgb(c.code, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.code;
        EXPECT_EQ(g, c.g) << c.code;
        EXPECT_EQ(b, c.b) << c.code;
    }
}

}  // namespace
