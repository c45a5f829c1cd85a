/*
 * Draws UTF-8 text by converting it to Shift-JIS, splitting that into character codes and blending
 * each glyph's coverage bitmap into the canvas. KitTextWidth and CanvasJText each hold the glyph
 * lock for their whole run, since the font cache is shared and a font may be released by the next
 * caller. CanvasJTextCentred is built from those two and must not take the lock itself, because
 * std::mutex is not recursive.
 */
#include "tools/kit/kit_text.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/glyph.h"
#include "platform/sjis.h"

namespace {

// The glyph layer is not for several threads at once: every use goes
// through this lock.
std::mutex g_glyphLock;

// The glyph layer holds a few fonts at a time: the sizes used last stay open.
GlyphFont FontFor(int32_t pixelSize) {
    // Call with g_glyphLock held, and use the returned font only while holding it. A hit moves to
    // the back, so the front is the least recently used and is released when a fifth size is asked
    // for. A failed creation isn't stored, so the next call tries again.
    struct Open {
        int32_t size;
        GlyphFont font;
    };
    static std::vector<Open> open;  // most recently used last
    for (size_t i = 0; i < open.size(); ++i) {
        if (open[i].size != pixelSize) continue;
        Open o = open[i];
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        open.push_back(o);
        return o.font;
    }
    if (open.size() >= 4) {
        GlyphReleaseFont(open.front().font);
        open.erase(open.begin());
    }
    GlyphFont f = GlyphCreateFont(pixelSize);
    if (f) open.push_back({pixelSize, f});
    return f;
}

std::vector<uint32_t> Codes(const std::string& sjis) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < sjis.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(sjis[i]);
        // A lead byte joins the byte after it: 0x82 0xA0 becomes 0x82A0. One at the very end has
        // no partner and stays a single code.
        if (SjisIsLeadByte(b) && i + 1 < sjis.size()) {
            codes.push_back(b * 256u + static_cast<uint8_t>(sjis[i + 1]));
            ++i;
        } else {
            codes.push_back(b);
        }
    }
    return codes;
}

// Coverage runs from 0 to 16, and the 8 added in mix rounds to nearest: from 0 towards 200 at
// coverage 4 gives 808 / 16 = 50.
void Blend(KitCanvas& c, int32_t x, int32_t y, KitRgb colour, uint8_t level, int32_t coverage) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height || coverage <= 0) return;
    size_t at = static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x);
    KitRgb& p = c.pixels[at];
    auto mix = [coverage](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>((from * (16 - coverage) + to * coverage + 8) / 16);
    };
    // Where the ground was clear, the glyph's colour shows through its own edge.
    if (c.mask[at] == 0) p = colour;
    p = {mix(p.r, colour.r), mix(p.g, colour.g), mix(p.b, colour.b)};
    uint8_t m = static_cast<uint8_t>(level * coverage / 16);
    // The mask only ever rises, so overlapping glyphs and outline copies don't thin what is
    // already there.
    if (m > c.mask[at]) c.mask[at] = m;
}

}  // namespace

int32_t KitTextWidth(int32_t pixelSize, const char* utf8) {
    std::lock_guard<std::mutex> lock(g_glyphLock);
    GlyphFont f = FontFor(pixelSize);
    if (!f) return 0;
    std::string sjis = Utf8ToSjis(utf8);
    int32_t w = 0, h = 0;
    if (!GlyphTextExtent(f, sjis.c_str(), static_cast<int32_t>(sjis.size()), &w, &h)) return 0;
    return w;
}

int32_t CanvasJText(KitCanvas& c, int32_t x, int32_t y, int32_t pixelSize, const char* utf8, KitRgb colour,
                    uint8_t level) {
    std::lock_guard<std::mutex> lock(g_glyphLock);
    GlyphFont f = FontFor(pixelSize);
    if (!f) return 0;
    int32_t baseline = y + GlyphFontAscent(f);
    int32_t pen = x;
    std::vector<uint8_t> bitmap;
    for (uint32_t code : Codes(Utf8ToSjis(utf8))) {
        GlyphMetrics m{};
        // The first call, without a buffer, asks for the size. A size of 0 has nothing to draw but
        // still advances the pen; an error skips the character without advancing.
        uint32_t size = GlyphOutline(f, code, &m, nullptr, 0);
        if (size == kGlyphError) continue;
        if (size > 0) {
            bitmap.assign(size, 0);
            GlyphOutline(f, code, &m, bitmap.data(), size);
            // Bitmap rows are padded to a multiple of four bytes: a glyph 5 wide has a pitch of 8.
            int32_t pitch = (m.blackBoxX + 3) / 4 * 4;
            for (int32_t r = 0; r < m.blackBoxY; ++r)
                for (int32_t k = 0; k < m.blackBoxX; ++k)
                    Blend(c, pen + m.originX + k, baseline - m.originY + r, colour, level,
                          bitmap[static_cast<size_t>(r * pitch + k)]);
        }
        pen += m.cellIncX;
    }
    return pen - x;
}

void CanvasJTextCentred(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t pixelSize,
                        const char* utf8, KitRgb colour, const KitRgb* outline, uint8_t level) {
    // Text wider than w starts left of x and sticks out evenly on both sides.
    int32_t tx = x + (w - KitTextWidth(pixelSize, utf8)) / 2;
    int32_t ty = y + (h - pixelSize) / 2;
    // The outline is the text drawn at its eight neighbouring offsets; it has to come before the
    // final draw, which covers the middle.
    if (outline)
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (dx || dy) CanvasJText(c, tx + dx, ty + dy, pixelSize, utf8, *outline, level);
    CanvasJText(c, tx, ty, pixelSize, utf8, colour, level);
}
