// The cursor: its place (kept in client coordinates of the game window, so a
// moved window carries it along) and the show count.
#include "platform/backend_feed.h"
#include "platform/headless.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"

using namespace platform_model;

namespace {
int g_cursorCount = 0;
}  // namespace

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

void FeedCursorClient(int x, int y) {
    g_in.cursorX = x;
    g_in.cursorY = y;
}

void HeadlessSetCursorClient(int x, int y) { FeedCursorClient(x, y); }

void platform_model::ResetCursor() { g_cursorCount = 0; }
