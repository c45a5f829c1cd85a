// The software device on its own: coverage, texel mapping, sampling, the
// stage and blend arithmetic, lazy composition and the scripted loss.
#include "platform/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/headless_env.h"

namespace {

// Copied byte for byte into the vertex buffer, so the order and the size of 28 bytes (four floats,
// a colour, two floats) must match the vertex format and the stride given in SetUp.
struct V {
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
};

// Product of two channel values where 255 stands for 1: 200 x 128 gives (25600 + 127) / 255 = 100.
uint32_t Mul(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }  // close to the device's rounding

// Gives each test a fresh windowed 800 x 600 device without a real display. A frame is Begin, any
// number of Quad or Fan calls, then End; Px and Back read the result from the back buffer.
class DeviceTest : public ::testing::Test {
protected:
    VertexBufferHandle vb = 0;
    // Vertices placed since Begin. Each fan goes behind the earlier ones, so it doesn't overwrite
    // vertices that a frame not yet composed may still need.
    int used = 0;

    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        HeadlessReset();
        DeviceResetForTests();
        ASSERT_EQ(DeviceCreateObject(), 1);
        DevicePresentParams p{};
        p.backBufferWidth = 800;
        p.backBufferHeight = 600;
        p.backBufferFormat = FormatX8R8G8B8;
        p.windowed = 1;
        ASSERT_EQ(DeviceCreate(DeviceType::Hal, 0, &p), DeviceResult::Ok);
        // Room for 4096 vertices a frame; the test of the buffer's limits counts on this number.
        vb = DeviceCreateVertexBuffer(28 * 4096, kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
        ASSERT_NE(vb, 0);
        DeviceSetStreamSource(vb, 28);
        EngineStates();
    }
    void TearDown() override {
        DeviceReleaseVertexBuffer(vb);
        DeviceResetForTests();
    }

    // The states most tests start from: texture times diffuse for colour and alpha, laid over the
    // picture by the source alpha. A test changes single states afterwards and needn't put them
    // back, since SetUp runs again for the next one.
    static void EngineStates() {
        DeviceSetRenderState(RenderState::AlphaBlendEnable, 1);
        DeviceSetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        DeviceSetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        DeviceSetRenderState(RenderState::BlendOp, BlendOpAdd);
        DeviceSetTextureStageState(0, StageState::ColorOp, TopModulate);
        DeviceSetTextureStageState(0, StageState::ColorArg1, ArgTexture);
        DeviceSetTextureStageState(0, StageState::ColorArg2, ArgDiffuse);
        DeviceSetTextureStageState(0, StageState::AlphaOp, TopModulate);
        DeviceSetTextureStageState(0, StageState::AlphaArg1, ArgTexture);
        DeviceSetTextureStageState(0, StageState::AlphaArg2, ArgDiffuse);
    }

