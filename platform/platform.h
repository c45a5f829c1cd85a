// The platform layer: the only place that talks to the operating system, SDL2,
// FreeType, fontconfig or iconv.  The engine sees small procedural calls shaped
// after what it needs (results, failure values, units); two backends sit behind
// them: SDL2 for real play and headless for tests and the scripted driver.
//
// Window, events, cursor, message boxes, single instance, clock, sleep and the
// keyboard/mouse reads live here.  The video device, audio and glyph parts have
// headers of their own beside this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PlatformBackend { Headless, Sdl };

// Brings up the chosen backend.  Returns 1, or 0 when the backend cannot start
// (no display for SDL).  Safe to call again after PlatformShutdown.  From then
// on a hang-up (SIGHUP) arrives as a Close event, as SIGTERM and SIGINT do
// through SDL.
int PlatformInit(PlatformBackend backend);
void PlatformShutdown();
PlatformBackend PlatformCurrentBackend();

// ---------------------------------------------------------------------------
// Time.  One steady source for both of the game's clocks.  Tests swap in a fake
// clock whose sleep advances fake time (and may run a scripted hook, for example
// one turn of another thread), so every interleaving becomes deterministic.
struct PlatformClock {
    uint32_t (*nowMs)();          // milliseconds since an arbitrary start
    void (*sleepMs)(uint32_t ms);
};
void PlatformSetClock(const PlatformClock* clock);  // nullptr restores the real one
void PlatformResetClockOrigin();                     // "program start" := now

// Milliseconds since start-up, in wall time: std::clock counts CPU time on
// this system and would stall the pacing.
int32_t ClockMs();
// The 32-bit millisecond multimedia timer.
uint32_t TimeGetTime();
void SleepMs(uint32_t ms);

// The local date and time (the save records' stamp, the hour of a greeting).
// Tests install a fixed source; nullptr restores the system's.
struct PlatformDateTime {
    int year, month, day, hour, minute, second;  // month 1-12
};
void PlatformGetLocalTime(PlatformDateTime* out);
void PlatformSetLocalTimeSource(void (*source)(PlatformDateTime* out));

// ---------------------------------------------------------------------------
// Message boxes: no owner, OK, exclamation, topmost.  Texts are Shift-JIS.
void ShowMessageBox(const char* textSjis, const char* captionSjis);

// ---------------------------------------------------------------------------
// Single instance.  Claims the name of the class and title in this user's
// session on this display; returns 1 when this process is the first, 0 when
// another process already holds it.  A copy run by another user, or on another
// display, does not count; a holder that was killed leaves nothing behind.
int PlatformClaimSingleInstance(const char* className, const char* title);
void PlatformReleaseSingleInstance();
// The name claimed for a user id and the session's display variables (DISPLAY,
// WAYLAND_DISPLAY; null or empty when unset).  At most kSingleInstanceNameMax
// bytes: a longer name keeps its head and ends in a hash of the whole.
constexpr size_t kSingleInstanceNameMax = 100;
std::string PlatformSingleInstanceName(const char* className, const char* title, unsigned uid,
                                       const char* display, const char* waylandDisplay);

// ---------------------------------------------------------------------------
// The window.
enum class WindowStyle { Framed, FullScreen };
enum class ShowCommand { Show, ShowMinimized, Restore };

// Creates the one game window (hidden until PlatformShowWindow).  outerW/H is
// the requested outer size; a framed window's client area is what remains after
// the frame, exactly as the system would size it.  Returns 1 or 0.
int PlatformCreateWindow(const char* titleSjis, WindowStyle style, int x, int y, int outerW, int outerH);
void PlatformDestroyWindow();
int PlatformWindowExists();
// Frame thickness of a framed window: outer size = client + (frameW, frameH),
// client origin = outer origin + (frameLeft, frameTop).
void PlatformFrameMetrics(int* frameW, int* frameH, int* frameLeft, int* frameTop);
int PlatformCaptionButtonHeight();  // the height of a caption button
void PlatformGetClientSize(int* w, int* h);
void PlatformClientToScreen(int* x, int* y);  // client point -> screen point
// Moves and sizes the window by its outer rectangle; posts a Move event when
// the client origin changes.
void PlatformMoveWindow(int x, int y, int outerW, int outerH);
void PlatformSetWindowStyle(WindowStyle style);
WindowStyle PlatformGetWindowStyle();
void PlatformShowWindow(ShowCommand cmd);
void PlatformSetForeground();
void PlatformSetTopmost(int topmost);

// ---------------------------------------------------------------------------
// Events: what the window procedure needs of the system's messages.
enum class EventType : uint8_t {
    None,
    Quit,              // the quit message; value = exit code
    Close,             // the user asks to close the window
    Destroy,           // the window is being destroyed
    Move,              // the client origin moved
    SizeMinimized,     // the window was minimised
    Activate,          // value: 0 inactive, 1 active, 2 click-active; minimized: 1 if it was
    Paint,             // part of the window must be redrawn
    KeyDown,           // value: virtual key (0x1B escape, ...)
    ImeStartComposition,
    ImeComposition,
    ImeEndComposition,
    ImeNotify,         // value: notify code (3, 4, 5: candidate list changes)
};
constexpr int VK_ESCAPE_CODE = 0x1B;

