#include "runtime/text_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "runtime/draw_thread.h"
#include "runtime/sprite.h"

namespace {

// The fake source's ascent: 18 for the 24-pixel font, 9 for the 12-pixel one.
constexpr int kAscent24 = 18;

// What a grey level becomes in the image: black with that alpha, or white.
uint16_t LevelTexel(int v) { return v == 16 ? 0xFFFF : static_cast<uint16_t>(v << 12); }

void Define(int size, uint32_t code, int originX, int originY, int advance, int w, int h,
            const std::vector<uint8_t>& levels) {
    GlyphFakeDefine(size, code, GlyphMetrics{w, h, originX, originY, advance}, levels.empty() ? nullptr : levels.data());
}

using TexelMap = std::map<std::pair<int, int>, uint16_t>;  // (column, row) -> texel

// Every non-zero texel of one side of a layer's image.
TexelMap Ink(int layer, int side) {
    TexelMap ink;
    const uint16_t* image = TextLayers[layer].image[side];
    for (int row = 0; row < kTextImageHeight; ++row)
        for (int col = 0; col < kTextImageWidth; ++col)
            if (uint16_t t = image[row * kTextImageWidth + col]) ink[{col, row}] = t;
    return ink;
}

class TextLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        HeadlessReset();
        GlyphSetSource(GlyphSource::Fake);
        ASSERT_EQ(TextFontInit(), 1);
        ResetAllTextLayers();
        WriteIndex = 0;
        DrawIndex = 1;
    }
    void TearDown() override {
        ReleaseTextResources();
        GlyphSetSource(GlyphSource::FreeType);
        GlyphSetFaceFamily("IPAGothic");
        WriteIndex = 0;
        DrawIndex = 1;
    }
    // Sets layer 0 to the text at the 24-pixel font and rasterises it on side 0.
    static void Draw(const char* text, int fontSize = 24) {
        SetTextLayer(0, 600, fontSize, 0, 0, 255, 255, 255, 255, text);
        RenderTextLayer(0);
    }
};

// Pen, glyph origin and ascent place each glyph; each level becomes its texel;
// bitmap rows are read at their padded pitch.
TEST_F(TextLayerTest, GlyphsLandAtPenPlusOriginBelowTheAscent) {
    std::vector<uint8_t> ramp;
    for (int v = 0; v <= 16; ++v) ramp.push_back(static_cast<uint8_t>(v));
    Define(24, 'A', 2, kAscent24, 20, 17, 1, ramp);             // row 0, columns 2..18
    Define(24, 'B', -1, 5, 7, 3, 2, {1, 2, 3, 4, 5, 6});         // pen 20: column 19, row 13
    Draw("AB");

    TexelMap expected;
    for (int v = 1; v <= 16; ++v) expected[{2 + v, 0}] = LevelTexel(v);
    for (int x = 0; x < 3; ++x) {
        expected[{19 + x, 13}] = LevelTexel(1 + x);
        expected[{19 + x, 14}] = LevelTexel(4 + x);
    }
    EXPECT_EQ(Ink(0, 0), expected);
    EXPECT_EQ(expected.at({18, 0}), 0xFFFF);
    EXPECT_EQ(expected.at({17, 0}), 0xF000);
    EXPECT_EQ(TextLayers[0].textWidth[0], 27);
    EXPECT_EQ(TextLayers[0].textHeight[0], 24);
    EXPECT_TRUE(Ink(0, 1).empty());  // the other side is untouched
}

// Any font size but 24 takes the 12-pixel font with its own ascent (9 here).
TEST_F(TextLayerTest, OtherFontSizesUseTheSmallFont) {
    Define(12, 'A', 0, 9, 6, 1, 1, {16});
    Define(24, 'A', 0, kAscent24, 12, 1, 1, {5});
    Draw("A", 16);
    EXPECT_EQ(Ink(0, 0), (TexelMap{{{0, 0}, 0xFFFF}}));
    EXPECT_EQ(TextLayers[0].textWidth[0], 6);
    EXPECT_EQ(TextLayers[0].textHeight[0], 12);
}