    // A quad TL, TR, BR, BL as one fan; colours per corner.
    void Quad(float x0, float y0, float x1, float y1, const uint32_t c[4], float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        V q[4] = {{x0, y0, 1, 1, c[0], u0, v0}, {x1, y0, 1, 1, c[1], u1, v0}, {x1, y1, 1, 1, c[2], u1, v1},
                  {x0, y1, 1, 1, c[3], u0, v1}};
        Fan(q, 4);
    }
    void Quad(float x0, float y0, float x1, float y1, uint32_t c, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        const uint32_t cs[4] = {c, c, c, c};
        Quad(x0, y0, x1, y1, cs, u0, v0, u1, v1);
    }
    // A fan of n vertices makes n - 2 triangles, so a quad's four corners give two that share the
    // diagonal from top left to bottom right. A failed ASSERT leaves only this function: the test
    // runs on, with the failure recorded.
    void Fan(const V* q, int n) {
        uint8_t* p = DeviceLockVertexBuffer(vb, used * 28, n * 28);
        ASSERT_NE(p, nullptr);
        std::memcpy(p, q, static_cast<size_t>(n) * 28);
        DeviceUnlockVertexBuffer(vb);
        ASSERT_EQ(DeviceDrawPrimitive(kPrimitiveTriangleFan, used, n - 2), DeviceResult::Ok);
        used += n;
    }
    void Begin(uint32_t clear = 0xFF000000) {
        used = 0;
        DeviceClear(clear);
        DeviceBeginScene();
    }
    void End() {
        DeviceEndScene();
        ASSERT_EQ(DevicePresent(), DeviceResult::Ok);
    }
    // Reads one pixel as 0x00RRGGBB. The pitch counts bytes, hence the 4 per pixel. The expected
    // values have a zero top byte, so the clear colour 0xFF000000 compares equal to 0.
    static uint32_t Px(int x, int y) {
        int32_t pitch;
        const uint8_t* p = DeviceLockSurface(DeviceGetBackBuffer(), nullptr, &pitch);
        uint32_t v;
        std::memcpy(&v, p + y * pitch + x * 4, 4);
        DeviceUnlockSurface(DeviceGetBackBuffer());
        return v;
    }
    // Fills the texture from a function of the texel's position, in ARGB order. The function is a
    // plain pointer, so a lambda passed here can't capture anything. The caller gets the handle.
    static TextureHandle MakeTexture(int w, int h, uint32_t (*fn)(int, int)) {
        TextureHandle t = DeviceCreateTexture(w, h, TextureFormat::A8R8G8B8);
        int32_t pitch;
        uint8_t* p = DeviceLockTexture(t, nullptr, &pitch);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v = fn(x, y);
                std::memcpy(p + y * pitch + x * 4, &v, 4);
            }
        DeviceUnlockTexture(t);
        return t;
    }
    // Copies the frame in one block, which holds only while a row is exactly 800 x 4 bytes with no
    // padding.
    static std::vector<uint32_t> Back() {
        int32_t pitch;
        const uint8_t* p = DeviceLockSurface(DeviceGetBackBuffer(), nullptr, &pitch);
        std::vector<uint32_t> v(800 * 600);
        std::memcpy(v.data(), p, v.size() * 4);
        DeviceUnlockSurface(DeviceGetBackBuffer());
        return v;
    }
};

// Gives neighbouring texels different colours, so a sample that is one off shows: (2, 3) gives red
// 26, green 21, blue 1. In larger textures the products run past eight bits, but the alpha stays
// 255 because its bits are already set.
uint32_t Unique(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 13) << 16 | static_cast<uint32_t>(y * 7) << 8 | static_cast<uint32_t>(x ^ y); }
uint32_t White(int, int) { return 0xFFFFFFFF; }

TEST_F(DeviceTest, NewTextureIsTransparentBlack) {
    TextureHandle t = DeviceCreateTexture(8, 4, TextureFormat::A8R8G8B8);
    int32_t pitch = 0;
    const uint8_t* p = DeviceLockTexture(t, nullptr, &pitch);
    ASSERT_NE(p, nullptr);
    // 8 texels of 4 bytes each.
    EXPECT_EQ(pitch, 32);
    for (int i = 0; i < 8 * 4 * 4; ++i) ASSERT_EQ(p[i], 0) << i;
    DeviceUnlockTexture(t);
    // One texel wider than the texture: such a lock is refused as a whole, not cut to fit.
    TextureRect bad{0, 0, 9, 4};
    EXPECT_EQ(DeviceLockTexture(t, &bad, &pitch), nullptr);
    DeviceReleaseTexture(t);
}

// Edges through pixel centres: the left and top edges belong to the quad,
// the right and bottom ones do not, and the shared diagonal of the two
// triangles is drawn once.
TEST_F(DeviceTest, TopLeftFillRuleCoversEachPixelOnce) {
    TextureHandle t = MakeTexture(4, 4, White);
    DeviceSetTexture(0, t);
    // White at alpha 0x80 adds 128 to black. A pixel covered twice would come out near 255 and one
    // left out would stay 0, so the shared edge and the diagonal are both checked.
    DeviceSetRenderState(RenderState::DestBlend, BlendOne);  // additive: a second cover would show
    Begin();
    // Pixel centres lie on whole coordinates, so the edges run exactly through them: this quad
    // owns columns 10 to 19, and column 20 belongs to its neighbour.
    Quad(10, 10, 20, 20, 0x80FFFFFF);
    Quad(20, 10, 30, 20, 0x80FFFFFF);  // shares the edge x = 20
    End();
    uint32_t once = Mul(255, 128) * 0x010101;
    for (int y = 8; y < 22; ++y)
        for (int x = 8; x < 32; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 10 && y < 20;
            ASSERT_EQ(Px(x, y), inside ? once : 0u) << x << "," << y;
        }
}

