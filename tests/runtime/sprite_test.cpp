// Sprites: the quad maths, the alpha fade, the draw records and the batched
// draw, and the pixels they give on the headless device.
#include "runtime/sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "tests/support/video_setup.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of a whole record table, to show a call changed nothing.
template <class T, size_t N>
Bytes BytesOf(const T (&table)[N]) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(table);
    return Bytes(p, p + sizeof(table));
}

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override { VideoSetUp(); }
    void TearDown() override {
        for (TextureHandle& t : TextLayerTextures) t = 0;
        VideoTearDown();
    }
    // The quad the build side holds for draw slot `slot`.
    static const Vertex* QuadAt(int slot) {
        const Primitive* r = BatchTable[WriteIndex.load()][slot];
        return r ? FrameVertexArea(WriteIndex.load()) + r->startVertex : nullptr;
    }
};

TEST_F(SpriteTest, RotationTurnsCounterClockwiseAboutThePivot) {
    CreateTextureSlot(1, 1024, 1024);
    SetCellPivot(5, 1, 0, 0, 100, 50, 50, 25);
    SetSprite(7, 0x13, 0, 0, 400, 300, 5);
    Sprites[7].angle = 90;
    DrawAllSprites();
    const Vertex* q = QuadAt(7);
    ASSERT_NE(q, nullptr);
    const float want[4][2] = {{374.5f, 349.5f}, {374.5f, 249.5f}, {424.5f, 249.5f}, {424.5f, 349.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i].x, want[i][0], 1e-3) << i;
        EXPECT_NEAR(q[i].y, want[i][1], 1e-3) << i;
        EXPECT_EQ(q[i].z, 1.0f);
        EXPECT_EQ(q[i].rhw, 1.0f);
    }
    // An angle past a full turn is brought back once: 450 is 90 again.
    ClearSprite(7);
    SetSprite(7, 0x13, 0, 0, 400, 300, 5);
    Sprites[7].angle = 450;
    ResetBuildSide(WriteIndex);
    DrawAllSprites();
    EXPECT_NEAR(QuadAt(7)[0].x, 374.5f, 1e-3);
}

TEST_F(SpriteTest, QuadCornersTextureCoordinatesAndMirroring) {
    CreateTextureSlot(2, 1024, 512);
    SetCellPivot(3, 2, 256, 128, 100, 40, 10, 0);
    struct Case {
        uint32_t flags;
        float left, right, top, bottom;
        float uL, uR, vT, vB;
    } cases[] = {
        {0x00, 189.5f, 289.5f, 99.5f, 139.5f, 0.25f, 356 / 1024.f, 0.25f, 168 / 512.f},
        {0x08, 189.5f, 289.5f, 59.5f, 99.5f, 0.25f, 356 / 1024.f, 168 / 512.f, 0.25f},   // upside down above the pivot
        {0x04, 109.5f, 209.5f, 99.5f, 139.5f, 356 / 1024.f, 0.25f, 0.25f, 168 / 512.f},  // reflected about x = 200
        {0x01, 179.5f, 379.5f, 99.5f, 179.5f, 0.25f, 356 / 1024.f, 0.25f, 168 / 512.f},  // scale 2
    };
    for (const Case& c : cases) {
        ResetBuildSide(WriteIndex);
        SetSprite(9, c.flags, 0, 0, 200.9, 100.7, 3);  // positions truncate toward zero
        Sprites[9].scaleX = Sprites[9].scaleY = 2.0;
        DrawAllSprites();
        const Vertex* q = QuadAt(9);
        ASSERT_NE(q, nullptr) << c.flags;
        EXPECT_FLOAT_EQ(q[0].x, c.left) << c.flags;
        EXPECT_FLOAT_EQ(q[1].x, c.right) << c.flags;
        EXPECT_FLOAT_EQ(q[2].x, c.right) << c.flags;
        EXPECT_FLOAT_EQ(q[0].y, c.top) << c.flags;
        EXPECT_FLOAT_EQ(q[2].y, c.bottom) << c.flags;
        EXPECT_FLOAT_EQ(q[3].y, c.bottom) << c.flags;
        EXPECT_FLOAT_EQ(q[0].u, c.uL) << c.flags;
        EXPECT_FLOAT_EQ(q[1].u, c.uR) << c.flags;
        EXPECT_FLOAT_EQ(q[0].v, c.vT) << c.flags;
        EXPECT_FLOAT_EQ(q[3].v, c.vB) << c.flags;
        EXPECT_EQ(q[0].diffuse, 0xFFFFFFFFu) << c.flags;  // untinted: opaque white
    }
}