// Glyphs reaching past any edge of the 1024 x 32 image keep only the part
// inside it.
TEST_F(TextLayerTest, GlyphsAreClippedAtAllFourEdges) {
    struct Case {
        const char* name;
        int prefix;  // blank 500-pixel glyphs before the test glyph
        int originX, originY, w, h;
    } cases[] = {
        {"left", 0, -3, kAscent24, 5, 2},
        {"top", 0, 4, kAscent24 + 2, 2, 4},
        {"bottom", 0, 4, kAscent24 - 30, 2, 4},
        {"right", 2, 0, kAscent24, 40, 3},
        {"far above", 0, 0, kAscent24 + 40, 2, 3},
        {"far right", 4, 0, kAscent24, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphFakeClear();
        Define(24, 'W', 0, 0, 500, 0, 0, {});
        std::vector<uint8_t> levels;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) levels.push_back(static_cast<uint8_t>((x + 4 * y) % 16 + 1));
        Define(24, 'C', c.originX, c.originY, 12, c.w, c.h, levels);
        std::string text(static_cast<size_t>(c.prefix), 'W');
        text += 'C';
        Draw(text.c_str());

        TexelMap expected;
        int left = c.prefix * 500 + c.originX, top = kAscent24 - c.originY;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                int col = left + x, row = top + y;
                if (col >= 0 && col < 1024 && row >= 0 && row < 32) expected[{col, row}] = LevelTexel(levels[y * c.w + x]);
            }
        EXPECT_EQ(Ink(0, 0), expected);
        EXPECT_EQ(TextLayers[0].textWidth[0], std::min(c.prefix * 500 + 12, 1024));
    }
}

// A side that already holds the line keeps its image: colour, alpha and place
// are in the quad, not the image.  A changed text, font size or glyph shape is
// rasterised again, each side on its own.
TEST_F(TextLayerTest, UnchangedLineIsNotRasterisedAgain) {
    Define(24, 'A', 0, kAscent24, 12, 1, 1, {16});
    Define(12, 'A', 0, 9, 6, 1, 1, {16});
    Draw("A");
    uint16_t* mark = &TextLayers[0].image[0][5];  // a texel a new raster would clear
    *mark = 0x1234;
    SetTextLayer(0, 600, 24, 10, 10, 128, 1, 2, 3, "A");
    RenderTextLayer(0);
    EXPECT_EQ(*mark, 0x1234);
    EXPECT_EQ(TextLayers[0].rendered[0], 1);
    EXPECT_EQ(TextLayers[0].textWidth[0], 12);
    WriteIndex = 1;  // the other side has its own first raster
    RenderTextLayer(0);
    EXPECT_EQ(Ink(0, 1), (TexelMap{{{0, 0}, 0xFFFF}}));
    WriteIndex = 0;

    const struct {
        const char* text;
        int size;
    } changes[] = {{"AA", 24}, {"A", 12}, {"A", 24}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.text);
        *mark = 0x1234;
        Draw(c.text, c.size);
        EXPECT_EQ(*mark, 0);
    }
    *mark = 0x1234;
    Define(24, 'A', 0, kAscent24, 12, 1, 1, {8});  // new shapes, same text
    Draw("A");
    EXPECT_EQ(Ink(0, 0), (TexelMap{{{0, 0}, LevelTexel(8)}}));
    // Fonts made again (a mode change) rasterise again too.
    ASSERT_EQ(TextFontInit(), 1);
    *mark = 0x1234;
    Draw("A");
    EXPECT_EQ(*mark, 0);
    // An empty line stays empty, rasterised or not.
    Draw("");
    EXPECT_EQ(TextLayers[0].rendered[0], 0);
    Draw("");
    EXPECT_EQ(TextLayers[0].rendered[0], 0);
    Draw("A");
    EXPECT_EQ(TextLayers[0].rendered[0], 1);
}

