// The backlog view: flattening the records, the grey pick, scrolling, the
// thumb, voice replay and closing.
#include "screens/backlog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/save_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/sound_fixtures.h"

namespace {

// Appends a message record laid out as speaker, text lines and one blank line, hence lineCount =
// lines + 2. BacklogLineTotal has to grow along with the record. Text is copied without a length
// check, so it must fit a record line.
void AddMessage(const char* speaker, std::vector<std::string> lines, int32_t voice) {
    BacklogRecord& r = Backlog[BacklogCount++];
    std::memset(&r, 0, sizeof r);
    r.kind = 0;
    r.voiceId = voice;
    std::strcpy(r.lines[0], speaker);
    for (size_t i = 0; i < lines.size(); ++i) std::strcpy(r.lines[i + 1], lines[i].c_str());
    r.lineCount = static_cast<int32_t>(lines.size()) + 2;
    BacklogLineTotal += r.lineCount;
}

// A choice with `operand` options of which `shown` were visible, the
// visible position `pick` taken.
void AddChoice(int32_t operand, std::vector<std::string> shown, int32_t pick) {
    BacklogRecord& r = Backlog[BacklogCount++];
    std::memset(&r, 0, sizeof r);
    r.kind = 1;
    r.voiceId = -1;
    std::strcpy(r.lines[0], "choice");
    for (size_t i = 0; i < shown.size(); ++i) std::strcpy(r.lines[i + 1], shown[i].c_str());
    // Hidden options still count: 3 options with 2 shown give 5 lines, namely the heading, the two
    // texts and two blanks.
    r.lineCount = operand + 2;
    r.choiceLine = pick;
    BacklogLineTotal += r.lineCount;
}

// Records that flatten to exactly `lines` display lines.
void FillLines(int32_t lines) {
    while (lines > 0) {
        int32_t n = lines >= 7 ? 7 : lines;
        BacklogRecord& r = Backlog[BacklogCount++];
        std::memset(&r, 0, sizeof r);
        r.voiceId = -1;
        std::snprintf(r.lines[0], sizeof r.lines[0], "record %d", BacklogCount);
        r.lineCount = n;
        BacklogLineTotal += n;
        lines -= n;
    }
}

// Sets up the sprites of both the message window and the backlog view, plus a message in
// ScenarioState for closing to bring back. BacklogInit opens the view and each Frame call runs one
// step of it.
class BacklogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        BacklogCount = BacklogLineTotal = 0;
        Backlog.fill(BacklogRecord{});
        for (int s = 12; s <= 26; ++s) SetSprite(s, 0x13, 0, 0, 0, 0, 68);
        // The view's own sprites. 301 is the scroll thumb, and voice icons start at 303.
        for (int s = 294; s <= 318; ++s) SetSprite(s, 0x13, 0, 0, 240, 0, 76);
        SetSprite(337, 0x13, 0, 0, 0, 0, 66);
        Sprites[301].x = 697;
        std::memset(&ScenarioState, 0, sizeof ScenarioState);
        ScenarioState.waitKind = 1;
        std::strcpy(ScenarioState.speakerName, "Name");
        std::strcpy(ScenarioState.lines[0], "line one");
        WindowSelection = WindowSelectionPrev = -1;
        PlaySubState = 2;
        savedVoices = VoiceTable;
    }
    void TearDown() override {
        // A test may leave VoiceTable pointing at a row on its own stack, so the saved table is
        // put back.
        VoiceTable = savedVoices;
        GameTearDown();
    }
    void Frame() {
        // Presses and wheel movement last one frame and are cleared after it. Held keys and
        // buttons stay down, so a test has to release them itself.
        BacklogMain();
        std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
        std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
        MouseState.deltaWheel = 0;
    }
    void Point(int32_t x, int32_t y) {
        MouseState.x = x;
        MouseState.y = y;
    }
    VoiceIndex savedVoices;
};

