// A picture being painted by code, with the mask that goes with it: every
// paint sets a pixel's colour and its mask level (255 opaque, 0 clear), so a
// sheet and its grey mask come out of the same drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/kit/bmp_write.h"

struct KitCanvas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<KitRgb> pixels;  // top row first
    std::vector<uint8_t> mask;   // level per pixel, same order
};

KitCanvas MakeCanvas(int32_t width, int32_t height, KitRgb fill, uint8_t level);

// Sets one pixel; outside the canvas nothing happens.
void CanvasPlot(KitCanvas& c, int32_t x, int32_t y, KitRgb colour, uint8_t level = 255);
void CanvasFillRect(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, KitRgb colour, uint8_t level = 255);
// A rectangle's outline, thickness pixels wide, inside the rectangle.
void CanvasFrameRect(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t thickness, KitRgb colour,
                     uint8_t level = 255);
// A filled rectangle with corners rounded to the radius, its border
// (border pixels wide) in another colour.
void CanvasRoundRect(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t radius, int32_t border,
                     KitRgb fill, KitRgb edge, uint8_t level = 255);
// Top to bottom blend of two colours over a rectangle.
void CanvasVerticalGradient(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, KitRgb top, KitRgb bottom,
                            uint8_t level = 255);
// Text in the pixel font, each font pixel a scale x scale block; returns the
// width drawn.
int32_t CanvasText(KitCanvas& c, int32_t x, int32_t y, int32_t scale, const char* text, KitRgb colour,
                   uint8_t level = 255);
// The same, centred in the rectangle.
void CanvasTextCentred(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t scale, const char* text,
                       KitRgb colour, uint8_t level = 255);

std::vector<uint8_t> CanvasBmp24(const KitCanvas& c);
std::vector<uint8_t> CanvasMaskBmp(const KitCanvas& c);
