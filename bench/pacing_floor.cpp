// What the frame pacing costs by itself, on the real clock: the real draw
// thread with its 1 ms polls and render limiter, and the main loop's hand-over
// and logic limiter, with frames that build and draw nothing; then the same
// with the sound device's thread running (SDL's dummy driver, nothing
// playing) at a block of 1024 and of 2048 frames.  This is the floor under the
// game's CPU at rest: every sleep and wake-up the timing asks for, and no
// work.  Reported per second of wall time: CPU of the whole process
// (cpu_ms_per_s, all threads, from the system's accounting) and wake-ups
// (wakeups_per_s, times a thread was put on a processor).
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/draw_thread.h"

namespace {

struct ProcessTime {
    double cpuMs = 0;
    double slices = 0;
};

// Summed over the process's threads: time on a processor and times put on one.
ProcessTime ReadProcessTime() {
    ProcessTime t;
    DIR* d = opendir("/proc/self/task");
    if (!d) return t;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", e->d_name);
        if (FILE* f = std::fopen(path, "r")) {
            unsigned long long run = 0, wait = 0, slices = 0;
            if (std::fscanf(f, "%llu %llu %llu", &run, &wait, &slices) == 3) {
                t.cpuMs += static_cast<double>(run) / 1e6;
                t.slices += static_cast<double>(slices);
            }
            std::fclose(f);
        }
    }
    closedir(d);
    return t;
}

int RenderNothing() {
    WaitRenderFrame();
    return 1;
}

// Two seconds of empty frames on both threads, `blockFrames` the sound
// device's block (0: no sound device).
void RunPacing(benchmark::State& state, uint32_t blockFrames) {
    PlatformInit(PlatformBackend::Headless);
    if (blockFrames) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioSetBackend(AudioBackend::Sdl);
        AudioSetDeviceBlock(blockFrames);
        if (!AudioDeviceOpen()) {
            state.SkipWithError("no sound device");
            return;
        }
    }
    ResetDrawState();
    CreateDrawSemaphore();
    SetLimitersAtStartUp(1, 60);
    DrawThreadRenderer = RenderNothing;
    StartDrawThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the start
    double seconds = 0, cpu = 0, slices = 0;
    int32_t drawn = 0;
    for (auto _ : state) {
        ProcessTime t0 = ReadProcessTime();
        int32_t d0 = DrawFrameCount.load();
        auto w0 = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - w0 < std::chrono::seconds(2)) {
            SwapFrame();
            WaitLogicFrame();
        }
        ProcessTime t1 = ReadProcessTime();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        cpu += t1.cpuMs - t0.cpuMs;
        slices += t1.slices - t0.slices;
        drawn += DrawFrameCount.load() - d0;
    }
    StopDrawThread();
    DrawThreadRenderer = RenderFrame;
    DestroyDrawSemaphore();
    if (blockFrames) {
        AudioDeviceClose();
        AudioSetDeviceBlock(0);
        AudioFollowPlatformBackend();
    }
    PlatformShutdown();
    state.counters["cpu_ms_per_s"] = cpu / seconds;
    state.counters["wakeups_per_s"] = slices / seconds;
    state.counters["drawn_per_s"] = drawn / seconds;
}

void BM_PacingAlone(benchmark::State& state) { RunPacing(state, 0); }
void BM_PacingWithSoundDevice(benchmark::State& state) { RunPacing(state, static_cast<uint32_t>(state.range(0))); }

}  // namespace

BENCHMARK(BM_PacingAlone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacingWithSoundDevice)->Arg(1024)->Arg(2048)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
