// What the parts of the common platform model share: the window and input
// state both backends keep, the window log and the backend in use.  Only
// platform/*.cpp include it; everyone else goes through platform.h (and the
// tests through headless.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform_model {

// The backend chosen by PlatformInit (platform.cpp); true when the SDL
// backend shows what the model holds.
extern PlatformBackend g_backend;
extern bool g_sdl;

// --- window (window_model.cpp) --------------------------------------------------------------
// Frame of a framed window (caption and system menu): a 3-pixel border and a
// 22-pixel caption, as the classic system draws it.
constexpr int kBorder = 3;
constexpr int kCaption = 22;
constexpr int kCaptionButton = 18;

struct WindowModel {
    bool exists = false;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool topmost = false;
    WindowStyle style = WindowStyle::Framed;
    int x = 0, y = 0;  // outer rectangle
    int w = 0, h = 0;
    std::string title;
};
extern WindowModel g_win;

void FrameOf(WindowStyle style, int* fw, int* fh, int* fl, int* ft);
void ClientOrigin(int* cx, int* cy);
// Appends to the window log the tests read (HeadlessWindowLog).
void Log(std::string s);
// The window loses the focus: presses not yet read are forgotten and the
// acquired devices report one lost read.
void LoseFocus();

// --- input devices (input_devices.cpp) ------------------------------------------------------
struct InputModel {
    bool created = false;
    bool mouse = false, keyboard = false;
    bool mouseAcquired = false, keyboardAcquired = false;
    bool mouseLost = false, keyboardLost = false;  // one InputLost read after focus goes
    int cursorX = 0, cursorY = 0;                  // client coordinates
    int lastCursorX = 0, lastCursorY = 0;
    int wheel = 0;  // pending wheel movement
    std::array<uint8_t, 3> buttons{};
    std::array<uint8_t, 256> keys{};
    // A press that began since the last read, kept until that read even when
    // the button or key is already up again (a tap, a touchpad's click).
    std::array<uint8_t, 3> buttonBegan{};
    std::array<uint8_t, 256> keyBegan{};
    InputResult forcedMouse = InputResult::Ok, forcedKeyboard = InputResult::Ok;
    bool failObject = false, failMouse = false, failKeyboard = false;
    int acquireCount = 0;
};
extern InputModel g_in;

// --- presented frames (present.cpp) ---------------------------------------------------------
// Reads the desktop's rate on the main thread, when the window or its mode
// changes, so the draw thread never asks the system.
void ReadDisplayHz();

// Each part back to its state before the first window (HeadlessReset).
void ResetWindowModel();
void ResetEventQueue();
void ResetMessageBoxes();
void ResetSingleInstance();
void ResetInputDevices();
void ResetCursor();
void ResetInputMethod();
void ResetPresent();

}  // namespace platform_model
