// The game's frame pacing as a player sees it: the real message loop on the
// main thread and the real draw thread, on a fake clock shared by the two.
// A small scheduler lets one thread run at a time; a sleeping thread wakes when
// the clock reaches its wake time, so every run is the same and takes no real
// time to wait.  The display is a fake 60 Hz desktop that lists no 800 x 600
// mode (as virtual displays do).
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "game/game_hooks.h"
#include "platform/headless.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/window.h"
#include "screens/sys_data.h"
#include "tests/support/headless_env.h"

namespace {

// Two simulated threads, 0 the main thread and 1 the draw thread.
struct TwoThreadClock {
    std::mutex m;
    std::condition_variable cv;
    uint32_t now = 1000;
    uint32_t wake[2] = {0, 0};
    bool live[2] = {true, false};
    int running = 0;
};
TwoThreadClock g_sim;
thread_local int t_self = -1;

// Hands the clock to the live thread that wakes first (the other one on a tie).
void SwitchLocked(std::unique_lock<std::mutex>& lock) {
    int next = -1;
    for (int i : {1 - t_self, t_self})
        if (i >= 0 && g_sim.live[i] && (next < 0 || g_sim.wake[i] < g_sim.wake[next])) next = i;
    if (next < 0) return;
    if (g_sim.wake[next] > g_sim.now) g_sim.now = g_sim.wake[next];
    g_sim.running = next;
    g_sim.cv.notify_all();
    if (g_sim.live[t_self]) g_sim.cv.wait(lock, [] { return g_sim.running == t_self; });
}

uint32_t SimNow() {
    std::lock_guard<std::mutex> guard(g_sim.m);
    return g_sim.now;
}

void SimSleep(uint32_t ms) {
    if (t_self < 0) {  // a thread the scheduler does not run
        std::this_thread::yield();
        return;
    }
    std::unique_lock<std::mutex> lock(g_sim.m);
    g_sim.wake[t_self] = g_sim.now + ms;
    SwitchLocked(lock);
}

const PlatformClock kSimClock{SimNow, SimSleep};

struct RunResult {
    double logicPerSecond = 0;
    double drawnPerSecond = 0;
    double refreshesPerSecond = 0;
    int32_t fadeMs = -1;
    int32_t windowedAtEnd = -1;
};

enum class Start { Framed, FullScreen, FramedThenF2 };

class PacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        InstallGameHooks();
        HeadlessSetDisplayModes({{640, 480, 60}, {1024, 768, 60}}, 60);
        std::filesystem::create_directory("SAVE");
        ResetDrawState();
        DrawThreadInline = true;
        g_sim.now = 1000;
        g_sim.wake[0] = g_sim.wake[1] = 0;
        g_sim.live[0] = true;
        g_sim.live[1] = false;
        g_sim.running = 0;
        t_self = 0;
        PlatformSetClock(&kSimClock);
    }
    void TearDown() override {
        DrawThreadInline = false;
        PlatformSetClock(nullptr);
        t_self = -1;
        PlatformShutdown();
    }

    // Runs until `until` ms on the fake clock, one loop turn at a time.
    static void RunUntil(uint32_t until) {
        for (int turns = 0; SimNow() < until && turns < 200000; ++turns) ASSERT_TRUE(MessageLoopTurn());
    }

    RunResult Run(Start start, int desktopHz) {
        RunResult r;
        HeadlessSetDisplayModes({{640, 480, 60}, {1024, 768, 60}}, desktopHz);
        if (start == Start::FullScreen) {
            SettingsBlockRecord block{};
            block.screenMode = 0;
            WriteBytes(kSystemDataPath, std::string(reinterpret_cast<const char*>(&block), sizeof block));
        }
        EXPECT_EQ(WinMainStartUp(1), -2);
        {
            std::lock_guard<std::mutex> guard(g_sim.m);
            g_sim.live[1] = true;
            g_sim.wake[1] = g_sim.now;
        }
        std::thread draw([] {
            t_self = 1;
            {
                std::unique_lock<std::mutex> lock(g_sim.m);
                g_sim.cv.wait(lock, [] { return g_sim.running == 1; });
            }
            while (DrawThreadRunning) DrawThreadTurn();
            std::unique_lock<std::mutex> lock(g_sim.m);
            g_sim.live[1] = false;
            SwitchLocked(lock);
        });
        RunUntil(2000);
        if (start == Start::FramedThenF2) {
            HeadlessSetKey(DIK_F2, 1);
            MessageLoopTurn();
            HeadlessSetKey(DIK_F2, 0);
            RunUntil(3000);
        }
        // Five seconds well after start-up and any mode change.
        RunUntil(4000);
        int32_t logic0 = LogicFrameCount, drawn0 = DrawFrameCount;
        int64_t refresh0 = PlatformRefreshIndex();
        RunUntil(9000);
        r.logicPerSecond = (LogicFrameCount - logic0) / 5.0;
        r.drawnPerSecond = (DrawFrameCount - drawn0) / 5.0;
        r.refreshesPerSecond = static_cast<double>(PlatformRefreshIndex() - refresh0) / 5.0;
        // A 500 ms screen fade, in frames of the measured draw rate as every
        // caller converts it.
        StartFade(500 / GetFrameTimeMs(DrawFps), 0, 0, 1.0, 0, 0, 0);
        // It lasts until the frame that shows the target colour is built.
        uint32_t fadeStart = SimNow();
        for (int turns = 0; FadeState.count < FadeState.frames && turns < 10000; ++turns) MessageLoopTurn();
        r.fadeMs = static_cast<int32_t>(SimNow() - fadeStart);
        r.windowedAtEnd = Windowed;

        DrawThreadRunning = 0;
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> guard(g_sim.m);
                if (!g_sim.live[1]) break;
            }
            SimSleep(1);
        }
        draw.join();
        WinMainShutdown();
        return r;
    }
    ScratchDir dir_;
};

