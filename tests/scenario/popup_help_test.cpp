// The help balloon: its delay, growth, text, narrator line and clearing.
#include "scenario/popup_help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/message.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/save_data.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/sound_fixtures.h"

namespace {

// Drives PopupHelpProc one frame at a time on a fake clock, so the delay and the growth can be
// checked to the millisecond. Each test starts in the title state with help on, narrator 1 and a
// hidden balloon. The balloon's cell is 186 by 108, and the pivots and text positions expected
// below depend on that size.
class PopupHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(5000);
        savedSe = SeIndex;
        SetCellPivot(kPopupCell, 6, 0, 0, 186, 108, 0, 0);
        SetSprite(kPopupSprite, 0x13, 0, 0, 0.0, 0.0, kPopupCell);
        Sprites[kPopupSprite].visible = 0;
        ResetPopupHelp();
        ResetAllTextLayers();
        SettingsBlock.popupHelpOn = 1;
        SettingsBlock.navigator = 1;
        GameState = StateTitle;
        PlaySubState = 0;
        DialogReturnState = -1;
        PopupByKeyboard = 0;
    }
    void TearDown() override {
        // A test may have pointed SeIndex into seRows, which is destroyed with the fixture, so the
        // saved index goes back here.
        SeIndex = savedSe;
        RemoveFakeClock();
        GameTearDown();
    }
    // One frame with the item id held under the mouse at (x, y).
    void Hold(int32_t id, int32_t x = 100, int32_t y = 100) {
        MouseState.x = x;
        MouseState.y = y;
        // The request and the id are written again before each frame. To end a showing, a test
        // sets request to 0 and calls PopupHelpProc itself instead of Hold.
        PopupHelpState.request = 1;
        PopupHelpState.index = id;
        PopupHelpProc();
    }
    // Holds until the balloon has grown: the frame that fixes the anchor,
    // 1001 ms, then 301 ms.
    void GrowFully(int32_t id, int32_t x = 100, int32_t y = 100) {
        Hold(id, x, y);
        // Both waits go one millisecond past their limit: at 1000 ms the balloon is still hidden.
        // Growth is timed from the frame that shows the balloon, so the Hold between the two
        // advances cannot be dropped.
        FakeAdvance(1001);
        Hold(id, x, y);
        FakeAdvance(301);
        Hold(id, x, y);
    }
    const SpriteRecord& balloon() { return Sprites[kPopupSprite]; }
    ArchiveIndex savedSe;
    // Backing store for SeIndex, which keeps a bare pointer into it; do not resize it while the
    // index is in use.
    std::vector<ArchiveIndexEntry> seRows;
};

TEST_F(PopupHelpTest, GrowsAfterASecondAndShowsTheTextBesideTheAnchor) {
    Hold(55);
    EXPECT_EQ(PopupHelpState.phase, 1);
    FakeAdvance(1000);
    Hold(55);
    EXPECT_EQ(balloon().visible, 0);
    FakeAdvance(1);
    Hold(55);
    EXPECT_EQ(balloon().visible, 1);
    // No growth time has passed on this frame: the scale starts at 0.01 rather than 0, and the
    // balloon still sits on the anchor.
    EXPECT_DOUBLE_EQ(balloon().scaleX, 0.01);
    EXPECT_DOUBLE_EQ(balloon().x, 100.0);
    // Half way: scale 150 / 300, moved 12 to the lower right.
    FakeAdvance(150);
    Hold(55);
    EXPECT_DOUBLE_EQ(balloon().scaleY, 0.5);
    EXPECT_DOUBLE_EQ(balloon().x, 112.0);
    EXPECT_DOUBLE_EQ(balloon().y, 112.0);
    // The text waits for the full size; a half-grown balloon has none.
    EXPECT_EQ(TextLayers[11].active, 0);
    FakeAdvance(151);
    Hold(55);
    EXPECT_DOUBLE_EQ(balloon().scaleX, 1.0);
    EXPECT_DOUBLE_EQ(balloon().x, 124.0);
    EXPECT_DOUBLE_EQ(balloon().y, 124.0);
    EXPECT_EQ(TextLayers[11].active, 1);
    // The text starts 10 right of and 13 below the balloon's corner: 124 + 10 = 134 and 124 + 13 =
    // 137. Lines are 24 apart, so layer 12 sits at 161.
    EXPECT_EQ(TextLayers[11].x, 134);
    EXPECT_EQ(TextLayers[11].y, 137);
    EXPECT_EQ(TextLayers[12].y, 161);
    EXPECT_EQ(TextLayers[11].mode, 2);
    EXPECT_EQ(TextLayers[11].fontSize, 12);
    EXPECT_EQ(TextLayers[11].drawSlot, 912);
    // Id 55 is not a text index: its table row leads to group 44, whose first line lands on layer
    // 11.
    EXPECT_STREQ(TextLayers[11].text, PopupHelpText[44][0]);
    EXPECT_EQ(TextLayers[11].red, 0);
    EXPECT_EQ(Cells[kPopupCell].pivotX, 0);
}

