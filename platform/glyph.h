// Our glyph layer: grey glyph bitmaps of a Japanese Gothic face for the text
// layers.  Per character a black box of coverage levels 0 to 16 (rows padded
// to 4 bytes), the glyph origin and an integer advance; per font the ascent
// and a text extent.  Characters are Shift-JIS codes: lead * 256 + trail, or
// a single byte.
#pragma once

#include <cstdint>

// Code page 932's lead bytes: each starts a two-byte character.
constexpr bool SjisIsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// 0 is "no font".
using GlyphFont = int32_t;

struct GlyphMetrics {
    int32_t blackBoxX;  // width of the black box in pixels
    int32_t blackBoxY;  // height of the black box in pixels
    int32_t originX;    // left edge of the black box right of the pen
    int32_t originY;    // top edge of the black box above the baseline
    int32_t cellIncX;   // how far the pen moves
};

// Returned by GlyphOutline for a font or code it cannot serve.
constexpr uint32_t kGlyphError = 0xFFFFFFFFu;

// Where glyphs come from.  FreeType is the default; Fake is a fixed,
// computed source for tests (its shapes are below), so that no test pins the
// face's exact pixels.  Changing the source drops every font and cached glyph.
enum class GlyphSource : uint8_t { FreeType, Fake };
void GlyphSetSource(GlyphSource source);
GlyphSource GlyphGetSource();

// The family fontconfig is asked for ("IPAGothic" unless changed).  A face of
// another family does not count as found.
void GlyphSetFaceFamily(const char* family);

// Opens the face at a pixel size equal to the font size.  Returns 0 when no
// face of the family is installed.
GlyphFont GlyphCreateFont(int32_t pixelSize);
void GlyphReleaseFont(GlyphFont font);
// Releases every font, the cached glyphs and the face.
void GlyphReleaseAll();

// Pixels from the top of a line to the baseline.
int32_t GlyphFontAscent(GlyphFont font);
// The width (sum of the advances) and height (the font size) of the first
// `length` bytes of a Shift-JIS text, stepped as the text layers step it.
// Returns 1, or 0 for an unknown font.
int GlyphTextExtent(GlyphFont font, const char* text, int32_t length, int32_t* width, int32_t* height);
// Fills *metrics (always) and returns the size of the glyph's bitmap in bytes
// (black box height * width rounded up to 4).  When `buffer` is not null and
// `bufferSize` holds that size, also copies the bitmap into it.  A blank glyph
// has size 0 and no bitmap.  kGlyphError for an unknown font.
uint32_t GlyphOutline(GlyphFont font, uint32_t code, GlyphMetrics* metrics, uint8_t* buffer, uint32_t bufferSize);

// The fake source.  Ascent = pixelSize * 3 / 4.  A code of 0x100 or more is
// full width (advance pixelSize), a smaller one half width (advance
// pixelSize / 2).  The space 0x20 and the ideographic space 0x8140 are blank.
// Any other glyph has originX 1, originY ascent - 1, a black box of advance - 2
// by pixelSize - 2 whose level at column x, row y is (x + y) % 17.
// GlyphFakeDefine replaces the glyph of one code at one pixel size with a given
// shape (`levels`: blackBoxY rows of blackBoxX levels, unpadded); it lasts
// until GlyphFakeClear or a change of source.
void GlyphFakeDefine(int32_t pixelSize, uint32_t code, const GlyphMetrics& metrics, const uint8_t* levels);
void GlyphFakeClear();
// Changes whenever a glyph's shape may have changed (fonts made or released,
// a source change, a fake definition): a line rasterised before may differ.
uint32_t GlyphShapesVersion();