// A sprite built again gives the quad a first build of it gives, whatever
// changed in between: its own fields, its cell, or its slot's size.
TEST_F(SpriteTest, ABuildAfterAnyChangeGivesTheQuadOfAFreshBuild) {
    CreateTextureSlot(1, 1024, 1024);
    CreateTextureSlot(2, 512, 256);
    SetCellPivot(5, 1, 64, 32, 100, 50, 50, 25);
    const struct {
        const char* what;
        void (*change)(SpriteRecord&);
    } changes[] = {
        {"nothing", [](SpriteRecord&) {}},
        {"x", [](SpriteRecord& s) { s.x += 1; }},
        {"y within the same pixel", [](SpriteRecord& s) { s.y += 0.25; }},
        {"y", [](SpriteRecord& s) { s.y -= 3; }},
        {"scale", [](SpriteRecord& s) { s.scaleY = 0.5; }},
        {"scale flag", [](SpriteRecord& s) { s.flags &= ~SpriteScale; }},
        {"angle", [](SpriteRecord& s) { s.angle = 33; }},
        {"rotate flag", [](SpriteRecord& s) { s.flags &= ~SpriteRotate; }},
        {"mirror", [](SpriteRecord& s) { s.flags |= SpriteMirrorX; }},
        {"cell", [](SpriteRecord& s) { s.cell = 6; }},
        {"cell rectangle", [](SpriteRecord&) { SetCellPivot(5, 1, 64, 40, 100, 50, 50, 25); }},
        {"cell pivot", [](SpriteRecord&) { SetCellPivot(5, 1, 64, 32, 100, 50, 10, 25); }},
        {"cell's slot", [](SpriteRecord&) { SetCellPivot(5, 2, 64, 32, 100, 50, 50, 25); }},
        {"slot size", [](SpriteRecord&) { TextureSlots[1].width = 2048; }},
        {"rectangle", [](SpriteRecord& s) { s.flags |= SpriteRect; }},
        {"rectangle size", [](SpriteRecord& s) { s.flags |= SpriteRect, s.rectW = 7; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        SetCellPivot(5, 1, 64, 32, 100, 50, 50, 25);
        SetCellPivot(6, 1, 0, 0, 30, 20, 0, 0);
        TextureSlots[1].width = 1024;
        SetSprite(7, 0x13, 0, 0, 400.5, 300.5, 5);
        Sprites[7].scaleX = Sprites[7].scaleY = 1.5;
        Sprites[7].angle = 10;
        Sprites[7].rectW = Sprites[7].rectH = 20;
        ResetBuildSide(WriteIndex);
        DrawAllSprites();  // sprite 7 built once
        c.change(Sprites[7]);
        Sprites[8] = Sprites[7];  // the changed record, never built before
        ResetBuildSide(WriteIndex);
        DrawAllSprites();
        ASSERT_NE(QuadAt(7), nullptr);
        ASSERT_NE(QuadAt(8), nullptr);
        EXPECT_EQ(std::memcmp(QuadAt(7), QuadAt(8), 4 * sizeof(Vertex)), 0);
        ClearSprite(8);
    }
}

TEST_F(SpriteTest, TintUsesTheLowByteOfEachField) {
    SetRectSprite(4, 10, 10, 20, 20, 300, 0x1FF, -1, 16);
    DrawAllSprites();
    const Vertex* q = QuadAt(4);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[0].diffuse, 0x2CFFFF10u);  // alpha 300 -> 44
    // A rectangle spans the whole white texture.
    EXPECT_EQ(q[0].u, 0.0f);
    EXPECT_EQ(q[2].u, 1.0f);
    EXPECT_EQ(q[2].v, 1.0f);
    const Primitive* r = BatchTable[WriteIndex][4];
    EXPECT_EQ(r->textureKind, 2);
    EXPECT_EQ(r->textureIndex, 0);
    EXPECT_EQ(r->primitiveType, 6);
    EXPECT_EQ(r->primitiveCount, 2);
}

TEST_F(SpriteTest, AlphaFadeStepsByWholeNumbers) {
    SetRectSprite(20, 0, 0, 4, 4, 0, 255, 255, 255);
    StartAlphaFadeIn(4, 20);
    int seen[4];
    for (int& a : seen) {
        ResetBuildSide(WriteIndex);
        DrawAllSprites();
        a = Sprites[20].alpha;
    }
    EXPECT_EQ(seen[0], 63);
    EXPECT_EQ(seen[1], 127);
    EXPECT_EQ(seen[2], 191);
    EXPECT_EQ(seen[3], 255);
    EXPECT_EQ(Sprites[20].alphaFadeActive, 0);

    // Zero frames: the target at the first build.  SetSprite leaves a running
    // fade running, so its 255 is replaced at the next build.
    StartAlphaFadeOut(0, 20);
    DrawAllSprites();
    EXPECT_EQ(Sprites[20].alpha, 0);
    CreateTextureSlot(0, 64, 64);
    SetCell(0, 0, 0, 0, 8, 8);
    SetSprite(21, 0x13, 0, 0, 0, 0, 0);
    Sprites[21].alpha = 200;
    StartAlphaFadeOut(2, 21);
    SetSprite(21, 0x13, 0, 0, 0, 0, 0);
    ResetBuildSide(WriteIndex);
    DrawAllSprites();
    EXPECT_EQ(Sprites[21].alpha, 101);  // 200 + (0 - 200) x 127 / 255, toward zero
}

TEST_F(SpriteTest, HiddenOrUntintedSpriteDoesNotAdvanceItsFade) {
    SetRectSprite(30, 0, 0, 4, 4, 0, 255, 255, 255);
    StartAlphaFadeIn(4, 30);
    Sprites[30].visible = 0;
    DrawAllSprites();
    EXPECT_EQ(Sprites[30].alphaFadeCount, 0);
    EXPECT_EQ(BatchTable[WriteIndex][30], nullptr);
    Sprites[30].visible = 1;
    Sprites[30].flags = 0x20;  // rectangle without tint
    DrawAllSprites();
    EXPECT_EQ(Sprites[30].alphaFadeCount, 0);
    // Fades only start on active sprites, and only for indices up to 1057.
    StartAlphaFadeIn(4, 31);
    EXPECT_EQ(Sprites[31].alphaFadeActive, 0);
    // Past the text layers (1042-1057) and below 0: no record changes.
    const Bytes sprites = BytesOf(Sprites), layers = BytesOf(TextLayers);
    StartAlphaFadeIn(4, 1060);
    StartAlphaFadeIn(4, -1);
    StartAlphaFadeOut(4, 1058);
    EXPECT_TRUE(BytesOf(Sprites) == sprites);
    EXPECT_TRUE(BytesOf(TextLayers) == layers);
}

TEST_F(SpriteTest, LaterRecordForASlotWins) {
    CreateTextureSlot(0, 256, 256);
    SetCell(1, 0, 0, 0, 16, 16);
    // A text layer queued at slot 650 first, then sprite 650: only the sprite remains.
    Vertex* p = GetVertexWritePtr();
    std::memset(p, 0, 4 * sizeof(Vertex));
    AddPrimitive(1, 6, 3, p, 2, 650, 0, 0);
    SetVertexWritePtr(p + 4);
    SetSprite(650, 0x13, 0, 0, 10, 10, 1);
    DrawAllSprites();
    const Primitive* r = BatchTable[WriteIndex][650];
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->textureKind, 0);
    EXPECT_EQ(r->startVertex, 4);
    // Slot 1059 enters nothing.
    Primitive* before[kDrawSlotCount];
    std::memcpy(before, BatchTable[WriteIndex], sizeof before);
    p = GetVertexWritePtr();
    AddPrimitive(2, 6, 0, p, 2, 1059, 0, 0);
    AddPrimitive(2, 6, 0, p, 2, -1, 0, 0);
    EXPECT_EQ(std::memcmp(before, BatchTable[WriteIndex], sizeof before), 0);
}

