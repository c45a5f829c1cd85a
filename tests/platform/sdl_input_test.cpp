// Taps through the real backend: a key and a button sent to a real window by
// the X test extension, down and up at once, reach the input records pressed
// for exactly one read.  Needs a display of its own and a window manager that
// focuses new windows, so it runs only inside the window test (which sets
// QV_TEST_XVFB); elsewhere it is skipped rather than send keys to a desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "runtime/input.h"
#include "runtime/window.h"

namespace {

// Runs the system's events into the model until the condition holds, at most
// about three seconds (300 turns).
template <typename Cond>
bool PumpUntil(Cond cond, int turns = 300) {
    for (int i = 0; i < turns; ++i) {
        PlatformEvent ev;
        while (PlatformPeekEvent(&ev))
            if (ev.type == EventType::Activate && ev.value != 0) DInputAcquire();
        if (cond()) return true;
        SleepMs(10);
    }
    return false;
}

bool CursorAt(int x, int y) {
    int sx = x, sy = y, cx, cy;
    PlatformClientToScreen(&sx, &sy);
    PlatformGetCursorPos(&cx, &cy);
    return cx == sx && cy == sy;
}

bool Xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }

TEST(SdlInput, TapsSentToARealWindowArePressedForOneRead) {
    if (!std::getenv("QV_TEST_XVFB")) GTEST_SKIP() << "runs inside the window test's own display";
    ASSERT_TRUE(PlatformInit(PlatformBackend::Sdl));
    ASSERT_TRUE(PlatformCreateWindow("input probe", WindowStyle::Framed, 100, 100, 806, 628));
    PlatformShowWindow(ShowCommand::Show);
    Windowed = 1;
    ASSERT_TRUE(DInputInit());
    PumpUntil([] { return false; }, 30);  // let it map; the keys go where the focus is
    ASSERT_TRUE(Xdotool("search --sync --name '^input probe$' windowactivate --sync"));

    // The pointer into the window, then one read to settle the records.
    int x = 100, y = 100;
    PlatformClientToScreen(&x, &y);
    ASSERT_TRUE(Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)));
    ASSERT_TRUE(PumpUntil([] { return CursorAt(100, 100); })) << "the pointer never reached the window";
    DInputAcquire();
    MouseUpdate();
    KeyBoardUpdate();
    ASSERT_EQ(MouseState.x, 100);
    ASSERT_EQ(KeyboardState.down[DIK_F2], 0);

    // A tap of F2 and a click, each down and up at once, then a move that
    // tells when they have all arrived (the server keeps their order).
    int mx = 200, my = 150;
    PlatformClientToScreen(&mx, &my);
    ASSERT_TRUE(Xdotool("key F2 click 1 mousemove " + std::to_string(mx) + " " + std::to_string(my)));
    ASSERT_TRUE(PumpUntil([] { return CursorAt(200, 150); })) << "the events never arrived";
    MouseUpdate();
    KeyBoardUpdate();
    EXPECT_EQ(KeyboardState.down[DIK_F2], 1);
    EXPECT_EQ(KeyboardState.pressed[DIK_F2], 1);
    EXPECT_EQ(MouseState.down[0], 1);
    EXPECT_EQ(MouseState.pressed[0], 1);
    MouseUpdate();
    KeyBoardUpdate();
    EXPECT_EQ(KeyboardState.down[DIK_F2], 0);
    EXPECT_EQ(KeyboardState.pressed[DIK_F2], 0);
    EXPECT_EQ(MouseState.down[0], 0);
    EXPECT_EQ(MouseState.pressed[0], 0);

    DInputRelease();
    PlatformShutdown();
}

}  // namespace
