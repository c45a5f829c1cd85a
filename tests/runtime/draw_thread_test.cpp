// Frame pacing, the draw-rate measurement and the hand-over, on a fake clock
// with the draw thread's turns run by the test.
#include "runtime/device.h"
#include "runtime/draw_thread.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "tests/support/headless_env.h"

namespace {

class DrawThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        InstallFakeClock(0);
        ResetDrawState();
        CreateDrawSemaphore();
        DrawThreadRenderer = [] {
            ++rendered;
            return 1;
        };
        rendered = 0;
    }
    void TearDown() override {
        DrawThreadRenderer = RenderFrame;
        DestroyDrawSemaphore();
        RemoveFakeClock();
        PlatformShutdown();
    }
    static inline int rendered = 0;
};

TEST(FrameTime, MillisecondsPerFrame) {
    const std::pair<int, int> cases[] = {{0, 16}, {60, 16}, {40, 25}, {33, 30}, {7, 142},
                                         {1, 1000}, {1001, 1}, {5000, 1}, {-3, 16}};
    for (auto [fps, ms] : cases) EXPECT_EQ(GetFrameTimeMs(fps), ms) << fps;
    EXPECT_EQ(500 / GetFrameTimeMs(33), 16);  // a 500 ms animation at 33 fps
}

TEST_F(DrawThreadTest, RefreshRateNearest60First800x600Wins) {
    struct Case {
        std::vector<DisplayMode> modes;
        int expect;
    };
    const Case cases[] = {
        {{{800, 600, 56}, {800, 600, 60}, {800, 600, 72}}, 60},
        {{{800, 600, 56}, {800, 600, 64}}, 56},
        {{{640, 480, 60}, {1024, 768, 60}}, 0},
        {{{1024, 768, 60}, {800, 600, 75}}, 75},
    };
    for (const Case& c : cases) {
        HeadlessSetDisplayModes(c.modes, 60);
        EXPECT_EQ(GetRefreshRate(), c.expect);
    }
}

TEST_F(DrawThreadTest, LimiterModes) {
    // Mode 1 and mode 2 with no period return at once.
    RenderLimiter.mode = 1;
    RenderLimiter.periodMs = 1000.0 / 60;
    WaitRenderFrame();
    RenderLimiter.mode = 2;
    RenderLimiter.periodMs = 0;
    WaitRenderFrame();
    EXPECT_EQ(FakeSleptMs(), 0u);

    // Paced: at least one 25 ms sleep, then 25 ms at a time until the target.
    LogicLimiter.mode = 2;
    LogicLimiter.periodMs = 1000.0 / 60;
    LogicLimiter.startTime = 0;
    LogicLimiter.frameCount = 0;
    WaitLogicFrame();
    EXPECT_EQ(FakeSleptMs(), 25u);
    EXPECT_EQ(LogicLimiter.frameCount, 1);
    LogicLimiter.frameCount = 10;  // target 166.7 ms after the start
    WaitLogicFrame();
    EXPECT_EQ(FakeNow(), 175u);
    // A start time in the future leaves after one sleep.
    LogicLimiter.startTime = 10000;
    uint32_t before = FakeSleptMs();
    WaitLogicFrame();
    EXPECT_EQ(FakeSleptMs() - before, 25u);
}

TEST_F(DrawThreadTest, StartUpAndModeChangeTable) {
    HeadlessSetDisplayModes({{800, 600, 72}}, 60);
    SetLimitersAtStartUp(1, 60);
    EXPECT_EQ(RenderLimiter.mode, 2);
    EXPECT_DOUBLE_EQ(RenderLimiter.periodMs, 1000.0 / 60);
    SetLimitersAtStartUp(0, 60);  // full screen on a 60 Hz desktop: the retrace paces
    EXPECT_EQ(RenderLimiter.mode, 1);
    EXPECT_EQ(LogicLimiter.mode, 1);
    SetLimitersAfterModeChange(1);
    EXPECT_EQ(LogicLimiter.mode, 2);
    SetLimitersAfterModeChange(0);  // stays timer-paced after the first change
    EXPECT_EQ(LogicLimiter.mode, 2);
    EXPECT_DOUBLE_EQ(LogicLimiter.periodMs, 1000.0 / 60);
    HeadlessSetDisplayModes({{800, 600, 56}}, 56);
    SetLimitersAtStartUp(0, 56);  // below 60 Hz: not paced
    EXPECT_EQ(LogicLimiter.mode, 2);
    EXPECT_DOUBLE_EQ(LogicLimiter.periodMs, 0.0);
}

