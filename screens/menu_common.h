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

// A screen's keyboard control, the pointer position it remembers and its
// selection: the screen's own globals, bound by reference.  Keyboard control
// lasts until the pointer leaves the remembered place on both axes.
struct MenuCursor {
    int32_t& keyboardMode;
    int32_t& mouseX;
    int32_t& mouseY;
    int32_t& selection;
    int32_t& selectionPrev;
};
// The pointer stands off the remembered place in both x and y.
bool PointerMovedOff(const MenuCursor& c);
// The remembered place := where the pointer is now.
void RememberPointer(const MenuCursor& c);
// The system cursor onto the client point, remembered where it stands then.
void PlaceCursor(const MenuCursor& c, int32_t x, int32_t y);
// The cursor sound when the selection moved onto an item (not onto nothing).
void SoundOnNewSelection(const MenuCursor& c);