TEST_F(DeviceTest, HalfPixelShiftMapsTexelsOneToOne) {
    TextureHandle t = MakeTexture(16, 8, Unique);
    DeviceSetTexture(0, t);
    Begin();
    // Half a pixel up and left of the target: the 16 columns 100 to 115 then have their centres in
    // the middle of a texel. Column 100 samples at 0.5 / 16, well inside texel 0.
    Quad(99.5f, 49.5f, 115.5f, 57.5f, 0xFFFFFFFF);
    End();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Px(100 + x, 50 + y), Unique(x, y) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(Px(99, 50), 0u);
    EXPECT_EQ(Px(116, 50), 0u);
    EXPECT_EQ(Px(100, 58), 0u);
}

TEST_F(DeviceTest, WrapAddressingRepeatsTheTexture) {
    TextureHandle t = MakeTexture(4, 4, Unique);
    DeviceSetTexture(0, t);
    Begin();
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF, 1, -1, 2, 0);    // u 1..2, v -1..0
    // Pixel 9 lies 5.5 pixels into a quad 8 wide, so u is 1.375; the fraction 0.375 falls in texel
    // 1, the same as 9 % 4.
    Quad(3.5f, -0.5f, 11.5f, 3.5f, 0xFFFFFFFF, 0, 0, 2, 1);     // twice across
    End();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(Px(x, y), Unique(x % 4, y) & 0xFFFFFF) << x << "," << y;
}

TEST_F(DeviceTest, ScaledQuadSamplesByPoint) {
    TextureHandle t = MakeTexture(4, 4, Unique);
    DeviceSetTexture(0, t);
    Begin();
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);  // every texel twice in each direction
    End();
    // Pixel 3 samples at 3.5 / 8 of the width, 1.75 texels in, and must show texel 1 unmixed. A
    // filter that blends neighbours would give a colour that isn't in the texture.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(Px(x, y), Unique(x / 2, y / 2) & 0xFFFFFF) << x << "," << y;
}

TEST_F(DeviceTest, ModulateTintsTexelsByTheDiffuse) {
    TextureHandle t = MakeTexture(4, 4, [](int, int) { return 0xFFC86432u; });  // 200, 100, 50
    DeviceSetTexture(0, t);
    // Without blending the modulated colour goes to the back buffer as it is, so the alpha has no
    // part in the result.
    DeviceSetRenderState(RenderState::AlphaBlendEnable, 0);
    Begin();
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF80FF00u);  // r x 128/255, g x 1, b x 0
    End();
    // Red is 200 x 128 / 255, which gives 100; green stays 100 because its factor is 255; blue is
    // multiplied by 0.
    EXPECT_EQ(Px(1, 1), (Mul(200, 128) << 16) | (100u << 8));
}

// Text layers: colour argument 1 is the diffuse too, so the colour is the
// diffuse modulated by itself, and the glyph gives the alpha only.
TEST_F(DeviceTest, TextLayerStatesTakeColourFromTheDiffuseAlone) {
    TextureHandle t = DeviceCreateTexture(4, 4, TextureFormat::A4R4G4B4);
    int32_t pitch;
    uint8_t* p = DeviceLockTexture(t, nullptr, &pitch);
    for (int i = 0; i < 16; ++i) {
        // The first eight texels are rows 0 and 1, the others rows 2 and 3. Their colour digits
        // differ (123 and FFF) so that any texture colour leaking into the result would show.
        uint16_t texel = i < 8 ? 0xF123 : 0x8FFF;  // opaque glyph, then half alpha (8 x 17 = 136)
        std::memcpy(p + i * 2, &texel, 2);
    }
    DeviceUnlockTexture(t);
    DeviceSetTexture(0, t);
    DeviceSetTextureStageState(0, StageState::ColorArg1, ArgDiffuse);
    Begin();
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF80C040u);
    End();
    // The diffuse times itself: 128 gives 64, 192 gives 145 and 64 gives 16. The lower rows are
    // then scaled once more by the glyph's alpha of 136 over the black background.
    uint32_t r = Mul(128, 128), g = Mul(192, 192), b = Mul(64, 64);
    EXPECT_EQ(Px(0, 0), r << 16 | g << 8 | b);
    EXPECT_EQ(Px(0, 3), Mul(r, 136) << 16 | Mul(g, 136) << 8 | Mul(b, 136));
}