TEST_F(SpriteTest, SpritesThatWouldDrawFromGarbageAreSkipped) {
    CreateTextureSlot(1, 64, 64);
    SetCell(1, 1, 0, 0, 8, 8);
    SetCell(2, 40, 0, 0, 8, 8);  // slot out of range
    SetCell(3, 9, 0, 0, 8, 8);   // slot never created: size 0
    SetSprite(1, 0x13, 0, 0, 5, 5, 1);
    SetSprite(2, 0x13, 0, 0, 5, 5, 2);
    SetSprite(3, 0x13, 0, 0, 5, 5, 3);
    SetSprite(4, 0x13, 0, 0, 5, 5, 2000);  // cell out of range
    SetRectSprite(5, 0, 0, 0, 10, 255, 0, 0, 0);
    DrawAllSprites();
    EXPECT_NE(BatchTable[WriteIndex][1], nullptr);
    for (int s = 2; s <= 5; ++s) EXPECT_EQ(BatchTable[WriteIndex][s], nullptr) << s;
    EXPECT_EQ(GetVertexWritePtr(), FrameVertexArea(WriteIndex) + 4);
}

TEST_F(SpriteTest, VertexCapHoldsAQuadForEverySlot) {
    for (int s = 0; s < kSpriteCount; ++s) SetRectSprite(s, 0, 0, 2, 2, 255, 1, 2, 3);
    DrawAllSprites();
    for (int i = 0; i < 17; ++i) {
        Vertex* p = GetVertexWritePtr();
        std::memset(p, 0, 4 * sizeof(Vertex));
        AddPrimitive(2, 6, 0, p, 2, kSpriteCount + i, 0, 0);
        SetVertexWritePtr(p + 4);
    }
    for (int s = 0; s < kDrawSlotCount; ++s) ASSERT_NE(BatchTable[WriteIndex][s], nullptr) << s;
    const Vertex* end = FrameVertexArea(WriteIndex) + kDrawSlotCount * 4;
    EXPECT_EQ(GetVertexWritePtr(), end);
    // One more quad: its vertices may be written, but it is not queued and
    // the position stays.
    const Primitive* last = BatchTable[WriteIndex][1058];
    Vertex* p = GetVertexWritePtr();
    AddPrimitive(2, 6, 0, p, 2, 1058, 0, 0);
    SetVertexWritePtr(p + 4);
    EXPECT_EQ(BatchTable[WriteIndex][1058], last);
    EXPECT_EQ(GetVertexWritePtr(), end);
    // The whole frame fits the device buffer.
    EXPECT_EQ(VideoRenderBuilt(), 0);
}