TEST_F(BacklogTest, RecordsFlattenIntoLinesWithVoicesAndTheGreyPick) {
    AddMessage("Ann", {"hello", "again"}, 77);
    AddChoice(3, {"left", "right"}, 2);  // the middle option was hidden
    AddChoice(2, {"yes", "no"}, 4);      // a pick past the record greys nothing
    AddMessage("Bo", {"end"}, -1);
    BacklogInit();
    EXPECT_EQ(PlaySubState, 3);
    ASSERT_EQ(BacklogViewTotal, 4 + 5 + 4 + 3);
    EXPECT_STREQ(BacklogViewLines[0], "Ann");
    EXPECT_STREQ(BacklogViewLines[2], "again");
    EXPECT_STREQ(BacklogViewLines[3], "");
    EXPECT_EQ(BacklogViewVoice[0], 77);
    // The voice belongs to the record's first line alone, so a message gets a single icon however
    // long it is.
    EXPECT_EQ(BacklogViewVoice[1], -1);
    EXPECT_STREQ(BacklogViewLines[4], "choice");
    EXPECT_STREQ(BacklogViewLines[6], "right");
    for (int line = 0; line < BacklogViewTotal; ++line) EXPECT_EQ(BacklogViewGrey[line], line == 6 ? 1 : 0) << line;
    // Fewer than 17 lines: all shown from the top, the thumb at rest.
    EXPECT_EQ(BacklogTopLine, 0);
    EXPECT_STREQ(TextLayers[6].text, "right");
    EXPECT_EQ(TextLayers[6].red, 128);
    EXPECT_EQ(TextLayers[5].red, 255);
    EXPECT_EQ(TextLayers[6].y, 40 + 32 * 6);
    // The 16 lines fill layers 0 to 15 exactly, and the last one is the blank that ends the final
    // message.
    EXPECT_EQ(TextLayers[15].text[0], 0);
    Frame();
    EXPECT_DOUBLE_EQ(Sprites[301].y, 536);
    EXPECT_EQ(Sprites[303].visible, 1);
    // Icons are handed out in the order of the voiced lines in view: the only voice here takes
    // 303, and 304 stays hidden.
    EXPECT_DOUBLE_EQ(Sprites[303].y, 40);
    EXPECT_EQ(Sprites[304].visible, 0);
    EXPECT_EQ(Sprites[14].visible, 0);
    EXPECT_EQ(Sprites[294].visible, 1);
}

TEST_F(BacklogTest, TheThumbFollowsTheTopLine) {
    struct Case {
        int32_t lines, maxTop;
        // The step is 488 / (maxTop + 1), so 17 lines give 488 / 2 = 244, but it is 0 when the
        // lines do not fill the 16 rows. The thumb sits at 60 + top * step, except at the last top
        // line, where it is put at 536: for 17 lines the formula would give 304.
        double step, thumbAtTop;
    } cases[] = {
        {15, 0, 0.0, 536}, {16, 0, 488.0, 536}, {17, 1, 244.0, 60}, {200, 184, 488.0 / 185, 60},
    };
    for (const Case& c : cases) {
        BacklogCount = BacklogLineTotal = 0;
        FillLines(c.lines);
        BacklogInit();
        EXPECT_EQ(BacklogMaxTopLine, c.maxTop) << c.lines;
        EXPECT_EQ(BacklogTopLine, c.maxTop) << c.lines;
        EXPECT_DOUBLE_EQ(BacklogThumbStep, c.step) << c.lines;
        Frame();
        EXPECT_DOUBLE_EQ(Sprites[301].y, 536) << c.lines;  // opens at the end
        BacklogTopLine = 0;
        Frame();
        EXPECT_DOUBLE_EQ(Sprites[301].y, c.thumbAtTop) << c.lines;
    }
    // Still the 200-line view from the last case.
    BacklogTopLine = 100;
    Frame();
    EXPECT_DOUBLE_EQ(Sprites[301].y, 60 + 100 * (488.0 / 185));
    // Dragging the bar: y 300 gives line (300 - 60) / step.
    Point(696, 300);
    MouseState.down[0] = 1;
    MouseState.pressed[0] = 1;
    Frame();
    EXPECT_EQ(BacklogTopLine, static_cast<int32_t>(240 / (488.0 / 185)));
    EXPECT_EQ(WindowSelection, 1);
    MouseState.down[0] = 0;
}

TEST_F(BacklogTest, KeysWheelAndArrowsPageTheView) {
    FillLines(40);
    BacklogInit();
    // 40 lines less the 16 rows in view.
    ASSERT_EQ(BacklogTopLine, 24);
    // A held key moves one line per frame, with no new press needed.
    KeyboardState.down[DIK_UP] = 1;
    Frame();
    Frame();
    EXPECT_EQ(BacklogTopLine, 22);
    KeyboardState.down[DIK_UP] = 0;
    KeyboardState.down[DIK_DOWN] = 1;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(BacklogTopLine, 24);
    KeyboardState.down[DIK_DOWN] = 0;
    // One notch is 120 units and moves one line, so 360 moves three; a part of a notch moves
    // nothing.
    MouseState.deltaWheel = 360;  // three notches up
    Frame();
    EXPECT_EQ(BacklogTopLine, 21);
    MouseState.deltaWheel = -120;
    Frame();
    EXPECT_EQ(BacklogTopLine, 22);
    MouseState.deltaWheel = 100;  // under a notch
    Frame();
    EXPECT_EQ(BacklogTopLine, 22);
    MouseState.deltaWheel = -12000;
    Frame();
    EXPECT_EQ(BacklogTopLine, 24);
    Point(690, 40);
    // The arrow buttons repeat while the mouse button is held, as the keys do, and light up sprite
    // 335 or 336.
    MouseState.down[0] = 1;
    Frame();
    Frame();
    EXPECT_EQ(BacklogTopLine, 22);
    EXPECT_EQ(Sprites[335].visible, 1);
    Point(690, 550);
    Frame();
    EXPECT_EQ(BacklogTopLine, 23);
    EXPECT_EQ(Sprites[336].visible, 1);
    MouseState.down[0] = 0;
    // The lines were drawn before the arrow moved the view: from line 22.
    EXPECT_STREQ(TextLayers[0].text, "");
    EXPECT_STREQ(TextLayers[6].text, "record 5");
}

