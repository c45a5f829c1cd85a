// Mouse and keyboard state, refreshed once a frame before the game runs.
#pragma once

#include <cstdint>

struct MouseStateRecord {
    int32_t x, y, wheel;
    int32_t prevX, prevY, prevWheel;
    int32_t deltaX, deltaY, deltaWheel;
    uint8_t down[3];
    uint8_t pressed[3];
    uint32_t held[3];
    uint8_t prevDown[3], prevPressed[3];
};

struct KeyboardStateRecord {
    uint8_t down[256];
    uint8_t pressed[256];
    uint32_t held[256];
    uint8_t prevDown[256], prevPressed[256];
};

extern MouseStateRecord MouseState;
extern KeyboardStateRecord KeyboardState;
extern int32_t CursorClientOrigin[2];

// DirectInput key codes the game reads.
enum : uint8_t {
    DIK_ESCAPE = 0x01, DIK_BACK = 0x0E, DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D, DIK_Z = 0x2C, DIK_X = 0x2D,
    DIK_SPACE = 0x39, DIK_F1 = 0x3B, DIK_F2 = 0x3C, DIK_NUMPAD9 = 0x49, DIK_NUMPAD3 = 0x51,
    DIK_NUMPADENTER = 0x9C, DIK_RCONTROL = 0x9D, DIK_UP = 0xC8, DIK_PRIOR = 0xC9, DIK_LEFT = 0xCB,
    DIK_RIGHT = 0xCD, DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_DELETE = 0xD3,
};

int DInputInit();
int MousetInit();
int KeyBoardInit();
void MouseUpdate();
void KeyBoardUpdate();
// Unacquires and releases both devices and the input object.
void DInputRelease();
// Acquires whichever devices exist (window activation).
void DInputAcquire();
// True when a held key or button must not be read as newly pressed after a
// screen-mode change: marks everything down now as down in the last frame.
void InputCarryHeldState();