TEST_F(PopupHelpTest, EachQuadrantPivotsAndPlacesItsLines) {
    // Group 16's lines are 10, 13, 12 and 10 characters: m = 13.
    struct Case {
        // The mouse position picks the quadrant, and the quadrant picks the pivot corner, so the
        // balloon grows towards the middle of the screen.
        int32_t x, y, quadrant, pivotX, pivotY;
        double bx, by;
        int32_t line0x, line0y, line3y;
    } cases[] = {
        {100, 100, 2, 0, 0, 124, 124, 134, 137, 209},
        {100, 500, 8, 0, 108, 124, 476, 134, 476 - 96 + 13, 476 + 13 - 24},
        // 700 - 24 = 676: 676 - (186 - 156) - 12 * 3 = 610, + 10.
        {700, 100, 4, 186, 0, 676, 124, 620, 137, 209},
        {700, 500, 6, 186, 108, 676, 476, 620, 393, 465},
    };
    for (const Case& c : cases) {
        // The id stays 18 in each case, so the state is reset to have the anchor fixed again at
        // the new mouse position.
        ResetPopupHelp();
        ResetAllTextLayers();
        GrowFully(18, c.x, c.y);
        EXPECT_EQ(PopupHelpState.quadrant, c.quadrant) << c.x << "," << c.y;
        EXPECT_EQ(Cells[kPopupCell].pivotX, c.pivotX) << c.quadrant;
        EXPECT_EQ(Cells[kPopupCell].pivotY, c.pivotY) << c.quadrant;
        EXPECT_DOUBLE_EQ(balloon().x, c.bx) << c.quadrant;
        EXPECT_DOUBLE_EQ(balloon().y, c.by) << c.quadrant;
        EXPECT_EQ(TextLayers[11].x, c.line0x) << c.quadrant;
        EXPECT_EQ(TextLayers[11].y, c.line0y) << c.quadrant;
        EXPECT_EQ(TextLayers[14].y, c.line3y) << c.quadrant;
        EXPECT_EQ(TextLayers[11].mode, c.quadrant);
    }
}

TEST_F(PopupHelpTest, TheCentreLinesKeepTheSideOfTheLastBalloonAndStartAtTheLowerRight) {
    Hold(55, 400, 300);
    EXPECT_EQ(PopupHelpState.quadrant, 2);
    EXPECT_EQ(Cells[kPopupCell].pivotX, 0);
    ResetAllTextLayers();
    ResetPopupHelp();
    GrowFully(55, 400, 300);
    EXPECT_EQ(TextLayers[11].x, 434);  // 400 + 24 + 10
    EXPECT_EQ(TextLayers[11].active, 1);

    PopupHelpState.request = 0;
    PopupHelpProc();
    GrowFully(56, 700, 500);
    EXPECT_EQ(PopupHelpState.quadrant, 6);
    // Ending the request clears the balloon but leaves the quadrant, which the next showing may
    // need.
    PopupHelpState.request = 0;
    PopupHelpProc();
    // Here x alone is on the centre line. With y at 100 a mouse further right would give quadrant
    // 4, yet 6 is kept whole: one centred coordinate is enough to hold both sides.
    Hold(57, 400, 100);
    EXPECT_EQ(PopupHelpState.quadrant, 6);
    EXPECT_EQ(Cells[kPopupCell].pivotX, 186);
}

