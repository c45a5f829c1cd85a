// The common model behind both backends: the window's place and style, the
// virtual cursor, the event queue, the devices' input state and the input
// method's strings.  The headless backend is this model alone; the SDL backend
// feeds it from the system and shows what it holds.
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/hang_up.h"
#include "platform/headless.h"
#include "platform/sdl_backend.h"
#include "platform/sjis.h"

namespace {

// Frame of a framed window (caption and system menu): a 3-pixel border and a
// 22-pixel caption, as the classic system draws it.
constexpr int kBorder = 3;
constexpr int kCaption = 22;
constexpr int kCaptionButton = 18;

PlatformBackend g_backend = PlatformBackend::Headless;
bool g_sdl = false;

// --- clock -----------------------------------------------------------------
uint32_t RealNowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
void RealSleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
const PlatformClock kRealClock{RealNowMs, RealSleepMs};
std::atomic<const PlatformClock*> g_clock{&kRealClock};
std::atomic<uint32_t> g_clockOrigin{RealNowMs()};

// --- window ----------------------------------------------------------------
struct WindowModel {
    bool exists = false;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool topmost = false;
    WindowStyle style = WindowStyle::Framed;
    int x = 0, y = 0;          // outer rectangle
    int w = 0, h = 0;
    std::string title;
};
WindowModel g_win;
int g_defaultX = 40, g_defaultY = 30;
int g_cursorCount = 0;

void FrameOf(WindowStyle style, int* fw, int* fh, int* fl, int* ft) {
    if (style == WindowStyle::Framed) {
        *fw = 2 * kBorder;
        *fh = 2 * kBorder + kCaption;
        *fl = kBorder;
        *ft = kBorder + kCaption;
    } else {
        *fw = *fh = *fl = *ft = 0;
    }
}
void ClientOrigin(int* cx, int* cy) {
    int fw, fh, fl, ft;
    FrameOf(g_win.style, &fw, &fh, &fl, &ft);
    *cx = g_win.x + fl;
    *cy = g_win.y + ft;
}

std::deque<PlatformEvent> g_events;

std::mutex g_logLock;
std::vector<RecordedMessageBox> g_boxes;
std::vector<std::string> g_windowLog;
void Log(std::string s) {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_windowLog.push_back(std::move(s));
}

bool g_otherInstance = false;
std::set<std::string> g_otherInstanceNames;
bool g_haveInstance = false;

// --- input -----------------------------------------------------------------
struct InputModel {
    bool created = false;
    bool mouse = false, keyboard = false;
    bool mouseAcquired = false, keyboardAcquired = false;
    bool mouseLost = false, keyboardLost = false;  // one InputLost read after focus goes
    int cursorX = 0, cursorY = 0;                  // client coordinates
    int lastCursorX = 0, lastCursorY = 0;
    int wheel = 0;                                 // pending wheel movement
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
InputModel g_in;

// --- input method ------------------------------------------------------------
struct ImeModel {
    bool open = false;
    std::string composition;
    std::string result;
    int cursorBytes = 0;
    std::string attributes;
};
ImeModel g_ime;

// --- presented frames ----------------------------------------------------------
std::mutex g_frameLock;
std::vector<uint32_t> g_lastFrame;
std::vector<PresentRect> g_lastRects;  // of the last present; empty: the whole frame
std::atomic<uint64_t> g_presentCount{0};
bool g_keepFrames = false;
std::vector<std::vector<uint32_t>> g_frames;

std::vector<DisplayMode> g_modes = {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}};
int g_desktopHz = 60;
// The desktop's rate, read on the main thread when the window or its mode
// changes, so the draw thread never asks the system.
std::atomic<int> g_displayHz{60};
std::atomic<int64_t> g_lastVsync{-1};

void ReadDisplayHz() {
    int hz = PlatformDesktopRefreshRate();
    hz = hz > 0 && hz <= 1000 ? hz : 60;
    // Refresh numbers of another rate do not compare: the next present goes at once.
    if (g_displayHz.exchange(hz) != hz) g_lastVsync = -1;
}

void LoseFocus() {
    g_win.focused = false;
    // Presses made before the focus went (the keys of a switch to another
    // window) must not be acted on when it comes back.
    g_in.buttonBegan.fill(0);
    g_in.keyBegan.fill(0);
    if (g_in.mouseAcquired) g_in.mouseLost = true;
    if (g_in.keyboardAcquired) g_in.keyboardLost = true;
    g_in.mouseAcquired = g_in.keyboardAcquired = false;
}

}  // namespace