// Full screen is the desktop's mode: its rate decides, whatever 800 x 600
// modes the display lists, and a desktop that reports none counts as 60 Hz.
TEST_F(DrawThreadTest, FullScreenRateIsTheDesktops) {
    const struct {
        std::vector<DisplayMode> modes;
        int desktopHz;
        int32_t startMode;
        double startPeriod;
        double afterChangePeriod;
    } cases[] = {
        {{{1024, 768, 60}}, 0, 1, 0.0, 1000.0 / 60},         // no 800 x 600 mode, no rate
        {{{1024, 768, 60}}, 60, 1, 0.0, 1000.0 / 60},
        {{{800, 600, 60}}, 75, 2, 1000.0 / 60, 1000.0 / 60},  // the 800 x 600 mode does not decide
        {{{800, 600, 75}}, 50, 2, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktopHz);
        HeadlessSetDisplayModes(c.modes, c.desktopHz);
        SetLimitersAtStartUp(0, c.desktopHz);
        EXPECT_EQ(LogicLimiter.mode, c.startMode);
        EXPECT_EQ(RenderLimiter.mode, c.startMode);
        EXPECT_DOUBLE_EQ(LogicLimiter.periodMs, c.startPeriod);
        SetLimitersAtStartUp(1, c.desktopHz);
        SetLimitersAfterModeChange(0);  // F2 from the framed window
        EXPECT_EQ(LogicLimiter.mode, 2);
        EXPECT_DOUBLE_EQ(LogicLimiter.periodMs, c.afterChangePeriod);
    }
}

// Where the timer does not pace, the logic runs at most one frame a display
// refresh: it sleeps to the start of the next refresh, once.
TEST_F(DrawThreadTest, UntimedLogicWaitsForTheNextRefresh) {
    HeadlessSetDisplayModes({{1024, 768, 60}}, 0);
    for (auto [mode, period] : {std::pair{1, 0.0}, std::pair{2, 0.0}}) {
        ResetDrawState();
        LogicLimiter.mode = mode;
        LogicLimiter.periodMs = period;
        FakeAdvance(3);
        uint32_t t0 = FakeNow();
        WaitLogicFrame();  // the first frame of a refresh goes at once
        EXPECT_EQ(FakeNow(), t0);
        WaitLogicFrame();  // then to the next refresh boundary
        int64_t idx = t0 * 60 / 1000 + 1;
        EXPECT_EQ(FakeNow(), static_cast<uint32_t>((idx * 1000 + 59) / 60));
        FakeAdvance(50);   // the display moved on: no wait
        uint32_t t1 = FakeNow();
        WaitLogicFrame();
        EXPECT_EQ(FakeNow(), t1);
        EXPECT_EQ(LogicFrameCount, 3);
    }
    // The render limiter is not held back: the present waits instead.
    RenderLimiter.mode = 1;
    uint32_t t2 = FakeNow();
    WaitRenderFrame();
    WaitRenderFrame();
    EXPECT_EQ(FakeNow(), t2);
}

