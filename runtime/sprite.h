// Sprites and the batched renderer.
#pragma once

#include <cstdint>

// A pre-transformed vertex: 28 bytes, as the device draws them.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;  // ARGB
    float u, v;
};
static_assert(sizeof(Vertex) == 28);

void SpriteInit();
void ClearSprite(int32_t sprite);
void SetSprite(int32_t sprite, uint32_t flags, int32_t blend, int32_t noBlend, double x, double y, int32_t cell);
void SetRectSprite(int32_t sprite, double x, double y, int32_t width, int32_t height, int32_t alpha, int32_t red,
                   int32_t green, int32_t blue);
void DrawAllSprites();
// The build side's vertex write position, and the draw records queued there.
Vertex* GetVertexWritePtr();
void SetVertexWritePtr(Vertex* p);
void AddPrimitive(int32_t textureKind, int32_t primitiveType, int32_t textureIndex, const Vertex* p,
                  int32_t primitiveCount, int32_t slot, int32_t blend, int32_t noBlend);
// Empties the build side `side` of the frame buffers: no draw records, vertex
// and record write positions at the start (the hand-over does this).
void ResetBuildSide(int32_t side);
void ReleaseFrameBuffers();
