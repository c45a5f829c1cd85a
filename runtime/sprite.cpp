#include "runtime/sprite.h"

void SpriteInit() {}
void ClearSprite(int32_t) {}
void SetSprite(int32_t, uint32_t, int32_t, int32_t, double, double, int32_t) {}
void SetRectSprite(int32_t, double, double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void DrawAllSprites() {}
void ResetBuildSide(int32_t) {}
void ReleaseFrameBuffers() {}
Vertex* GetVertexWritePtr() { return nullptr; }
void SetVertexWritePtr(Vertex*) {}
void AddPrimitive(int32_t, int32_t, int32_t, const Vertex*, int32_t, int32_t, int32_t, int32_t) {}