// A blank copies nothing and still moves the pen.
TEST_F(TextLayerTest, BlankGlyphAdvancesWithoutInk) {
    Define(24, 'A', 0, kAscent24, 10, 1, 1, {7});
    Define(24, '_', 0, 0, 5, 0, 0, {});  // a defined blank
    Draw("A A_A\x81\x40" "A");          // the fake space is 12, the ideographic space 24
    EXPECT_EQ(Ink(0, 0), (TexelMap{{{0, 0}, 0x7000}, {{22, 0}, 0x7000}, {{37, 0}, 0x7000}, {{71, 0}, 0x7000}}));
    EXPECT_EQ(TextLayers[0].textWidth[0], 81);
}

// The code page's stepping: lead bytes 0x81-0x9F and 0xE0-0xFC start two-byte
// characters; a lead byte before the NUL ends the text.
TEST_F(TextLayerTest, StepsThroughShiftJisCharacters) {
    // Each code a one-texel glyph of its own level and advance.
    struct Mark {
        uint32_t code;
        int level, advance;
    } marks[] = {{0x41, 1, 3}, {0x82A0, 2, 5}, {0xE040, 3, 7}, {0x82, 4, 11},
                 {0xA0, 5, 13}, {0xE0, 6, 17}, {0x40, 7, 19}, {0x80, 8, 23}};
    for (const Mark& m : marks) Define(24, m.code, 0, kAscent24, m.advance, 1, 1, {static_cast<uint8_t>(m.level)});
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> marks;  // column, level
        int width;
    } cases[] = {
        {"A", {{0, 1}}, 3},
        {"\x82\xA0", {{0, 2}}, 5},
        {"A\x82", {{0, 1}}, 3},
        {"\xE0\x40", {{0, 3}}, 7},
        {"\x80\x40", {{0, 8}, {23, 7}}, 42},
        {"A\x82\xA0\xE0\x40" "A", {{0, 1}, {3, 2}, {8, 3}, {15, 1}}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        Draw(c.text);
        TexelMap expected;
        for (auto [col, level] : c.marks) expected[{col, 0}] = LevelTexel(level);
        EXPECT_EQ(Ink(0, 0), expected);
        EXPECT_EQ(TextLayers[0].textWidth[0], c.width);
    }
}

// An empty text (or only a lone lead byte) draws nothing and holds the fade.
TEST_F(TextLayerTest, EmptyTextDrawsNothingAndFreezesTheFade) {
    for (const char* empty : {"", "\x82"}) {
        SetTextLayer(0, 600, 24, 0, 0, 0, 255, 255, 255, empty);
        StartTextLayerAlphaFade(0, 4, 255);
        RenderTextLayer(0);
        RenderTextLayer(0);
        EXPECT_EQ(TextLayers[0].alphaFadeCount, 0);
        EXPECT_EQ(TextLayers[0].alpha, 0);
        EXPECT_EQ(TextLayers[0].rendered[0], 0);
        EXPECT_TRUE(Ink(0, 0).empty());
    }
    std::strcpy(TextLayers[0].text, "A");  // the typewriter writes the text directly
    RenderTextLayer(0);
    EXPECT_EQ(TextLayers[0].alphaFadeCount, 1);
    EXPECT_EQ(TextLayers[0].alpha, 63);
}

TEST_F(TextLayerTest, AlphaFadeStepsAndEnds) {
    struct Case {
        int start, target, frames;
        std::vector<int> alphas;  // after each frame; the last ends the fade
    } cases[] = {
        {0, 255, 4, {63, 127, 191, 255}},
        {255, 0, 4, {192, 128, 64, 0}},
        {100, 0, 3, {67, 34, 0}},  // divisions drop toward zero
        {40, 255, 1, {255}},
        {40, 0, 0, {0}},
        {40, 0, -2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " over " << c.frames);
        SetTextLayer(0, 600, 24, 0, 0, c.start, 255, 255, 255, "A");
        const int16_t corners[4] = {10, 20, 30, 40};
        std::memcpy(TextLayers[0].cornerAlpha, corners, sizeof corners);
        StartTextLayerAlphaFade(0, c.frames, c.target);
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            RenderTextLayer(0);
            EXPECT_EQ(TextLayers[0].alpha, c.alphas[i]) << "frame " << i + 1;
            bool last = i + 1 == c.alphas.size();
            EXPECT_EQ(TextLayers[0].alphaFadeActive, last ? 0 : 1);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(TextLayers[0].cornerAlpha[k], last ? c.target : corners[k]);
        }
        RenderTextLayer(0);  // an ended fade stays ended
        EXPECT_EQ(TextLayers[0].alpha, c.target);
    }
}