TEST_F(DeviceTest, CornerAlphaGradientInterpolatesAcrossTheQuad) {
    TextureHandle t = MakeTexture(4, 4, White);
    DeviceSetTexture(0, t);
    const uint32_t corners[4] = {0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF};  // opaque left, clear right
    Begin();
    Quad(-0.5f, -0.5f, 99.5f, 9.5f, corners);
    End();
    for (int x = 0; x < 100; x += 11) {
        // White over black shows the alpha directly. At x = 0 the pixel's centre is half a pixel
        // inside the left edge, so about 253.7 is expected, not 255; the tolerance leaves one step
        // for rounding.
        double alpha = 255.0 * (1 - (x + 0.5) / 100);
        int got = static_cast<int>(Px(x, 5) & 0xFF);
        EXPECT_NEAR(got, alpha, 1.01) << x;
        // Near the middle of the quad, rows 2 and 7 lie on opposite sides of the diagonal, so this
        // also checks that both triangles interpolate alike.
        EXPECT_EQ(Px(x, 2), Px(x, 7)) << "rows agree at " << x;
    }
}

TEST_F(DeviceTest, UnchangedFrameComposesAndPresentsNothing) {
    TextureHandle t = MakeTexture(16, 16, Unique);
    DeviceSetTexture(0, t);
    auto frame = [&] {
        Begin();
        Quad(-0.5f, -0.5f, 799.5f, 599.5f, 0xFFFFFFFF);
        Quad(99.5f, 99.5f, 115.5f, 115.5f, 0x80FFFFFF);
        End();
    };
    // The first frame has to be composed. It is drawn before the counters are cleared, so that the
    // five repeats are measured alone.
    frame();
    DeviceResetStats();
    uint64_t presented = PlatformPresentCount();
    for (int i = 0; i < 5; ++i) frame();
    DeviceStats s = DeviceGetStats();
    EXPECT_EQ(s.framesComposed, 0u);
    EXPECT_EQ(s.pixelsComposed, 0u);
    EXPECT_EQ(s.fragments, 0u);
    EXPECT_EQ(s.framesSkipped, 5u);
    EXPECT_EQ(s.framesPresented, 0u);
    EXPECT_EQ(PlatformPresentCount(), presented);
}

TEST_F(DeviceTest, SmallChangeRecomposesOnlyItsRegion) {
    TextureHandle bg = MakeTexture(16, 16, Unique);
    TextureHandle dot = MakeTexture(8, 8, White);
    auto frame = [&](uint32_t dotColor) {
        Begin();
        DeviceSetTexture(0, bg);
        Quad(-0.5f, -0.5f, 799.5f, 599.5f, 0xFFFFFFFF);
        DeviceSetTexture(0, dot);
        Quad(399.5f, 299.5f, 407.5f, 307.5f, dotColor);
        End();
    };
    frame(0x40FFFFFF);
    std::vector<uint32_t> before = Back();
    DeviceResetStats();
    frame(0xC0FFFFFF);  // the blinking indicator
    DeviceStats s = DeviceGetStats();
    EXPECT_EQ(s.framesComposed, 1u);
    EXPECT_EQ(s.framesPresented, 1u);
    EXPECT_GT(s.pixelsComposed, 0u);
    // The dot is 8 x 8 pixels; the bound allows a margin of two on each side.
    EXPECT_LE(s.pixelsComposed, 12u * 12u);
    std::vector<uint32_t> after = Back();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            bool inDot = x >= 400 && x < 408 && y >= 300 && y < 308;
            if (!inDot) {
                ASSERT_EQ(after[y * 800 + x], before[y * 800 + x]) << x << "," << y;
            }
        }
    // Without this the test would also pass if the second frame were never composed.
    EXPECT_NE(after[300 * 800 + 400], before[300 * 800 + 400]);
}

