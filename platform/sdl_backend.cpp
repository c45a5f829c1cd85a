// SDL2: the real window, the system's events, the keyboard by physical key,
// the input method's text, message boxes and the shown frame.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend_feed.h"
#include "platform/display_loss.h"
#include "platform/sdl_scale.h"
#include "platform/sjis.h"

namespace {

SDL_Window* g_window = nullptr;
bool g_focused = false;
bool g_composing = false;
bool g_textInput = false;
int g_instanceSocket = -1;

// The newest presented frame and what changed in it since it was last shown
// (the main thread shows it at its next pump).  The frame is the presenter's
// own pixels, not a copy: the presenter writes them only while it holds
// g_pendingLock (PlatformBeginFrameWrite), so they are never read half
// written, and one frame-sized buffer less is kept.
std::mutex g_pendingLock;
const uint32_t* g_pending = nullptr;  // null: nothing presented yet, black
bool g_pendingNew = false;
bool g_pendingAll = true;  // show it whole (first frame, new surface, exposure)
std::vector<PresentRect> g_pendingRects;
bool g_gameFrameWaiting = false;  // the game's first frame is pending, not yet shown
bool g_gameFrameSeen = false;

// The window while its display is there.  On a lost display SDL would wait
// for ever on the replies of calls that change the window.
SDL_Window* LiveWindow() { return PlatformDisplayLost() ? nullptr : g_window; }

// SDL scancodes (USB usage numbering) to DirectInput key codes (the scan-code
// numbering the game reads).  Keypad codes do not depend on NumLock.
constexpr std::pair<SDL_Scancode, uint8_t> kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

}  // namespace

int SdlKeyCodeOf(int scancode) {
    for (const auto& [s, d] : kKeyMap)
        if (s == scancode) return d;
    return -1;
}

