// Sprites and the batched renderer.
#pragma once

#include <cstdint>

#include "platform/device.h"

// A pre-transformed vertex: 28 bytes, as the device draws them.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;  // ARGB
    float u, v;
};
static_assert(sizeof(Vertex) == 28);

constexpr int kSpriteCount = 1042;
constexpr int kDrawSlotCount = 1059;  // sprites 0-1041, then text layers and fades up to 1058

// SpriteFlags.
enum : uint32_t {
    SpriteScale = 0x01,
    SpriteRotate = 0x02,
    SpriteMirrorX = 0x04,
    SpriteMirrorY = 0x08,
    SpriteTint = 0x10,
    SpriteRect = 0x20,
};

struct SpriteRecord {
    uint8_t active;
    uint8_t visible;
    uint32_t flags;
    double x, y;
    double scaleX, scaleY;
    double angle;
    int16_t cell;
    int16_t rectW, rectH;
    int16_t alpha, red, green, blue;
    int32_t blend;    // 0 alpha blending, 1 additive, 2 reverse subtract
    int32_t noBlend;  // 1: blending off
    uint8_t blinkPhase;
    int32_t alphaFadeActive;
    int32_t alphaFadeCount;
    int32_t alphaFadeFrames;
    uint32_t blinkStart, blinkElapsed;
    int16_t alphaFadeTarget;
    int16_t alphaFadeStart;
    // The motion block: kept by the scenario's movements, never read here.
    int32_t moveActive;
    int32_t moveSameCharacter;
    double moveTargetX, moveTargetY;
    double moveStartX, moveStartY;
    double moveStep;
    int32_t moveFrames;
    int32_t moveFrame;
    int32_t moveEasing;
    int32_t moveDirection;
    int32_t moveUpdater;
    int32_t swayLoop;
    int32_t swayNoSync;
    int32_t swayFinal;
    int32_t swayToCentre;
    int16_t swayExtent;
    int32_t swayAxis;
    int32_t swayRepeat;
    int32_t swayFrames;
    int32_t swayLegFrames;
    int32_t swayEasing;
    int32_t swayLegFrame;
    int32_t quakeLegFrameX, quakeLegFrameY;
    int32_t swayElapsed;
    int32_t swayPhase;
    int32_t quakeDirX, quakeDirY;
    int32_t swayLegs;
    double swayHomeX, swayHomeY;
    double swayLegStartX, swayLegStartY;
    double swayLowX, swayHighX;
    double swayLowY, swayHighY;
    double swayCentre;
    double quakeHomeX, quakeHomeY;
};

// A draw record: eight int32 fields.
struct Primitive {
    int32_t used;
    int32_t primitiveType;
    int32_t textureKind;  // 0 texture slot, 1 text layer, 2 the fade texture
    int32_t textureIndex;
    int32_t startVertex;
    int32_t primitiveCount;
    int32_t blend;
    int32_t noBlend;
};
static_assert(sizeof(Primitive) == 32);

// The frame areas: two of each, built on WriteIndex, drawn from DrawIndex.
constexpr int32_t kFrameAreaBytes = 1835008;
// The vertex data a frame may queue: one quad for every draw slot.
constexpr int32_t kVertexCapBytes = kDrawSlotCount * 4 * static_cast<int32_t>(sizeof(Vertex));  // 118,608
constexpr int32_t kDeviceVertexBufferBytes = 118608;

extern SpriteRecord Sprites[kSpriteCount];
extern Primitive* BatchTable[2][kDrawSlotCount];
extern VertexBufferHandle DeviceVertexBuffers[2];

void SpriteInit();
void ClearSprite(int32_t sprite);
// Copies the whole record when both are active; otherwise nothing.
void CopySprite(SpriteRecord& destination, const SpriteRecord& source);
void SetSprite(int32_t sprite, uint32_t flags, int32_t blend, int32_t noBlend, double x, double y, int32_t cell);
void SetRectSprite(int32_t sprite, double x, double y, int32_t width, int32_t height, int32_t alpha, int32_t red,
                   int32_t green, int32_t blue);
void DrawAllSprites();
void BuildSpriteQuad(SpriteRecord& sprite, int32_t n);
// The build side's vertex write position, and the draw records queued there.
Vertex* GetVertexWritePtr();
void SetVertexWritePtr(Vertex* p);
void AddPrimitive(int32_t textureKind, int32_t primitiveType, int32_t textureIndex, const Vertex* p,
                  int32_t primitiveCount, int32_t slot, int32_t blend, int32_t noBlend);
// Draws the drawn side's records through the device (the thread that draws).
void DrawBatchList();
// Empties the build side `side` of the frame buffers: no draw records, vertex
// and record write positions at the start (the hand-over does this).
void ResetBuildSide(int32_t side);
void ReleaseFrameBuffers();
// Start of a side's vertex area (for tests of what was queued).
const Vertex* FrameVertexArea(int32_t side);