TEST_F(SpriteTest, ClearAndCopySprite) {
    SetSprite(8, 0x13, 1, 1, 5, 6, 7);
    Sprites[8].moveTargetX = 12;
    ClearSprite(8);
    EXPECT_EQ(Sprites[8].active, 0);
    EXPECT_EQ(Sprites[8].moveTargetX, 0);
    EXPECT_EQ(Sprites[8].scaleX, 1.0);
    EXPECT_EQ(Sprites[8].scaleY, 1.0);
    SetSprite(9, 0x13, 2, 0, 5, 6, 7);
    CopySprite(Sprites[8], Sprites[9]);  // destination not active: nothing
    EXPECT_EQ(Sprites[8].active, 0);
    SetSprite(8, 0x13, 0, 0, 0, 0, 0);
    CopySprite(Sprites[8], Sprites[9]);
    EXPECT_EQ(Sprites[8].blend, 2);
    EXPECT_EQ(Sprites[8].x, 5);
    // Out of range: ignored, no record changes.
    const Bytes sprites = BytesOf(Sprites), layers = BytesOf(TextLayers);
    SetSprite(1042, 0x13, 0, 0, 0, 0, 0);
    ClearSprite(-1);
    ClearSprite(kSpriteCount);
    EXPECT_TRUE(BytesOf(Sprites) == sprites);
    EXPECT_TRUE(BytesOf(TextLayers) == layers);
}