int SdlMouseButtonOf(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

int SdlWheelNotchesOf(int y, uint32_t direction) { return direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y; }

namespace {

// Where the 800 x 600 frame sits in the window: 1:1 in a framed window;
// scaled with its aspect kept and centred (letterboxed) in full screen.
struct View {
    int x, y, w, h;
};

View ViewOf(int windowW, int windowH) {
    if (windowW == kScreenW && windowH == kScreenH) return {0, 0, kScreenW, kScreenH};
    double scale = std::min(windowW / static_cast<double>(kScreenW), windowH / static_cast<double>(kScreenH));
    int w = std::max(1, static_cast<int>(std::lround(kScreenW * scale)));
    int h = std::max(1, static_cast<int>(std::lround(kScreenH * scale)));
    return {(windowW - w) / 2, (windowH - h) / 2, w, h};
}

View CurrentView() {
    int w = kScreenW, h = kScreenH;
    if (g_window) SDL_GetWindowSize(g_window, &w, &h);
    return ViewOf(w, h);
}

std::vector<uint32_t> g_row;

// Writes the output rectangle [x0, x1) x [y0, y1) of the view into the surface.
void ScaleInto(SDL_Surface* s, const View& v, int x0, int y0, int x1, int y1) {
    g_row.resize(static_cast<size_t>(std::max(0, x1 - x0)));
    for (int y = y0; y < y1; ++y) {
        SdlScaleRow(g_pending, v.w, v.h, x0, x1, y, g_row.data());
        uint8_t* dst = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(v.y + y) * static_cast<size_t>(s->pitch) +
                       static_cast<size_t>(v.x + x0) * s->format->BytesPerPixel;
        SDL_ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_RGB888, g_row.data(), (x1 - x0) * 4, s->format->format, dst,
                          s->pitch);
    }
}

// Shows the newest frame through the window's own surface: only what changed
// is copied and sent to the display (no renderer, no GL context).
void ShowPending() {
    if (!LiveWindow()) return;
    std::unique_lock<std::mutex> guard(g_pendingLock);
    if (!g_pendingNew) return;
    SDL_Surface* s = SDL_GetWindowSurface(g_window);
    if (!s || s->w <= 0 || s->h <= 0) return;
    static SDL_Surface* shown = nullptr;
    static int shownW = 0, shownH = 0;
    bool whole = g_pendingAll || s != shown || s->w != shownW || s->h != shownH;
    shown = s;
    shownW = s->w;
    shownH = s->h;
    g_pendingNew = false;
    g_pendingAll = false;
    std::vector<PresentRect> rects;
    if (whole)
        rects.push_back({0, 0, kScreenW, kScreenH});
    else
        rects.swap(g_pendingRects);
    g_pendingRects.clear();
    if (rects.empty()) return;

    View v = ViewOf(s->w, s->h);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
        g_pendingNew = g_pendingAll = true;  // shown whole at the next pump
        return;
    }
    std::vector<SDL_Rect> out;
    out.reserve(rects.size() + 1);
    if (!g_pending) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        out.push_back({0, 0, s->w, s->h});
    } else if (v.w == kScreenW && v.h == kScreenH) {
        for (const PresentRect& r : rects) {
            const uint32_t* src = g_pending + static_cast<size_t>(r.y0) * kScreenW + static_cast<size_t>(r.x0);
            uint8_t* dst = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(v.y + r.y0) * static_cast<size_t>(s->pitch) +
                           static_cast<size_t>(v.x + r.x0) * s->format->BytesPerPixel;
            SDL_ConvertPixels(r.x1 - r.x0, r.y1 - r.y0, SDL_PIXELFORMAT_RGB888, src, kScreenW * 4, s->format->format, dst,
                              s->pitch);
            out.push_back({v.x + r.x0, v.y + r.y0, r.x1 - r.x0, r.y1 - r.y0});
        }
    } else {
        if (whole) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // the bars
            ScaleInto(s, v, 0, 0, v.w, v.h);
            out.push_back({0, 0, s->w, s->h});
        } else {
            for (const PresentRect& r : rects) {
                PresentRect o = SdlScaledRange(v.w, v.h, r);
                if (o.x0 >= o.x1 || o.y0 >= o.y1) continue;
                ScaleInto(s, v, o.x0, o.y0, o.x1, o.y1);
                out.push_back({v.x + o.x0, v.y + o.y0, o.x1 - o.x0, o.y1 - o.y0});
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // The frame is copied; the presenter may write it again while the copy
    // goes to the display.
    const bool firstFrame = g_gameFrameWaiting;
    g_gameFrameWaiting = false;
    guard.unlock();
    if (!out.empty()) SDL_UpdateWindowSurfaceRects(g_window, out.data(), static_cast<int>(out.size()));
    if (firstFrame) {
        // For the start-up measurement (bench/): the moment the game's first frame is on screen.
        const char* rates = std::getenv("QUENVALE_FRAME_RATES");
        if (rates && *rates && std::strcmp(rates, "0") != 0) std::fprintf(stderr, "first frame on screen\n");
    }
}

// Window coordinates of the pointer to the game's 800 x 600 ones.
void ToGameCoordinates(SDL_Event* e) {
    int* x = nullptr;
    int* y = nullptr;
    if (e->type == SDL_MOUSEMOTION) {
        x = &e->motion.x;
        y = &e->motion.y;
    } else if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) {
        x = &e->button.x;
        y = &e->button.y;
    } else {
        return;
    }
    View v = CurrentView();
    if (v.w == kScreenW && v.h == kScreenH && v.x == 0 && v.y == 0) return;
    *x = static_cast<int>(std::floor((*x - v.x) * static_cast<double>(kScreenW) / v.w));
    *y = static_cast<int>(std::floor((*y - v.y) * static_cast<double>(kScreenH) / v.h));
}

void SetFocus(bool focused) {
    if (focused == g_focused) return;
    g_focused = focused;
    FeedActivate(focused ? 1 : 0, 0);
}

std::string g_pendingResult;

void FlushTextInput() {
    if (g_pendingResult.empty()) return;
    if (!g_composing) FeedImeStart();
    FeedImeResult(Utf8ToSjis(g_pendingResult));
    g_pendingResult.clear();
    g_composing = false;
}

}  // namespace

