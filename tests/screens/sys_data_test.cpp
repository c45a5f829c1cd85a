#include "screens/sys_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "scenario/interpreter.h"
#include "screens/name_entry.h"
#include "screens/save_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/script_fixture.h"
#include "tests/support/video_setup.h"

namespace {

class SysDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory must exist before a test saves into it.
        std::filesystem::create_directory("SAVE");
        LoadSystemData();
        std::memset(&ScenarioState, 0, sizeof ScenarioState);
        FamilyName[0] = GivenName[0] = 0;
    }
    ScratchDir dir;
};

// Flag n is bit n % 8 of byte n / 8: flag 73 is bit 1 of byte 9.
void SetFlag(int n) { ScenarioState.flags[n / 8] |= static_cast<uint8_t>(1u << (n % 8)); }

TEST_F(SysDataTest, ProgressFoldsIntoItsBitsAndStaysSet) {
    struct Case {
        int flag;
        // Flags from 80 are packed in order from 0x13F: 113 is 33 further on, so byte 0x13F + 4 =
        // 0x143, bit 1. Flags 70 to 76 follow an order of their own, and 75 and 114 must leave
        // their byte zero.
        size_t offset;  // byte of the block
        uint8_t bits;
    } cases[] = {
        {73, 0x13C, 0x01}, {70, 0x13C, 0x02}, {71, 0x13C, 0x04}, {72, 0x13C, 0x08}, {74, 0x13C, 0x10},
        {76, 0x13C, 0x20}, {75, 0x13C, 0x00}, {80, 0x13F, 0x01}, {87, 0x13F, 0x80}, {88, 0x140, 0x01},
        {113, 0x143, 0x02}, {114, 0x143, 0x00}, {31, 0x13B, 0x01}, {35, 0x13B, 0x10}, {115, 0x13D, 0x01},
        {116, 0x13E, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Saving adds bits without clearing old ones, so both sides are zeroed or earlier cases
        // would leak into this one.
        std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
        std::memset(ScenarioState.flags, 0, sizeof ScenarioState.flags);
        SetFlag(c.flag);
        ASSERT_EQ(SaveSystemData(), 7552);
        // Read from the file rather than from memory, which fixes the layout on disk too.
        const std::string disk = ReadBytes(kSystemDataPath);
        EXPECT_EQ(static_cast<uint8_t>(disk[c.offset]), c.bits);
        // One flower flag is not enough; the summary bit needs all five, 31 to 35.
        EXPECT_EQ(SettingsBlock.allFlowersBit, 0);
    }
    for (int f = 31; f <= 35; ++f) SetFlag(f);
    SaveSystemData();
    EXPECT_EQ(SettingsBlock.flowerBits, 0x1F);
    EXPECT_EQ(SettingsBlock.allFlowersBit, 1);
    // A new game with no flags clears nothing.
    std::memset(ScenarioState.flags, 0, sizeof ScenarioState.flags);
    // The choice history is still copied when no flag is set.
    ScenarioState.choiceHistory[199] = 6;
    SaveSystemData();
    EXPECT_EQ(SettingsBlock.flowerBits, 0x1F);
    EXPECT_EQ(SettingsBlock.allFlowersBit, 1);
    EXPECT_EQ(SettingsBlock.choiceHistory[199], 6);
}

// The all-flowers bit needs every one of the five flowers: any four leave it
// clear, in memory and in the file.
TEST_F(SysDataTest, FourFlowersOfFiveLeaveTheAllFlowersBitClear) {
    for (int missing = 31; missing <= 35; ++missing) {
        SCOPED_TRACE(missing);
        std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
        std::memset(ScenarioState.flags, 0, sizeof ScenarioState.flags);
        for (int f = 31; f <= 35; ++f)
            if (f != missing) SetFlag(f);
        ASSERT_EQ(SaveSystemData(), 7552);
        EXPECT_EQ(SettingsBlock.flowerBits, 0x1F & ~(1 << (missing - 31)));
        EXPECT_EQ(SettingsBlock.allFlowersBit, 0);
        EXPECT_EQ(ReadBytes(kSystemDataPath)[0x13A], 0);
        SetFlag(missing);
        SaveSystemData();
        EXPECT_EQ(SettingsBlock.allFlowersBit, 1);
        EXPECT_EQ(ReadBytes(kSystemDataPath)[0x13A], 1);
    }
}

// The staff roll forces the effects on while it runs; every write of the
// settings file in that time stores the player's own setting.
TEST_F(SysDataTest, AWriteDuringTheStaffRollKeepsThePlayersEffectsSetting) {
    struct Writer {
        const char* what;
        const char* opcode;  // run after the roll's start; none: the window closes
    } writers[] = {{"the window closed", ""}, {"the system-save opcode", "SystemSave\n"},
                   {"an automatic save", "AutoSave\n"}};
    VideoSetUp();  // the automatic save captures its thumbnail
    for (uint32_t player : {0u, 1u}) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(testing::Message() << "player " << player << ", " << w.what);
            std::filesystem::remove(kSystemDataPath);
            SettingsBlock.effectsOn = player;
            LoadTestScript(std::string("StaffRollStart\n") + w.opcode);
            RunFrames(1);
            ASSERT_EQ(SettingsBlock.effectsOn, 1u);
            if (*w.opcode) RunFrames(1);
            else SaveSystemData();  // as the window's end does
            const std::string disk = ReadBytes(kSystemDataPath);
            ASSERT_EQ(disk.size(), sizeof SettingsBlock);
            EXPECT_EQ(static_cast<uint8_t>(disk[0x008]), player);
            EXPECT_EQ(SettingsBlock.effectsOn, 1u);  // the roll goes on with its effects
            ScenarioInit();
            EXPECT_EQ(SettingsBlock.effectsOn, player);
        }
    }
    VideoTearDown();
}