TEST_F(TextLayerTest, QuadTableForEveryMode) {
    struct Case {
        int mode;
        double left, top, width, height;
    } cases[] = {
        {0, 700, 300, 100, 24}, {1, 700, 300, 200, 24}, {2, 700, 300, 200, 12},
        {3, 700, 300, 100, 12}, {4, 500, 300, 200, 12}, {5, 500, 300, 200, 24},
        {6, 500, 288, 200, 12}, {7, 700, 288, 100, 12}, {8, 700, 288, 200, 12},
        {9, 700, 300, 100, 24}, {-1, 700, 300, 100, 24},  // modes never passed: as mode 0
    };
    TextLayer& l = TextLayers[0];
    l.x = 700;
    l.y = 300;
    l.fontSize = 24;
    l.scaleX = 2.0;
    l.scaleY = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        l.mode = c.mode;
        Vertex q[4];
        BuildTextLayerQuad(l, 100, 24, q);
        double l0 = c.left - 0.5, t0 = c.top - 0.5, r0 = l0 + c.width, b0 = t0 + c.height;
        const double xs[4] = {l0, r0, r0, l0}, ys[4] = {t0, t0, b0, b0};
        const float us[4] = {0, 100 / 1024.0f, 100 / 1024.0f, 0}, vs[4] = {0, 0, 0.75f, 0.75f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(q[i].x, static_cast<float>(xs[i])) << "vertex " << i;
            EXPECT_FLOAT_EQ(q[i].y, static_cast<float>(ys[i])) << "vertex " << i;
            EXPECT_EQ(q[i].z, 1.0f);
            EXPECT_EQ(q[i].rhw, 1.0f);
            EXPECT_FLOAT_EQ(q[i].u, us[i]);
            EXPECT_FLOAT_EQ(q[i].v, vs[i]);
        }
    }
    l.mode = 4;
    Vertex q[4];
    BuildTextLayerQuad(l, 100, 24, q);
    EXPECT_FLOAT_EQ(q[1].x, 699.5f);  // the right edge sits at X - 0.5 and the text grows left
    l.fontSize = 12;
    BuildTextLayerQuad(l, 100, 12, q);
    EXPECT_FLOAT_EQ(q[2].v, 12 / 32.0f);
}

TEST_F(TextLayerTest, SetTextLayerCopiesBoundedAndKeepsCornersAndFade) {
    SetTextLayerEx(5, 900, 12, 4, -10, 70000, 2.5, 3.0, 128, 0x1FF, 2, 3, "old");
    EXPECT_EQ(TextLayers[5].mode, 4);
    EXPECT_EQ(TextLayers[5].scaleX, 2.5);
    EXPECT_EQ(TextLayers[5].y, static_cast<int16_t>(70000));  // a 16-bit field
    TextLayers[5].cornerAlpha[1] = 0;
    StartTextLayerAlphaFade(5, 9, 0);

    std::string longText(200, 'x');
    SetTextLayer(5, 651, 24, 12, 34, 7, 8, 9, 10, longText.c_str());
    const TextLayer& l = TextLayers[5];
    EXPECT_EQ(std::strlen(l.text), 127u);
    EXPECT_EQ(l.text[127], '\0');
    EXPECT_EQ(l.active, 1);
    EXPECT_EQ(l.visible, 1);
    EXPECT_EQ(l.drawSlot, 651);
    EXPECT_EQ(l.x, 12);
    EXPECT_EQ(l.y, 34);
    EXPECT_EQ(l.alpha, 7);
    EXPECT_EQ(l.blue, 10);
    EXPECT_EQ(l.mode, 0);
    EXPECT_EQ(l.scaleX, 1.0);
    EXPECT_EQ(l.scaleY, 1.0);
    EXPECT_EQ(l.textureIndex, 5);
    EXPECT_EQ(l.cornerAlpha[1], 0);
    EXPECT_EQ(l.alphaFadeActive, 1);
    EXPECT_EQ(l.alphaFadeFrames, 9);
    EXPECT_EQ(l.alphaFadeStart, 128);

    // The layer's own text as the source, shifted.
    SetTextLayer(5, 651, 24, 0, 0, 255, 0, 0, 0, "abcdef");
    SetTextLayer(5, 651, 24, 0, 0, 255, 0, 0, 0, TextLayers[5].text + 2);
    EXPECT_STREQ(TextLayers[5].text, "cdef");
    SetTextLayer(5, 651, 24, 0, 0, 255, 0, 0, 0, nullptr);
    EXPECT_STREQ(TextLayers[5].text, "");
}

