// Helpers for the video tests: a headless device brought up as start-up does,
// frames composed from what the main thread queued, texture fills and pixel
// reads of the back buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/device.h"

// Headless platform, fresh device (framed window), frame lock, sprites,
// cells, slots and the fade texture; the draw thread is not started.
void VideoSetUp();
void VideoTearDown();
// Hands the frame built so far to the drawn side and renders it, as the draw
// thread does.  Returns RenderScene's result.
int VideoRenderBuilt();
// The back buffer's pixel (0x00RRGGBB).
uint32_t BackPixel(int x, int y);
// Writes the back buffer as a 24-bit BMP, for a person to look at; false when
// the file cannot be made.
bool WriteBackBufferBmp(const std::string& path);
// Creates slot `slot` at w x h and fills every texel with fn(x, y) (ARGB).
void FillSlot(int32_t slot, int32_t w, int32_t h, const std::function<uint32_t(int, int)>& fn);
// Fills an existing texture.
void FillTexture(TextureHandle t, const std::function<uint32_t(int, int)>& fn);
// Every texel of the slot (ARGB, row by row), read under one lock; 0xDEADBEEF
// throughout when the slot has no texture that locks.
std::vector<uint32_t> SlotSnapshot(int32_t slot);