// ===========================================================================
int PlatformInit(PlatformBackend backend) {
    g_backend = backend;
    g_sdl = backend == PlatformBackend::Sdl;
    HeadlessReset();
    if (g_sdl && !SdlInit()) {
        g_sdl = false;
        return 0;
    }
    HangUpCatch();
    return 1;
}

void PlatformShutdown() {
    if (g_win.exists) PlatformDestroyWindow();
    PlatformReleaseSingleInstance();
    PlatformUnlockFolder();
    if (g_sdl) SdlShutdown();
    g_sdl = false;
}

PlatformBackend PlatformCurrentBackend() { return g_backend; }

// --- time ----------------------------------------------------------------------
void PlatformSetClock(const PlatformClock* clock) {
    g_clock.store(clock ? clock : &kRealClock);
    PlatformResetClockOrigin();
}
void PlatformResetClockOrigin() { g_clockOrigin.store(g_clock.load()->nowMs()); }
int32_t ClockMs() { return static_cast<int32_t>(g_clock.load()->nowMs() - g_clockOrigin.load()); }
uint32_t TimeGetTime() { return g_clock.load()->nowMs(); }
void SleepMs(uint32_t ms) { g_clock.load()->sleepMs(ms); }

namespace {
void SystemLocalTime(PlatformDateTime* out) {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    *out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
std::atomic<void (*)(PlatformDateTime*)> g_localTime{SystemLocalTime};
}  // namespace
void PlatformGetLocalTime(PlatformDateTime* out) { g_localTime.load()(out); }
void PlatformSetLocalTimeSource(void (*source)(PlatformDateTime* out)) {
    g_localTime.store(source ? source : SystemLocalTime);
}

// --- message boxes ---------------------------------------------------------------
void ShowMessageBox(const char* textSjis, const char* captionSjis) {
    {
        std::lock_guard<std::mutex> guard(g_logLock);
        g_boxes.push_back({textSjis ? textSjis : "", captionSjis ? captionSjis : ""});
    }
    if (g_sdl) SdlShowMessageBox(SjisToUtf8(textSjis ? textSjis : ""), SjisToUtf8(captionSjis ? captionSjis : ""));
}

// --- single instance ---------------------------------------------------------------
namespace {
// One X server is one desktop whichever of its screens a copy names: ":0" and
// ":0.1" are the same session.
std::string X11ServerOf(const char* display) {
    std::string d = display ? display : "";
    size_t colon = d.rfind(':');
    if (colon == std::string::npos) return d;
    size_t dot = d.find('.', colon);
    return dot == std::string::npos ? d : d.substr(0, dot);
}
}  // namespace

std::string PlatformSingleInstanceName(const char* className, const char* title, unsigned uid,
                                       const char* display, const char* waylandDisplay) {
    std::string name = std::string(className ? className : "") + "|" + (title ? title : "") + "|uid " +
                       std::to_string(uid) + "|x11 " + X11ServerOf(display) + "|wayland " +
                       (waylandDisplay ? waylandDisplay : "");
    if (name.size() <= kSingleInstanceNameMax) return name;
    // FNV-1a over the whole name: two long names that share their head stay apart.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char tail[18];
    std::snprintf(tail, sizeof tail, "#%016llx", static_cast<unsigned long long>(h));
    return name.substr(0, kSingleInstanceNameMax - 17) + tail;
}

int PlatformClaimSingleInstance(const char* className, const char* title) {
    std::string name = PlatformSingleInstanceName(className, title, static_cast<unsigned>(getuid()),
                                                  std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!g_sdl) {
        if (g_otherInstance || g_otherInstanceNames.count(name)) return 0;
        g_haveInstance = true;
        return 1;
    }
    if (!SdlClaimSingleInstance(name)) return 0;
    g_haveInstance = true;
    return 1;
}

void PlatformReleaseSingleInstance() {
    if (!g_haveInstance) return;
    g_haveInstance = false;
    if (g_sdl) SdlReleaseSingleInstance();
}

// --- window ---------------------------------------------------------------------------
int PlatformCreateWindow(const char* titleSjis, WindowStyle style, int x, int y, int outerW, int outerH) {
    if (g_win.exists) return 0;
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
        if (SdlGetWindowClientPos(&rx, &ry)) {
            int fw, fh, fl, ft;
            FrameOf(style, &fw, &fh, &fl, &ft);
            g_win.x = rx - fl;
            g_win.y = ry - ft;
        }
    }
    g_win.exists = true;
    ReadDisplayHz();
    Log(std::string("create ") + (style == WindowStyle::Framed ? "framed" : "fullscreen"));
    return 1;
}

