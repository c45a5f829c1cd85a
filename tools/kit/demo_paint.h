// The look shared by the demo set's painted interface: one palette and a few
// parts (panels, buttons, labels, arrows) that every sheet is drawn from.
#pragma once

#include <cstdint>

#include "screens/sheet_cells.h"
#include "tools/kit/canvas.h"

namespace demo_paint {

// The rectangle a screen cuts a cell from, in its sheet: where that cell's
// art is painted (an empty box for a cell the table does not hold).
template <size_t N>
constexpr SheetBox CellBox(const std::array<SheetCell, N>& table, int32_t cell) {
    for (const SheetCell& c : table)
        if (c.cell == cell) return {c.x, c.y, c.w, c.h};
    return {0, 0, 0, 0};
}

constexpr KitRgb kInk{40, 28, 20};
constexpr KitRgb kCream{250, 243, 226};
constexpr KitRgb kBrown{120, 84, 52};
constexpr KitRgb kGold{236, 190, 92};
constexpr KitRgb kNavy{28, 40, 72};
constexpr KitRgb kNight{16, 22, 44};
constexpr KitRgb kSky{120, 170, 220};
constexpr KitRgb kWhite{255, 255, 255};
constexpr KitRgb kGrey{150, 150, 160};
constexpr KitRgb kOutline{16, 16, 24};

// Text size that fits a rectangle's height.
int32_t FitSize(int32_t h);
// The same, made smaller until the text fits the width too.
int32_t FitText(int32_t w, int32_t h, const char* text);

// A rounded navy panel with a gold edge.
void Panel(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t level = 230);
// A cream panel with a brown edge, for lists and balloons.
void LightPanel(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t level = 240);
// A button: navy with cream text, or lit (gold with dark text).
void Button(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text, bool lit);
inline void Button(KitCanvas& c, SheetBox b, const char* text, bool lit) { Button(c, b.x, b.y, b.w, b.h, text, lit); }
// A hovered option: a bright edge round cream text on the navy ground.
void HoverButton(KitCanvas& c, SheetBox b, const char* text);
// A greyed button face, for an item that cannot be chosen.
void Disabled(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text);
inline void Disabled(KitCanvas& c, SheetBox b, const char* text) { Disabled(c, b.x, b.y, b.w, b.h, text); }
// Outlined text on a clear ground.
void Label(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text, KitRgb colour = kCream);
inline void Label(KitCanvas& c, SheetBox b, const char* text, KitRgb colour = kCream) {
    Label(c, b.x, b.y, b.w, b.h, text, colour);
}
// Outlined text of a size, centred on a point.
void LabelAt(KitCanvas& c, int32_t cx, int32_t cy, int32_t size, const char* text, KitRgb colour = kCream);
// A heading ribbon.
void Heading(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text);
inline void Heading(KitCanvas& c, SheetBox b, const char* text) { Heading(c, b.x, b.y, b.w, b.h, text); }
// The highlight of an entry under the pointer: a gold edge over a faint
// glow, so the entry's own label reads through it.
void Glow(KitCanvas& c, SheetBox b);
// A filled triangle pointing left (dir 0), right (1), up (2) or down (3).
void Arrow(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dir, KitRgb colour);
inline void Arrow(KitCanvas& c, SheetBox b, int32_t dir, KitRgb colour) { Arrow(c, b.x, b.y, b.w, b.h, dir, colour); }

}  // namespace demo_paint
