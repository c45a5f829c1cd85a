// The look shared by the demo set's painted interface: one palette and a few
// parts (panels, buttons, labels, arrows) that every sheet is drawn from.
#pragma once

#include <cstdint>

#include "tools/kit/canvas.h"

namespace demo_paint {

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
// A greyed button face, for an item that cannot be chosen.
void Disabled(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text);
// Outlined text on a clear ground.
void Label(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text, KitRgb colour = kCream);
// A heading ribbon.
void Heading(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, const char* text);
// A filled triangle pointing left (dir 0), right (1), up (2) or down (3).
void Arrow(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dir, KitRgb colour);

}  // namespace demo_paint
