// Screen capture: the thumbnail's headers, the box filter on a known frame,
// the source formats and the refused sizes.
#include "runtime/capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "tests/support/video_setup.h"

namespace {

const std::string kScaleFailed = "\x83T\x83\x80\x83l\x83" "C\x83\x8B\x8D\xEC\x90\xAC\x8E\xB8\x94s";
const std::string kLockFailed = "\x83\x8D\x83" "b\x83N\x8E\xB8\x94s";

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A frame whose every pixel differs: r = x, g = y, b = x ^ y (low bytes).
uint32_t FramePixel(int x, int y) {
    return static_cast<uint32_t>(x & 255) << 16 | static_cast<uint32_t>(y & 255) << 8 | static_cast<uint32_t>((x ^ y) & 255);
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoSetUp();
        // The known frame, drawn as one 1:1 sprite.
        FillSlot(0, 1024, 1024, [](int x, int y) { return 0xFF000000u | FramePixel(x, y); });
        SetCell(0, 0, 0, 0, 800, 600);
        SetSprite(0, 0x13, 0, 0, 0, 0, 0);
        DrawAllSprites();
        VideoRenderBuilt();
    }
    void TearDown() override { VideoTearDown(); }
};

TEST_F(CaptureTest, ThumbnailIsTheBoxFilteredFrameBottomUp) {
    GetScreenShot("test.bmp", 0, 0, 116, 85);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    const uint8_t* b = ThumbnailBuffer;
    EXPECT_EQ(ThumbnailSize, 29636);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b + 2), 29636u);
    EXPECT_EQ(Le32(b + 6), 0u);
    EXPECT_EQ(Le32(b + 10), 54u);
    EXPECT_EQ(Le32(b + 14), 40u);
    EXPECT_EQ(Le32(b + 18), 116u);
    EXPECT_EQ(Le32(b + 22), 85u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    for (int i = 30; i < 54; ++i) ASSERT_EQ(b[i], 0) << i;
    // Output pixels worked out from their boxes (rows y0-y1, columns x0-x1,
    // end exclusive) of the frame r = x, g = y, b = x ^ y (low bytes).
    struct Box {
        int i, j;        // output row and column
        uint8_t b, g, r;
    } boxes[] = {
        // x 0-6, y 0-7: r 15 / 6, g 21 / 7, b 141 / 42.
        {0, 0, 3, 3, 2},
        // x 255-262, y 0-7: r (255 + 0 + ... + 5) / 7 = 270 / 7, b 1905 / 49.
        {0, 37, 38, 3, 38},
        // x 6-13, y 254-261: g (254 + 255 + 0 + ... + 4) / 7 = 519 / 7.
        {36, 1, 76, 74, 9},
        // x 400-406, y 296-303: r (144 + ... + 149) / 6 = 879 / 6, g 301 / 7.
        {42, 58, 187, 43, 146},
        // x 793-800, y 592-600: r (25 + ... + 31) / 7, g (80 + ... + 87) / 8 = 668 / 8.
        {84, 115, 75, 83, 28},
    };
    for (const Box& x : boxes) {
        const uint8_t* o = b + 54 + (84 - x.i) * 348 + x.j * 3;  // bottom row first
        EXPECT_EQ(o[0], x.b) << x.i << "," << x.j;
        EXPECT_EQ(o[1], x.g) << x.i << "," << x.j;
        EXPECT_EQ(o[2], x.r) << x.i << "," << x.j;
    }
    // Column 0 is source columns 0-5, column 1 6-12; row 0 is rows 0-6.
    const uint8_t* last = b + 54 + 84 * 348;
    EXPECT_EQ(last[2], (0 + 1 + 2 + 3 + 4 + 5) / 6);
    EXPECT_EQ(last[5], (6 + 7 + 8 + 9 + 10 + 11 + 12) / 7);
    EXPECT_EQ(last[1], (0 + 1 + 2 + 3 + 4 + 5 + 6) / 7);
    EXPECT_EQ(b[29634], 0);  // the tail
    EXPECT_EQ(b[29635], 0);
}

TEST_F(CaptureTest, SixteenBitSourcesWidenByShifting) {
    struct Case {
        int format;
        uint16_t white;
        uint8_t b, g, r;
    } cases[] = {
        {23, 0xFFFF, 248, 252, 248},
        {24, 0x7FFF, 248, 248, 248},
        {25, 0xFFFF, 248, 248, 248},
        {23, 0x07E0, 0, 252, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> src(8 * 4, c.white);
        uint8_t out[4 * 2 * 4] = {};
        ASSERT_EQ(ScaleImageFormat(out, 2, 2, 0, reinterpret_cast<const uint8_t*>(src.data()), 8, 4, 16, c.format, 2), 0);
        EXPECT_EQ(out[0], c.b) << c.format;
        EXPECT_EQ(out[1], c.g) << c.format;
        EXPECT_EQ(out[2], c.r) << c.format;
    }
}

// A 5 x 3 source to 2 x 2: rows 0 | 1-2, columns 0-1 | 2-4; every sum is
// divided by its box's pixel count, the remainder dropped.
TEST_F(CaptureTest, BoxFilterOfASmallSource) {
    uint8_t src[3 * 16] = {};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = src + y * 16 + x * 3;
            p[0] = static_cast<uint8_t>(x * 10 + y);    // blue
            p[1] = static_cast<uint8_t>(100 + x);       // green
            p[2] = static_cast<uint8_t>(200 + y * 20);  // red
        }
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(ScaleImageFormat(out, 2, 2, 0, src, 5, 3, 16, 20, 2), 0);
    const uint8_t want[2][6] = {
        {5, 100, 200,    // (0 + 10) / 2, (100 + 101) / 2, 200
         30, 103, 200},  // (20 + 30 + 40) / 3, (102 + 103 + 104) / 3
        {6, 100, 230,    // (1 + 11 + 2 + 12) / 4, 402 / 4, (220 + 220 + 240 + 240) / 4
         31, 103, 230},  // (21 + 31 + 41 + 22 + 32 + 42) / 6 = 189 / 6
    };
    // Rows are 8 bytes apart: 6 rounded up to a multiple of 4.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(out[row * 8 + k], want[row][k]) << row << "," << k;
}

