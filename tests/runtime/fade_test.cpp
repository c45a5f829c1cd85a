// The screen fade: colour ramp, presets, wipes, the strong edge, and the
// pixels of the fade quad over a white screen.
#include "runtime/fade.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless.h"
#include "runtime/draw_thread.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "tests/support/video_setup.h"

namespace {

class FadeTest : public ::testing::Test {
protected:
    void SetUp() override { VideoSetUp(); }
    void TearDown() override { VideoTearDown(); }
    // One main-loop frame of the fade alone; returns its quad or null.
    static const Vertex* Step() {
        ResetBuildSide(WriteIndex);
        FadeUpdate();
        const Primitive* r = BatchTable[WriteIndex][FadeState.drawSlot];
        return r ? FrameVertexArea(WriteIndex) + r->startVertex : nullptr;
    }
    // A white screen with the fade over it, composed.
    static void RenderOverWhite() {
        ResetBuildSide(WriteIndex);
        SetRectSprite(0, 0, 0, 800, 600, 255, 255, 255, 255);
        DrawAllSprites();
        FadeUpdate();
        VideoRenderBuilt();
    }
};

TEST_F(FadeTest, FadeOutBlackRampsAndHoldsBlack) {
    FadeOutBlack(30, 0, 0);
    const int want[] = {8, 17, 25, 34};
    for (int i = 0; i < 30; ++i) {
        const Vertex* q = Step();
        ASSERT_NE(q, nullptr) << i;
        uint32_t a = q[0].diffuse >> 24;
        if (i < 4) {
            EXPECT_EQ(a, static_cast<uint32_t>(want[i])) << i;
        }
        if (i == 29) {
            EXPECT_EQ(a, 255u);
        }
        EXPECT_EQ(FadeState.busy, 1) << i;
    }
    Step();
    EXPECT_EQ(FadeState.busy, 0);  // cleared at the 31st
    for (int i = 0; i < 3; ++i) {
        const Vertex* q = Step();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q[0].diffuse, 0xFF000000u);
    }
    RenderOverWhite();
    EXPECT_EQ(BackPixel(400, 300), 0u);
}

TEST_F(FadeTest, FadeInBlackEndsHidden) {
    FadeInBlack(30, 0, 0);
    for (int i = 0; i < 31; ++i) ASSERT_NE(Step(), nullptr) << i;  // the 31st still queues its quad
    EXPECT_EQ(FadeState.visible, 0);
    EXPECT_EQ(Step(), nullptr);
    RenderOverWhite();
    EXPECT_EQ(BackPixel(400, 300), 0xFFFFFFu);
}

TEST_F(FadeTest, StrongEdgeOnlyWhileRunning) {
    FadeOutWhite(30, 1, 0);
    const Vertex* q = Step();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[0].diffuse, 0x08FFFFFFu);  // top: 8
    EXPECT_EQ(q[1].diffuse, 0x08FFFFFFu);
    EXPECT_EQ(q[2].diffuse, 0x0CFFFFFFu);  // bottom: 8.5 x 1.5 = 12.75 -> 12
    EXPECT_EQ(q[3].diffuse, 0x0CFFFFFFu);
    for (int i = 0; i < 30; ++i) q = Step();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i].diffuse, 0xFFFFFFFFu) << i;
    // Capped at 255: the strong alpha of 200 would be 300.
    StartFade(0, 2, 0, 200, 0, 0, 0);
    StartFade(10, 2, 0, 200, 0, 0, 0);
    q = Step();
    EXPECT_EQ(q[0].diffuse >> 24, 255u);
    EXPECT_EQ(q[3].diffuse >> 24, 200u);
}

// Each channel moves from its own start to its own target: a quarter of the
// way after one of four frames.
TEST_F(FadeTest, ChannelsRampSeparately) {
    StartFade(0, 0, 0, 0, 10, 20, 30);
    StartFade(4, 0, 0, 200, 210, 100, 250);
    const uint32_t want[] = {
        0x323C2855u,  // 50, 60, 40, 85
        0x646E3C8Cu,  // 100, 110, 60, 140
        0x96A050C3u,  // 150, 160, 80, 195
        0xC8D264FAu,  // the target: 200, 210, 100, 250
        0xC8D264FAu,  // the fade is over
    };
    for (int i = 0; i < 5; ++i) {
        const Vertex* q = Step();
        ASSERT_NE(q, nullptr) << i;
        for (int v = 0; v < 4; ++v) EXPECT_EQ(q[v].diffuse, want[i]) << "frame " << i << " vertex " << v;
    }
}

// Vertices in the order top-left, top-right, bottom-right, bottom-left.  After
// one of four frames: alpha 50, the strong edge 75, colour kept.
TEST_F(FadeTest, EachGradientStrengthensItsEdge) {
    constexpr uint32_t N = 0x323C2855u, S = 0x4B3C2855u;
    struct Case {
        int gradient;
        uint32_t want[4];
    } cases[] = {
        {0, {N, N, N, N}},
        {1, {N, N, S, S}},  // bottom
        {2, {S, S, N, N}},  // top
        {3, {N, S, S, N}},  // right
        {4, {S, N, N, S}},  // left
    };
    for (const Case& c : cases) {
        FadeReset();
        StartFade(0, c.gradient, 0, 0, 10, 20, 30);
        StartFade(4, c.gradient, 0, 200, 210, 100, 250);
        const Vertex* q = Step();
        ASSERT_NE(q, nullptr) << c.gradient;
        for (int v = 0; v < 4; ++v) EXPECT_EQ(q[v].diffuse, c.want[v]) << "gradient " << c.gradient << " vertex " << v;
    }
}

