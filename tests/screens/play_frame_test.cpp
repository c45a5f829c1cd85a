// A whole frame of play from the headless device: a message with its name
// plate typed into the window, and the click indicator behind its last line.
// The picture is written into the build directory for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/glyph.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "scenario/screen_helpers.h"
#include "screens/play.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/story_ops.h"
#include "tests/support/video_setup.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr uint32_t kWindowColour = 0x202060;
constexpr uint32_t kIndicatorColour = 0xFF0000;

// Pixels of the rectangle that are not the window's colour.
int Inked(int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += BackPixel(x, y) != kWindowColour;
    return n;
}

class PlayFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        GlyphSetSource(GlyphSource::FreeType);
        ASSERT_EQ(TextFontInit(), 1);
        savedCalls = ScenarioCalls;
        ScenarioCalls.loadScript = [](const char*) { return 1; };
    }
    void TearDown() override {
        ScenarioCalls = savedCalls;
        ReleaseTextResources();
        RemoveFakeClock();
        ScenarioInit();
        GameTearDown();
    }
    ScratchDir dir;
    ScenarioCallTable savedCalls{};
};

TEST_F(PlayFrameTest, TheMessageStandsInTheWindowWithItsPlateAndIndicator) {
    PlayInit();
    // The game sheet: the window's cells one colour, the indicator's red.
    FillSlot(4, 1024, 1024, [](int x, int y) {
        bool indicator = x >= 304 && x < 328 && y >= 616 && y < 640;
        return 0xFF000000u | (indicator ? kIndicatorColour : kWindowColour);
    });
    for (const PermanentCell& c : PermanentCells)
        SetCellPivot(c.cell, c.slot, c.x, c.y, c.w, c.h, c.pivotX, c.pivotY);
    SettingsBlock.textSpeed = 10;
    // 夏の終わりの海辺で、 / かきく
    const std::string line1 = "\x89\xC4\x82\xCC\x8F\x49\x82\xED\x82\xE8\x82\xCC\x8A\x43\x95\xD3\x82\xC5\x81\x41";
    const std::string line2 = "\x82\xA9\x82\xAB\x82\xAD";
    LoadOps({NameOp("\x81\x79" "Aki" "\x81\x7A"), MessageOp(1, "NO", 0, {line1, line2}), HaltOp()});
    WindowSelection = -1;
    for (int i = 0; i < 4; ++i) {
        FakeAdvance(16);
        PlayMain();
    }
    ASSERT_EQ(ScenarioState.messageComplete, 1);
    FakeAdvance(500);  // the indicator fully in
    PlayMain();
    ASSERT_EQ(Sprites[337].alpha, 255);

    TextUpdateAll();
    DrawAllSprites();
    VideoRenderBuilt();
    WriteBackBufferBmp(std::string(QV_BINARY_DIR) + "/play_frame.bmp");

    // Ten characters on line 1, three on line 2, nothing below; the plate's
    // text at (15, 368) on its frame.
    EXPECT_GT(Inked(32, 431, 240, 24), 300);
    EXPECT_EQ(Inked(32 + 240, 431, 300, 24), 0);
    EXPECT_GT(Inked(32, 467, 72, 24), 80);
    EXPECT_EQ(Inked(32, 503, 600, 24 + 36), 0);
    EXPECT_GT(Inked(15 + 24, 368, 72, 24), 60);
    // The indicator behind line 2's three characters: (32 + 72, 467 + 3).
    EXPECT_EQ(BackPixel(104 + 12, 470 + 12), kIndicatorColour);
    EXPECT_EQ(BackPixel(104, 470), kIndicatorColour);
    EXPECT_NE(BackPixel(104 - 1, 470 + 12), kIndicatorColour);
    EXPECT_NE(BackPixel(104 + 24, 470 + 12), kIndicatorColour);
}

}  // namespace