TEST_F(DeviceTest, WrittenTextureIsComposedAgain) {
    TextureHandle t = MakeTexture(4, 4, White);
    DeviceSetTexture(0, t);
    auto frame = [&] {
        Begin();
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
        End();
    };
    frame();
    EXPECT_EQ(Px(2, 2), 0xFFFFFFu);
    int32_t pitch;
    uint8_t* p = DeviceLockTexture(t, nullptr, &pitch);
    uint32_t red = 0xFFFF0000;
    // Texel (2, 2): two rows down and 2 x 4 bytes across. The draws of the next frame are the same
    // as before, so only the written texture can tell the device that the picture changed.
    std::memcpy(p + 2 * pitch + 8, &red, 4);
    DeviceUnlockTexture(t);
    frame();
    EXPECT_EQ(Px(2, 2), 0xFF0000u);
}

// Incremental composition must give the picture full composition gives:
// A small change is presented as its rectangle: a 24 x 24 quad moved by a few
// pixels hands on a few thousand pixels, not the frame, and the presented
// frame stays equal to the back buffer.  Invalidating presents it whole.
TEST_F(DeviceTest, PresentPassesOnlyTheChangedRegion) {
    TextureHandle bg = MakeTexture(64, 64, Unique);
    auto frame = [&](float x) {
        Begin();
        DeviceSetTexture(0, bg);
        Quad(-0.5f, -0.5f, 799.5f, 599.5f, 0xFFFFFFFF);
        Quad(x - 0.5f, 99.5f, x + 23.5f, 123.5f, 0xFF00FF00);
        End();
    };
    frame(100);
    EXPECT_TRUE(HeadlessLastPresentRects().empty());  // the first frame is whole
    // 104 and 110 overlap the quad's previous place, while 300 is far from it. In the last case
    // the bounds of both places taken as a single rectangle would exceed the limit, so they have
    // to be handed on separately.
    for (float x : {104.0f, 110.0f, 300.0f}) {
        uint64_t count = PlatformPresentCount();
        frame(x);
        ASSERT_EQ(PlatformPresentCount(), count + 1);
        std::vector<PresentRect> rects = HeadlessLastPresentRects();
        ASSERT_FALSE(rects.empty());
        int64_t area = 0;
        for (const PresentRect& r : rects) area += int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
        EXPECT_LE(area, 2 * 28 * 28) << x;  // the bounds of the old and the new quad, a pixel and two around
        std::vector<uint32_t> back = Back();
        EXPECT_TRUE(std::equal(back.begin(), back.end(), PlatformLastPresented())) << x;
    }
    // The next frame draws the same as the last one and would otherwise be skipped; an empty list
    // stands for the whole frame.
    DeviceInvalidate();
    frame(300);
    EXPECT_TRUE(HeadlessLastPresentRects().empty());
}

