/*
 * Paints shapes and text into a colour buffer and a mask buffer kept in step. All drawing ends in
 * CanvasPlot, which clips to the canvas, so shapes may hang over its edges. Paint replaces what
 * was there, colour and level alike, with no blending, so later calls win. MakeCanvas sizes both
 * buffers first, and the two BMP functions at the end export them separately.
 */
#include "tools/kit/canvas.h"

#include "tools/kit/pixel_font.h"

KitCanvas MakeCanvas(int32_t width, int32_t height, KitRgb fill, uint8_t level) {
    KitCanvas c;
    c.width = width;
    c.height = height;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Both buffers must keep width x height entries, since CanvasPlot checks only the coordinates
    // before indexing them.
    c.pixels.assign(n, fill);
    c.mask.assign(n, level);
    return c;
}

void CanvasPlot(KitCanvas& c, int32_t x, int32_t y, KitRgb colour, uint8_t level) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    size_t at = static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x);
    c.pixels[at] = colour;
    c.mask[at] = level;
}

// A zero or negative w or h paints nothing, as the loops end at once.
void CanvasFillRect(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, KitRgb colour, uint8_t level) {
    for (int32_t r = y; r < y + h; ++r)
        for (int32_t k = x; k < x + w; ++k) CanvasPlot(c, k, r, colour, level);
}

void CanvasFrameRect(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t thickness, KitRgb colour,
                     uint8_t level) {
    CanvasFillRect(c, x, y, w, thickness, colour, level);
    CanvasFillRect(c, x, y + h - thickness, w, thickness, colour, level);
    CanvasFillRect(c, x, y, thickness, h, colour, level);
    CanvasFillRect(c, x + w - thickness, y, thickness, h, colour, level);
}

namespace {

// How far (x, y) lies inside the rounded rectangle, in pixels; negative outside.
int32_t InsideDepth(int32_t x, int32_t y, int32_t w, int32_t h, int32_t radius) {
    // dx and dy are nonzero only within radius of a side. With w 20 and radius 4, x 0 gives 4, x 3
    // gives 1, x 4 to 15 give 0, x 16 gives 1 and x 19 gives 4.
    int32_t dx = x < radius ? radius - x : (x >= w - radius ? x - (w - radius - 1) : 0);
    int32_t dy = y < radius ? radius - y : (y >= h - radius ? y - (h - radius - 1) : 0);
    int32_t edge = x < y ? x : y;
    int32_t far = (w - 1 - x) < (h - 1 - y) ? (w - 1 - x) : (h - 1 - y);
    if (far < edge) edge = far;
    if (dx == 0 || dy == 0) return edge;
    // In a corner: the distance from the corner circle's rim, rounded down.
    int32_t d2 = dx * dx + dy * dy;
    // Integer square root by counting up. For radius 4, dx = dy = 4 gives d2 32, d 5 and depth -1,
    // outside; dx = dy = 3 gives 18, 4 and depth 0, on the rim.
    int32_t d = 0;
    while ((d + 1) * (d + 1) <= d2) ++d;
    return radius - d;
}

}  // namespace

void CanvasRoundRect(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t radius, int32_t border,
                     KitRgb fill, KitRgb edge, uint8_t level) {
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t k = 0; k < w; ++k) {
            int32_t depth = InsideDepth(k, r, w, h, radius);
            if (depth < 0) continue;
            // Depth starts at 0 on the outermost pixels, so a border of 2 covers depths 0 and 1,
            // and a border of 0 leaves only fill.
            CanvasPlot(c, x + k, y + r, depth < border ? edge : fill, level);
        }
    }
}

void CanvasVerticalGradient(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, KitRgb top, KitRgb bottom,
                            uint8_t level) {
    for (int32_t r = 0; r < h; ++r) {
        // t runs from 0 on the first row to 255 on the last; three rows get 0, 127 and 255. A
        // single row takes the top colour, which avoids dividing by zero.
        int32_t t = h > 1 ? r * 255 / (h - 1) : 0;
        // Adding 127 rounds to the nearest value, and the end rows keep the given colours exactly.
        auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * (255 - t) + b * t + 127) / 255); };
        KitRgb colour{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
        CanvasFillRect(c, x, y + r, w, 1, colour, level);
    }
}

int32_t CanvasText(KitCanvas& c, int32_t x, int32_t y, int32_t scale, const char* text, KitRgb colour,
                   uint8_t level) {
    int32_t pen = x;
    for (const char* p = text; *p; ++p) {
        for (int32_t r = 0; r < kPixelGlyphHeight; ++r) {
            // The highest of the kPixelGlyphWidth bits is the leftmost column. Clear bits paint
            // nothing, so the background shows through.
            uint8_t bits = PixelGlyphRow(*p, r);
            for (int32_t k = 0; k < kPixelGlyphWidth; ++k)
                if (bits & (1u << (kPixelGlyphWidth - 1 - k)))
                    CanvasFillRect(c, pen + k * scale, y + r * scale, scale, scale, colour, level);
        }
        pen += kPixelGlyphAdvance * scale;
    }
    return PixelTextWidth(text, scale);
}

void CanvasTextCentred(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t scale, const char* text,
                       KitRgb colour, uint8_t level) {
    int32_t tw = PixelTextWidth(text, scale);
    int32_t th = kPixelGlyphHeight * scale;
    // Text larger than the rectangle gets a negative offset and spills over both sides; only the
    // canvas edge clips it.
    CanvasText(c, x + (w - tw) / 2, y + (h - th) / 2, scale, text, colour, level);
}

std::vector<uint8_t> CanvasBmp24(const KitCanvas& c) { return MakeBmp24(c.width, c.height, c.pixels.data()); }

std::vector<uint8_t> CanvasMaskBmp(const KitCanvas& c) { return MakeGreyMask(c.width, c.height, c.mask.data()); }