void PlatformDestroyWindow() {
    if (!g_win.exists) return;
    if (g_sdl) SdlDestroyWindow();
    g_win.exists = false;
    Log("destroy");
}

int PlatformWindowExists() { return g_win.exists ? 1 : 0; }

void PlatformFrameMetrics(int* frameW, int* frameH, int* frameLeft, int* frameTop) {
    FrameOf(WindowStyle::Framed, frameW, frameH, frameLeft, frameTop);
}

int PlatformCaptionButtonHeight() { return kCaptionButton; }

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
    ClientOrigin(&ox, &oy);
    g_win.x = x;
    g_win.y = y;
    g_win.w = outerW;
    g_win.h = outerH;
    Log("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(outerW) + " " +
        std::to_string(outerH));
    int cx, cy;
    ClientOrigin(&cx, &cy);
    if (g_sdl && g_win.style == WindowStyle::Framed) SdlSetWindowPos(cx, cy);
    if (cx != ox || cy != oy) PlatformPostEvent({EventType::Move, 0, 0});
}

void PlatformSetWindowStyle(WindowStyle style) {
    if (g_win.style == style) return;
    int ox, oy;
    ClientOrigin(&ox, &oy);
    g_win.style = style;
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
        case ShowCommand::Restore:
            g_win.visible = true;
            g_win.minimized = false;
            Log("restore");
            break;
        case ShowCommand::ShowMinimized:
            g_win.visible = true;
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

// --- events ------------------------------------------------------------------------
int PlatformPeekEvent(PlatformEvent* ev) {
    if (g_sdl) SdlPump();
    if (HangUpTake()) HeadlessClose();
    if (g_events.empty()) return 0;
    *ev = g_events.front();
    g_events.pop_front();
    return 1;
}

void PlatformPostEvent(const PlatformEvent& ev) { g_events.push_back(ev); }

void PlatformPostQuit(int code) { PlatformPostEvent({EventType::Quit, code, 0}); }

// --- cursor ----------------------------------------------------------------------------
int PlatformGetCursorPos(int* x, int* y) {
    int cx, cy;
    ClientOrigin(&cx, &cy);
    *x = cx + g_in.cursorX;
    *y = cy + g_in.cursorY;
    return 1;
}

void PlatformSetCursorPos(int x, int y) {
    int cx, cy;
    ClientOrigin(&cx, &cy);
    g_in.cursorX = x - cx;
    g_in.cursorY = y - cy;
    if (g_sdl) SdlWarpMouse(g_in.cursorX, g_in.cursorY);
}

int PlatformShowCursor(int show) {
    g_cursorCount += show ? 1 : -1;
    return g_cursorCount;
}

// --- input devices -----------------------------------------------------------------------
int PlatformInputCreate() {
    if (g_in.failObject) return 0;
    g_in.created = true;
    return 1;
}
int PlatformMouseCreate() {
    if (!g_in.created || g_in.failMouse) return 0;
    g_in.mouse = true;
    return 1;
}
int PlatformKeyboardCreate() {
    if (!g_in.created || g_in.failKeyboard) return 0;
    g_in.keyboard = true;
    return 1;
}
void PlatformMouseRelease() { g_in.mouse = g_in.mouseAcquired = false; }
void PlatformKeyboardRelease() { g_in.keyboard = g_in.keyboardAcquired = false; }
int PlatformMouseAcquire() {
    ++g_in.acquireCount;
    if (!g_in.mouse || !g_win.focused) return 0;
    g_in.mouseAcquired = true;
    g_in.mouseLost = false;
    return 1;
}
int PlatformKeyboardAcquire() {
    ++g_in.acquireCount;
    if (!g_in.keyboard || !g_win.focused) return 0;
    g_in.keyboardAcquired = true;
    g_in.keyboardLost = false;
    return 1;
}
void PlatformMouseUnacquire() { g_in.mouseAcquired = false; }
void PlatformKeyboardUnacquire() { g_in.keyboardAcquired = false; }

namespace {
uint8_t DeviceByte(uint8_t down, uint8_t began) {
    return static_cast<uint8_t>((down || began ? kInputDown : 0) | (began ? kInputPressBegan : 0));
}
}  // namespace

InputResult PlatformMouseRead(PlatformMouseData* out) {
    if (g_in.forcedMouse != InputResult::Ok) {
        InputResult r = g_in.forcedMouse;
        g_in.forcedMouse = InputResult::Ok;  // a scripted failure lasts one read
        return r;
    }
    if (!g_in.mouseAcquired) {
        if (g_in.mouseLost) {
            g_in.mouseLost = false;
            return InputResult::InputLost;
        }
        return InputResult::NotAcquired;
    }
    *out = PlatformMouseData{};
    out->dx = g_in.cursorX - g_in.lastCursorX;
    out->dy = g_in.cursorY - g_in.lastCursorY;
    g_in.lastCursorX = g_in.cursorX;
    g_in.lastCursorY = g_in.cursorY;
    out->dz = g_in.wheel;
    g_in.wheel = 0;
    for (size_t b = 0; b < 3; ++b) out->buttons[b] = DeviceByte(g_in.buttons[b], g_in.buttonBegan[b]);
    g_in.buttonBegan.fill(0);
    return InputResult::Ok;
}

InputResult PlatformKeyboardRead(uint8_t keys[256]) {
    if (g_in.forcedKeyboard != InputResult::Ok) {
        InputResult r = g_in.forcedKeyboard;
        g_in.forcedKeyboard = InputResult::Ok;
        return r;
    }
    if (!g_in.keyboardAcquired) {
        if (g_in.keyboardLost) {
            g_in.keyboardLost = false;
            return InputResult::InputLost;
        }
        return InputResult::NotAcquired;
    }
    for (size_t k = 0; k < 256; ++k) keys[k] = DeviceByte(g_in.keys[k], g_in.keyBegan[k]);
    g_in.keyBegan.fill(0);
    return InputResult::Ok;
}

// --- input method ---------------------------------------------------------------------------
int PlatformImeOpen() {
    g_ime.open = true;
    if (g_sdl) SdlTextInput(1);
    return 1;
}
void PlatformImeClose() {
    g_ime.open = false;
    g_ime.composition.clear();
    if (g_sdl) SdlTextInput(0);
}
int PlatformImeIsOpen() { return g_ime.open ? 1 : 0; }

int PlatformImeGetString(ImeString which, char* buf, int size) {
    const std::string* s = nullptr;
    switch (which) {
        case ImeString::Result: s = &g_ime.result; break;
        case ImeString::Composition: s = &g_ime.composition; break;
        case ImeString::Attributes: s = &g_ime.attributes; break;
        case ImeString::CursorPos: return g_ime.cursorBytes;
    }
    int n = static_cast<int>(s->size());
    if (!buf) return n;
    n = std::min(n, std::max(0, size));
    std::memcpy(buf, s->data(), static_cast<size_t>(n));
    return n;
}

void PlatformImeSetCompositionWindow(int x, int y) {
    if (g_sdl) SdlSetTextInputRect(x, y);
}

// --- frames ------------------------------------------------------------------------------------
void PlatformPresentFrame(const uint32_t* pixels) {
    if (!g_sdl) {
        std::lock_guard<std::mutex> guard(g_frameLock);
        g_lastFrame.assign(pixels, pixels + kScreenW * kScreenH);
        g_lastRects.clear();
        if (g_keepFrames) g_frames.push_back(g_lastFrame);
    }
    g_presentCount.fetch_add(1);
    if (g_sdl) SdlPresent(pixels, nullptr, 0);
}

void PlatformPresentFrameRects(const uint32_t* pixels, const PresentRect* rects, int count) {
    std::vector<PresentRect> clipped;
    for (int i = 0; i < count; ++i) {
        PresentRect r{std::max(rects[i].x0, 0), std::max(rects[i].y0, 0), std::min(rects[i].x1, kScreenW),
                      std::min(rects[i].y1, kScreenH)};
        if (r.x0 < r.x1 && r.y0 < r.y1) clipped.push_back(r);
    }
    if (!g_sdl) {
        std::lock_guard<std::mutex> guard(g_frameLock);
        if (g_lastFrame.size() != static_cast<size_t>(kScreenW * kScreenH)) {
            g_lastFrame.assign(pixels, pixels + kScreenW * kScreenH);
            g_lastRects.clear();
        } else {
            for (const PresentRect& r : clipped)
                for (int y = r.y0; y < r.y1; ++y) {
                    const size_t at = static_cast<size_t>(y) * kScreenW + static_cast<size_t>(r.x0);
                    std::memcpy(g_lastFrame.data() + at, pixels + at, static_cast<size_t>(r.x1 - r.x0) * 4);
                }
            g_lastRects = clipped;
        }
        if (g_keepFrames) g_frames.push_back(g_lastFrame);
    }
    g_presentCount.fetch_add(1);
    if (g_sdl) SdlPresent(pixels, clipped.data(), static_cast<int>(clipped.size()));
}

void PlatformBeginFrameWrite() {
    if (g_sdl) SdlBeginFrameWrite();
}

void PlatformEndFrameWrite() {
    if (g_sdl) SdlEndFrameWrite();
}

std::vector<PresentRect> HeadlessLastPresentRects() {
    std::lock_guard<std::mutex> guard(g_frameLock);
    return g_lastRects;
}

const uint32_t* PlatformLastPresented() {
    std::lock_guard<std::mutex> guard(g_frameLock);
    return g_lastFrame.empty() ? nullptr : g_lastFrame.data();
}

uint64_t PlatformPresentCount() { return g_presentCount.load(); }

int PlatformDisplayHz() { return g_displayHz.load(); }

int64_t PlatformRefreshIndex() {
    int64_t now = std::max<int64_t>(0, ClockMs());
    return now * PlatformDisplayHz() / 1000;
}

uint32_t PlatformMsUntilRefresh(int64_t index) {
    int hz = PlatformDisplayHz();
    int64_t start = (index * 1000 + hz - 1) / hz;  // the first ms of that refresh
    int64_t now = std::max<int64_t>(0, ClockMs());
    return start > now ? static_cast<uint32_t>(std::min<int64_t>(start - now, 1000)) : 0;
}

void PlatformWaitVsync() {
    int64_t idx = PlatformRefreshIndex();
    int64_t last = g_lastVsync.load();
    // A clock set back (a new fake clock in tests) starts afresh.
    if (last >= 0 && idx <= last && last - idx <= PlatformDisplayHz()) {
        for (int i = 0; i < 4 && idx <= last; ++i) {
            SleepMs(std::max<uint32_t>(1, PlatformMsUntilRefresh(last + 1)));
            idx = PlatformRefreshIndex();
        }
    }
    g_lastVsync = idx;
}

int PlatformDisplayModes(DisplayMode* out, int max) {
    if (g_sdl) return SdlDisplayModes(out, max);
    int n = std::min<int>(max, static_cast<int>(g_modes.size()));
    for (int i = 0; i < n; ++i) out[i] = g_modes[static_cast<size_t>(i)];
    return n;
}

int PlatformDesktopRefreshRate() { return g_sdl ? SdlDesktopRefreshRate() : g_desktopHz; }

// ===========================================================================
// Headless controls (the SDL backend feeds the same model through them).
void HeadlessReset() {
    g_win = WindowModel{};
    g_events.clear();
    HangUpForget();
    {
        std::lock_guard<std::mutex> guard(g_logLock);
        g_boxes.clear();
        g_windowLog.clear();
    }
    g_otherInstance = false;
    g_otherInstanceNames.clear();
    g_in = InputModel{};
    g_ime = ImeModel{};
    g_cursorCount = 0;
    {
        std::lock_guard<std::mutex> guard(g_frameLock);
        g_lastFrame.clear();
        g_lastRects.clear();
        g_frames.clear();
        g_keepFrames = false;
    }
    g_modes = {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}};
    g_desktopHz = 60;
    g_displayHz = 60;
    g_lastVsync = -1;
}