// random frames that change a little each time, drawn both ways.
// A place that changes frame after frame starts from the picture kept under
// its first change; whatever changes under that, or beside it, is composed
// again as it would be whole.  Every frame equals its full composition.
TEST_F(DeviceTest, ChangesOverAKeptPictureMatchFullComposition) {
    TextureHandle bg = MakeTexture(64, 64, Unique), dot = MakeTexture(8, 8, White);
    // One row is one frame. Nearly every row changes a single thing against the row before, so the
    // text in `what`, printed on a failure, points at the change that went wrong.
    struct Step {
        const char* what;
        uint32_t top, middle, clear;
        float topX;
        bool touchBackground;
    } steps[] = {
        {"first", 0x40FFFFFF, 0x80FF0000, 0xFF000000, 400, false},
        {"the top blinks", 0x80FFFFFF, 0x80FF0000, 0xFF000000, 400, false},
        {"and again", 0xC0FFFFFF, 0x80FF0000, 0xFF000000, 400, false},
        {"nothing", 0xC0FFFFFF, 0x80FF0000, 0xFF000000, 400, false},
        {"the top again", 0x20FFFFFF, 0x80FF0000, 0xFF000000, 400, false},
        {"the one under it", 0x20FFFFFF, 0x800000FF, 0xFF000000, 400, false},
        {"the top after that", 0x60FFFFFF, 0x800000FF, 0xFF000000, 400, false},
        {"the background's texels", 0x90FFFFFF, 0x800000FF, 0xFF000000, 400, true},
        {"the top after that too", 0x30FFFFFF, 0x800000FF, 0xFF000000, 400, false},
        {"the top moves", 0x30FFFFFF, 0x800000FF, 0xFF000000, 403, false},
        {"and blinks there", 0x70FFFFFF, 0x800000FF, 0xFF000000, 403, false},
        {"the clear colour", 0x71FFFFFF, 0x800000FF, 0xFF203040, 403, false},
        {"the top over it", 0x72FFFFFF, 0x800000FF, 0xFF203040, 403, false},
    };
    auto touchBackground = [&] {  // done twice puts the texels back
        int32_t pitch;
        uint8_t* p = DeviceLockTexture(bg, nullptr, &pitch);
        // One byte in column 50 of each row. The texture's 64 columns are stretched over 800
        // pixels, so this shows at about pixels 625 to 636, well away from the dots: a change
        // beside the kept picture, not under it.
        for (int y = 0; y < 64; ++y) p[y * pitch + 4 * 50] ^= 0x55;
        DeviceUnlockTexture(bg);
    };
    auto frame = [&](const Step& st) {
        if (st.touchBackground) touchBackground();
        Begin(st.clear);
        DeviceSetTexture(0, bg);
        Quad(-0.5f, -0.5f, 799.5f, 599.5f, 0xFFFFFFFF);
        DeviceSetTexture(0, dot);
        Quad(399.5f, 299.5f, 407.5f, 307.5f, st.middle);  // right under the top one
        Quad(st.topX - 0.5f, 299.5f, st.topX + 7.5f, 307.5f, st.top);
        Quad(600.5f, 100.5f, 610.5f, 110.5f, 0xFF00FF00);  // elsewhere, never changing
        End();
        return Back();
    };
    std::vector<std::vector<uint32_t>> incremental, full;
    for (const Step& st : steps) incremental.push_back(frame(st));
    // The first pass flipped the texels once. Without flipping them back the second pass would
    // start from another background and its frames could not match.
    touchBackground();  // the background's texels as they started
    DeviceSetIncrementalComposition(0);
    for (const Step& st : steps) full.push_back(frame(st));
    // The switch belongs to the device, not to the test, so it is turned on again.
    DeviceSetIncrementalComposition(1);
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_TRUE(incremental[i] == full[i]) << steps[i].what;
}

