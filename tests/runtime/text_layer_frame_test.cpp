// A whole frame from the headless device: a two-line message from the real
// face over a background, one line white and one in a colour.  The picture is
// written as a BMP into the build directory for a person to look at; the test
// checks every pixel of the frame against the layout the glyph layer gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/glyph.h"
#include "runtime/draw_thread.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "tests/support/video_setup.h"

namespace {

constexpr int kW = 800, kH = 600;

uint32_t Background(int x, int y) {
    // A dark vertical gradient with a faint horizontal ramp.
    uint32_t r = static_cast<uint32_t>(20 + x * 40 / kW);
    uint32_t g = static_cast<uint32_t>(30 + y * 50 / kH);
    uint32_t b = static_cast<uint32_t>(70 + y * 90 / kH);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

struct Line {
    int layer, x, y;
    uint8_t r, g, b;
    const char* text;
};

class TextLayerFrame : public ::testing::Test {
protected:
    void SetUp() override {
        VideoSetUp();
        GlyphSetSource(GlyphSource::FreeType);
        ASSERT_EQ(TextFontInit(), 1);
        ResetAllTextLayers();
    }
    void TearDown() override {
        ReleaseTextResources();
        VideoTearDown();
    }
};

TEST_F(TextLayerFrame, MessageOverABackgroundLandsWhereTheLayoutSays) {
    FillSlot(0, 1024, 1024, [](int x, int y) { return x < kW && y < kH ? Background(x, y) : 0xFF000000u; });
    SetCell(0, 0, 0, 0, kW, kH);
    SetSprite(0, 0, 0, 1, 0, 0, 0);

    const Line lines[2] = {
        // 吾輩は猫である。名前はまだ無い。
        {1, 40, 460, 255, 255, 255,
         "\x8C\xE1\x94\x79\x82\xCD\x94\x4C\x82\xC5\x82\xA0\x82\xE9\x81\x42\x96\xBC\x91\x4F\x82\xCD\x82\xDC\x82\xBE"
         "\x96\xB3\x82\xA2\x81\x42"},
        // 「どこで生れたか」とんと見当がつかぬ。Ａ1
        {2, 40, 492, 255, 200, 64,
         "\x81\x75\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD\x82\xA9\x81\x76\x82\xC6\x82\xF1\x82\xC6\x8C\xA9"
         "\x93\x96\x82\xAA\x82\xC2\x82\xA9\x82\xCA\x81\x42\x82\x60" "1"},
    };
    for (const Line& l : lines) SetTextLayer(l.layer, 651 + l.layer, 24, l.x, l.y, 255, l.r, l.g, l.b, l.text);

    TextUpdateAll();
    DrawAllSprites();
    VideoRenderBuilt();
    EXPECT_TRUE(WriteBackBufferBmp(std::string(QV_BINARY_DIR) + "/text_layer_frame.bmp"));

    // What each screen pixel must be: the background, or over a line's quad
    // the background blended with the line's colour by the glyph texel's alpha.
    std::vector<int> alpha(kW * kH, -1);  // -1: outside every quad
    std::vector<uint32_t> colour(kW * kH, 0);
    int inked = 0;
    for (const Line& l : lines) {
        GlyphFont font = TextFonts[0];
        int32_t ascent = GlyphFontAscent(font);
        int32_t w = 0, h = 0;
        GlyphTextExtent(font, l.text, static_cast<int32_t>(std::strlen(l.text)), &w, &h);
        ASSERT_EQ(h, 24);
        // Colour argument 1 is the diffuse colour under MODULATE: each
        // channel is the vertex colour times itself.
        auto sq = [](uint32_t c) { return (c * c + 127) / 255; };
        uint32_t c = sq(l.r) << 16 | sq(l.g) << 8 | sq(l.b);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                alpha[(l.y + y) * kW + l.x + x] = 0;
                colour[(l.y + y) * kW + l.x + x] = c;
            }
        const auto* s = reinterpret_cast<const uint8_t*>(l.text);
        int pen = 0;
        for (size_t i = 0; s[i];) {
            uint32_t code = s[i];
            if (SjisIsLeadByte(s[i])) {
                code = code << 8 | s[i + 1];
                i += 2;
            } else {
                i += 1;
            }
            GlyphMetrics m;
            uint32_t size = GlyphOutline(font, code, &m, nullptr, 0);
            std::vector<uint8_t> bits(size);
            GlyphOutline(font, code, &m, bits.data(), size);
            uint32_t pitch = (static_cast<uint32_t>(m.blackBoxX) + 3) & ~3u;
            for (int y = 0; y < m.blackBoxY; ++y)
                for (int x = 0; x < m.blackBoxX; ++x) {
                    int v = bits[y * pitch + x];
                    int sx = l.x + pen + m.originX + x, sy = l.y + ascent - m.originY + y;
                    ASSERT_GE(sy, l.y);
                    ASSERT_LT(sy, l.y + 24);
                    int a = (v == 16 ? 15 : v) * 17;
                    alpha[sy * kW + sx] = a;
                    inked += v > 0;
                }
            pen += m.cellIncX;
        }
        EXPECT_EQ(pen, w);
    }
    ASSERT_GT(inked, 1500);

    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t got = BackPixel(x, y), bg = Background(x, y) & 0xFFFFFF;
            int a = alpha[y * kW + x];
            if (a <= 0) {
                if (got != bg && wrong++ < 10) ADD_FAILURE() << "background at " << x << "," << y;
                continue;
            }
            uint32_t c = colour[y * kW + x];
            for (int shift : {16, 8, 0}) {
                int want = static_cast<int>(((bg >> shift) & 255) * (255 - a) + ((c >> shift) & 255) * a) / 255;
                int have = static_cast<int>((got >> shift) & 255);
                if (std::abs(want - have) > 1) {
                    if (wrong++ < 10) ADD_FAILURE() << "ink at " << x << "," << y << " channel " << shift;
                    break;
                }
            }
        }
    EXPECT_EQ(wrong, 0);
}