int SdlVideoDriverShowsAWindow(const char* driver) {
    // SDL falls back on drivers that draw nowhere when it finds no display
    // (evdev is the dummy one with the console's input); the game would then
    // run unseen until killed.
    if (!driver) return 0;
    return SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0 &&
           SDL_strcasecmp(driver, "evdev") != 0;
}

namespace {
std::string SdlVideoDriverList() {
    auto named = [](const char* var) {
        const char* v = SDL_getenv(var);
        return v && *v;
    };
    std::string list;
    if (named("DISPLAY")) list += "x11,";
    if (named("WAYLAND_DISPLAY")) list += "wayland,";
    return list + "KMSDRM";
}
}  // namespace

int SdlInit() {
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // Try only the displays the session names (and the console's), so that a
    // missing one costs no probing and no library chatter on the terminal.
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    if (!forced || !*forced) SDL_SetHint(SDL_HINT_VIDEODRIVER, SdlVideoDriverList().c_str());
    bool up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!up || !SdlVideoDriverShowsAWindow(SDL_GetCurrentVideoDriver())) {
        if (up) SDL_Quit();
        // No window means no message box either: the terminal gets the reason.
        std::fputs(kNoDisplayMessage, stderr);
        return 0;
    }
    // On X11 the window surface stays a plain shared-memory image: no texture
    // framebuffer and so no GL context behind it.  Drivers without a native
    // window framebuffer (Wayland) keep SDL's own choice.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_StopTextInput();
    return 1;
}

void SdlShutdown() {
    SdlDestroyWindow();
    // SDL's end also takes down the window on the display: with the display
    // lost the process's end frees it all.
    if (!PlatformDisplayLost()) SDL_Quit();
}

void SdlShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8) {
    // Without a way to draw the box (no fonts, no display) the message still
    // reaches the player's terminal.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, captionUtf8.c_str(), textUtf8.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
}

