// The window as the model keeps it: its place, size, style and state (shown,
// minimised, focused, topmost), the log of window calls the tests read, and
// the window events a backend reports.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend_feed.h"
#include "platform/headless.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"
#include "platform/sjis.h"

namespace platform_model {
// The x, y, w and h kept here are those of the outer window, frame included. Client values are
// derived from them through FrameOf whenever they are needed.
WindowModel g_win;
}  // namespace platform_model

using namespace platform_model;

namespace {
// PlatformCreateWindow puts these in place of a negative coordinate, each axis on its own: x -1
// and y 100 give 40, 100 with the values set here.
int g_defaultX = 40, g_defaultY = 30;
std::mutex g_logLock;
std::vector<std::string> g_windowLog;
}  // namespace

// fw and fh are what the frame adds to the client size in total, fl and ft the step from the outer
// corner to the client corner. With a border of 4 and a caption of 20 they would be 8, 28, 4 and
// 24.
void platform_model::FrameOf(WindowStyle style, int* fw, int* fh, int* fl, int* ft) {
    if (style == WindowStyle::Framed) {
        *fw = 2 * kBorder;
        *fh = 2 * kBorder + kCaption;
        *fl = kBorder;
        *ft = kBorder + kCaption;
    } else {
        *fw = *fh = *fl = *ft = 0;
    }
}

void platform_model::ClientOrigin(int* cx, int* cy) {
    int fw, fh, fl, ft;
    FrameOf(g_win.style, &fw, &fh, &fl, &ft);
    *cx = g_win.x + fl;
    *cy = g_win.y + ft;
}

void platform_model::Log(std::string s) {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_windowLog.push_back(std::move(s));
}

// Changes state only and posts nothing: callers test g_win.focused first and post the Activate
// event themselves.
void platform_model::LoseFocus() {
    g_win.focused = false;
    // Presses made before the focus went (the keys of a switch to another
    // window) must not be acted on when it comes back.
    g_in.buttonBegan.fill(0);
    g_in.keyBegan.fill(0);
    // The lost flags must be set before the acquired flags are cleared below. A device that was
    // not acquired is not reported as lost.
    if (g_in.mouseAcquired) g_in.mouseLost = true;
    if (g_in.keyboardAcquired) g_in.keyboardLost = true;
    g_in.mouseAcquired = g_in.keyboardAcquired = false;
}

// The default position is not part of the model, so one set by HeadlessSetDefaultWindowPos
// survives this.
void platform_model::ResetWindowModel() {
    g_win = WindowModel{};
    HeadlessClearWindowLog();
}

int PlatformCreateWindow(const char* titleSjis, WindowStyle style, int x, int y, int outerW, int outerH) {
    if (g_win.exists) return 0;
    // Starting from a fresh record drops the focus, minimised and topmost state of an earlier
    // window.
    g_win = WindowModel{};
    g_win.title = titleSjis ? titleSjis : "";
    g_win.style = style;
    g_win.x = x < 0 ? g_defaultX : x;
    g_win.y = y < 0 ? g_defaultY : y;
    g_win.w = outerW;
    g_win.h = outerH;
    int cx, cy;
    ClientOrigin(&cx, &cy);
    if (g_sdl && !SdlCreateWindow(SjisToUtf8(g_win.title), style, cx, cy)) return 0;
    if (g_sdl && style == WindowStyle::Framed) {
        // The system may have placed it elsewhere; the model follows.
        int rx, ry;
        // SDL reports the client corner while the model keeps the outer one, so the frame's left
        // and top are taken off.
        if (SdlGetWindowClientPos(&rx, &ry)) {
            int fw, fh, fl, ft;
            FrameOf(style, &fw, &fh, &fl, &ft);
            g_win.x = rx - fl;
            g_win.y = ry - ft;
        }
    }
    // Set only after the backend has succeeded, so a failed creation does not count as a window
    // and can be tried again.
    g_win.exists = true;
    ReadDisplayHz();
    Log(std::string("create ") + (style == WindowStyle::Framed ? "framed" : "fullscreen"));
    return 1;
}

void PlatformDestroyWindow() {
    if (!g_win.exists) return;
    if (g_sdl) SdlDestroyWindow();
    // Only the flag is cleared; the last style, place and size stay readable until the next
    // creation.
    g_win.exists = false;
    Log("destroy");
}

int PlatformWindowExists() { return g_win.exists ? 1 : 0; }

void PlatformFrameMetrics(int* frameW, int* frameH, int* frameLeft, int* frameTop) {
    FrameOf(WindowStyle::Framed, frameW, frameH, frameLeft, frameTop);
}

int PlatformCaptionButtonHeight() { return kCaptionButton; }

// An outer size smaller than the frame gives 0, not a negative size.
void PlatformGetClientSize(int* w, int* h) {
    int fw, fh, fl, ft;
    FrameOf(g_win.style, &fw, &fh, &fl, &ft);
    *w = std::max(0, g_win.w - fw);
    *h = std::max(0, g_win.h - fh);
}

