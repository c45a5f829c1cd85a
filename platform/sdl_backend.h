// The SDL2 side of the platform layer.  The common model (platform_model.h) keeps
// the window, cursor, input and event state; these calls make it real.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// The line printed on standard error when there is no display to open the
// window on (SdlInit then returns 0).
constexpr char kNoDisplayMessage[] =
    "quenvale: no display to open the game window on (DISPLAY or WAYLAND_DISPLAY must name a running one)\n";
// 1 for an SDL video driver that shows a window on a real display, 0 for the
// ones that draw nowhere (offscreen, dummy, evdev) or for none.
int SdlVideoDriverShowsAWindow(const char* driver);
int SdlInit();
// The game's key code (DirectInput numbering) of an SDL scancode (USB usage
// numbering); -1 for a key the game does not know.
int SdlKeyCodeOf(int scancode);
// The game's mouse button (0 left, 1 right, 2 middle) of an SDL button number;
// -1 for a button the game does not read.
int SdlMouseButtonOf(int sdlButton);
// The wheel's notches away from the user, of an SDL wheel event's y and
// direction: a flipped wheel's motion comes reported the other way round.
int SdlWheelNotchesOf(int y, uint32_t direction);
void SdlShutdown();
void SdlShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8);
int SdlCreateWindow(const std::string& titleUtf8, WindowStyle style, int clientX, int clientY);
void SdlDestroyWindow();
void SdlSetWindowStyle(WindowStyle style, int clientX, int clientY);
void SdlSetWindowPos(int clientX, int clientY);
void SdlShowWindow(ShowCommand cmd);
void SdlRaise();
int SdlGetWindowClientPos(int* x, int* y);  // 1 when the window exists
// Reads the system's events into the model, and shows a newly presented frame.
void SdlPump();
void SdlWarpMouse(int clientX, int clientY);
// Takes the presented frame (kept by pointer, shown at the next pump); rects
// (count of them) say what changed since the previous one, null for the whole
// frame.  The pixels are written only between SdlBeginFrameWrite and
// SdlEndFrameWrite.
void SdlPresent(const uint32_t* pixels, const PresentRect* rects, int count);
void SdlBeginFrameWrite();
void SdlEndFrameWrite();
int SdlDisplayModes(DisplayMode* out, int max);
int SdlDesktopRefreshRate();
void SdlTextInput(int on);
void SdlSetTextInputRect(int x, int y);
int SdlClaimSingleInstance(const std::string& name);
void SdlReleaseSingleInstance();
