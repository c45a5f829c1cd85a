// Text layers and the glyph rasteriser.
#pragma once

#include <cstdint>

#include "platform/device.h"

constexpr int kTextLayerCount = 16;
extern TextureHandle TextLayerTextures[kTextLayerCount];

int TextFontInit();
void ResetAllTextLayers();
void ResetTextLayer(int32_t layer);
void SetTextLayer(int32_t layer, int32_t drawSlot, int32_t fontSize, int32_t x, int32_t y, int32_t alpha,
                  int32_t red, int32_t green, int32_t blue, const char* text);
void TextUpdateAll();
// Releases the text-layer textures, fonts and glyph buffer.
void ReleaseTextResources();
// Draw thread, inside the frame's scene: the drawn side's images into the
// layers' textures.
void UploadTextLayers();
// An alpha fade of a layer (the alpha fades route 1042 + layer here):
// from its alpha to target over frames.
void StartTextLayerAlphaFade(int32_t layer, int32_t frames, int32_t target);