TEST_F(PopupHelpTest, ANewIdHidesTheBalloonAtOnceAndStartsOver) {
    GrowFully(55);
    ASSERT_EQ(balloon().visible, 1);
    Hold(56);
    EXPECT_EQ(balloon().visible, 0);
    EXPECT_EQ(TextLayers[11].active, 0);
    EXPECT_EQ(PopupHelpState.lastIndex, 56);
    // No time passes between the frame that hid the old balloon and this one, so the full 1000 ms
    // still has to run for the new id.
    Hold(56);
    FakeAdvance(1000);
    Hold(56);
    EXPECT_EQ(balloon().visible, 0);
    FakeAdvance(1);
    Hold(56);
    EXPECT_EQ(balloon().visible, 1);
}

TEST_F(PopupHelpTest, SwitchingHelpOffOrDroppingTheRequestRemovesTheBalloon) {
    GrowFully(55);
    SettingsBlock.popupHelpOn = 0;
    Hold(55);
    EXPECT_EQ(balloon().visible, 0);
    EXPECT_EQ(TextLayers[11].active, 0);
    EXPECT_EQ(PopupHelpState.lastIndex, -1);
    // Well past delay and growth together: with help off, a held request does not build up time.
    FakeAdvance(5000);
    Hold(55);
    EXPECT_EQ(balloon().visible, 0);

    SettingsBlock.popupHelpOn = 1;
    // The whole delay runs again although the id is the same, because switching off put lastIndex
    // back to -1.
    GrowFully(55);
    ASSERT_EQ(balloon().visible, 1);
    PopupHelpState.request = 0;
    PopupHelpProc();
    EXPECT_EQ(balloon().visible, 0);
    EXPECT_EQ(TextLayers[14].active, 0);
    EXPECT_EQ(PopupHelpState.index, -1);
}

TEST_F(PopupHelpTest, AnIdOutsideTheTableIsNoRequest) {
    // 60 is the first id past the table's end. A rejected id is not remembered either, so
    // lastIndex stays -1.
    for (int32_t id : {-1, 60, 1000, -5}) {
        GrowFully(id);
        EXPECT_EQ(balloon().visible, 0) << id;
        EXPECT_EQ(PopupHelpState.lastIndex, -1) << id;
    }
}

TEST_F(PopupHelpTest, TheSaveListShowsOnlyTheFirstLineOnLayerFifteenAndKeepsItsOwnText) {
    GameState = StateSaveLoad;
    // Stands for the list's own row text. A balloon using layers 11 to 14, as in other states,
    // would overwrite it.
    SetTextLayer(12, 662, 24, 0, 0, 255, 0, 0, 0, "row");
    GrowFully(9);
    EXPECT_EQ(TextLayers[15].active, 1);
    EXPECT_EQ(TextLayers[15].drawSlot, 916);
    EXPECT_STREQ(TextLayers[15].text, PopupHelpText[9][0]);
    EXPECT_EQ(TextLayers[11].active, 0);
    PopupHelpState.request = 0;
    PopupHelpProc();
    EXPECT_EQ(TextLayers[15].active, 0);
    EXPECT_EQ(TextLayers[12].active, 1);

    // The backlog keeps its lines only while play runs it.
    struct Case {
        // Play sub-state 3 is the one BacklogInit enters. Under a confirm dialog the sub-state is
        // 0 and the return state decides instead: 31 keeps the lines, 21 does not.
        int32_t state, sub, dialogReturn;
        bool kept;
    } cases[] = {
        {StatePlay, 3, -1, true},  {StatePlay, 6, -1, true},  {StatePlay, 1, -1, false},
        {StateTitle, 3, -1, false}, {StateConfirm, 0, 31, true}, {StateConfirm, 0, 21, false},
    };
    for (const Case& c : cases) {
        // The balloon is grown in the title state, so it owns the ordinary text layers; the state
        // changes only before the frame that clears it.
        GameState = StateTitle;
        GrowFully(9);
        GameState = c.state;
        PlaySubState = c.sub;
        DialogReturnState = c.dialogReturn;
        // Written after the balloon's text, so whether layer 12 is still active shows if the
        // clearing touched it.
        SetTextLayer(12, 662, 24, 0, 0, 255, 0, 0, 0, "row");
        PopupHelpState.request = 0;
        PopupHelpProc();
        EXPECT_EQ(TextLayers[12].active, c.kept ? 1 : 0) << c.state << " " << c.sub;
        EXPECT_EQ(TextLayers[15].active, 0);
    }
}

