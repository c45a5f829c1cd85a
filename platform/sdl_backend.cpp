// SDL2: the real window, the system's events, the keyboard by physical key,
// the input method's text, message boxes and the shown frame.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/headless.h"
#include "platform/sjis.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
bool g_focused = false;
bool g_composing = false;
bool g_textInput = false;
int g_instanceSocket = -1;

std::mutex g_pendingLock;
std::vector<uint32_t> g_pending;
bool g_pendingNew = false;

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

namespace {

int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

void ShowPending() {
    if (!g_renderer || !g_texture) return;
    {
        std::lock_guard<std::mutex> guard(g_pendingLock);
        if (!g_pendingNew) return;
        g_pendingNew = false;
        SDL_UpdateTexture(g_texture, nullptr, g_pending.data(), kScreenW * 4);
    }
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
}

void SetFocus(bool focused) {
    if (focused == g_focused) return;
    g_focused = focused;
    HeadlessActivate(focused ? 1 : 0, 0);
}

std::string g_pendingResult;

void FlushTextInput() {
    if (g_pendingResult.empty()) return;
    if (!g_composing) HeadlessImeStart();
    HeadlessImeResult(Utf8ToSjis(g_pendingResult));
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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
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
    SDL_StopTextInput();
    return 1;
}

void SdlShutdown() {
    SdlDestroyWindow();
    SDL_Quit();
}

void SdlShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8) {
    // Without a way to draw the box (no fonts, no display) the message still
    // reaches the player's terminal.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, captionUtf8.c_str(), textUtf8.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
}

int SdlCreateWindow(const std::string& titleUtf8, WindowStyle style, int clientX, int clientY) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style == WindowStyle::FullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_window = SDL_CreateWindow(titleUtf8.c_str(), clientX, clientY, kScreenW, kScreenH, flags);
    if (!g_window) return 0;
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED);
    if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    if (!g_renderer) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return 0;
    }
    // Full screen shows the 800 x 600 picture scaled and letterboxed; mouse
    // events then arrive in the 800 x 600 space.
    SDL_RenderSetLogicalSize(g_renderer, kScreenW, kScreenH);
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenW,
                                  kScreenH);
    // The frame is XRGB: its top byte is not an alpha and must not blend.
    if (g_texture) SDL_SetTextureBlendMode(g_texture, SDL_BLENDMODE_NONE);
    {
        std::lock_guard<std::mutex> guard(g_pendingLock);
        g_pending.assign(static_cast<size_t>(kScreenW * kScreenH), 0);
        g_pendingNew = true;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own cursor
    g_focused = false;
    return 1;
}

void SdlDestroyWindow() {
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
}

void SdlSetWindowStyle(WindowStyle style, int clientX, int clientY) {
    if (!g_window) return;
    if (style == WindowStyle::FullScreen) {
        SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(g_window, 0);
        SDL_SetWindowSize(g_window, kScreenW, kScreenH);
        SDL_SetWindowPosition(g_window, clientX, clientY);
    }
    std::lock_guard<std::mutex> guard(g_pendingLock);
    g_pendingNew = true;  // show the picture again in the new mode
}

void SdlSetWindowPos(int clientX, int clientY) {
    if (g_window) SDL_SetWindowPosition(g_window, clientX, clientY);
}

void SdlShowWindow(ShowCommand cmd) {
    if (!g_window) return;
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
    if (g_window) SDL_RaiseWindow(g_window);
}

int SdlGetWindowClientPos(int* x, int* y) {
    if (!g_window) return 0;
    SDL_GetWindowPosition(g_window, x, y);
    return 1;
}

void SdlPump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                HeadlessClose();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: HeadlessClose(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: HeadlessMinimize(); g_focused = false; break;
                    case SDL_WINDOWEVENT_RESTORED:
                        if (!g_focused) {
                            g_focused = true;
                            HeadlessActivate(2, 1);
                        }
                        break;
                    case SDL_WINDOWEVENT_EXPOSED: {
                        PlatformPostEvent({EventType::Paint, 0, 0});
                        std::lock_guard<std::mutex> guard(g_pendingLock);
                        g_pendingNew = true;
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
                if (dik >= 0) HeadlessSetKey(dik, e.type == SDL_KEYDOWN);
                if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !e.key.repeat)
                    PlatformPostEvent({EventType::KeyDown, VK_ESCAPE_CODE, 0});
                break;
            }
            case SDL_MOUSEMOTION:
                HeadlessSetCursorClient(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = ButtonIndex(e.button.button);
                if (b >= 0) HeadlessSetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                HeadlessSetCursorClient(e.button.x, e.button.y);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int y = e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                if (y) HeadlessAddWheel(y);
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
                    if (g_composing) HeadlessImeResult(std::string());
                    g_composing = false;
                    break;
                }
                if (!g_composing) {
                    HeadlessImeStart();
                    g_composing = true;
                }
                std::string sjis = Utf8ToSjis(text);
                // The system gives no clause attributes: mark the selected
                // characters as the converted clause (two bytes each).
                std::string attrs(sjis.size(), '\0');
                for (int i = start * 2; i < (start + length) * 2 && i < static_cast<int>(attrs.size()); ++i)
                    attrs[static_cast<size_t>(i)] = 1;
                HeadlessImeCompose(sjis, start, attrs);
                HeadlessImeNotify(3);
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
    if (!g_window || !g_renderer) return;
    int wx, wy;
    SDL_RenderLogicalToWindow(g_renderer, static_cast<float>(clientX), static_cast<float>(clientY), &wx, &wy);
    SDL_WarpMouseInWindow(g_window, wx, wy);
}

void SdlPresent(const uint32_t* pixels) {
    std::lock_guard<std::mutex> guard(g_pendingLock);
    if (g_pending.size() != static_cast<size_t>(kScreenW * kScreenH)) return;
    std::memcpy(g_pending.data(), pixels, g_pending.size() * 4);
    g_pendingNew = true;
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
