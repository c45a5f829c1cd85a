// Sprites and the batched renderer.
#pragma once

#include <cstdint>

void SpriteInit();
void ClearSprite(int32_t sprite);
void SetRectSprite(int32_t sprite, double x, double y, int32_t width, int32_t height, int32_t alpha, int32_t red,
                   int32_t green, int32_t blue);
void DrawAllSprites();
// Empties the build side `side` of the frame buffers: no draw records, vertex
// and record write positions at the start (the hand-over does this).
void ResetBuildSide(int32_t side);
void ReleaseFrameBuffers();