// The window is made when it is first shown, at the place the game has
// chosen by then: SDL on X11 waits for the window manager to answer every move
// (about 12 ms), and the game places its window once before showing it.
namespace {
struct UnmadeWindow {
    bool waiting = false;
    std::string title;
    Uint32 flags = 0;
    int x = 0, y = 0;
};
UnmadeWindow g_unmade;

bool MakeWindow() {
    if (g_window) return true;
    if (!g_unmade.waiting) return false;
    g_unmade.waiting = false;
    g_window = SDL_CreateWindow(g_unmade.title.c_str(), g_unmade.x, g_unmade.y, kScreenW, kScreenH, g_unmade.flags);
    if (!g_window) {
        // Nothing to show the game in: it ends rather than run unseen.
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        FeedClose();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own cursor
    DisplayWatchWindow(g_window);
    return true;
}
}  // namespace

int SdlCreateWindow(const std::string& titleUtf8, WindowStyle style, int clientX, int clientY) {
    if (g_window || g_unmade.waiting) return 0;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style == WindowStyle::FullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_unmade = UnmadeWindow{true, titleUtf8, flags, clientX, clientY};
    {
        std::lock_guard<std::mutex> guard(g_pendingLock);
        g_pending = nullptr;
        g_pendingNew = true;
        g_pendingAll = true;
        g_pendingRects.clear();
    }
    g_focused = false;
    return 1;
}

void SdlDestroyWindow() {
    if (LiveWindow()) SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_unmade = UnmadeWindow{};
}

void SdlSetWindowStyle(WindowStyle style, int clientX, int clientY) {
    if (g_unmade.waiting) {
        g_unmade.flags = SDL_WINDOW_HIDDEN | (style == WindowStyle::FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (style != WindowStyle::FullScreen) g_unmade.x = clientX, g_unmade.y = clientY;
        return;
    }
    if (!LiveWindow()) return;
    if (style == WindowStyle::FullScreen) {
        SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(g_window, 0);
        SDL_SetWindowSize(g_window, kScreenW, kScreenH);
        SDL_SetWindowPosition(g_window, clientX, clientY);
    }
    std::lock_guard<std::mutex> guard(g_pendingLock);
    g_pendingNew = true;  // show the picture again in the new mode
    g_pendingAll = true;
}

void SdlSetWindowPos(int clientX, int clientY) {
    if (g_unmade.waiting) {
        g_unmade.x = clientX;
        g_unmade.y = clientY;
        return;
    }
    if (LiveWindow()) SDL_SetWindowPosition(g_window, clientX, clientY);
}

void SdlShowWindow(ShowCommand cmd) {
    if (PlatformDisplayLost() || !MakeWindow()) return;
    switch (cmd) {
        case ShowCommand::Show:
            SDL_ShowWindow(g_window);
            SDL_RaiseWindow(g_window);
            g_focused = true;  // the model made it active
            break;
        case ShowCommand::Restore:
            SDL_RestoreWindow(g_window);
            break;
        case ShowCommand::ShowMinimized:
            SDL_MinimizeWindow(g_window);
            g_focused = false;
            break;
    }
}

void SdlRaise() {
    if (LiveWindow()) SDL_RaiseWindow(g_window);
}

int SdlGetWindowClientPos(int* x, int* y) {
    if (g_unmade.waiting) {
        *x = g_unmade.x;
        *y = g_unmade.y;
        return 1;
    }
    if (!g_window) return 0;
    SDL_GetWindowPosition(g_window, x, y);
    return 1;
}

void SdlPump() {
    // A lost display has no events and shows nothing more: the window closes
    // as at the close button, so the settings are written on the way out.
    if (PlatformDisplayLost()) {
        if (DisplayTakeLoss()) FeedClose();
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ToGameCoordinates(&e);
        switch (e.type) {
            case SDL_QUIT:
                FeedClose();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: FeedClose(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: FeedMinimize(); g_focused = false; break;
                    case SDL_WINDOWEVENT_RESTORED:
                        if (!g_focused) {
                            g_focused = true;
                            FeedActivate(2, 1);
                        }
                        break;
                    case SDL_WINDOWEVENT_EXPOSED: {
                        PlatformPostEvent({EventType::Paint, 0, 0});
                        std::lock_guard<std::mutex> guard(g_pendingLock);
                        g_pendingNew = true;
                        g_pendingAll = true;
                        break;
                    }
                    case SDL_WINDOWEVENT_MOVED:
                        if (PlatformGetWindowStyle() == WindowStyle::Framed) {
                            int fw, fh, fl, ft;
                            PlatformFrameMetrics(&fw, &fh, &fl, &ft);
                            int w, h;
                            PlatformGetClientSize(&w, &h);
                            PlatformMoveWindow(e.window.data1 - fl, e.window.data2 - ft, w + fw, h + fh);
                        }
                        break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int dik = SdlKeyCodeOf(e.key.keysym.scancode);
                if (dik >= 0) FeedKey(dik, e.type == SDL_KEYDOWN);
                if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !e.key.repeat)
                    PlatformPostEvent({EventType::KeyDown, VK_ESCAPE_CODE, 0});
                break;
            }
            case SDL_MOUSEMOTION:
                FeedCursorClient(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = SdlMouseButtonOf(e.button.button);
                if (b >= 0) FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                FeedCursorClient(e.button.x, e.button.y);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int y = SdlWheelNotchesOf(e.wheel.y, e.wheel.direction);
                if (y) FeedWheel(y);
                break;
            }
            case SDL_TEXTEDITING:
            case SDL_TEXTEDITING_EXT: {
                FlushTextInput();
                std::string text;
                int start, length;
                if (e.type == SDL_TEXTEDITING) {
                    text = e.edit.text;
                    start = e.edit.start;
                    length = e.edit.length;
                } else {
                    text = e.editExt.text ? e.editExt.text : "";
                    start = e.editExt.start;
                    length = e.editExt.length;
                    SDL_free(e.editExt.text);
                }
                if (text.empty()) {
                    // The composition was cancelled: it ends with no result.
                    if (g_composing) FeedImeResult(std::string());
                    g_composing = false;
                    break;
                }
                if (!g_composing) {
                    FeedImeStart();
                    g_composing = true;
                }
                std::string sjis = Utf8ToSjis(text);
                // The system gives no clause attributes: mark the selected
                // characters as the converted clause (two bytes each).
                std::string attrs(sjis.size(), '\0');
                for (int i = start * 2; i < (start + length) * 2 && i < static_cast<int>(attrs.size()); ++i)
                    attrs[static_cast<size_t>(i)] = 1;
                FeedImeCompose(sjis, start, attrs);
                FeedImeNotify(3);
                break;
            }
            case SDL_TEXTINPUT:
                // One result may arrive in several pieces of at most 32 bytes.
                g_pendingResult += e.text.text;
                break;
            default: break;
        }
    }
    FlushTextInput();
    ShowPending();
}

void SdlWarpMouse(int clientX, int clientY) {
    if (!LiveWindow()) return;
    View v = CurrentView();
    int wx = v.x + static_cast<int>(std::floor((clientX + 0.5) * v.w / kScreenW));
    int wy = v.y + static_cast<int>(std::floor((clientY + 0.5) * v.h / kScreenH));
    SDL_WarpMouseInWindow(g_window, wx, wy);
}

void SdlBeginFrameWrite() { g_pendingLock.lock(); }
void SdlEndFrameWrite() { g_pendingLock.unlock(); }

void SdlPresent(const uint32_t* pixels, const PresentRect* rects, int count) {
    std::lock_guard<std::mutex> guard(g_pendingLock);
    if (!pixels) return;
    if (!rects || count <= 0 || pixels != g_pending) {
        g_pending = pixels;
        g_pendingAll = true;
        g_pendingRects.clear();
    } else {
        for (int i = 0; i < count; ++i)
            if (!g_pendingAll) g_pendingRects.push_back(rects[i]);
        // Frames the main thread has not shown yet add up; many small parts
        // are shown as their bounds.
        if (g_pendingRects.size() > 32) {
            PresentRect all = g_pendingRects[0];
            for (const PresentRect& q : g_pendingRects)
                all = {std::min(all.x0, q.x0), std::min(all.y0, q.y0), std::max(all.x1, q.x1), std::max(all.y1, q.y1)};
            g_pendingRects.assign(1, all);
        }
    }
    g_pendingNew = true;
    if (!g_gameFrameSeen) g_gameFrameSeen = g_gameFrameWaiting = true;
}

int SdlDisplayModes(DisplayMode* out, int max) {
    int n = SDL_GetNumDisplayModes(0);
    std::vector<DisplayMode> modes;
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back({m.w, m.h, m.refresh_rate});
    }
    // SDL lists its modes from the largest and fastest down; the adapter's own
    // order runs upward.
    std::reverse(modes.begin(), modes.end());
    int k = std::min<int>(max, static_cast<int>(modes.size()));
    for (int i = 0; i < k; ++i) out[i] = modes[static_cast<size_t>(i)];
    return k;
}

int SdlDesktopRefreshRate() {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
    return m.refresh_rate;
}

void SdlTextInput(int on) {
    if (on && !g_textInput) SDL_StartTextInput();
    if (!on && g_textInput) SDL_StopTextInput();
    g_textInput = on != 0;
    g_composing = false;
}

void SdlSetTextInputRect(int x, int y) {
    SDL_Rect r{x, y, 24, 24};
    SDL_SetTextInputRect(&r);
}

int SdlClaimSingleInstance(const std::string& name) {
    // An abstract-namespace socket: it needs no file and vanishes with the process.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;  // cannot tell: let this copy run
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    size_t n = std::min(name.size(), sizeof addr.sun_path - 2);
    std::memcpy(addr.sun_path + 1, name.data(), n);
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return 0;
    }
    g_instanceSocket = fd;
    return 1;
}

void SdlReleaseSingleInstance() {
    if (g_instanceSocket >= 0) close(g_instanceSocket);
    g_instanceSocket = -1;
}