TEST_F(PopupHelpTest, TheNarratorSpeaksItsLineOncePerShowing) {
    char path[64];
    // The name holds the narrator in three digits, then the voice number plus one: voice 33 with
    // narrator 1 gives 001 and 034.
    PopupVoicePath(33, 1, path, sizeof path);
    EXPECT_STREQ(path, "SOUND/SE/sv001034.ogg");
    PopupVoicePath(36, 5, path, sizeof path);
    EXPECT_STREQ(path, "SOUND/SE/sv005037.ogg");
    // Narrators outside 1 to 5 fall back to narrator 1.
    for (int32_t n : {0, 6, 255}) {
        PopupVoicePath(1, n, path, sizeof path);
        EXPECT_STREQ(path, "SOUND/SE/sv001002.ogg") << n;
    }
    ScratchDir dir;  // the archive is written here
    // The one clip is for narrator 3 and voice 33, so a loaded slot also proves that id 55
    // resolved to that file name.
    seRows = MakeArchive("SOUND/SE/se.vrk", {"SOUND/SE/sv003034.ogg"}, {EncodeOggSeconds(0.5, 22050, 1)});
    SeIndex = {seRows.data(), static_cast<int32_t>(seRows.size())};
    SettingsBlock.navigator = 3;
    GrowFully(55);
    EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 0);  // the frame after the text
    Hold(55);
    EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 1);
    EXPECT_EQ(IsSoundPlaying(SlotSystemVoice), 1);
    StopSoundSlot(SlotSystemVoice);
    // The balloon is still up, so a line started on each frame rather than once per showing would
    // play again here.
    for (int i = 0; i < 5; ++i) Hold(55);
    EXPECT_EQ(IsSoundPlaying(SlotSystemVoice), 0);
    // Ids without a narrator line leave the slot alone.
    ReleaseSoundSlot(SlotSystemVoice);
    PopupHelpState.request = 0;
    PopupHelpProc();
    GrowFully(9);
    Hold(9);
    EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 0);
}

TEST(PopupHelpTextTest, EveryLineFitsItsFieldAndTheTableNamesRealGroups) {
    // 63 characters at most, which leaves room for the terminator in a 64-byte field.
    for (const auto& group : PopupHelpText)
        for (const char* line : group) EXPECT_LT(std::strlen(line), 64u);
    for (const PopupHelpRow& row : PopupHelpTable) {
        EXPECT_EQ(row.placement, -1);
        EXPECT_GE(row.group, 0);
        // The group indexes PopupHelpText, so a row past the count would read outside the text
        // table.
        EXPECT_LT(row.group, kPopupTextGroupCount);
    }
    // Voice file numbers: id 15 plays 002, id 59 plays 020, id 41 plays 019.
    EXPECT_EQ(PopupHelpTable[15].voice, 1);
    EXPECT_EQ(PopupHelpTable[59].voice, 19);
    EXPECT_EQ(PopupHelpTable[41].voice, 18);
    // Voices do not follow id order: id 42 has 20 while the later id 59 has 19.
    EXPECT_EQ(PopupHelpTable[42].voice, 20);
    // -1 marks an id without a narrator line.
    for (int id : {0, 5, 14, 17, 30, 37}) EXPECT_EQ(PopupHelpTable[id].voice, -1) << id;
}

}  // namespace
