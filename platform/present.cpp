// Presented frames (kept for the tests on the headless backend, handed to
// the SDL backend to show), the display's refresh and the display modes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/headless.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"

using namespace platform_model;

namespace {

// Held while a headless present updates the last frame, its rectangles and the kept frames
// together.
std::mutex g_frameLock;
std::vector<uint32_t> g_lastFrame;
std::vector<PresentRect> g_lastRects;  // of the last present; empty: the whole frame
std::atomic<uint64_t> g_presentCount{0};
bool g_keepFrames = false;
std::vector<std::vector<uint32_t>> g_frames;

const std::vector<DisplayMode> kHeadlessModes = {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}};
std::vector<DisplayMode> g_modes = kHeadlessModes;
int g_desktopHz = 60;
std::atomic<int> g_displayHz{60};
// The refresh of the last paced present; -1 means there is none to compare with, so the next one
// does not wait.
std::atomic<int64_t> g_lastVsync{-1};

}  // namespace

void platform_model::ReadDisplayHz() {
    int hz = PlatformDesktopRefreshRate();
    // A rate outside 1 to 1000 counts as 60, which also keeps the divisions by the rate below away
    // from zero.
    hz = hz > 0 && hz <= 1000 ? hz : 60;
    // Refresh numbers of another rate do not compare: the next present goes at once.
    if (g_displayHz.exchange(hz) != hz) g_lastVsync = -1;
}

void platform_model::ResetPresent() {
    {
        std::lock_guard<std::mutex> guard(g_frameLock);
        g_lastFrame.clear();
        g_lastRects.clear();
        g_frames.clear();
        g_keepFrames = false;
    }
    g_modes = kHeadlessModes;
    g_desktopHz = 60;
    g_displayHz = 60;
    g_lastVsync = -1;
}

void PlatformPresentFrame(const uint32_t* pixels) {
    if (!g_sdl) {
        std::lock_guard<std::mutex> guard(g_frameLock);
        g_lastFrame.assign(pixels, pixels + kScreenW * kScreenH);
        g_lastRects.clear();
        // Each kept entry is a full copy of the picture, also after a present of rectangles only.
        if (g_keepFrames) g_frames.push_back(g_lastFrame);
    }
    g_presentCount.fetch_add(1);
    if (g_sdl) SdlPresent(pixels, nullptr, 0);
}

void PlatformPresentFrameRects(const uint32_t* pixels, const PresentRect* rects, int count) {
    std::vector<PresentRect> clipped;
    for (int i = 0; i < count; ++i) {
        // Clipping keeps the copy below inside both buffers: -10..50 across becomes 0..50, and a
        // rectangle starting at x 800 ends up empty and is dropped.
        PresentRect r{std::max(rects[i].x0, 0), std::max(rects[i].y0, 0), std::min(rects[i].x1, kScreenW),
                      std::min(rects[i].y1, kScreenH)};
        if (r.x0 < r.x1 && r.y0 < r.y1) clipped.push_back(r);
    }
    if (!g_sdl) {
        std::lock_guard<std::mutex> guard(g_frameLock);
        // With no earlier frame there is nothing to patch, so the whole picture is taken and the
        // rectangle list left empty to say so.
        if (g_lastFrame.size() != static_cast<size_t>(kScreenW * kScreenH)) {
            g_lastFrame.assign(pixels, pixels + kScreenW * kScreenH);
            g_lastRects.clear();
        } else {
            for (const PresentRect& r : clipped)
                for (int y = r.y0; y < r.y1; ++y) {
                    // Pixel index of the row's first changed pixel: row 2 from x 5 starts at 2 *
                    // 800 + 5 = 1605, the same place in both buffers. The length copied is in
                    // bytes, four a pixel.
                    const size_t at = static_cast<size_t>(y) * kScreenW + static_cast<size_t>(r.x0);
                    std::memcpy(g_lastFrame.data() + at, pixels + at, static_cast<size_t>(r.x1 - r.x0) * 4);
                }
            g_lastRects = clipped;
        }
        if (g_keepFrames) g_frames.push_back(g_lastFrame);
    }
    g_presentCount.fetch_add(1);
    if (g_sdl) SdlPresent(pixels, clipped.data(), static_cast<int>(clipped.size()));
}

