// Sprites, the quads they become, the double frame buffers and the batched
// draw in draw-slot order.
#include "runtime/sprite.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"

// Turns sprite records into textured quads and draws them in slot order. BuildSpriteQuad works out
// four corners, writes them at the build side's vertex position and has AddPrimitive file a record
// under the sprite's number; DrawBatchList later uploads the draw side's vertices in one piece and
// walks its table from the lowest slot up. The two sides are picked by the low bits of WriteIndex
// and DrawIndex, so one frame can be built while another is drawn. ResetBuildSide has to empty a
// side before it is filled again.
SpriteRecord Sprites[kSpriteCount];
// Points into g_recordArea, one entry per draw slot and side; null means the slot draws nothing.
Primitive* BatchTable[2][kDrawSlotCount];
VertexBufferHandle DeviceVertexBuffers[2];

namespace {

constexpr int32_t kAreaVertices = kFrameAreaBytes / static_cast<int32_t>(sizeof(Vertex));
constexpr int32_t kAreaRecords = kFrameAreaBytes / static_cast<int32_t>(sizeof(Primitive));
// The limit that the write position and new records are tested against, in whole vertices; it is
// separate from the size of the area itself.
constexpr int32_t kCapVertices = kVertexCapBytes / static_cast<int32_t>(sizeof(Vertex));

// The areas are fixed storage: they always exist, so no writer can meet a
// missing area, and a frame never allocates.
Vertex g_vertexArea[2][kAreaVertices];
Primitive g_recordArea[2][kAreaRecords];
// The next free vertex of each side. Its distance from the start of the area is also the amount
// DrawBatchList uploads.
Vertex* g_vertexWrite[2] = {g_vertexArea[0], g_vertexArea[1]};
Primitive* g_recordWrite[2] = {g_recordArea[0], g_recordArea[1]};

int32_t BuildSide() { return WriteIndex.load() & 1; }

uint32_t LowByte(int32_t v) { return static_cast<uint32_t>(v) & 0xFF; }

// The states a text-layer draw changes, set and put back in one place: the
// glyphs' alpha comes from the texture, the colour from the vertex alone.
void DrawTextLayerPrimitive(const Primitive& r) {
    // The current values are read before anything is changed, so the draws that follow get back
    // exactly what was set, whatever it was.
    uint32_t mag = DeviceGetTextureStageState(0, StageState::MagFilter);
    uint32_t min = DeviceGetTextureStageState(0, StageState::MinFilter);
    uint32_t arg1 = DeviceGetTextureStageState(0, StageState::ColorArg1);
    DeviceSetTextureStageState(0, StageState::MagFilter, FilterPoint);
    DeviceSetTextureStageState(0, StageState::MinFilter, FilterPoint);
    DeviceSetTextureStageState(0, StageState::ColorArg1, ArgDiffuse);
    DeviceDrawPrimitive(r.primitiveType & 7, r.startVertex, r.primitiveCount);
    DeviceSetTextureStageState(0, StageState::MagFilter, mag);
    DeviceSetTextureStageState(0, StageState::MinFilter, min);
    DeviceSetTextureStageState(0, StageState::ColorArg1, arg1);
}


// The last corners built for each sprite and what they were built from.
constexpr int kQuadInputs = 14;
// The inputs are held as doubles without gaps between them, so two sets can be compared as plain
// bytes. The colour is left out because it may change each frame while the corners stay.
struct CachedQuad {
    bool valid;
    double inputs[kQuadInputs];
    Vertex corners[4];  // TL, TR, BR, BL; the colour is filled in each build
};
CachedQuad g_quads[kSpriteCount];

// Computes positions and texture coordinates for one quad. X and Y place the pivot on the screen;
// px and py are the pivot's place inside the cell, before scaling.
void BuildCorners(CachedQuad& q, double X, double Y, double sx, double sy, bool mirrorX, bool mirrorY, bool rotate,
                  double angle, double texW, double texH, double srcX, double srcY, double w, double h, double px,
                  double py) {
    // Offsets from the pivot in screen order TL, TR, BR, BL; mirroring
    // reflects them about the pivot.
    double left = -sx * px, right = (w - px) * sx, top = -sy * py, bottom = (h - py) * sy;
    // With w 10, px 3 and sx 2 the plain quad runs from -6 to 14 around the pivot; mirrored it
    // runs from -14 to 6. The width stays 20 and left stays the smaller value, so the corner order
    // does not change.
    if (mirrorX) {
        left = -(w - px) * sx;
        right = sx * px;
    }
    if (mirrorY) {
        top = -(h - py) * sy;
        bottom = sy * py;
    }
    double ox[4] = {left, right, right, left};
    double oy[4] = {top, top, bottom, bottom};
    if (rotate) {
        constexpr double kTwoPi = 2 * std::numbers::pi;
        double a = angle * std::numbers::pi / 180;
        // Folds one turn only: 450 degrees becomes 90. An angle further out is still drawn
        // correctly, since sine and cosine repeat.
        if (a >= kTwoPi)
            a -= kTwoPi;
        else if (a < 0)
            a += kTwoPi;
        for (int i = 0; i < 4; ++i) {
            // Each corner is turned in polar form around the pivot. Screen y grows downwards, so
            // it is negated going in and coming out, which makes positive angles turn
            // counter-clockwise: a corner at (1, 0) turned by 90 degrees lands at (0, -1), above
            // the pivot.
            double r = std::sqrt(ox[i] * ox[i] + oy[i] * oy[i]);
            double t = std::atan2(-oy[i], ox[i]) + a;
            ox[i] = r * std::cos(t);
            oy[i] = -r * std::sin(t);
        }
    }

    double uL = srcX / texW, uR = (srcX + w) / texW, vT = srcY / texH, vB = (srcY + h) / texH;
    // The corners keep their screen order when mirrored, so the picture itself is flipped here, by
    // exchanging the texture edges.
    if (mirrorX) std::swap(uL, uR);
    if (mirrorY) std::swap(vT, vB);
    const double us[4] = {uL, uR, uR, uL};
    const double vs[4] = {vT, vT, vB, vB};

    // Half a pixel comes off both axes, the usual offset in older Direct3D for laying texels
    // exactly on pixels: X 100 with a left offset of -6 is stored as 93.5.
    for (int i = 0; i < 4; ++i)
        q.corners[i] = Vertex{static_cast<float>(X + ox[i] - 0.5), static_cast<float>(Y + oy[i] - 0.5), 1.0f, 1.0f, 0u,
                              static_cast<float>(us[i]), static_cast<float>(vs[i])};
}

}  // namespace

