// Texture slots and cells: the tables, their messages and what a release keeps.
#include "runtime/texture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless.h"
#include "tests/support/video_setup.h"

namespace {

// The literals break off before "F" because F is a hex digit: written together, it would be read
// as part of the \x83 escape.
const std::string kCaption = "\x83T\x81[\x83t\x83" "F\x83X\x8D\xEC\x90\xAC";
const std::string kTooMany = "\x91\x8D\x90\x94\x83I\x81[\x83o\x81[";
const std::string kInUse = "\x8Eg\x97p\x92\x86";
const std::string kFailed = "\x83T\x81[\x83t\x83" "F\x83X\x8D\xEC\x90\xAC\x8E\xB8\x94s";

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override { VideoSetUp(); }
    void TearDown() override { VideoTearDown(); }
};

TEST_F(TextureTest, CreateSetsTheRecordAndAZeroTexture) {
    CreateTextureSlot(5, 512, 256);
    EXPECT_EQ(TextureSlots[5].inUse, 1);
    EXPECT_EQ(TextureSlots[5].width, 512);
    EXPECT_EQ(TextureSlots[5].height, 256);
    int32_t w = 0, h = 0, pitch = 0;
    ASSERT_EQ(DeviceTextureSize(Textures[5], &w, &h), 1);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
    const uint8_t* p = DeviceLockTexture(Textures[5], nullptr, &pitch);
    for (int i = 0; i < 512 * 4; ++i) ASSERT_EQ(p[i], 0);
    DeviceUnlockTexture(Textures[5]);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

// Slot 5 is first made at 512 x 512 and then asked for at 256 x 256, so an overwritten record
// would show in its width and a replaced texture in its handle. Slot 7 is a valid number and free,
// which leaves the zero width as the one reason to refuse it.
TEST_F(TextureTest, FailuresShowTheirMessageAndChangeNothing) {
    CreateTextureSlot(5, 512, 512);
    TextureHandle first = Textures[5];
    struct Case {
        int32_t slot, w, h;
        std::string message;
    } cases[] = {
        {5, 256, 256, kInUse},    // in use: the first texture stays
        {32, 256, 256, kTooMany},
        {-1, 256, 256, kTooMany},
        {7, 0, 256, kFailed},     // the device refuses the size
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one below belongs to this call alone.
        HeadlessClearMessageBoxes();
        CreateTextureSlot(c.slot, c.w, c.h);
        ASSERT_EQ(HeadlessMessageBoxes().size(), 1u) << c.slot;
        EXPECT_EQ(HeadlessMessageBoxes()[0].text, c.message);
        EXPECT_EQ(HeadlessMessageBoxes()[0].caption, kCaption);
    }
    EXPECT_EQ(Textures[5], first);
    EXPECT_EQ(TextureSlots[5].width, 512);
    EXPECT_EQ(TextureSlots[7].inUse, 0);
    EXPECT_EQ(Textures[7], 0);
}

TEST_F(TextureTest, ReleaseKeepsKindNameAndRestoreList) {
    CreateTextureSlot(3, 1024, 1024);
    // These fields are filled by hand because CreateTextureSlot takes only a size. Entry 1 is the
    // last one that a restoreCount of 2 covers, so a list cut short by the release would show.
    TextureSlots[3].kind = 1;
    std::strcpy(TextureSlots[3].name, "a.bmp");
    TextureSlots[3].restoreCount = 2;
    std::strcpy(TextureSlots[3].restoreName[1], "b.bmp");
    ReleaseTexture(3);
    EXPECT_EQ(Textures[3], 0);
    EXPECT_EQ(TextureSlots[3].inUse, 0);
    EXPECT_EQ(TextureSlots[3].kind, 1);
    EXPECT_STREQ(TextureSlots[3].name, "a.bmp");
    EXPECT_EQ(TextureSlots[3].restoreCount, 2);
    EXPECT_STREQ(TextureSlots[3].restoreName[1], "b.bmp");
    // A free slot only loses its in-use mark; other slot numbers are ignored.
    TextureSlots[4].inUse = 1;
    ReleaseTexture(4);
    EXPECT_EQ(TextureSlots[4].inUse, 0);
    ReleaseTexture(32);
    ReleaseTexture(-1);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

TEST_F(TextureTest, CellsTakeSixteenBitValues) {
    SetCellPivot(10, 3, 70000, -5, 400, 600, 200, 300);
    const CellRecord& c = Cells[10];
    EXPECT_EQ(c.used, 1);
    EXPECT_EQ(c.textureSlot, 3);
    // 70000 - 65536 = 4464: the value wraps instead of being clamped, while -5 fits and keeps its
    // sign.
    EXPECT_EQ(c.x, 4464);  // 70000 in 16 bits
    EXPECT_EQ(c.y, -5);
    EXPECT_EQ(c.width, 400);
    EXPECT_EQ(c.pivotX, 200);
    EXPECT_EQ(c.pivotY, 300);
    // The same cell is set again without a pivot, so the 200 and 300 left by the first call must
    // go back to 0 rather than stay.
    SetCell(10, 3, 1, 2, 3, 4);
    EXPECT_EQ(Cells[10].pivotX, 0);
    EXPECT_EQ(Cells[10].pivotY, 0);
    // The index is 16 bits too: 65536 + 11 is cell 11.
    SetCell(65536 + 11, 1, 5, 5, 5, 5);
    EXPECT_EQ(Cells[11].used, 1);
    ClearCell(10);
    EXPECT_EQ(Cells[10].used, 0);
    EXPECT_EQ(Cells[10].width, 0);
}

TEST_F(TextureTest, CellIndexOutOfRangeIsIgnored) {
    // A copy of the whole table, so that a stray write to any cell is noticed, not just one near
    // the bad index.
    CellRecord before[kCellCount];
    std::memcpy(before, Cells, sizeof before);
    // Cutting the index to 16 bits leaves 1024 and -1 as they are, so neither turns into a valid
    // cell the way 65536 + 11 does in the test above.
    SetCell(1024, 1, 1, 1, 1, 1);
    SetCellPivot(-1, 1, 1, 1, 1, 1, 1, 1);
    ClearCell(1024);
    EXPECT_EQ(std::memcmp(before, Cells, sizeof before), 0);
}

TEST_F(TextureTest, ClearTextureSlotNamesClearsOnlyNames) {
    // Slots 0 and 31 are the two ends of the slot range, so a clearing loop that starts late or
    // stops early leaves a name behind. restoreCount is not a name and must survive, even though
    // the list it counts is then blank.
    std::strcpy(TextureSlots[0].name, "x");
    std::strcpy(TextureSlots[31].restoreName[98], "y");
    std::strcpy(TextureSlots[6].restoreMaskName[0], "z");
    TextureSlots[6].restoreCount = 3;
    ClearTextureSlotNames();
    EXPECT_EQ(TextureSlots[0].name[0], 0);
    EXPECT_EQ(TextureSlots[31].restoreName[98][0], 0);
    EXPECT_EQ(TextureSlots[6].restoreMaskName[0][0], 0);
    EXPECT_EQ(TextureSlots[6].restoreCount, 3);
}

}  // namespace