void PlatformBeginFrameWrite() {
    if (g_sdl) SdlBeginFrameWrite();
}

void PlatformEndFrameWrite() {
    if (g_sdl) SdlEndFrameWrite();
}

std::vector<PresentRect> HeadlessLastPresentRects() {
    std::lock_guard<std::mutex> guard(g_frameLock);
    return g_lastRects;
}

// The pointer leads into the live buffer, not a copy: the next headless present changes what it
// shows.
const uint32_t* PlatformLastPresented() {
    std::lock_guard<std::mutex> guard(g_frameLock);
    return g_lastFrame.empty() ? nullptr : g_lastFrame.data();
}

uint64_t PlatformPresentCount() { return g_presentCount.load(); }

int PlatformDisplayHz() { return g_displayHz.load(); }

int64_t PlatformRefreshIndex() {
    int64_t now = std::max<int64_t>(0, ClockMs());
    // At 60 Hz, 50 ms gives refresh 3 and 1000 ms gives refresh 60. The 64-bit product cannot
    // overflow here.
    return now * PlatformDisplayHz() / 1000;
}

uint32_t PlatformMsUntilRefresh(int64_t index) {
    int hz = PlatformDisplayHz();
    // Rounded up, so that PlatformRefreshIndex has reached the refresh at that time: at 60 Hz
    // refresh 1 starts at 17 ms, as 16 ms still counts as refresh 0.
    int64_t start = (index * 1000 + hz - 1) / hz;  // the first ms of that refresh
    int64_t now = std::max<int64_t>(0, ClockMs());
    return start > now ? static_cast<uint32_t>(std::min<int64_t>(start - now, 1000)) : 0;
}

// At 60 Hz, with the last present in refresh 10 and the clock at 170 ms, it sleeps 14 ms, to the
// start of refresh 11 at 184 ms.
void PlatformWaitVsync() {
    int64_t idx = PlatformRefreshIndex();
    int64_t last = g_lastVsync.load();
    // A clock set back (a new fake clock in tests) starts afresh.
    if (last >= 0 && idx <= last && last - idx <= PlatformDisplayHz()) {
        // The index is read again after each sleep, as a sleep may end early. Four rounds at most,
        // so a clock that stands still cannot hold the caller forever.
        for (int i = 0; i < 4 && idx <= last; ++i) {
            SleepMs(std::max<uint32_t>(1, PlatformMsUntilRefresh(last + 1)));
            idx = PlatformRefreshIndex();
        }
    }
    // Stores the refresh really reached, so a late frame does not make the following ones hurry to
    // catch up.
    g_lastVsync = idx;
}

int PlatformDisplayModes(DisplayMode* out, int max) {
    if (g_sdl) return SdlDisplayModes(out, max);
    int n = std::min<int>(max, static_cast<int>(g_modes.size()));
    for (int i = 0; i < n; ++i) out[i] = g_modes[static_cast<size_t>(i)];
    return n;
}

int PlatformDesktopRefreshRate() { return g_sdl ? SdlDesktopRefreshRate() : g_desktopHz; }

void HeadlessSetDisplayModes(const std::vector<DisplayMode>& modes, int desktopHz) {
    g_modes = modes;
    g_desktopHz = desktopHz;
    // Takes the new rate over at once; if it differs, the pacing starts afresh.
    ReadDisplayHz();
}

void HeadlessKeepFrames(int keep) {
    std::lock_guard<std::mutex> guard(g_frameLock);
    g_keepFrames = keep != 0;
}
const std::vector<std::vector<uint32_t>>& HeadlessFrames() { return g_frames; }