TEST_F(SysDataTest, NamesAreCutToTheFieldWithoutSplittingACharacter) {
    std::string twoByte;
    for (int i = 0; i < 20; ++i) twoByte += "\x88\x9F";  // 40 bytes
    std::strcpy(FamilyName, twoByte.c_str());
    std::strcpy(GivenName, std::string(40, 'g').c_str());
    SaveSystemData();
    // The field holds 31 bytes and a terminator. Fifteen characters take 30 bytes and a sixteenth
    // would be cut in half, so byte 30 is already zero.
    EXPECT_EQ(std::string(SettingsBlock.familyName), twoByte.substr(0, 30));
    EXPECT_EQ(SettingsBlock.familyName[30], 0);
    EXPECT_EQ(SettingsBlock.familyName[31], 0);
    EXPECT_EQ(std::string(SettingsBlock.givenName), std::string(31, 'g'));
    // And back at the next start.
    FamilyName[0] = GivenName[0] = 0;
    // Loading fills the block, and RestoreStoredNames then copies the names out of it, so the
    // order matters.
    ASSERT_EQ(LoadSystemData(), 7552);
    RestoreStoredNames();
    EXPECT_EQ(std::string(FamilyName), twoByte.substr(0, 30));
    EXPECT_EQ(std::string(GivenName), std::string(31, 'g'));
}

TEST(CopyTextField, BoundsByFieldAndSourceAndKeepsCharactersWhole) {
    struct Case {
        std::string source;
        // The copy stops at the source bound, at a terminator, or at fieldSize - 1. With a field
        // of 5, "a" and one two-byte character use 3 of 4 bytes, and the next would need 5.
        size_t sourceSize, fieldSize;
        std::string expected;
    } cases[] = {
        {"abc", 3, 16, "abc"},
        {"abcdef", 4, 16, "abcd"},                      // unterminated source: its bound
        {"abcdef", 99, 4, "abc"},                       // field bound
        {"a\x82\xA0\x82\xA0", 99, 5, "a\x82\xA0"},      // the next character would not fit
        {"\x82\xA0\x82\xA0", 99, 5, "\x82\xA0\x82\xA0"},
        {"ab\x82", 99, 16, "ab\x82"},                   // a lone lead byte at the end stays
        {"\xB1\xB2\xB3", 99, 3, "\xB1\xB2"},            // half-width kana are one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string src = c.source;
        // Zero padding to 100 bytes keeps a source bound of 99 inside the buffer and gives it a
        // terminator to find.
        src.resize(100, '\0');
        char field[32];
        // The pattern exposes bytes that were not written: the field's tail must become zero,
        // while the byte just past it must stay 0x55.
        std::memset(field, 0x55, sizeof field);
        size_t n = CopyTextField(field, c.fieldSize, src.data(), c.sourceSize);
        EXPECT_EQ(n, c.expected.size());
        EXPECT_EQ(std::string(field, n), c.expected);
        for (size_t i = n; i < c.fieldSize; ++i) EXPECT_EQ(field[i], 0);
        EXPECT_EQ(static_cast<unsigned char>(field[c.fieldSize]), 0x55);
    }
}

}  // namespace
