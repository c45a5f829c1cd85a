// Ending the process while the engine's threads run: an exit() from the main
// thread, from the draw thread itself, or with the mixer running, ends with
// the code given, never an abort from a running thread being destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "tests/support/bounded_child.h"

namespace {

std::atomic<int> g_drawn{0};

int CountingRenderer() {
    g_drawn.fetch_add(1);
    return 1;
}

int ExitingRenderer() { std::exit(9); }

// Starts the real draw thread with the renderer and hands it one frame;
// false when it drew nothing within the bound.
bool StartDrawing(int (*renderer)()) {
    PlatformInit(PlatformBackend::Headless);
    ResetDrawState();
    DrawThreadInline = false;
    DrawThreadRenderer = renderer;
    CreateDrawSemaphore();
    StartDrawThread();
    FrameReady = 1;
    for (int i = 0; i < 5000 && g_drawn.load() == 0; ++i) SleepMs(1);
    return g_drawn.load() > 0;
}

}  // namespace

TEST(ExitWithThreads, ExitOnTheMainThreadWhileTheDrawThreadRuns) {
    int r = RunInBoundedChild([] {
        if (!StartDrawing(CountingRenderer)) return 2;
        std::exit(7);
    });
    EXPECT_EQ(r, 7);
}

TEST(ExitWithThreads, ExitOnTheDrawThreadItself) {
    int r = RunInBoundedChild([] {
        StartDrawing(ExitingRenderer);
        // The draw thread ends the process; this thread only waits for it.
        for (int i = 0; i < 5000; ++i) SleepMs(1);
        return 2;
    });
    EXPECT_EQ(r, 9);
}

TEST(ExitWithThreads, ExitWhileTheNullMixerAndTheDrawThreadRun) {
    int r = RunInBoundedChild([] {
        if (!StartDrawing(CountingRenderer)) return 2;
        AudioSetBackend(AudioBackend::Null);
        AudioNullSetStepped(0);
        if (AudioDeviceOpen() != 1) return 3;
        std::exit(0);
    });
    EXPECT_EQ(r, 0);
}