TEST_F(BacklogTest, AVoiceIconReplaysItsLineAndStopsTheSlotFirst) {
    std::string archive = "SOUND/VOICE/vo1.vrk";
    ScratchDir dir;
    ASSERT_EQ(mkdir("SOUND", 0755), 0);
    ASSERT_EQ(mkdir("SOUND/VOICE", 0755), 0);
    auto places = WriteArchive(archive, {EncodeOggSeconds(0.5, 22050, 1)});
    VoiceTableRow row{77, 1, places[0].offset, places[0].size};
    VoiceTable = {&row, 1};
    FillLines(20);
    AddMessage("Ann", {"hi"}, 77);  // lines 20 to 22
    AddMessage("Bo", {"bye"}, 99);  // 23 to 25, not in the table
    BacklogInit();
    ASSERT_EQ(BacklogTopLine, 26 - 16);
    Frame();
    ASSERT_EQ(Sprites[303].visible, 1);
    EXPECT_DOUBLE_EQ(Sprites[303].y, 40 + 32 * 10);
    EXPECT_DOUBLE_EQ(Sprites[304].y, 40 + 32 * 13);
    Point(260, 40 + 32 * 10 + 5);
    MouseState.pressed[0] = 1;
    Frame();
    EXPECT_EQ(SoundSlots[SlotVoice].loaded, 1);
    EXPECT_EQ(IsSoundPlaying(SlotVoice), 1);
    // This is the icon's picture, changed from the 76 given in SetUp; that it equals the voice id
    // 77 is chance.
    EXPECT_EQ(Sprites[303].cell, 77);
    EXPECT_EQ(PlaySubState, 3);  // a click on an icon does not close
    Point(260, 40 + 32 * 13 + 5);
    MouseState.pressed[0] = 1;
    Frame();
    // Voice 99 has no row to play, yet the earlier clip is gone: the slot is released even when
    // the lookup finds nothing.
    EXPECT_EQ(SoundSlots[SlotVoice].loaded, 0);
}

// X, Backspace, Delete and the right button close from anywhere. Return and the left click close
// just on the close button, at (750, 560), and Z does not close even there.
TEST_F(BacklogTest, OnlyTheCloseKeysAndTheCloseButtonClose) {
    struct Case {
        uint8_t key;
        int button;
        int32_t x, y;
        bool closes;
    } cases[] = {
        {DIK_X, -1, 400, 300, true},      {DIK_BACK, -1, 400, 300, true},   {DIK_DELETE, -1, 400, 300, true},
        {0, 1, 400, 300, true},           {DIK_Z, -1, 400, 300, false},     {DIK_RETURN, -1, 400, 300, false},
        {0, 0, 400, 300, false},          {DIK_RETURN, -1, 750, 560, true}, {0, 0, 750, 560, true},
        {DIK_Z, -1, 750, 560, false},
    };
    for (const Case& c : cases) {
        AddMessage("Ann", {"hi"}, -1);
        // The previous case left the state at 1 or 3, so it goes back to the value held before
        // opening.
        PlaySubState = 2;
        BacklogInit();
        Point(c.x, c.y);
        if (c.key) KeyboardState.pressed[c.key] = 1;
        if (c.button >= 0) MouseState.pressed[c.button] = 1;
        Frame();
        EXPECT_EQ(PlaySubState, c.closes ? 1 : 3) << int(c.key) << " " << c.button << " " << c.x;
        if (c.closes) {
            EXPECT_EQ(Sprites[294].visible, 0);
            EXPECT_EQ(Sprites[14].visible, 1);
            // Closing puts the current message back on the text layers that the backlog rows had
            // used, already complete rather than typed out again.
            EXPECT_STREQ(TextLayers[0].text, "Name");
            EXPECT_EQ(TextLayers[0].x, 15);
            EXPECT_STREQ(TextLayers[1].text, "line one");
            EXPECT_EQ(TextLayers[1].y, 431);
            EXPECT_EQ(ScenarioState.messageComplete, 1);
            EXPECT_EQ(WindowSelection, -1);
        }
        // Cleared so that the next closing case has to set it itself.
        ScenarioState.messageComplete = 0;
    }
}

}  // namespace