// The state log of one drawn frame: blend triples per record, blending on
// and off, the text layer's states set and put back, a record without a
// texture skipped.
TEST_F(SpriteTest, DrawBatchListSetsStatesPerRecord) {
    CreateTextureSlot(0, 64, 64);
    SetCell(0, 0, 0, 0, 8, 8);
    TextLayerTextures[2] = DeviceCreateTexture(1024, 32, TextureFormat::A4R4G4B4);
    Vertex* p = GetVertexWritePtr();
    std::memset(p, 0, 4 * sizeof(Vertex));
    AddPrimitive(1, 6, 2, p, 2, 700, 0, 0);  // text layer 2
    SetVertexWritePtr(p + 4);
    SetSprite(1, 0x13, 1, 0, 10, 10, 0);
    SetSprite(2, 0x13, 2, 1, 10, 10, 0);
    SetSprite(3, 0x13, 7, 0, 10, 10, 0);  // blend out of range: as 0
    SetSprite(4, 0x13, 0, 0, 10, 10, 0);
    Sprites[4].cell = 0;
    SetCell(1, 12, 0, 0, 8, 8);  // slot 12 without a texture, but with a size
    TextureSlots[12].width = TextureSlots[12].height = 64;
    SetSprite(5, 0x13, 0, 0, 10, 10, 1);
    DrawAllSprites();
    SwapFrame();
    DeviceLogEnable(1);
    DrawBatchList();
    DeviceLogEnable(0);
    std::vector<std::string> want = {
        "lock vb 0 672",  // six quads; sprite 5 has one but no texture
        "blendop add", "srcblend srcalpha", "destblend one", "blend on", "texture " + std::to_string(Textures[0]),
        "draw 6 4 2", "texture none",
        "blendop revsubtract", "srcblend srcalpha", "destblend one", "blend off", "texture " + std::to_string(Textures[0]),
        "draw 6 8 2", "texture none",
        "blendop add", "srcblend srcalpha", "destblend invsrcalpha", "blend on",
        "texture " + std::to_string(Textures[0]), "draw 6 12 2", "texture none",
        "blendop add", "srcblend srcalpha", "destblend invsrcalpha", "blend on",
        "texture " + std::to_string(Textures[0]), "draw 6 16 2", "texture none",
        "blendop add", "srcblend srcalpha", "destblend invsrcalpha", "blend on",  // sprite 5: no texture, no draw
        "blendop add", "srcblend srcalpha", "destblend invsrcalpha", "blend on",
        "texture " + std::to_string(TextLayerTextures[2]),
        "magfilter point", "minfilter point", "colorarg1 diffuse", "draw 6 0 2",
        "magfilter point", "minfilter point", "colorarg1 texture", "texture none",
    };
    EXPECT_EQ(DeviceLog(), want);
    DeviceReleaseTexture(TextLayerTextures[2]);
}

