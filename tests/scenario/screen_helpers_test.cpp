/*
 * Checks the small helpers that screens share: looking up a value in a list of ranges, passing
 * volume settings to the sound slots, clearing sprites and cells between screens, and writing help
 * text lines. The helpers work on global tables, so most tests fill a table with known values,
 * call one helper and then look at the entries on both sides of each limit. Entries that must stay
 * untouched are checked as well as those that change. One test calls no helper and instead checks
 * the constant table of permanent cells against the size of its texture sheets.
 */
#include "scenario/screen_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "tests/support/game_setup.h"

namespace {

class ScreenHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GameSetUp(), 1); }
    void TearDown() override { GameTearDown(); }
};

// Ranges include their start but not their end, so 10 belongs to the second range and 22 falls in
// a gap. Clamping needs the flag to be exactly 1; 2 and -1 behave like 0. It sends values below
// the first start to index 0 and values above the last end to the last index, so 75 gives 6 while
// 70, equal to the end, gives -1. It also comes before the search: 21 lies inside {0, 100} but
// gives 1, being above the last range's end of 20.
TEST_F(ScreenHelpersTest, RangeIndexClampsOnlyWhenAsked) {
    const RangePair seven[] = {{0, 10}, {10, 20}, {25, 30}, {30, 40}, {40, 50}, {50, 60}, {60, 70}};
    const RangePair overlap[] = {{0, 100}, {10, 20}};
    struct Case {
        int32_t clamp, count;
        const RangePair* ranges;
        int32_t value, result;
    } cases[] = {
        {1, 7, seven, -5, 0},   {1, 7, seven, 75, 6},    {1, 7, seven, 70, -1},  {1, 7, seven, 22, -1},
        {1, 7, seven, 25, 2},   {1, 7, seven, 0, 0},     {1, 7, seven, 69, 6},   {1, 7, seven, 10, 1},
        {0, 7, seven, -5, -1},  {0, 7, seven, 75, -1},   {0, 7, seven, 70, -1},  {0, 7, seven, 35, 3},
        {2, 7, seven, -5, -1},  {-1, 7, seven, 75, -1},  {1, 2, overlap, 20, 0}, {1, 2, overlap, 21, 1},
        {1, 0, seven, -5, -1},  {1, 0, seven, 75, -1},   {0, 0, seven, 5, -1},   {1, 3, nullptr, 5, -1},
        {1, -2, seven, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRangeIndex(c.clamp, c.count, c.value, c.ranges), c.result)
            << "clamp " << c.clamp << " count " << c.count << " value " << c.value;
}

TEST_F(ScreenHelpersTest, VolumeLevelsReachTheirSlots) {
    struct Case {
        // Levels 0 to 6 map to -4000, -2500, -2000, -1500, -1000, -500 and 0. A larger level
        // leaves the slot as it was, and since the fields are unsigned, 0xFFFFFFFF counts as large
        // rather than negative.
        uint32_t bgm, se, voice;
        int32_t bgmVolume, seVolume, voiceVolume;
    } cases[] = {
        {0, 2, 6, -4000, -2000, 0},   {1, 3, 5, -2500, -1500, -500}, {6, 4, 0, 0, -1000, -4000},
        {7, 2, 9, -123, -2000, -123}, {0xFFFFFFFFu, 99, 1, -123, -123, -2500},
    };
    for (const Case& c : cases) {
        // -123 is not the volume of any level, so finding it afterwards means the slot was not
        // written.
        for (SoundSlot& s : SoundSlots) s.volume = -123;
        SettingsBlock.bgmVolume = c.bgm;
        SettingsBlock.seVolume = c.se;
        SettingsBlock.voiceVolume = c.voice;
        SetSoundVolume();
        EXPECT_EQ(SoundSlots[0].volume, c.bgmVolume) << c.bgm;
        EXPECT_EQ(SoundSlots[3].volume, c.voiceVolume) << c.voice;
        for (int slot : {1, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(SoundSlots[slot].volume, c.seVolume) << slot;
        for (int slot : {2, 4, 13, 14, 15}) EXPECT_EQ(SoundSlots[slot].volume, -123) << slot;
    }
    // The same call also carries the per-character voice switches over to ScenarioState.
    SettingsBlock.charaVoiceOn[2] = 1;
    SettingsBlock.charaVoiceOn[7] = 1;
    SetSoundVolume();
    EXPECT_EQ(ScenarioState.voiceOn[2], 1);
    EXPECT_EQ(ScenarioState.voiceOn[7], 1);
    EXPECT_EQ(ScenarioState.voiceOn[0], 0);
}

TEST_F(ScreenHelpersTest, ClearHelpersKeepCursorBalloonAndPermanentCells) {
    // Takes in the direct neighbours of 900 and 1010, the two sprites that must survive.
    for (int s : {0, 12, 899, 900, 901, 1009, 1010, 1011, 1041}) SetSprite(s, 0, 0, 0, 1, 1, 181);
    for (int c : {0, 1, 49, 50, 51, 181, 395, 1023}) SetCell(c, 5, 0, 0, 4, 4);
    ClearScreenSprites();
    ClearScreenCells();
    for (int s : {0, 12, 899, 901, 1009, 1011, 1041}) EXPECT_EQ(Sprites[s].active, 0) << s;
    EXPECT_EQ(Sprites[900].active, 1);
    EXPECT_EQ(Sprites[1010].active, 1);
    // The limit lies between 49 and 50: cells from 50 up outlast a screen change.
    for (int c : {0, 1, 49}) EXPECT_EQ(Cells[c].used, 0) << c;
    for (int c : {50, 51, 181, 395, 1023}) EXPECT_EQ(Cells[c].used, 1) << c;
}

TEST_F(ScreenHelpersTest, PermanentCellsAreDistinctAndLieOnTheirSheets) {
    std::set<int> seen;
    // Sheet edge lengths indexed by texture slot. The slot is asserted to be 4 to 6 before it is
    // used as an index here.
    const int sheet[7] = {1024, 1024, 1024, 1024, 1024, 512, 256};
    for (const PermanentCell& c : PermanentCells) {
        EXPECT_TRUE(seen.insert(c.cell).second) << c.cell;
        EXPECT_GE(c.cell, kFirstPermanentCell + 1) << c.cell;
        ASSERT_GE(c.slot, 4);
        ASSERT_LE(c.slot, 6);
        EXPECT_GT(c.w, 0) << c.cell;
        EXPECT_GT(c.h, 0) << c.cell;
        EXPECT_LE(c.x + c.w, sheet[c.slot]) << c.cell;
        EXPECT_LE(c.y + c.h, sheet[c.slot]) << c.cell;
    }
}

TEST_F(ScreenHelpersTest, HelpLinesAreBlackAtTheirDrawSlot) {
    // The draw slot is the layer number plus 901: 11 gives 912 and 15 gives 916.
    SetHelpTextLine(11, 4, 12, 100, 50, 0.5, 0.25, "help");
    const TextLayer& l = TextLayers[11];
    EXPECT_EQ(l.drawSlot, 912);
    EXPECT_EQ(l.mode, 4);
    EXPECT_EQ(l.fontSize, 12);
    EXPECT_EQ(l.scaleX, 0.5);
    EXPECT_EQ(l.alpha, 255);
    EXPECT_EQ(l.red | l.green | l.blue, 0);
    EXPECT_STREQ(l.text, "help");
    // Four times the layer's capacity, to show that the text is cut and still leaves room for its
    // terminator.
    std::string longText(4 * kTextLayerTextBytes, 'x');
    SetHelpTextLine(15, 0, 12, 0, 0, 1, 1, longText.c_str());
    EXPECT_EQ(TextLayers[15].drawSlot, 916);
    EXPECT_LT(std::strlen(TextLayers[15].text), static_cast<size_t>(kTextLayerTextBytes));
    // Out of range: ignored, no layer changes.
    std::vector<uint8_t> before(sizeof TextLayers);
    std::memcpy(before.data(), TextLayers, sizeof TextLayers);
    SetHelpTextLine(16, 0, 12, 0, 0, 1, 1, "out of range");
    SetHelpTextLine(-1, 0, 12, 0, 0, 1, 1, "out of range");
    EXPECT_EQ(std::memcmp(before.data(), TextLayers, sizeof TextLayers), 0);
}

}  // namespace
