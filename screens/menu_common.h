// Small pieces the menu screens share: their sprites, the decide and back
// inputs, the fixed sheets, the system cursor and the fade length.
#pragma once

#include <cstdint>

#include "scenario/window_focus.h"  // DecidePressed, shared with the message window

inline constexpr uint32_t kMenuSpriteFlags = 0x13;  // scale, rotate, tint

// SetSprite with the menus' flags, alpha blending.
void PutMenuSprite(int32_t sprite, double x, double y, int32_t cell);
void ShowSprite(int32_t sprite, bool visible);
// Backspace, Delete or X pressed this frame.
bool BackKeyPressed();
bool KeyPressed(uint8_t key);
// The sheet at a fixed row of the sheet index into a texture slot (with its
// mask row when mask >= 0); a data set without the rows leaves the slot as it is.
void LoadFixedSheet(int32_t slot, int32_t picture, int32_t mask);
// Moves the system cursor to the client point and returns where it now
// stands in client pixels.
void MoveCursorToClient(int32_t x, int32_t y, int32_t* readX, int32_t* readY);
// The frames of a 500 ms screen fade at the measured draw rate.
int32_t HalfSecondFrames();