TEST_F(DeviceTest, IncrementalCompositionMatchesFullComposition) {
    TextureHandle tex[2] = {MakeTexture(64, 64, Unique), MakeTexture(32, 32, White)};
    // Draws the same 25 frames each time it is called: the fixed seed gives both runs the same
    // quads and the same changes, so only the way of composing differs.
    auto run = [&](bool incremental) {
        DeviceSetIncrementalComposition(incremental ? 1 : 0);
        // Makes the run's first frame whole, so that nothing is carried over from the run before.
        DeviceInvalidate();
        std::mt19937 rng(7);
        struct Q {
            float x, y, w, h, angle;
            uint32_t c;
            int tex, blend;
        };
        std::vector<Q> quads;
        // A braced list is evaluated from left to right, so the random numbers are used in a fixed
        // order. The alpha lies between 0x30 and 0xEF: no quad is invisible or fully opaque by its
        // diffuse alpha at the start.
        for (int i = 0; i < 12; ++i)
            quads.push_back({float(rng() % 700), float(rng() % 500), float(8 + rng() % 90), float(8 + rng() % 90),
                             float(rng() % 360), uint32_t(0x30FFFFFFu + (rng() % 0xC0) * 0x1000000u), int(rng() % 2),
                             int(rng() % 4)});
        std::vector<std::vector<uint32_t>> frames;
        for (int f = 0; f < 25; ++f) {
            Q& q = quads[rng() % quads.size()];
            switch (rng() % 4) {
                case 0: q.x += float(int(rng() % 21) - 10) + 0.25f; break;
                // Flips the same alpha bits each time, so a quad hit twice returns to its earlier
                // colour.
                case 1: q.c ^= 0x5F000000u; break;
                case 2: q.angle += 7.5f; break;
                default: break;  // nothing changes in this frame
            }
            if (f == 12) {  // a texture's content changes under an unchanged quad
                int32_t pitch;
                uint8_t* p = DeviceLockTexture(tex[0], nullptr, &pitch);
                p[5 * pitch + 20] ^= 0xFF;
                DeviceUnlockTexture(tex[0]);
            }
            Begin(0xFF102030);
            for (const Q& k : quads) {
                DeviceSetTexture(0, tex[k.tex]);
                // The four kinds: 0 blends by alpha, 1 adds, 2 subtracts the quad from what is
                // under it, and 3 writes without blending.
                DeviceSetRenderState(RenderState::AlphaBlendEnable, k.blend != 3);
                DeviceSetRenderState(RenderState::DestBlend, k.blend == 0 ? BlendInvSrcAlpha : BlendOne);
                DeviceSetRenderState(RenderState::BlendOp, k.blend == 2 ? BlendOpRevSubtract : BlendOpAdd);
                double a = k.angle * 3.14159265358979 / 180, cs = std::cos(a), sn = std::sin(a);
                const double ox[4] = {0, k.w, k.w, 0}, oy[4] = {0, 0, k.h, k.h};
                V v[4];
                const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
                // Turns the quad about its own x, y corner, so its edges cross pixels at odd
                // angles and its bounds differ from its width and height.
                for (int i = 0; i < 4; ++i)
                    v[i] = {float(k.x + ox[i] * cs + oy[i] * sn), float(k.y + oy[i] * cs - ox[i] * sn), 1, 1, k.c, us[i],
                            vs[i]};
                Fan(v, 4);
            }
            End();
            frames.push_back(Back());
            // What was presented, changed rectangles only, is the whole frame.
            const uint32_t* shown = PlatformLastPresented();
            // EXPECT and not ASSERT, because a fatal check returns without a value and this lambda
            // returns its frames.
            EXPECT_TRUE(shown && std::equal(frames.back().begin(), frames.back().end(), shown)) << "frame " << f;
        }
        return frames;
    };
    std::vector<std::vector<uint32_t>> full = run(false);
    // Put the texture back as it started before the second run.
    int32_t pitch;
    uint8_t* p = DeviceLockTexture(tex[0], nullptr, &pitch);
    // The run flipped this byte once at frame 12; the same XOR undoes it.
    p[5 * pitch + 20] ^= 0xFF;
    DeviceUnlockTexture(tex[0]);
    DeviceResetStats();
    std::vector<std::vector<uint32_t>> incremental = run(true);
    ASSERT_EQ(full.size(), incremental.size());
    for (size_t f = 0; f < full.size(); ++f) ASSERT_TRUE(full[f] == incremental[f]) << "frame " << f;
    // Equal pictures alone would not show that any work was saved. Composing all 25 frames whole
    // takes 12 million pixels, and the incremental run must stay under half of that.
    EXPECT_LT(DeviceGetStats().pixelsComposed, 25u * 800u * 600u / 2);
    DeviceSetIncrementalComposition(1);
}

// Full screen flips with the display: a present in the refresh of the one
// before waits for the next refresh; one in a later refresh goes at once.
// Framed presents never wait.
TEST_F(DeviceTest, FullScreenPresentFlipsAtMostOnceARefresh) {
    InstallFakeClock(0);
    HeadlessSetDisplayModes({{1024, 768, 60}}, 0);  // no rate reported: 60 Hz
    DevicePresentParams p{};
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = FormatX8R8G8B8;
    p.windowed = 0;
    ASSERT_EQ(DeviceReset(&p), DeviceResult::Ok);
    // Time moves only by FakeAdvance or by a wait inside a present, so the clock shows exactly how
    // long each present waited.
    FakeAdvance(5);
    ASSERT_EQ(DevicePresent(), DeviceResult::Ok);  // first: refresh 0, no wait
    EXPECT_EQ(FakeNow(), 5u);
    ASSERT_EQ(DevicePresent(), DeviceResult::Ok);  // same refresh: waits for refresh 1 (17 ms)
    EXPECT_EQ(FakeNow(), 17u);
    FakeAdvance(40);                               // 57 ms: refresh 3, later than 1
    ASSERT_EQ(DevicePresent(), DeviceResult::Ok);
    EXPECT_EQ(FakeNow(), 57u);
    ASSERT_EQ(DevicePresent(), DeviceResult::Ok);  // refresh 4 begins at 66.7 ms
    EXPECT_EQ(FakeNow(), 67u);
    // The rate changes while the device is in use, and the next presents must follow it: a refresh
    // now lasts 20 ms, not 16.7.
    HeadlessSetDisplayModes({{1024, 768, 60}}, 50);
    ASSERT_EQ(DevicePresent(), DeviceResult::Ok);  // 50 Hz: refresh 3 at 67 ms, no wait
    ASSERT_EQ(DevicePresent(), DeviceResult::Ok);  // refresh 4 begins at 80 ms
    EXPECT_EQ(FakeNow(), 80u);
    p.windowed = 1;
    ASSERT_EQ(DeviceReset(&p), DeviceResult::Ok);
    // Three presents in the same refresh: full screen would wait for two later ones, but the clock
    // must stay at 80.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(DevicePresent(), DeviceResult::Ok);
    EXPECT_EQ(FakeNow(), 80u);
    RemoveFakeClock();
}

