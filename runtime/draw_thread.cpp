// The draw thread and the hand-over of finished frames.  Everything a frame
// needs exists twice; the main thread builds one side while the draw thread
// draws the other, and SwapFrame flips them under the frame lock.
#include "runtime/draw_thread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/sprite.h"

std::atomic<int32_t> DrawThreadRunning{0};
std::atomic<int32_t> WriteIndex{0};
std::atomic<int32_t> DrawIndex{1};
std::atomic<int32_t> FrameReady{0};
std::atomic<int32_t> DrawBusy{0};
std::atomic<int32_t> DrawHoldOff{0};
std::atomic<int32_t> DrawFrameCount{0};
std::atomic<int32_t> DrawFps{0};
std::atomic<int32_t> DrawFpsPeriodStart{0};
std::atomic<int32_t> LogicFrameCount{0};
FrameLimiter RenderLimiter;
FrameLimiter LogicLimiter;
bool DrawThreadInline = false;
int (*DrawThreadRenderer)() = RenderFrame;

namespace {

// The frame lock.  It is only ever tried, never waited on (every wait is a
// 1 ms poll), so a flag serves: a semaphore's release would make a system
// call each time for waiters that never exist.  0 not created, 1 free, 2 taken.
std::atomic<int32_t> g_frameLock{0};
std::thread g_drawThread;
int32_t g_framesAtPeriodEnd = 0;  // draw thread only
int32_t g_periodStartSeen = 0;    // draw thread only: the period start it last saw
int g_exclusionDepth = 0;         // main thread only
int64_t g_logicRefresh = -1;      // main thread only: the refresh of the last logic frame
int g_logicRefreshHz = 0;         // and the rate it was counted at
bool g_printRates = false;        // set at start: each period's rates go to stderr
int32_t g_logicAtPeriodEnd = 0;   // draw thread only

constexpr double kPeriod60 = 1000.0 / 60.0;

// When the timer does not pace, the retrace does: the draw thread's present
// flips at most once a refresh, and the main thread runs at most one logic
// frame a refresh, so it never runs ahead of what the display shows.
void WaitNextRefresh() {
    int64_t idx = PlatformRefreshIndex();
    int64_t last = g_logicRefreshHz == PlatformDisplayHz() ? g_logicRefresh : -1;
    if (last >= 0 && idx <= last && last - idx <= PlatformDisplayHz()) {
        for (int i = 0; i < 4 && idx <= last; ++i) {
            SleepMs(std::max<uint32_t>(1, PlatformMsUntilRefresh(last + 1)));
            idx = PlatformRefreshIndex();
        }
    }
    g_logicRefresh = idx;
    g_logicRefreshHz = PlatformDisplayHz();
}

void WaitLimiter(FrameLimiter& l) {
    double period = l.periodMs.load();
    if (l.mode.load() != 2 || period == 0) return;
    for (;;) {
        SleepMs(25);
        int32_t e = ClockMs() - l.startTime.load();
        if (e < 0 || e >= l.frameCount.load() * period) break;
    }
    l.frameCount.fetch_add(1);
}

void SetFramed(FrameLimiter& l, int32_t now) {
    l.mode = 2;
    l.periodMs = kPeriod60;
    l.frameCount = 0;
    l.startTime = now;
}

}  // namespace

void CreateDrawSemaphore() { g_frameLock.store(1, std::memory_order_release); }

void DestroyDrawSemaphore() { g_frameLock.store(0, std::memory_order_release); }

int TryTakeFrameLock() {
    int32_t free = 1;
    return g_frameLock.compare_exchange_strong(free, 2, std::memory_order_acquire, std::memory_order_relaxed) ? 1 : 0;
}

void TakeFrameLock() {
    while (!TryTakeFrameLock()) SleepMs(1);
}

void ReleaseFrameLock() {
    int32_t taken = 2;
    g_frameLock.compare_exchange_strong(taken, 1, std::memory_order_release, std::memory_order_relaxed);
}

void ResetDrawState() {
    DrawThreadRunning = 0;
    WriteIndex = 0;
    DrawIndex = 1;
    FrameReady = 0;
    DrawBusy = 0;
    DrawHoldOff = 0;
    DrawFrameCount = 0;
    DrawFps = 0;
    DrawFpsPeriodStart = 0;
    g_framesAtPeriodEnd = 0;
    g_periodStartSeen = 0;
    g_exclusionDepth = 0;
    g_logicRefresh = -1;
    g_logicAtPeriodEnd = 0;
    LogicFrameCount = 0;
    for (FrameLimiter* l : {&RenderLimiter, &LogicLimiter}) {
        l->mode = 0;
        l->periodMs = 0.0;
        l->frameCount = 0;
        l->startTime = 0;
    }
}

void StartDrawThread() {
    DrawThreadRunning = 1;
    const char* rates = std::getenv("QUENVALE_FRAME_RATES");
    g_printRates = rates && *rates && std::strcmp(rates, "0") != 0;
    if (DrawThreadInline) return;
    // An exit() from anywhere while the thread runs must stop it before the
    // static destructors run: destroying a running thread ends the process
    // with an abort.
    static bool stopAtExit = (std::atexit(StopDrawThread), true);
    (void)stopAtExit;
    if (!g_drawThread.joinable()) g_drawThread = std::thread([] { DrawThreadProc(); });
}