// The corner cache needs no clearing, because an entry is used only when its inputs match. Only
// the side now being built is rewound.
void SpriteInit() {
    for (int32_t i = 0; i < kSpriteCount; ++i) ClearSprite(i);
    int32_t side = BuildSide();
    g_vertexWrite[side] = g_vertexArea[side];
    g_recordWrite[side] = g_recordArea[side];
}

void ClearSprite(int32_t sprite) {
    if (sprite < 0 || sprite >= kSpriteCount) return;
    SpriteRecord& s = Sprites[sprite];
    s = SpriteRecord{};
    // A zeroed scale would shrink the quad to a point as soon as SpriteScale is set.
    s.scaleX = s.scaleY = 1.0;
}

// Both records must already be active, so a copy cannot bring an unused sprite to life. The whole
// record is taken over, including a fade in progress.
void CopySprite(SpriteRecord& destination, const SpriteRecord& source) {
    if (!destination.active || !source.active) return;
    if (&destination == &source) return;
    destination = source;
}

// Sets up a sprite that shows a cell. Fields not written here, such as the rectangle size and the
// fade, keep their values; ClearSprite is what resets the whole record.
void SetSprite(int32_t sprite, uint32_t flags, int32_t blend, int32_t noBlend, double x, double y, int32_t cell) {
    if (sprite < 0 || sprite >= kSpriteCount) return;
    SpriteRecord& s = Sprites[sprite];
    s.active = 1;
    s.visible = 1;
    s.flags = flags;
    s.x = x;
    s.y = y;
    s.scaleX = s.scaleY = 1.0;
    s.angle = 0;
    s.cell = static_cast<int16_t>(cell);
    s.alpha = s.red = s.green = s.blue = 255;
    s.blend = blend;
    s.noBlend = noBlend;
}