const std::vector<RecordedMessageBox>& HeadlessMessageBoxes() { return g_boxes; }
void HeadlessClearMessageBoxes() {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_boxes.clear();
}
const std::vector<std::string>& HeadlessWindowLog() { return g_windowLog; }
void HeadlessClearWindowLog() {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_windowLog.clear();
}
void HeadlessSetOtherInstance(int running) { g_otherInstance = running != 0; }
void HeadlessAddOtherInstanceName(const std::string& name) { g_otherInstanceNames.insert(name); }
void HeadlessSetDefaultWindowPos(int x, int y) {
    g_defaultX = x;
    g_defaultY = y;
}

void HeadlessSetCursorClient(int x, int y) {
    g_in.cursorX = x;
    g_in.cursorY = y;
}
void HeadlessSetMouseButton(int button, int down) {
    if (button < 0 || button >= 3) return;
    auto b = static_cast<size_t>(button);
    if (down && !g_in.buttons[b]) g_in.buttonBegan[b] = 1;
    g_in.buttons[b] = down ? 1 : 0;
}
void HeadlessAddWheel(int notches) { g_in.wheel += 120 * notches; }
void HeadlessSetKey(int dikCode, int down) {
    if (dikCode < 0 || dikCode >= 256) return;
    auto k = static_cast<size_t>(dikCode);
    if (down && !g_in.keys[k]) g_in.keyBegan[k] = 1;  // a repeat is no new press
    g_in.keys[k] = down ? 1 : 0;
}
void HeadlessSetInputReadResult(InputResult mouse, InputResult keyboard) {
    g_in.forcedMouse = mouse;
    g_in.forcedKeyboard = keyboard;
}
int HeadlessAcquireCount() { return g_in.acquireCount; }
void HeadlessSetInputCreateFails(int object, int mouse, int keyboard) {
    g_in.failObject = object != 0;
    g_in.failMouse = mouse != 0;
    g_in.failKeyboard = keyboard != 0;
}