TEST_F(SpriteTest, EmptyFrameDoesNotLockTheBuffer) {
    SwapFrame();
    DeviceLogEnable(1);
    DrawBatchList();
    DeviceLogEnable(0);
    EXPECT_TRUE(DeviceLog().empty());
}

// --- pixels ---------------------------------------------------------------------------------------

// A background of (200, 100, 50) and one sprite of (80, 160, 240) at alpha
// 128 in each blend mode.
TEST_F(SpriteTest, BlendModesOverAKnownBackground) {
    FillSlot(0, 64, 64, [](int, int) { return 0xFFC86432u; });
    FillSlot(1, 64, 64, [](int, int) { return 0x8050A0F0u; });
    SetCell(0, 0, 0, 0, 64, 64);
    SetCell(1, 1, 0, 0, 16, 16);
    struct Case {
        int blend, noBlend;
        uint32_t want;
    } cases[] = {
        {0, 0, 0x8C8291u},  // 40 + 100, 80 + 50, 120 + 25
        {1, 0, 0xF0B4AAu},  // 200 + 40, 100 + 80, 50 + 120
        {2, 0, 0xA01400u},  // 200 - 40, 100 - 80, 50 - 120 -> 0
        {0, 1, 0x50A0F0u},  // blending off: the texel
    };
    for (const Case& c : cases) {
        ResetBuildSide(WriteIndex);
        SetSprite(0, 0x13, 0, 0, 0, 0, 0);
        SetSprite(1, 0x13, c.blend, c.noBlend, 10, 10, 1);
        DrawAllSprites();
        VideoRenderBuilt();
        EXPECT_EQ(BackPixel(12, 12), c.want) << c.blend << " " << c.noBlend;
        EXPECT_EQ(BackPixel(30, 30), 0xC86432u);
    }
    // Saturation: additive white on white stays 255.
    FillSlot(1, 64, 64, [](int, int) { return 0xFFFFFFFFu; });
    ResetBuildSide(WriteIndex);
    SetSprite(0, 0x13, 0, 0, 0, 0, 0);
    SetSprite(1, 0x13, 1, 0, 10, 10, 1);
    DrawAllSprites();
    VideoRenderBuilt();
    EXPECT_EQ(BackPixel(12, 12), 0xFFFFFFu);
}

uint32_t Texel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 60) << 8 | 7u; }

TEST_F(SpriteTest, IntegerPositionsMapTexelsOneToOne) {
    FillSlot(2, 256, 256, Texel);
    SetCellPivot(4, 2, 0, 0, 6, 4, 3, 2);
    SetSprite(40, 0x13, 0, 0, 100.99, 50.2, 4);
    DrawAllSprites();
    VideoRenderBuilt();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(BackPixel(97 + x, 48 + y), Texel(x, y) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(BackPixel(96, 48), 0u);
    EXPECT_EQ(BackPixel(103, 48), 0u);
}

TEST_F(SpriteTest, QuarterTurnAndMirrorMovePixelsAsExpected) {
    FillSlot(2, 256, 256, Texel);
    SetCell(4, 2, 0, 0, 6, 4);
    SetSprite(40, 0x13, 0, 0, 100, 100, 4);
    Sprites[40].angle = 90;
    SetSprite(41, 0x04, 0, 0, 300, 100, 4);  // mirrored: reflected about x = 300
    SetSprite(42, 0x08, 0, 0, 400, 100, 4);  // upside down above y = 100
    DrawAllSprites();
    VideoRenderBuilt();
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 6; ++tx) {
            uint32_t want = Texel(tx, ty) & 0xFFFFFF;
            ASSERT_EQ(BackPixel(100 + ty, 99 - tx), want) << "turned " << tx << "," << ty;
            ASSERT_EQ(BackPixel(299 - tx, 100 + ty), want) << "mirrored " << tx << "," << ty;
            ASSERT_EQ(BackPixel(400 + tx, 99 - ty), want) << "flipped " << tx << "," << ty;
        }
}

}  // namespace