TEST_F(CaptureTest, SameSizeCopiesAndFlagsShapeTheOutput) {
    const uint8_t src[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 24-bit, rows 6 bytes
    uint8_t out[2 * 8] = {};
    ASSERT_EQ(ScaleImageFormat(out, 2, 2, 0, src, 2, 2, 6, 20, 0x42), 0);  // four bytes a pixel, top-down
    const uint8_t want[] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    EXPECT_EQ(std::memcmp(out, want, sizeof want), 0);
    uint8_t flipped[2 * 8] = {};
    ASSERT_EQ(ScaleImageFormat(flipped, 2, 2, 8, src, 2, 2, 6, 20, 0x82), 0);  // three bytes, bottom-up
    EXPECT_EQ(flipped[0], 7);
    EXPECT_EQ(flipped[8], 1);
}

TEST_F(CaptureTest, ImpossibleRequestsAreRefused) {
    uint8_t src[64] = {}, out[64] = {};
    EXPECT_EQ(ScaleImageFormat(out, 2, 2, 0, src, 2, 2, 8, 99, 2), -1);  // format
    EXPECT_EQ(ScaleImageFormat(out, 0, 2, 0, src, 2, 2, 8, 22, 2), -1);
    EXPECT_EQ(ScaleImageFormat(out, 2, 2, 0, src, 2, -2, 8, 22, 2), -1);
    EXPECT_EQ(ScaleImageFormat(out, 2, 2, 0, src, 2, 2, 7, 22, 2), -1);  // pitch below 2 x 4
    EXPECT_EQ(ScaleImageFormat(out, 2, 2, 0, src, 2, 2, 3, 23, 2), -1);  // pitch below 2 x 2
    EXPECT_EQ(ScaleImageFormat(out, 3, 2, 0, src, 2, 2, 8, 22, 2), -1);  // no enlarging
    EXPECT_EQ(ScaleImageRGB(out, 1, 1, 0, src, 2, 2, 8, 16, 2), -1);
    EXPECT_EQ(ScaleImage16Bit(out, 1, 1, 0, src, 2, 2, 8, 444, 2), -1);
}

TEST_F(CaptureTest, WiderThanTheScreenFailsWithHeadersWritten) {
    GetScreenShot("x", 0, 0, 900, 85);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].text, kScaleFailed);
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "GetScreenShot");
    EXPECT_EQ(Le32(ThumbnailBuffer + 18), 900u);
    EXPECT_EQ(ThumbnailBuffer[54], 0);
    EXPECT_EQ(ThumbnailSize, (2700 * 85 + 54 + 3) / 4 * 4);
}

TEST_F(CaptureTest, SizesThatDoNotFitAreRefusedBeforeWriting) {
    GetScreenShot("x", 0, 0, 116, 85);
    int32_t size = ThumbnailSize;
    uint8_t keep[64];
    std::memcpy(keep, ThumbnailBuffer, sizeof keep);
    for (auto [w, h] : {std::pair{800, 600}, std::pair{0, 85}, std::pair{116, -1}}) {
        HeadlessClearMessageBoxes();
        GetScreenShot("x", 0, 0, w, h);  // 800 x 600 needs 1.44 MB
        ASSERT_EQ(HeadlessMessageBoxes().size(), 1u) << w << "x" << h;
        EXPECT_EQ(HeadlessMessageBoxes()[0].text, kScaleFailed);
        EXPECT_EQ(ThumbnailSize, size);
        EXPECT_EQ(std::memcmp(keep, ThumbnailBuffer, sizeof keep), 0);
    }
}

TEST_F(CaptureTest, LockFailureKeepsTheLastImage) {
    GetScreenShot("x", 0, 0, 116, 85);
    int32_t size = ThumbnailSize;
    HeadlessClearMessageBoxes();
    DeviceScript(DeviceCall::LockSurface, {DeviceResult::Failed});
    GetScreenShot("x", 0, 0, 10, 10);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].text, kLockFailed);
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "GetScreenShot");
    EXPECT_EQ(ThumbnailSize, size);
    EXPECT_EQ(Le32(ThumbnailBuffer + 18), 116u);
    // The frame lock was given back.
    GetScreenShot("x", 0, 0, 10, 10);
    EXPECT_EQ(ThumbnailSize, (32 * 10 + 54 + 3) / 4 * 4);  // rows of 30 bytes padded to 32
}

}  // namespace