TEST_F(TextLayerTest, ResetRestoresDefaultsAndIndexesOutsideTheTableAreIgnored) {
    SetTextLayerEx(2, 900, 12, 6, 5, 5, 2.0, 2.0, 10, 1, 2, 3, "abc");
    TextLayers[2].cornerAlpha[3] = 0;
    StartTextLayerAlphaFade(2, 3, 0);
    ResetTextLayer(2);
    const TextLayer& l = TextLayers[2];
    EXPECT_EQ(l.active, 0);
    EXPECT_EQ(l.visible, 0);
    EXPECT_EQ(l.text[0], '\0');
    EXPECT_EQ(l.alpha, 255);
    EXPECT_EQ(l.alphaFadeTarget, 255);
    EXPECT_EQ(l.alphaFadeActive, 0);
    for (int16_t c : l.cornerAlpha) EXPECT_EQ(c, 255);
    EXPECT_EQ(l.scaleX, 1.0);
    EXPECT_EQ(l.scaleY, 1.0);
    EXPECT_EQ(l.mode, 0);

    SetTextLayer(15, 916, 12, 1, 2, 3, 4, 5, 6, "keep");
    std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(TextLayers),
                                reinterpret_cast<const uint8_t*>(TextLayers) + sizeof TextLayers);
    for (int bad : {16, 17, -1, 1000}) {
        SetTextLayer(bad, 1, 24, 0, 0, 0, 0, 0, 0, "x");
        SetTextLayerEx(bad, 1, 24, 1, 0, 0, 1, 1, 0, 0, 0, 0, "x");
        ResetTextLayer(bad);
        StartTextLayerAlphaFade(bad, 3, 0);
        RenderTextLayer(bad);
        UploadTextLayer(bad);
    }
    EXPECT_EQ(std::memcmp(before.data(), TextLayers, sizeof TextLayers), 0);
}

TEST_F(TextLayerTest, UpdateAllRasterisesOnlyActiveVisibleLayers) {
    SetTextLayer(0, 600, 24, 0, 0, 255, 255, 255, 255, "A");
    SetTextLayer(1, 601, 24, 0, 0, 255, 255, 255, 255, "A");
    TextLayers[1].visible = 0;
    for (TextLayer& l : TextLayers) l.rendered[0] = 1;  // left from an earlier frame
    TextUpdateAll();
    EXPECT_EQ(TextLayers[0].rendered[0], 1);
    EXPECT_FALSE(Ink(0, 0).empty());
    for (int i = 1; i < kTextLayerCount; ++i) EXPECT_EQ(TextLayers[i].rendered[0], 0) << i;
}

