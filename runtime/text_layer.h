// Text layers and the glyph rasteriser.
#pragma once

#include <cstdint>

int TextFontInit();
void ResetAllTextLayers();
void ResetTextLayer(int32_t layer);
void SetTextLayer(int32_t layer, int32_t drawSlot, int32_t fontSize, int32_t x, int32_t y, int32_t alpha,
                  int32_t red, int32_t green, int32_t blue, const char* text);
void TextUpdateAll();
// Releases the text-layer textures, fonts and glyph buffer.
void ReleaseTextResources();
