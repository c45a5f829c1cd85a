// The hand-over with a real draw thread: a frame is never drawn half built,
// and the side being built is never the side being drawn.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/draw_thread.h"

namespace {

// Fills one of two sides with the frame number and hands it over with SwapFrame, while a real draw
// thread runs CheckingRenderer on the other side. A whole frame holds one number in all its cells,
// so a mismatch means a half-built one. The renderer only counts what it finds, in atomics, and
// the test checks the totals after StopDrawThread.
constexpr int kCells = 64;
std::array<std::array<std::atomic<int>, kCells>, 2> g_sides;
std::atomic<int> g_drawn{0};
std::atomic<int> g_torn{0};
std::atomic<int> g_sameSide{0};
std::atomic<int> g_backwards{0};
int g_lastDrawn = -1;  // draw thread only

int CheckingRenderer() {
    int side = DrawIndex;
    if (side == WriteIndex) g_sameSide.fetch_add(1);
    int id = g_sides[side][0].load();
    for (int i = 1; i < kCells; ++i)
        if (g_sides[side][i].load() != id) g_torn.fetch_add(1);
    // Equal ids pass: the same frame may be drawn more than once.
    if (id < g_lastDrawn) g_backwards.fetch_add(1);
    g_lastDrawn = id;
    g_drawn.fetch_add(1);
    std::this_thread::yield();
    return 1;
}

TEST(HandOverThreads, NoHalfDrawnFrame) {
    PlatformInit(PlatformBackend::Headless);
    ResetDrawState();
    CreateDrawSemaphore();
    // Filled before the thread starts: -1 everywhere matches g_lastDrawn, so a draw before the
    // first swap is neither torn nor backwards.
    for (auto& side : g_sides)
        for (auto& c : side) c = -1;
    DrawThreadRenderer = CheckingRenderer;
    StartDrawThread();
    for (int frame = 0; frame < 400; ++frame) {
        auto& side = g_sides[WriteIndex];
        for (int i = 0; i < kCells; ++i) {
            side[i] = frame;
            // Yields after cells 0, 16, 32 and 48, so the draw thread can run while the side is
            // partly filled.
            if (i % 16 == 0) std::this_thread::yield();
        }
        SwapFrame();
        if (frame % 50 == 0) {
            BeginDrawExclusion();
            int before = g_drawn;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            EXPECT_EQ(g_drawn, before);  // held off: nothing drawn meanwhile
            EndDrawExclusion();
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    StopDrawThread();
    DrawThreadRenderer = RenderFrame;
    DestroyDrawSemaphore();
    PlatformShutdown();
    EXPECT_GT(g_drawn, 0);
    EXPECT_EQ(g_torn, 0);
    EXPECT_EQ(g_sameSide, 0);
    EXPECT_EQ(g_backwards, 0);
}

}  // namespace