void StopDrawThread() {
    DrawThreadRunning = 0;
    if (!g_drawThread.joinable()) return;
    // Called on the draw thread itself (an exit() inside a frame): it cannot
    // wait for itself, and it is the one ending the process.
    if (g_drawThread.get_id() == std::this_thread::get_id())
        g_drawThread.detach();
    else
        g_drawThread.join();
}

void DrawThreadTurn() {
    SleepMs(1);
    if (!TryTakeFrameLock()) {
        DrawBusy = 0;
        return;
    }
    if (DrawHoldOff.load() || !FrameReady.load()) {
        ReleaseFrameLock();
        DrawBusy = 0;
        return;
    }
    DrawBusy = 1;
    FrameReady = 0;
    ReleaseFrameLock();
    // A period restarted from outside (mode change, activation) counts only
    // the frames drawn since, or the first rate after it would be too high.
    int32_t periodStart = DrawFpsPeriodStart.load();
    if (periodStart != g_periodStartSeen) {
        g_periodStartSeen = periodStart;
        g_framesAtPeriodEnd = DrawFrameCount.load();
        g_logicAtPeriodEnd = LogicFrameCount.load();
    }
    DrawThreadRenderer();
    int32_t count = DrawFrameCount.fetch_add(1) + 1;
    int32_t now = ClockMs();
    if (now - DrawFpsPeriodStart.load() > 1000) {
        DrawFpsPeriodStart = now;
        g_periodStartSeen = now;
        DrawFps = count - g_framesAtPeriodEnd;
        g_framesAtPeriodEnd = count;
        int32_t logic = LogicFrameCount.load();
        if (g_printRates) std::fprintf(stderr, "frame rates: logic %d drawn %d\n", logic - g_logicAtPeriodEnd, DrawFps.load());
        g_logicAtPeriodEnd = logic;
    }
    DrawBusy = 0;
}

int DrawThreadProc() {
    if (!DrawThreadRunning) return 1;
    do {
        DrawThreadTurn();
    } while (DrawThreadRunning);
    return 1;
}

void SwapFrame() {
    TakeFrameLock();
    while (DrawBusy.load()) {
        ReleaseFrameLock();
        SleepMs(1);
        TakeFrameLock();
    }
    WriteIndex = 1 - WriteIndex;
    DrawIndex = 1 - DrawIndex;
    ResetBuildSide(WriteIndex);
    // Marked ready only now, after the flip: the draw thread can never take
    // the mark and draw the old side in place of the frame just finished.
    FrameReady = 1;
    ReleaseFrameLock();
}

void BeginDrawExclusion() {
    if (g_exclusionDepth++ > 0) return;
    TakeFrameLock();
    while (DrawBusy.load()) SleepMs(1);
    DrawHoldOff = 1;
    ReleaseFrameLock();
}

void EndDrawExclusion() {
    if (g_exclusionDepth == 0) return;
    if (--g_exclusionDepth > 0) return;
    DrawHoldOff = 0;
}

void WaitRenderFrame() { WaitLimiter(RenderLimiter); }

void WaitLogicFrame() {
    LogicFrameCount.fetch_add(1);
    int32_t mode = LogicLimiter.mode.load();
    if (mode == 1 || (mode == 2 && LogicLimiter.periodMs.load() == 0)) {
        WaitNextRefresh();
        return;
    }
    WaitLimiter(LogicLimiter);
}

int GetRefreshRate() {
    DisplayMode modes[256];
    int n = PlatformDisplayModes(modes, 256);
    int best = 10000, result = 0;
    for (int i = 0; i < n; ++i) {
        if (modes[i].w != 800 || modes[i].h != 600) continue;
        int d = std::abs(modes[i].hz - 60);
        if (d < best) {
            best = d;
            result = modes[i].hz;
        }
    }
    return result;
}

int32_t GetFrameTimeMs(int32_t fps) {
    if (fps <= 0) fps = 60;
    int32_t ms = 1000 / fps;
    // A measured rate above 1000 would give 0 and every caller divides by it.
    return ms > 0 ? ms : 1;
}

void SetMousePos(int32_t x, int32_t y) { PlatformSetCursorPos(x, y); }

namespace {

// Full screen is the desktop's own mode, so the desktop's rate is the one the
// display runs at (0 or unknown counts as 60).
int FullScreenRate(int32_t desktopHz) { return desktopHz > 0 ? desktopHz : 60; }

}  // namespace

void SetLimitersAtStartUp(int32_t windowed, int32_t desktopHz) {
    int32_t now = ClockMs();
    if (windowed) {
        SetFramed(RenderLimiter, now);
        SetFramed(LogicLimiter, now);
        return;
    }
    int r = FullScreenRate(desktopHz);
    for (FrameLimiter* l : {&RenderLimiter, &LogicLimiter}) {
        l->mode = r == 60 ? 1 : 2;
        l->periodMs = l->mode == 2 && r >= 60 ? kPeriod60 : 0.0;
        l->frameCount = 0;
        l->startTime = now;
    }
}

void SetLimitersAfterModeChange(int32_t windowed) {
    int32_t now = ClockMs();
    if (windowed) {
        SetFramed(RenderLimiter, now);
        SetFramed(LogicLimiter, now);
        return;
    }
    int r = FullScreenRate(PlatformDesktopRefreshRate());
    for (FrameLimiter* l : {&RenderLimiter, &LogicLimiter}) {
        if (l->mode == 0) l->mode = r == 60 ? 1 : 2;
        if (l->mode == 2) {
            l->frameCount = 0;
            l->periodMs = r >= 60 ? kPeriod60 : 0.0;
        }
        l->startTime = now;
    }
}