void PlatformClientToScreen(int* x, int* y) {
    int cx, cy;
    ClientOrigin(&cx, &cy);
    *x += cx;
    *y += cy;
}

void PlatformMoveWindow(int x, int y, int outerW, int outerH) {
    int ox, oy;
    // Taken before the fields change, to be compared with the new origin at the end. A change of
    // size alone leaves the origin where it was and posts no Move.
    ClientOrigin(&ox, &oy);
    g_win.x = x;
    g_win.y = y;
    g_win.w = outerW;
    g_win.h = outerH;
    Log("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(outerW) + " " +
        std::to_string(outerH));
    int cx, cy;
    ClientOrigin(&cx, &cy);
    // SDL is given the client corner, as at creation, and only for a framed window.
    if (g_sdl && g_win.style == WindowStyle::Framed) SdlSetWindowPos(cx, cy);
    if (cx != ox || cy != oy) PlatformPostEvent({EventType::Move, 0, 0});
}

void PlatformSetWindowStyle(WindowStyle style) {
    if (g_win.style == style) return;
    int ox, oy;
    ClientOrigin(&ox, &oy);
    g_win.style = style;
    // Full screen fixes the rectangle to the frame's own size at 0, 0. Going back to framed
    // restores no earlier rectangle, so the caller follows with PlatformMoveWindow, as
    // ChangeScreenMode does.
    if (style == WindowStyle::FullScreen) {
        g_win.x = g_win.y = 0;
        g_win.w = kScreenW;
        g_win.h = kScreenH;
    }
    Log(std::string("style ") + (style == WindowStyle::Framed ? "framed" : "fullscreen"));
    ReadDisplayHz();
    int cx, cy;
    ClientOrigin(&cx, &cy);
    if (g_sdl) SdlSetWindowStyle(style, cx, cy);
    if (cx != ox || cy != oy) PlatformPostEvent({EventType::Move, 0, 0});
}

WindowStyle PlatformGetWindowStyle() { return g_win.style; }

void PlatformShowWindow(ShowCommand cmd) {
    switch (cmd) {
        case ShowCommand::Show:
            g_win.visible = true;
            Log("show");
            // Showing a window that is not minimised makes it the active one.
            if (!g_win.minimized && !g_win.focused) {
                g_win.focused = true;
                PlatformPostEvent({EventType::Activate, 1, 0});
            }
            break;
        // Neither takes the focus nor posts an event; the focus comes back with a later Show or
        // FeedActivate.
        case ShowCommand::Restore:
            g_win.visible = true;
            g_win.minimized = false;
            Log("restore");
            break;
        case ShowCommand::ShowMinimized:
            g_win.visible = true;
            // A window that is already minimised posts nothing again. Otherwise SizeMinimized goes
            // out first, then the loss of focus if it had any.
            if (!g_win.minimized) {
                g_win.minimized = true;
                PlatformPostEvent({EventType::SizeMinimized, 0, 0});
                if (g_win.focused) {
                    LoseFocus();
                    PlatformPostEvent({EventType::Activate, 0, 1});
                }
            }
            Log("show minimized");
            break;
    }
    // The model is updated before SDL is told, so a FeedMinimize reporting the same change finds
    // minimized already set and posts no second event.
    if (g_sdl) SdlShowWindow(cmd);
}

void PlatformSetForeground() {
    Log("foreground");
    if (g_sdl) SdlRaise();
}

void PlatformSetTopmost(int topmost) {
    g_win.topmost = topmost != 0;
    Log(topmost ? "topmost" : "notopmost");
}

// --- what the system reports -------------------------------------------------------------------
void FeedActivate(int how, int minimized) {
    // A how of 0 means deactivated; any other value gives the focus and ends the minimised state.
    // The event is posted in both cases, even when the focus did not change.
    if (how == 0) {
        if (g_win.focused) LoseFocus();
    } else {
        g_win.focused = true;
        g_win.minimized = false;
    }
    PlatformPostEvent({EventType::Activate, how, minimized});
}

void FeedMinimize() {
    if (g_win.minimized) return;
    g_win.minimized = true;
    PlatformPostEvent({EventType::SizeMinimized, 0, 0});
    if (g_win.focused) {
        LoseFocus();
        PlatformPostEvent({EventType::Activate, 0, 1});
    }
}

void FeedClose() { PlatformPostEvent({EventType::Close, 0, 0}); }

// --- test controls -----------------------------------------------------------------------------
const std::vector<std::string>& HeadlessWindowLog() { return g_windowLog; }
void HeadlessClearWindowLog() {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_windowLog.clear();
}
void HeadlessSetDefaultWindowPos(int x, int y) {
    g_defaultX = x;
    g_defaultY = y;
}
// These three go through the Feed functions, so a test causes the same state changes and events as
// a report from the backend.
void HeadlessActivate(int how, int minimized) { FeedActivate(how, minimized); }
void HeadlessMinimize() { FeedMinimize(); }
void HeadlessClose() { FeedClose(); }