// The size is kept in the sprite, in 16 bits, because BuildSpriteQuad reads no cell for a sprite
// with SpriteRect set.
void SetRectSprite(int32_t sprite, double x, double y, int32_t width, int32_t height, int32_t alpha, int32_t red,
                   int32_t green, int32_t blue) {
    if (sprite < 0 || sprite >= kSpriteCount) return;
    SpriteRecord& s = Sprites[sprite];
    s.active = 1;
    s.visible = 1;
    s.flags = 0x33;
    s.x = x;
    s.y = y;
    s.scaleX = s.scaleY = 1.0;
    s.angle = 0;
    s.cell = 0;
    s.rectW = static_cast<int16_t>(width);
    s.rectH = static_cast<int16_t>(height);
    s.alpha = static_cast<int16_t>(alpha);
    s.red = static_cast<int16_t>(red);
    s.green = static_cast<int16_t>(green);
    s.blue = static_cast<int16_t>(blue);
    s.blend = 0;
    s.noBlend = 0;
}

// The sprite's index is also its draw slot, so a higher-numbered sprite is drawn over a lower one.
void DrawAllSprites() {
    for (int32_t i = 0; i < kSpriteCount; ++i) BuildSpriteQuad(Sprites[i], i);
}

// Builds nothing for a sprite that is inactive or hidden, and its fade stands still meanwhile,
// since fades advance only here.
void BuildSpriteQuad(SpriteRecord& s, int32_t n) {
    if (s.active != 1 || s.visible != 1) return;
    const bool rect = (s.flags & SpriteRect) != 0;
    double texW, texH, srcX, srcY, w, h, px, py;
    int32_t slot = 0;
    if (rect) {
        // Using the rectangle's own size as the texture size makes the coordinates run from 0 to
        // 1, and the zero pivot puts its top left corner at the sprite's position.
        texW = w = s.rectW;
        texH = h = s.rectH;
        srcX = srcY = px = py = 0;
    } else {
        // A cell, slot or slot size out of range would draw from garbage.
        if (s.cell < 0 || s.cell >= kCellCount) return;
        const CellRecord& c = Cells[s.cell];
        slot = c.textureSlot;
        if (slot < 0 || slot >= kTextureSlotCount) return;
        texW = TextureSlots[slot].width;
        texH = TextureSlots[slot].height;
        srcX = c.x;
        srcY = c.y;
        w = c.width;
        h = c.height;
        px = c.pivotX;
        py = c.pivotY;
    }
    // Both are divisors in BuildCorners; a rectangle with no width or height ends here too.
    if (texW <= 0 || texH <= 0) return;

    // Positions drop their fraction towards zero, 10.9 to 10 and -10.9 to -10, so slow movement
    // goes in whole pixels and reuses the cached corners between steps.
    const double X = std::trunc(s.x), Y = std::trunc(s.y);
    const double sx = (s.flags & SpriteScale) ? s.scaleX : 1.0, sy = (s.flags & SpriteScale) ? s.scaleY : 1.0;
    const bool mirrorX = (s.flags & SpriteMirrorX) != 0, mirrorY = (s.flags & SpriteMirrorY) != 0;
    const bool rotate = (s.flags & SpriteRotate) != 0;

    // The corners and texture coordinates depend on these alone: a sprite
    // whose inputs are bit for bit those of its last build takes its last
    // corners again, without the turning's trigonometry.
    const double inputs[kQuadInputs] = {static_cast<double>(s.flags & (SpriteScale | SpriteRotate | SpriteMirrorX |
                                                                       SpriteMirrorY | SpriteRect)),
                                        X, Y, sx, sy, rotate ? s.angle : 0.0, texW, texH, srcX, srcY, w, h, px, py};
    CachedQuad uncached{};  // a draw slot past the sprites keeps no corners
    CachedQuad& q = n >= 0 && n < kSpriteCount ? g_quads[n] : uncached;
    // Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 differ, which costs one
    // needless rebuild and never gives wrong corners. Whatever BuildCorners comes to depend on
    // must also go into inputs, or stale corners would be drawn.
    if (!q.valid || std::memcmp(q.inputs, inputs, sizeof inputs) != 0) {
        BuildCorners(q, X, Y, sx, sy, mirrorX, mirrorY, rotate, s.angle, texW, texH, srcX, srcY, w, h, px, py);
        std::memcpy(q.inputs, inputs, sizeof inputs);
        q.valid = true;
    }

    uint32_t color = 0xFFFFFFFF;
    if (s.flags & SpriteTint) {
        if (s.alphaFadeActive == 1) {
            s.alphaFadeCount += 1;
            // The count goes up once per build. With a frame count of 0 the first build already
            // goes to the other branch, so the division below never meets a zero.
            if (s.alphaFadeCount < s.alphaFadeFrames) {
                // The progress is scaled to 255 first. From 0 to 200 over 10 frames, the fifth
                // build has step 5 * 255 / 10 = 127 and alpha 200 * 127 / 255 = 99; the tenth sets
                // the target exactly, so rounding leaves no error.
                int64_t step = static_cast<int64_t>(s.alphaFadeCount) * 255 / s.alphaFadeFrames;
                int64_t a = s.alphaFadeStart + (static_cast<int64_t>(s.alphaFadeTarget - s.alphaFadeStart) * step) / 255;
                s.alpha = static_cast<int16_t>(a);
            } else {
                s.alpha = s.alphaFadeTarget;
                s.alphaFadeActive = 0;
            }
        }
        // Packed as alpha, red, green, blue from the top byte down: 128, 255, 0, 0 gives
        // 0x80FF0000. LowByte wraps and does not clamp, so 256 would come out as 0.
        color = LowByte(s.alpha) << 24 | LowByte(s.red) << 16 | LowByte(s.green) << 8 | LowByte(s.blue);
    }

    Vertex* p = GetVertexWritePtr();
    for (int i = 0; i < 4; ++i) {
        p[i] = q.corners[i];
        p[i].diffuse = color;
    }
    if (rect)
        AddPrimitive(2, 6, 0, p, 2, n, s.blend, s.noBlend);
    else
        AddPrimitive(0, 6, slot, p, 2, n, s.blend, s.noBlend);
    // When fewer than four vertices remain below the cap, AddPrimitive files no record and this
    // call leaves the position where it was, so the vertices just written are never drawn.
    SetVertexWritePtr(p + 4);
}

