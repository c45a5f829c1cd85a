// The program's start-up, the single window and its message loop.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

struct WindowRectangle {
    int32_t left, top, right, bottom;
};
struct Point32 {
    int32_t x, y;
};

inline constexpr const char kWindowClassName[] = "Main Window";
inline constexpr const char kWindowTitle[] = "Quenvale ver1.03 ";

extern int32_t Windowed;                    // 1 framed, 0 full screen
extern std::atomic<int32_t> WindowActive;   // 1 while frames run
extern WindowRectangle WindowRect;          // the framed window's rectangle
extern int32_t EscapeState;
extern Point32 ClientOrigin;                // client origin, y less CaptionButtonHeight after a move
extern int32_t CaptionButtonHeight;
extern char ImeCompositionText[256];
extern char ImeResultText[256];
extern char ImeResultCopy[256];

// The program: start-up, the loop, shutdown.  Returns the exit code.
int WinMain(int showCommand = 1);

// The pieces of WinMain, for tests and the scripted driver.  WinMainStartUp
// returns -2 when the loop is to run, else the exit code to return at once.
int WinMainStartUp(int showCommand);
// One turn of the message loop; returns 0 once the quit message was taken.
int MessageLoopTurn();
// Dispatches every waiting event without running a frame; returns 0 once the
// quit message was taken.
int DispatchPendingEvents();
int WinMainShutdown();
int QuitCode();

// The window procedure.
int64_t WndProc(const PlatformEvent& ev);
void FitWindowToClient();
int ImeOpen();
int ImeClose();