void HeadlessActivate(int how, int minimized) {
    if (how == 0) {
        if (g_win.focused) LoseFocus();
    } else {
        g_win.focused = true;
        g_win.minimized = false;
    }
    PlatformPostEvent({EventType::Activate, how, minimized});
}

void HeadlessMinimize() {
    if (g_win.minimized) return;
    g_win.minimized = true;
    PlatformPostEvent({EventType::SizeMinimized, 0, 0});
    if (g_win.focused) {
        LoseFocus();
        PlatformPostEvent({EventType::Activate, 0, 1});
    }
}

void HeadlessClose() { PlatformPostEvent({EventType::Close, 0, 0}); }

void HeadlessImeStart() {
    g_ime.composition.clear();
    g_ime.result.clear();
    g_ime.cursorBytes = 0;
    g_ime.attributes.clear();
    PlatformPostEvent({EventType::ImeStartComposition, 0, 0});
}

void HeadlessImeCompose(const std::string& compositionSjis, int cursorChars, const std::string& attributes) {
    g_ime.composition = compositionSjis;
    g_ime.cursorBytes = cursorChars * 2;
    g_ime.attributes = attributes;
    g_ime.result.clear();
    PlatformPostEvent({EventType::ImeComposition, 0, 0});
}

void HeadlessImeResult(const std::string& resultSjis) {
    g_ime.result = resultSjis;
    g_ime.composition.clear();
    g_ime.cursorBytes = 0;
    g_ime.attributes.clear();
    PlatformPostEvent({EventType::ImeComposition, 0, 0});
    PlatformPostEvent({EventType::ImeEndComposition, 0, 0});
}

void HeadlessImeNotify(int code) { PlatformPostEvent({EventType::ImeNotify, code, 0}); }

void HeadlessSetDisplayModes(const std::vector<DisplayMode>& modes, int desktopHz) {
    g_modes = modes;
    g_desktopHz = desktopHz;
    ReadDisplayHz();
}

void HeadlessKeepFrames(int keep) {
    std::lock_guard<std::mutex> guard(g_frameLock);
    g_keepFrames = keep != 0;
}
const std::vector<std::vector<uint32_t>>& HeadlessFrames() { return g_frames; }

// --- memory ------------------------------------------------------------------------------------
void PlatformZeroReleasing(void* p, size_t bytes) {
    if (!p || bytes == 0) return;
    static const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* begin = static_cast<uint8_t*>(p);
    uint8_t* end = begin + bytes;
    auto* first = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1));
    auto* last = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(end) & ~(kPage - 1));
    // Private anonymous pages dropped read back as zero; a range without a
    // whole page, or a call the system refuses, is simply written.
    if (first < last && madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED) == 0) {
        std::memset(begin, 0, static_cast<size_t>(first - begin));
        std::memset(last, 0, static_cast<size_t>(end - last));
        return;
    }
    std::memset(begin, 0, bytes);
}