Vertex* GetVertexWritePtr() { return g_vertexWrite[BuildSide()]; }

void SetVertexWritePtr(Vertex* p) {
    int32_t side = BuildSide();
    // Only within the cap: the write position never leaves room for a quad
    // outside the area, and never passes what the device buffer can take.
    if (p >= g_vertexArea[side] && p <= g_vertexArea[side] + kCapVertices) g_vertexWrite[side] = p;
}

void AddPrimitive(int32_t textureKind, int32_t primitiveType, int32_t textureIndex, const Vertex* p,
                  int32_t primitiveCount, int32_t slot, int32_t blend, int32_t noBlend) {
    int32_t side = BuildSide();
    // Vertices past the cap never reach the device: a record for them would
    // draw from whatever the device buffer held.
    if (p < g_vertexArea[side] || p >= g_vertexArea[side] + kCapVertices) return;
    int32_t start = static_cast<int32_t>(p - g_vertexArea[side]);
    // A run of n connected primitives uses n + 2 vertices, so a quad of 2 needs 4; it may end
    // exactly at the cap but not beyond it.
    if (primitiveCount < 0 || start + primitiveCount + 2 > kCapVertices) return;
    if (g_recordWrite[side] >= g_recordArea[side] + kAreaRecords) return;
    Primitive* r = g_recordWrite[side]++;
    r->used = 1;
    r->primitiveType = primitiveType;
    r->textureKind = textureKind;
    r->textureIndex = textureIndex;
    r->startVertex = start;
    r->primitiveCount = primitiveCount;
    r->blend = blend;
    r->noBlend = noBlend;
    // A second primitive for the same slot replaces the first, which stays in the area undrawn. A
    // slot outside the table uses up a record without being drawn.
    if (slot >= 0 && slot < kDrawSlotCount) BatchTable[side][slot] = r;
}

