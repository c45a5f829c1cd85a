// Controls of the headless backend, for tests and the scripted driver: inject
// events and input, read back what the program showed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct RecordedMessageBox {
    std::string text;     // Shift-JIS, as passed
    std::string caption;  // Shift-JIS, as passed
};

// Clears every piece of headless state (queue, input, records, frames, window).
void HeadlessReset();

// Message boxes shown so far.
const std::vector<RecordedMessageBox>& HeadlessMessageBoxes();
void HeadlessClearMessageBoxes();

// Window calls made so far, as short words ("create framed", "show minimized",
// "move 0 0 806 629", "style fullscreen", ...), for tests of the window handling.
const std::vector<std::string>& HeadlessWindowLog();
void HeadlessClearWindowLog();

// Pretend another copy of the program already runs: anywhere, or holding one
// single-instance name (its user's and display's).
void HeadlessSetOtherInstance(int running);
void HeadlessAddOtherInstanceName(const std::string& name);

// Simulated system: the outer position of a framed window when created at the
// default position, and the screen the cursor lives on.
void HeadlessSetDefaultWindowPos(int x, int y);

// Input.  The cursor is given in client coordinates of the game window.
void HeadlessSetCursorClient(int x, int y);
void HeadlessSetMouseButton(int button, int down);
void HeadlessAddWheel(int notches);  // positive: away from the user
void HeadlessSetKey(int dikCode, int down);
void HeadlessSetInputReadResult(InputResult mouse, InputResult keyboard);
int HeadlessAcquireCount();
// Makes creation of the input object, the mouse or the keyboard fail.
void HeadlessSetInputCreateFails(int object, int mouse, int keyboard);

// Events as the system would send them.
void HeadlessActivate(int how, int minimized);  // how: 0 inactive, 1 active, 2 click
void HeadlessMinimize();
void HeadlessClose();

// The input method: an ongoing composition (with cursor and attribute bytes),
// and a result that ends it.
void HeadlessImeStart();
void HeadlessImeCompose(const std::string& compositionSjis, int cursorChars, const std::string& attributes);
void HeadlessImeResult(const std::string& resultSjis);  // sets the result, sends composition + end
void HeadlessImeNotify(int code);

// Display modes the fake adapter lists, and the desktop rate.
void HeadlessSetDisplayModes(const std::vector<DisplayMode>& modes, int desktopHz);

// Frames presented so far (each kScreenW * kScreenH XRGB pixels).  Keeping is
// off by default so long runs do not grow; the driver turns it on.
void HeadlessKeepFrames(int keep);
// The rectangles the last present changed; empty when it was the whole frame.
std::vector<PresentRect> HeadlessLastPresentRects();
const std::vector<std::vector<uint32_t>>& HeadlessFrames();
