// Xlib's input/output error handling for the game's display connection.
#include "platform/display_loss.h"
// Before the X11 headers: their macros (None) clash with its names.
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#ifdef QV_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

std::atomic<int> g_lost{0};
std::atomic<int> g_lossTaken{0};

#ifdef QV_HAVE_X11
// Xlib's own handler prints its diagnosis and exits; this one only notes the
// loss.  With the exit handler below returning, the connection stays marked
// broken and every later call on it returns at once.
int OnIoError(Display*) {
    DisplayMarkLost();
    return 0;
}

void OnIoErrorExit(Display*, void*) { DisplayMarkLost(); }
#endif

}  // namespace

void DisplayWatchWindow(SDL_Window* window) {
#ifdef QV_HAVE_X11
    if (!window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
#else
    (void)window;
#endif
}

void DisplayMarkLost() {
    if (g_lost.exchange(1) != 0) return;
    std::fputs(kDisplayLostMessage, stderr);
    std::fflush(stderr);
    // A loss inside a call that waits for the display's reply leaves that
    // call waiting for ever; the game then cannot reach its end and is ended
    // here (the settings file is replaced whole or not at all).
    struct sigaction act {};
    act.sa_handler = [](int) { ::_exit(1); };
    sigemptyset(&act.sa_mask);
    ::sigaction(SIGALRM, &act, nullptr);
    ::alarm(kDisplayLostGraceSeconds);
}

int DisplayTakeLoss() { return g_lost.load() && g_lossTaken.exchange(1) == 0 ? 1 : 0; }

int PlatformDisplayLost() { return g_lost.load(); }
