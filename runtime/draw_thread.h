// The draw thread, the frame hand-over between the two threads, frame pacing
// and the draw-rate measurement every animation counts its frames by.
#pragma once

#include <atomic>
#include <cstdint>

struct FrameLimiter {
    std::atomic<int32_t> mode{0};     // 0 not chosen, 1 vertical retrace only, 2 timer-paced
    std::atomic<double> periodMs{0};  // 1000/60 or 0
    std::atomic<int32_t> frameCount{0};
    std::atomic<int32_t> startTime{0};
};

extern std::atomic<int32_t> DrawThreadRunning;
extern std::atomic<int32_t> WriteIndex;  // the side the main thread builds
extern std::atomic<int32_t> DrawIndex;   // the side the draw thread draws
extern std::atomic<int32_t> FrameReady;
extern std::atomic<int32_t> DrawBusy;
extern std::atomic<int32_t> DrawHoldOff;
extern std::atomic<int32_t> DrawFrameCount;
extern std::atomic<int32_t> DrawFps;
extern std::atomic<int32_t> DrawFpsPeriodStart;
// Logic frames run since the last reset (counted by WaitLogicFrame).  With
// QUENVALE_FRAME_RATES set, the draw thread prints each period's logic and
// drawn frame counts to stderr.
extern std::atomic<int32_t> LogicFrameCount;
extern FrameLimiter RenderLimiter;
extern FrameLimiter LogicLimiter;

// The frame lock ("draw_semphore"): taken only by trying, with 1 ms sleeps.
void CreateDrawSemaphore();
void DestroyDrawSemaphore();
int TryTakeFrameLock();
void TakeFrameLock();  // try, sleep 1 ms, try again
void ReleaseFrameLock();

// Test and driver seams: with DrawThreadInline set, StartDrawThread starts no
// thread and the caller runs DrawThreadTurn itself (one deterministic thread);
// DrawThreadRenderer replaces the frame renderer the draw thread calls.
extern bool DrawThreadInline;
extern int (*DrawThreadRenderer)();

// Zeroes the hand-over flags, counters and measurement (a fresh start).
void ResetDrawState();

void StartDrawThread();
void StopDrawThread();
int DrawThreadProc();
// One turn of the draw thread's loop (what DrawThreadProc repeats).
void DrawThreadTurn();
void SwapFrame();
void WaitRenderFrame();
void WaitLogicFrame();
int GetRefreshRate();
int32_t GetFrameTimeMs(int32_t fps);
void SetMousePos(int32_t x, int32_t y);

// The draw exclusion: wait until no frame is drawn, then hold the draw thread
// off until the matching end.  Nested uses count; only the outermost ends it.
void BeginDrawExclusion();
void EndDrawExclusion();

// The limiter modes as device set-up and screen-mode changes choose them.  In
// full screen the rate is the desktop's (0 or unknown counts as 60).  Where the
// timer does not pace (mode 1, or mode 2 with no period) the logic limiter
// waits for the display's next refresh instead.
void SetLimitersAtStartUp(int32_t windowed, int32_t desktopHz);
void SetLimitersAfterModeChange(int32_t windowed);
