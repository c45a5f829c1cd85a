// Japanese text drawn into generated art through the glyph layer (the game's
// own Gothic face), so that labels look like the game's text.  When no face
// is installed nothing is drawn and the widths are 0.  Several threads may
// draw at once; their glyph work takes turns.
#pragma once

#include <cstdint>

#include "tools/kit/canvas.h"

// Width in pixels of a UTF-8 text at the pixel size.
int32_t KitTextWidth(int32_t pixelSize, const char* utf8);
// Draws the text with the top of its line at y; each pixel blends towards the
// colour by the glyph's coverage and raises the mask to level by it.
// Returns the width drawn.
int32_t CanvasJText(KitCanvas& c, int32_t x, int32_t y, int32_t pixelSize, const char* utf8, KitRgb colour,
                    uint8_t level = 255);
// Centred in the rectangle, with a one-pixel outline when outline is given.
void CanvasJTextCentred(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t pixelSize,
                        const char* utf8, KitRgb colour, const KitRgb* outline = nullptr, uint8_t level = 255);