// The layers are rasterised and handed over every frame; an unchanged line
// leaves its texture untouched, so the device has nothing to compose.
TEST_F(TextLayerFrame, AnUnchangedMessageComposesNothing) {
    FillSlot(0, 1024, 1024, [](int x, int y) { return Background(x & 1023, y & 1023); });
    SetCell(0, 0, 0, 0, kW, kH);
    SetSprite(0, 0, 0, 1, 0, 0, 0);
    SetTextLayer(1, 652, 24, 40, 460, 255, 255, 255, 255, "\x82\xA0\x82\xA2\x82\xA4");  // あいう
    SetTextLayer(2, 653, 12, 40, 492, 255, 255, 255, 255, "Idle");
    for (int frame = 0; frame < 3; ++frame) {
        TextUpdateAll();
        DrawAllSprites();
        VideoRenderBuilt();
    }
    DeviceResetStats();
    for (int frame = 0; frame < 4; ++frame) {
        TextUpdateAll();
        DrawAllSprites();
        VideoRenderBuilt();
    }
    EXPECT_EQ(DeviceGetStats().pixelsComposed, 0u);
    EXPECT_EQ(DeviceGetStats().framesComposed, 0u);

    SetTextLayer(2, 653, 12, 40, 492, 255, 255, 255, 255, "Idlf");
    TextUpdateAll();
    DrawAllSprites();
    VideoRenderBuilt();
    EXPECT_EQ(DeviceGetStats().framesComposed, 1u);
    EXPECT_GT(DeviceGetStats().pixelsComposed, 0u);
}

// The quad a layer queues: its corners' alphas, or the fade's alpha on all
// four while a fade runs, with the low bytes of the colour fields; one record
// at the layer's draw slot.
TEST_F(TextLayerFrame, QueuedQuadCarriesCornerOrFadeAlphaAndOneRecord) {
    SetTextLayer(3, 654, 24, 100, 200, 128, 0x1FF, 0x180, 0x07, "AB");
    const int16_t corners[4] = {255, 0, 0, 255};  // the typewriter's gradient
    std::memcpy(TextLayers[3].cornerAlpha, corners, sizeof corners);

    Vertex* before = GetVertexWritePtr();
    ASSERT_NE(before, nullptr);
    RenderTextLayer(3);
    EXPECT_EQ(GetVertexWritePtr(), before + 4);
    const uint32_t rgb = 0xFF8007;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i].diffuse, static_cast<uint32_t>(corners[i]) << 24 | rgb) << i;
    EXPECT_FLOAT_EQ(before[0].x, 99.5f);
    EXPECT_FLOAT_EQ(before[2].x, 99.5f + 24);
    EXPECT_FLOAT_EQ(before[2].y, 199.5f + 24);
    const Primitive* r = BatchTable[WriteIndex.load()][654];
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->textureKind, 1);
    EXPECT_EQ(r->primitiveType, 6);
    EXPECT_EQ(r->textureIndex, 3);
    EXPECT_EQ(r->primitiveCount, 2);
    EXPECT_EQ(r->blend, 0);
    EXPECT_EQ(r->noBlend, 0);

    StartTextLayerAlphaFade(3, 4, 255);  // from alpha 128
    before = GetVertexWritePtr();
    RenderTextLayer(3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i].diffuse, (128u + 31u) << 24 | rgb) << i;
}

}  // namespace