TEST_F(FadeTest, FadeInWhiteStartsOpaqueWhiteAndClears) {
    SetFadeColor(10, 1, 2, 3);  // whatever was shown before is replaced
    FadeInWhite(4, 0, 0);
    EXPECT_EQ(FadeState.busy, 1);
    const uint32_t want[] = {0xBFFFFFFFu, 0x7FFFFFFFu, 0x3FFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    for (int i = 0; i < 5; ++i) {
        const Vertex* q = Step();
        ASSERT_NE(q, nullptr) << i;
        for (int v = 0; v < 4; ++v) EXPECT_EQ(q[v].diffuse, want[i]) << "frame " << i << " vertex " << v;
    }
    EXPECT_EQ(FadeState.busy, 0);
    EXPECT_EQ(FadeState.visible, 0);
    EXPECT_EQ(Step(), nullptr);
}

TEST_F(FadeTest, ZeroFramesAppliesAtOnce) {
    StartFade(0, 0, 3, 300, -5, 10, 255.5);  // clamped
    EXPECT_EQ(FadeState.busy, 0);
    EXPECT_EQ(FadeState.visible, 1);
    EXPECT_EQ(FadeState.currentA, 255);
    EXPECT_EQ(FadeState.currentR, 0);
    EXPECT_EQ(FadeState.currentG, 10);
    EXPECT_EQ(FadeState.currentB, 255);
    const Vertex* q = Step();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[0].x, 0.0f);  // a wipe of 0 frames covers the whole screen
    EXPECT_EQ(q[1].x, 799.5f);
    EXPECT_EQ(q[2].y, 599.5f);
    StartFade(0, 0, 0, 0, 1, 2, 3);
    EXPECT_EQ(FadeState.visible, 0);
}

TEST_F(FadeTest, WipeEdgesMove) {
    FadeOutBlack(10, 0, 4);
    const Vertex* q = Step();
    EXPECT_NEAR(q[1].x, 124.95, 1e-4);
    EXPECT_EQ(q[0].x, 0.0f);  // no half-pixel shift on the fade quad
    for (int i = 0; i < 9; ++i) q = Step();
    EXPECT_EQ(q[1].x, 799.5f);
    EXPECT_EQ(FadeState.drawSlot, 1057);
}

// After one of four frames (alpha 63) over white: covered pixels are 192.
TEST_F(FadeTest, EachWipeCoversItsPartOfTheScreen) {
    struct Case {
        int wipe;
        int inX, inY, outX, outY;
    } cases[] = {
        {0, 0, 0, 799, 599},        // whole screen: both corners covered
        {1, 400, 450, 400, 449},    // top edge at 449.625
        {2, 400, 149, 400, 150},    // bottom edge at 149.875
        {3, 600, 300, 599, 300},    // left edge at 599.625
        {4, 237, 300, 238, 300},    // right edge at 237.375
    };
    for (const Case& c : cases) {
        FadeReset();
        FadeOutBlack(4, 0, c.wipe);
        RenderOverWhite();
        EXPECT_EQ(BackPixel(c.inX, c.inY), 0xC0C0C0u) << c.wipe;
        uint32_t out = c.wipe == 0 ? 0xC0C0C0u : 0xFFFFFFu;
        EXPECT_EQ(BackPixel(c.outX, c.outY), out) << c.wipe;
    }
}

TEST_F(FadeTest, StrongEdgeShowsAsAGradient) {
    FadeOutBlack(4, 1, 0);  // alpha 63, bottom edge 94
    RenderOverWhite();
    auto shade = [](double a) { return 255 - std::lround(255 * a / 255.0); };
    for (int y : {0, 150, 300, 450, 599}) {
        double a = 63 + (94 - 63) * (y + 0.0) / 599.5;
        EXPECT_NEAR(static_cast<double>(BackPixel(400, y) & 0xFF), shade(a), 1.01) << y;
    }
}

// An alpha fade of a text layer starts only on a layer that is in use: one
// asked of a reset layer must not wait there and, when the layer next shows a
// line (a popup balloon), fade that line away.
TEST_F(FadeTest, TextLayerAlphaFadeStartsOnlyOnAnActiveLayer) {
    struct Case {
        const char* what;
        void (*start)(int32_t, int32_t);
    } cases[] = {{"fade in", StartAlphaFadeIn}, {"fade out", StartAlphaFadeOut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAllTextLayers();
        for (int32_t index = kSpriteCount; index < kSpriteCount + kTextLayerCount; ++index) c.start(10, index);
        for (const TextLayer& l : TextLayers) EXPECT_EQ(l.alphaFadeActive, 0);
        // The layer is filled later, fully opaque, and stays so frame after frame.
        TextLayer& l = TextLayers[3];
        SetTextLayer(3, 650, 24, 100, 100, 255, 255, 255, 255, "A");
        for (int frame = 0; frame < 12; ++frame) AdvanceTextLayerFade(l);
        EXPECT_EQ(l.alpha, 255);
        for (int16_t a : l.cornerAlpha) EXPECT_EQ(a, 255);
    }
    // On a layer in use the fade runs and ends at its target.
    ResetAllTextLayers();
    SetTextLayer(3, 650, 24, 100, 100, 255, 255, 255, 255, "A");
    StartAlphaFadeOut(10, kSpriteCount + 3);
    EXPECT_EQ(TextLayers[3].alphaFadeActive, 1);
    for (int frame = 0; frame < 10; ++frame) AdvanceTextLayerFade(TextLayers[3]);
    EXPECT_EQ(TextLayers[3].alphaFadeActive, 0);
    for (int16_t a : TextLayers[3].cornerAlpha) EXPECT_EQ(a, 0);
    ResetAllTextLayers();
}

}  // namespace