// The draw side uploads the image its frame rasterised, only the measured
// width x height, while the main thread draws the other side.
TEST_F(TextLayerTest, UploadCopiesTheDrawnSidesExtentOnly) {
    auto fill = [](int layer, uint16_t value) {
        int32_t pitch = 0;
        uint8_t* p = DeviceLockTexture(TextLayerTextures[layer], nullptr, &pitch);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(pitch, 2048);
        for (int i = 0; i < 1024 * 32; ++i) std::memcpy(p + 2 * i, &value, 2);
        DeviceUnlockTexture(TextLayerTextures[layer]);
    };
    auto texel = [](int layer, int col, int row) {
        int32_t pitch = 0;
        uint8_t* p = DeviceLockTexture(TextLayerTextures[layer], nullptr, &pitch);
        uint16_t t = 0;
        std::memcpy(&t, p + row * pitch + col * 2, 2);
        DeviceUnlockTexture(TextLayerTextures[layer]);
        return t;
    };
    fill(3, 0x5A5A);
    fill(4, 0x5A5A);
    SetTextLayer(3, 651, 24, 0, 0, 255, 255, 255, 255, "AB");  // 24 x 24
    SetTextLayer(4, 652, 24, 0, 0, 255, 255, 255, 255, "AB");
    TextUpdateAll();
    TextLayers[4].rendered[0] = 0;  // as if layer 4 was hidden in that frame
    WriteIndex = 1;
    DrawIndex = 0;
    SetTextLayer(3, 651, 24, 0, 0, 255, 255, 255, 255, "\x82\xA0\x82\xA0\x82\xA0");
    TextUpdateAll();  // the next frame, on the other side
    UploadTextLayers();

    const uint16_t* image = TextLayers[3].image[0];
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 40; ++col) {
            uint16_t want = row < 24 && col < 24 ? image[row * 1024 + col] : 0x5A5A;
            ASSERT_EQ(texel(3, col, row), want) << col << "," << row;
        }
    EXPECT_EQ(texel(3, 1, 1), 0);       // the fake pattern's level at (0, 0)
    EXPECT_EQ(texel(3, 2, 1), 0x1000);
    EXPECT_EQ(texel(4, 2, 1), 0x5A5A);  // not rasterised for that frame: not uploaded

    // A line wider than the image uploads 1024 columns.
    WriteIndex = 0;
    DrawIndex = 1;
    std::string wide;
    for (int i = 0; i < 50; ++i) wide += "\x82\xA0";
    SetTextLayer(3, 651, 24, 0, 0, 255, 255, 255, 255, wide.c_str());
    TextUpdateAll();
    EXPECT_EQ(TextLayers[3].textWidth[0], 1024);
    WriteIndex = 1;
    DrawIndex = 0;
    UploadTextLayers();
    EXPECT_EQ(texel(3, 1023, 10), TextLayers[3].image[0][10 * 1024 + 1023]);
    EXPECT_NE(texel(3, 1023, 10), 0);
}

TEST_F(TextLayerTest, MissingFaceIsReportedAndLayersDrawNothing) {
    ReleaseTextResources();
    GlyphSetSource(GlyphSource::FreeType);
    GlyphSetFaceFamily("QvNoSuchFamilyAtAll");
    HeadlessClearMessageBoxes();
    EXPECT_EQ(TextFontInit(), 0);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "TextFontInit");
    EXPECT_EQ(HeadlessMessageBoxes()[0].text,
              "\x83t\x83H\x83\x93\x83g(IPAGothic)\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
    for (TextureHandle t : TextLayerTextures) EXPECT_NE(t, 0);  // the textures are still made
    Draw("A");
    EXPECT_EQ(TextLayers[0].rendered[0], 0);
    EXPECT_TRUE(Ink(0, 0).empty());
}

// Device loss: everything the layers hold on the device and the fonts go;
// the records stay and draw again after the re-creation.
TEST_F(TextLayerTest, ReleaseAndRecreateKeepTheRecords) {
    SetTextLayer(7, 657, 24, 10, 20, 255, 255, 255, 255, "AB");
    ReleaseTextResources();
    for (TextureHandle t : TextLayerTextures) EXPECT_EQ(t, 0);
    EXPECT_EQ(TextFonts[0], 0);
    EXPECT_EQ(TextFonts[1], 0);
    UploadTextLayers();  // nothing to upload into: no harm
    ASSERT_EQ(TextFontInit(), 1);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    EXPECT_STREQ(TextLayers[7].text, "AB");
    RenderTextLayer(7);
    EXPECT_EQ(TextLayers[7].textWidth[0], 24);
    EXPECT_FALSE(Ink(7, 0).empty());
}

}  // namespace