TEST_F(DrawThreadTest, DrawRateCountsFramesOfAPeriodOverOneSecond) {
    DrawFpsPeriodStart = 0;
    // Each drawn frame takes 10 ms of the renderer plus the turn's 1 ms sleep.
    DrawThreadRenderer = [] {
        FakeAdvance(9);
        ++rendered;
        return 1;
    };
    int turns = 0;
    while (DrawFps == 0 && turns < 1000) {
        FrameReady = 1;
        DrawThreadTurn();
        ++turns;
    }
    // Ten ms a frame: the period ends on the first frame past 1000 ms (101 frames).
    EXPECT_EQ(DrawFps, 101);
    EXPECT_EQ(DrawFrameCount, 101);
    EXPECT_EQ(DrawBusy, 0);
    // The second period counts only its own frames.
    int32_t first = DrawFrameCount;
    while (DrawFrameCount < first + 200) {
        FrameReady = 1;
        DrawThreadTurn();
    }
    EXPECT_EQ(DrawFps, 101);
}

// A period restarted by a mode change or an activation measures only the
// frames drawn after the restart.
TEST_F(DrawThreadTest, RestartedPeriodCountsOnlyItsOwnFrames) {
    DrawFpsPeriodStart = 0;
    DrawThreadRenderer = [] {
        FakeAdvance(9);  // 10 ms a frame with the turn's sleep
        return 1;
    };
    for (int i = 0; i < 60; ++i) {  // 600 ms into the first period
        FrameReady = 1;
        DrawThreadTurn();
    }
    DrawFpsPeriodStart = ClockMs();
    while (DrawFps == 0 && DrawFrameCount < 1000) {
        FrameReady = 1;
        DrawThreadTurn();
    }
    EXPECT_EQ(DrawFps, 101);
    EXPECT_EQ(DrawFrameCount, 161);
}

TEST_F(DrawThreadTest, NothingIsDrawnWithoutAReadyFrameOrWhileHeldOff) {
    DrawThreadTurn();
    EXPECT_EQ(rendered, 0);
    FrameReady = 1;
    BeginDrawExclusion();
    BeginDrawExclusion();  // nested: only the outer end releases
    DrawThreadTurn();
    EndDrawExclusion();
    DrawThreadTurn();
    EXPECT_EQ(rendered, 0);
    EndDrawExclusion();
    DrawThreadTurn();
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(FrameReady, 0);
}

TEST_F(DrawThreadTest, SwapFlipsSidesAndMarksReadyAfterTheFlip) {
    ASSERT_EQ(WriteIndex, 0);
    ASSERT_EQ(DrawIndex, 1);
    SwapFrame();
    EXPECT_EQ(WriteIndex, 1);
    EXPECT_EQ(DrawIndex, 0);
    EXPECT_EQ(FrameReady, 1);
    // While a frame is drawn the swap waits, polling with 1 ms sleeps, and
    // neither flips nor marks anything until the draw is over.
    FrameReady = 0;
    DrawBusy = 1;
    int sleeps = 0;
    SetFakeSleepHook([&](uint32_t ms) {
        EXPECT_EQ(ms, 1u);
        EXPECT_EQ(WriteIndex, 1);
        EXPECT_EQ(FrameReady, 0);
        if (++sleeps == 3) DrawBusy = 0;
    });
    SwapFrame();
    SetFakeSleepHook(nullptr);
    EXPECT_EQ(sleeps, 3);
    EXPECT_EQ(WriteIndex, 0);
    EXPECT_EQ(DrawIndex, 1);
    EXPECT_EQ(FrameReady, 1);
}

TEST_F(DrawThreadTest, ExclusionWaitsForTheFrameBeingDrawn) {
    DrawBusy = 1;
    int sleeps = 0;
    SetFakeSleepHook([&](uint32_t) {
        EXPECT_EQ(DrawHoldOff, 0);
        if (++sleeps == 5) DrawBusy = 0;
    });
    BeginDrawExclusion();
    SetFakeSleepHook(nullptr);
    EXPECT_EQ(sleeps, 5);
    EXPECT_EQ(DrawHoldOff, 1);
    EndDrawExclusion();
    EXPECT_EQ(DrawHoldOff, 0);
}

}  // namespace
