// A 5 x 7 pixel font for the labels and captions drawn into generated art:
// capital letters, digits and a little punctuation (lower case draws as
// capitals, anything else as a blank).
#pragma once

#include <cstdint>

constexpr int32_t kPixelGlyphWidth = 5;
constexpr int32_t kPixelGlyphHeight = 7;
constexpr int32_t kPixelGlyphAdvance = 6;  // one blank column between glyphs

// Row r (0 at the top) of the glyph of c: bit 4 is the leftmost column.
uint8_t PixelGlyphRow(char c, int32_t r);
// Width in pixels of text drawn at the given scale (no trailing blank column).
int32_t PixelTextWidth(const char* text, int32_t scale);