void DrawBatchList() {
    int32_t side = DrawIndex.load() & 1;
    size_t bytes = static_cast<size_t>(g_vertexWrite[side] - g_vertexArea[side]) * sizeof(Vertex);
    // Without vertices there is nothing to lock or draw, which is also the state
    // ReleaseFrameBuffers leaves behind.
    if (bytes == 0) return;
    uint8_t* dst = DeviceLockVertexBuffer(DeviceVertexBuffers[side], 0, static_cast<int32_t>(bytes));
    if (!dst) return;
    std::memcpy(dst, g_vertexArea[side], bytes);
    DeviceUnlockVertexBuffer(DeviceVertexBuffers[side]);
    DeviceSetStreamSource(DeviceVertexBuffers[side], static_cast<int32_t>(sizeof(Vertex)));
    for (int32_t slot = 0; slot < kDrawSlotCount; ++slot) {
        const Primitive* r = BatchTable[side][slot];
        if (!r || r->used != 1) continue;
        // Every branch sets all three states, because the previous record may have left any of
        // them different.
        switch (r->blend) {
            case 1:
                DeviceSetRenderState(RenderState::BlendOp, BlendOpAdd);
                DeviceSetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
                DeviceSetRenderState(RenderState::DestBlend, BlendOne);
                break;
            case 2:
                // Takes the source, weighted by its alpha, away from what is already on the
                // target, so bright sprites darken the picture.
                DeviceSetRenderState(RenderState::BlendOp, BlendOpRevSubtract);
                DeviceSetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
                DeviceSetRenderState(RenderState::DestBlend, BlendOne);
                break;
            default:  // 0, and anything else no caller passes
                DeviceSetRenderState(RenderState::BlendOp, BlendOpAdd);
                DeviceSetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
                DeviceSetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
                break;
        }
        // A nonzero noBlend switches blending off altogether, and the factors chosen above then
        // have no effect.
        DeviceSetRenderState(RenderState::AlphaBlendEnable, r->noBlend == 0 ? 1 : 0);
        TextureHandle texture = 0;
        if (r->textureKind == 0 && r->textureIndex >= 0 && r->textureIndex < kTextureSlotCount)
            texture = Textures[r->textureIndex];
        else if (r->textureKind == 1 && r->textureIndex >= 0 && r->textureIndex < kTextLayerCount)
            texture = TextLayerTextures[r->textureIndex];
        else if (r->textureKind == 2)
            texture = FadeTexture;
        // Handles are looked up at draw time, not when the quad was built, so a slot whose texture
        // is gone by now is skipped.
        if (!texture) continue;
        DeviceSetTexture(0, texture);
        if (r->textureKind == 1)
            DrawTextLayerPrimitive(*r);
        else
            DeviceDrawPrimitive(r->primitiveType & 7, r->startVertex, r->primitiveCount);
        DeviceSetTexture(0, 0);
    }
}

// Takes any counter value and uses its low bit. The table has to be emptied along with the areas:
// an old entry would point at a record that the new frame reuses for something else.
void ResetBuildSide(int32_t side) {
    side &= 1;
    for (Primitive*& r : BatchTable[side]) r = nullptr;
    g_vertexWrite[side] = g_vertexArea[side];
    g_recordWrite[side] = g_recordArea[side];
}

void ReleaseFrameBuffers() {
    // The areas are fixed storage; only the device's copies are freed.
    ResetBuildSide(0);
    // With both sides empty DrawBatchList returns before it touches a buffer, so the handles
    // released below are not used until new quads are built.
    ResetBuildSide(1);
    for (VertexBufferHandle& b : DeviceVertexBuffers) {
        if (b) DeviceReleaseVertexBuffer(b);
        // Zeroed so that a second call does not release the same buffer again.
        b = 0;
    }
}

// Gives the start of a side's area, not its write position; any index is reduced to its low bit.
const Vertex* FrameVertexArea(int32_t side) { return g_vertexArea[side & 1]; }