TEST_F(DeviceTest, DrawsBeyondTheVertexBufferAreRefused) {
    // Two triangles of a fan need four vertices. From 4094 they would end at 4098, past the 4096
    // in the buffer; from 4092 they end exactly at it.
    EXPECT_EQ(DeviceDrawPrimitive(kPrimitiveTriangleFan, 4094, 2), DeviceResult::InvalidCall);
    EXPECT_EQ(DeviceDrawPrimitive(kPrimitiveTriangleFan, -1, 2), DeviceResult::InvalidCall);
    EXPECT_EQ(DeviceDrawPrimitive(kPrimitiveTriangleFan, 4092, 2), DeviceResult::Ok);
}

TEST_F(DeviceTest, TextureReleasedBeforeCompositionDrawsNothing) {
    TextureHandle t = MakeTexture(4, 4, White);
    DeviceSetTexture(0, t);
    Begin();
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    // Released between the draw and End, where the frame is composed. The recorded quad then has
    // no texture to sample: it must be left out, and the pixel keeps the clear colour.
    DeviceReleaseTexture(t);
    End();
    EXPECT_EQ(Px(1, 1), 0u);
}

TEST_F(DeviceTest, SimulatedLossRunsThroughLostAndNotReset) {
    // The 2 is how many cooperative-level queries still answer lost; the third says the device can
    // be reset. The early reset in between fails and does not use up a query, as two lost answers
    // are seen around it.
    DeviceSimulateLoss(2);
    EXPECT_EQ(DevicePresent(), DeviceResult::DeviceLost);
    EXPECT_EQ(DeviceTestCooperativeLevel(), DeviceResult::DeviceLost);
    DevicePresentParams p{};
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = FormatX8R8G8B8;
    p.windowed = 1;
    EXPECT_EQ(DeviceReset(&p), DeviceResult::DeviceLost);  // too early
    EXPECT_EQ(DeviceTestCooperativeLevel(), DeviceResult::DeviceLost);
    EXPECT_EQ(DeviceTestCooperativeLevel(), DeviceResult::DeviceNotReset);
    EXPECT_EQ(DeviceReset(&p), DeviceResult::Ok);
    EXPECT_EQ(DeviceTestCooperativeLevel(), DeviceResult::Ok);
    EXPECT_EQ(DevicePresent(), DeviceResult::Ok);
    // A reset puts the states back to the device's defaults.
    EXPECT_EQ(DeviceGetRenderState(RenderState::AlphaBlendEnable), 0u);
}

TEST_F(DeviceTest, FailedResetLeavesADeviceThatNeedsOne) {
    // Scripts one failing result, so the first reset is refused and the second goes through. In
    // between the device must ask for a reset and not report that it is ready.
    DeviceScript(DeviceCall::Reset, {DeviceResult::InvalidCall});
    DevicePresentParams p{};
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = FormatX8R8G8B8;
    p.windowed = 0;
    EXPECT_EQ(DeviceReset(&p), DeviceResult::InvalidCall);
    EXPECT_EQ(DeviceTestCooperativeLevel(), DeviceResult::DeviceNotReset);
    EXPECT_EQ(DeviceReset(&p), DeviceResult::Ok);
    EXPECT_EQ(DeviceTestCooperativeLevel(), DeviceResult::Ok);
}

}  // namespace