TEST_F(PacingTest, FramedWindowLogicKeepsToTheDrawnRate) {
    RunResult r = Run(Start::Framed, 60);
    EXPECT_EQ(r.windowedAtEnd, 1);
    // Both sides sleep at least 25 ms a frame: just under 40 frames a second.
    EXPECT_GE(r.logicPerSecond, 35);
    EXPECT_LE(r.logicPerSecond, 40);
    EXPECT_NEAR(r.logicPerSecond, r.drawnPerSecond, 3);
    EXPECT_NEAR(r.fadeMs, 500, 2 * 1000 / 38);
}

TEST_F(PacingTest, StartedInFullScreenTheRetracePacesBothThreads) {
    // 60 Hz, and a desktop that reports no rate at all (counts as 60).
    for (int hz : {60, 0}) {
        SCOPED_TRACE(hz);
        RunResult r = Run(Start::FullScreen, hz);
        EXPECT_EQ(r.windowedAtEnd, 0);
        EXPECT_NEAR(r.refreshesPerSecond, 60, 0.5);
        // Never more logic frames than the display shows.
        EXPECT_LE(r.logicPerSecond, r.refreshesPerSecond + 0.2);
        EXPECT_GE(r.logicPerSecond, 57);
        EXPECT_NEAR(r.drawnPerSecond, 60, 3);
        EXPECT_NEAR(r.fadeMs, 500, 2 * 1000 / 60);
        TearDown();
        SetUp();
    }
}

TEST_F(PacingTest, FullScreenAfterF2KeepsTimerPacing) {
    RunResult r = Run(Start::FramedThenF2, 0);
    EXPECT_EQ(r.windowedAtEnd, 0);
    EXPECT_GE(r.logicPerSecond, 35);
    EXPECT_LE(r.logicPerSecond, 40);
    EXPECT_NEAR(r.logicPerSecond, r.drawnPerSecond, 3);
    EXPECT_NEAR(r.fadeMs, 500, 2 * 1000 / 38);
}

TEST_F(PacingTest, SlowDesktopIsPacedByItsRetrace) {
    // Below 60 Hz the timer does not pace; the 50 Hz retrace does.
    RunResult r = Run(Start::FullScreen, 50);
    EXPECT_EQ(r.windowedAtEnd, 0);
    EXPECT_NEAR(r.refreshesPerSecond, 50, 0.5);
    EXPECT_LE(r.logicPerSecond, r.refreshesPerSecond + 0.2);
    EXPECT_GE(r.logicPerSecond, 47);
    EXPECT_NEAR(r.drawnPerSecond, 50, 3);
    EXPECT_NEAR(r.fadeMs, 500, 2 * 1000 / 50);
}

}  // namespace