struct PlatformEvent {
    EventType type = EventType::None;
    int32_t value = 0;
    int32_t minimized = 0;
};

// Takes the next waiting event, if any.  Also lets the backend do its main-
// thread chores (pumping the system queue, showing the newest presented frame).
int PlatformPeekEvent(PlatformEvent* ev);
void PlatformPostEvent(const PlatformEvent& ev);  // append to the queue
void PlatformPostQuit(int code);
// 1 once the display connection was lost under the running game.
int PlatformDisplayLost();

// ---------------------------------------------------------------------------
// The cursor.  Positions are screen coordinates; the backend keeps a virtual
// cursor so that a warp is seen by the very next read.
int PlatformGetCursorPos(int* x, int* y);
void PlatformSetCursorPos(int x, int y);
int PlatformShowCursor(int show);  // returns the display count, as the system does

// ---------------------------------------------------------------------------
// Keyboard and mouse devices (read once a frame by the input layer).
enum class InputResult { Ok, InputLost, NotAcquired, Failed };

// A button or key byte of a read: kInputDown while down, and also for the one
// read after a press that has already ended; kInputPressBegan when a press
// began since the previous read (a new press even if the last read saw it down).
constexpr uint8_t kInputDown = 0x80;
constexpr uint8_t kInputPressBegan = 0x01;

struct PlatformMouseData {
    int32_t dx = 0, dy = 0, dz = 0;  // relative movement since the last read; dz 120 a notch away from the user
    uint8_t buttons[8] = {};         // kInputDown, kInputPressBegan
};
int PlatformInputCreate();             // 1 or 0
int PlatformMouseCreate();             // 1 or 0
int PlatformKeyboardCreate();          // 1 or 0
void PlatformMouseRelease();
void PlatformKeyboardRelease();
int PlatformMouseAcquire();
int PlatformKeyboardAcquire();
void PlatformMouseUnacquire();
void PlatformKeyboardUnacquire();
InputResult PlatformMouseRead(PlatformMouseData* out);
InputResult PlatformKeyboardRead(uint8_t keys[256]);  // kInputDown, kInputPressBegan, by DirectInput key code

// ---------------------------------------------------------------------------
// The input method.  Strings are Shift-JIS.
int PlatformImeOpen();   // 1 or 0
void PlatformImeClose();
int PlatformImeIsOpen();
enum class ImeString { Result, Composition, CursorPos, Attributes };
// As the system's composition-string query: with buf null returns the size in
// bytes (or the cursor position in bytes for CursorPos); otherwise copies at
// most size bytes without a terminator and returns the count copied.
int PlatformImeGetString(ImeString which, char* buf, int size);
void PlatformImeSetCompositionWindow(int x, int y);

// ---------------------------------------------------------------------------
// The finished picture: an 800 x 600 XRGB frame (0x00RRGGBB per pixel).  Any
// thread may present; the SDL backend shows it on the main thread at its next
// event pump, reading the presenter's own pixels then (no copy is kept), the
// headless backend keeps a copy.  So the presenter's pixels must outlive the
// backend, and once presented they are written only between
// PlatformBeginFrameWrite and PlatformEndFrameWrite.
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
void PlatformPresentFrame(const uint32_t* pixels);
// The same when only these rectangles (half-open, inside the frame) differ
// from the frame presented before: only they are copied and shown again.
struct PresentRect {
    int32_t x0, y0, x1, y1;
};
void PlatformPresentFrameRects(const uint32_t* pixels, const PresentRect* rects, int count);
void PlatformBeginFrameWrite();
void PlatformEndFrameWrite();
// The last frame presented (kScreenW x kScreenH), or null before the first.
// Kept by the headless backend only: the SDL backend keeps its own copy to
// show, and a second one would cost memory and a copy a frame.
const uint32_t* PlatformLastPresented();
uint64_t PlatformPresentCount();
// The display's refreshes, on the one clock: the rate is the desktop's (0 or
// unknown counts as 60, as on virtual displays), refresh k starts at
// k x 1000 / rate ms.  PlatformWaitVsync lets at most one present through per
// refresh: it returns at once when the previous one was in an earlier refresh,
// else it sleeps until the next refresh begins (a flip queue of one).
int PlatformDisplayHz();
int64_t PlatformRefreshIndex();
// Milliseconds from now until refresh `index` begins (0 when it has).
uint32_t PlatformMsUntilRefresh(int64_t index);
void PlatformWaitVsync();
// Display modes of the default adapter, in the adapter's enumeration order.
struct DisplayMode { int w, h, hz; };
int PlatformDisplayModes(DisplayMode* out, int max);
int PlatformDesktopRefreshRate();

// ---------------------------------------------------------------------------
// Memory.  Zeroes `bytes` at `p` and gives the whole pages inside the range
// back to the system: they read as zero and cost no resident memory until
// they are written again.  For large buffers of our own (static arrays and
// heap blocks), never for memory the range shares with other data.
void PlatformZeroReleasing(void* p, size_t bytes);
