/*
 * Paints the shared interface parts by laying a rounded ground on the caller's canvas first and
 * the text or trim over it. Nothing is kept between calls, so a part depends only on its
 * arguments. Apart from Heading, corner radii are the smallest of a fixed cap and a quarter of
 * either side, so small boxes keep their shape. Text drawn into a given box takes its size from
 * FitText, while LabelAt is handed a size and builds the box round the text.
 */
#include "tools/kit/demo_paint.h"

#include <algorithm>

#include "tools/kit/kit_text.h"

namespace demo_paint {

// A height of 30 gives 22; heights up to 18 give 10, and heights from 36 give 28.
int32_t FitSize(int32_t h) { return std::clamp(h - 8, 10, 28); }

int32_t FitText(int32_t w, int32_t h, const char* text) {
    int32_t s = FitSize(h);
    while (s > 9 && KitTextWidth(s, text) > w - 6) --s;
    return s;
}

void Panel(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t level) {
    int32_t r = std::min({12, w / 4, h / 4});
    CanvasRoundRect(c, x, y, w, h, r, 2, kNavy, kGold, level);
}

void LightPanel(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t level) {
    int32_t r = std::min({12, w / 4, h / 4});
    CanvasRoundRect(c, x, y, w, h, r, 3, kCream, kBrown, level);
}

void Button(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text, bool lit) {
    int32_t r = std::min({10, w / 4, h / 4});
    if (lit) {
        CanvasRoundRect(c, x, y, w, h, r, 2, KitRgb{255, 222, 140}, kWhite, 255);
        CanvasJTextCentred(c, x, y, w, h, FitText(w, h, text), text, kInk);
    } else {
        CanvasRoundRect(c, x, y, w, h, r, 2, kNavy, kGold, 235);
        CanvasJTextCentred(c, x, y, w, h, FitText(w, h, text), text, kCream);
    }
}

void HoverButton(KitCanvas& c, SheetBox b, const char* text) {
    int32_t r = std::min({10, b.w / 4, b.h / 4});
    CanvasRoundRect(c, b.x, b.y, b.w, b.h, r, 3, KitRgb{44, 60, 104}, KitRgb{255, 236, 170}, 245);
    CanvasJTextCentred(c, b.x, b.y, b.w, b.h, FitText(b.w, b.h, text), text, kWhite);
}

void Disabled(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text) {
    int32_t r = std::min({10, w / 4, h / 4});
    CanvasRoundRect(c, x, y, w, h, r, 2, KitRgb{70, 72, 80}, kGrey, 255);
    CanvasJTextCentred(c, x, y, w, h, FitText(w, h, text), text, kGrey);
}

void Label(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text, KitRgb colour) {
    CanvasJTextCentred(c, x, y, w, h, FitText(w, h, text), text, colour, &kOutline);
}

void LabelAt(KitCanvas& c, int32_t cx, int32_t cy, int32_t size, const char* text, KitRgb colour) {
    int32_t w = KitTextWidth(size, text);
    // The box is the text plus 2 pixels on each side, so centring in it centres on the point: a
    // text 50 wide at cx 100 gets a box from 73 to 127.
    CanvasJTextCentred(c, cx - w / 2 - 2, cy - size / 2 - 2, w + 4, size + 4, size, text, colour, &kOutline);
}

void Glow(KitCanvas& c, SheetBox b) {
    int32_t r = std::min({14, b.w / 4, b.h / 4});
    CanvasRoundRect(c, b.x, b.y, b.w, b.h, r, 2, kGold, kGold, 255);
    // Inset by the width of the edge, with the radius cut by the same 2 pixels so the two curves
    // stay parallel.
    CanvasRoundRect(c, b.x + 2, b.y + 2, b.w - 4, b.h - 4, std::max(1, r - 2), 0, KitRgb{255, 214, 120},
                    KitRgb{255, 214, 120}, 60);
}

void Heading(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text) {
    CanvasRoundRect(c, x, y, w, h, std::min(h / 2, 16), 2, kNight, kGold, 220);
    CanvasFillRect(c, x + 12, y + h - 8, w - 24, 2, kGold);
    CanvasJTextCentred(c, x, y - 2, w, h, std::min(FitText(w, h, text), 30), text, kCream, &kOutline);
}

void Arrow(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dir, KitRgb colour) {
    int32_t m = 4;
    for (int32_t r = m; r < h - m; ++r)
        for (int32_t k = m; k < w - m; ++k) {
            // Normalised position inside the inner box, 0 to 1024.
            int32_t u = (k - m) * 1024 / std::max(1, w - 2 * m - 1);
            // The divisor is the offset of the last row inside the margin, so that row maps to
            // 1024; max avoids dividing by zero when only one row is left.
            int32_t v = (r - m) * 1024 / std::max(1, h - 2 * m - 1);
            int32_t d = v > 512 ? 1024 - v : v;  // distance from the edge, across
            int32_t e = u > 512 ? 1024 - u : u;
            bool in = false;
            // On the middle row d is about 512 and the whole width fills; on the outer rows d is 0
            // and only u = 1024 does, which puts the tip at the left. The other directions mirror
            // this or swap the axes, and any other dir draws nothing.
            if (dir == 0) in = u >= 1024 - 2 * d;
            if (dir == 1) in = u <= 2 * d;
            if (dir == 2) in = v >= 1024 - 2 * e;
            if (dir == 3) in = v <= 2 * e;
            if (in) CanvasPlot(c, x + k, y + r, colour);
        }
}

}  // namespace demo_paint
