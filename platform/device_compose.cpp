// The software device's composition: a recorded frame is compared with the
// one the back buffer already shows, and only where they differ is it
// composed again.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/device.h"
#include "platform/device_internal.h"

namespace device_internal {

Frame g_record;  // the frame being recorded
Frame g_shown;   // what the back buffer holds
bool g_shownValid = false;
bool g_forceFull = true;
bool g_backChanged = true;  // composed since the last present
// What changed since the last present: the whole frame, or these rectangles
// (half-open, merged); the present hands only them on.
bool g_changedAll = true;
std::vector<PresentRect> g_changed;
std::atomic<bool> g_incremental{true};
std::vector<uint32_t> g_back(static_cast<size_t>(kScreenW * kScreenH), 0);

std::atomic<uint64_t> g_framesComposed{0}, g_framesSkipped{0}, g_framesPresented{0}, g_pixelsComposed{0},
    g_fragments{0};

namespace {

bool SameCommand(const DrawCommand& a, const DeviceVertex* av, const DrawCommand& b, const DeviceVertex* bv) {
    if (a.blendEnable != b.blendEnable || a.srcBlend != b.srcBlend || a.destBlend != b.destBlend ||
        a.blendOp != b.blendOp || a.colorOp != b.colorOp || a.colorArg1 != b.colorArg1 ||
        a.colorArg2 != b.colorArg2 || a.alphaOp != b.alphaOp || a.alphaArg1 != b.alphaArg1 ||
        a.alphaArg2 != b.alphaArg2 || a.texture != b.texture || a.type != b.type || a.vertexCount != b.vertexCount ||
        a.clipX0 != b.clipX0 || a.clipY0 != b.clipY0 || a.clipX1 != b.clipX1 || a.clipY1 != b.clipY1 ||
        a.textureVersion != b.textureVersion)
        return false;
    return std::memcmp(av + a.firstVertex, bv + b.firstVertex, sizeof(DeviceVertex) * static_cast<size_t>(a.vertexCount)) ==
           0;
}

void AddRect(std::vector<IRect>& rects, IRect r) {
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
    // Merge with whatever it overlaps, so no pixel is composed twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const IRect& q = rects[i];
            if (r.x0 <= q.x1 && q.x0 <= r.x1 && r.y0 <= q.y1 && q.y0 <= r.y1) {
                r = {std::min(r.x0, q.x0), std::min(r.y0, q.y0), std::max(r.x1, q.x1), std::max(r.y1, q.y1)};
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
    if (rects.size() > 8) {
        IRect all = rects[0];
        for (const IRect& q : rects)
            all = {std::min(all.x0, q.x0), std::min(all.y0, q.y0), std::max(all.x1, q.x1), std::max(all.y1, q.y1)};
        rects.assign(1, all);
    }
}

IRect BoundsOf(const DrawCommand& c) { return {c.x0, c.y0, c.x1, c.y1}; }

void MarkChanged(const IRect& r) {
    if (g_changedAll) return;
    if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= kScreenW && r.y1 >= kScreenH) {
        g_changedAll = true;
        g_changed.clear();
        return;
    }
    // Merged as the composition merges: overlapping rectangles become one, and
    // more than eight become their bounds.
    std::vector<IRect> rects;
    rects.reserve(g_changed.size() + 1);
    for (const PresentRect& q : g_changed) rects.push_back({q.x0, q.y0, q.x1, q.y1});
    AddRect(rects, r);
    g_changed.clear();
    for (const IRect& q : rects) g_changed.push_back({q.x0, q.y0, q.x1, q.y1});
}

// The picture under the first command that changed, kept for the one place
// that changes frame after frame while the rest stands (the click
// indicator's blink): while only commands from `first` on differ there, a
// frame starts from these pixels instead of composing what lies under them
// again.  Commands [0, first) are the same in every frame since it was made,
// so the pixels are what composing them again would give.
struct UnderCache {
    bool valid = false;
    IRect rect{};
    size_t first = 0;
    uint32_t clear = 0;
    std::vector<uint32_t> pixels;
};
UnderCache g_under;
constexpr int64_t kUnderCacheMaxArea = 256 * 256;

void CopyOut(const IRect& r, std::vector<uint32_t>& to) {
    to.resize(static_cast<size_t>(r.Area()));
    const size_t w = static_cast<size_t>(r.x1 - r.x0);
    for (int32_t y = r.y0; y < r.y1; ++y)
        std::memcpy(to.data() + static_cast<size_t>(y - r.y0) * w, BackRow(y) + r.x0, w * 4);
}

void CopyIn(const IRect& r, const std::vector<uint32_t>& from) {
    const size_t w = static_cast<size_t>(r.x1 - r.x0);
    for (int32_t y = r.y0; y < r.y1; ++y)
        std::memcpy(BackRow(y) + r.x0, from.data() + static_cast<size_t>(y - r.y0) * w, w * 4);
}

bool SameRect(const IRect& a, const IRect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

void FillRect(const IRect& r, uint32_t color) {
    for (int32_t y = r.y0; y < r.y1; ++y) std::fill(BackRow(y) + r.x0, BackRow(y) + r.x1, color);
}

}  // namespace

void MarkAllChanged() {
    g_backChanged = true;
    g_changedAll = true;
    g_changed.clear();
}

// Composes what was recorded since the last composition.
void ComposeRecorded() {
    Frame& f = g_record;
    if (!f.pending) return;
    f.pending = false;
    std::lock_guard<std::mutex> guard(g_lock);
    // The back buffer is what the window shows, read from there directly.
    struct FrameWrite {
        FrameWrite() { PlatformBeginFrameWrite(); }
        ~FrameWrite() { PlatformEndFrameWrite(); }
        FrameWrite(const FrameWrite&) = delete;
        FrameWrite& operator=(const FrameWrite&) = delete;
    } writing;
    // Kept between frames so composing allocates nothing once warmed up.
    static std::vector<TexView> views;
    static std::vector<char> drawable;
    static std::vector<IRect> rects;
    views.resize(f.commands.size());
    drawable.assign(f.commands.size(), 0);
    rects.clear();
    for (size_t i = 0; i < f.commands.size(); ++i) {
        uint64_t version = 0;
        drawable[i] = ViewTexture(f.commands[i].texture, &views[i], &version) ? 1 : 0;
        // A texture gone since the draw draws nothing; mark it so it never matches.
        f.commands[i].textureVersion = drawable[i] ? version : ~uint64_t{0};
    }
    const IRect full{0, 0, kScreenW, kScreenH};
    uint32_t clear = f.clearColor & 0x00FFFFFF;
    if (!f.cleared) {
        // Drawn over whatever the back buffer held: no comparison possible.
        for (size_t i = 0; i < f.commands.size(); ++i)
            if (drawable[i]) RasterCommand(f.commands[i], f.vertices.data(), views[i], full);
        g_framesComposed.fetch_add(1);
        g_pixelsComposed.fetch_add(static_cast<uint64_t>(full.Area()));
        g_shownValid = false;
        g_under.valid = false;
        MarkAllChanged();
        f.Reset();
        return;
    }
    size_t firstDiff = f.commands.size();  // the first command that differs from the shown frame's
    if (!g_incremental.load() || !g_shownValid || g_forceFull || (g_shown.clearColor & 0x00FFFFFF) != clear) {
        rects.push_back(full);
        firstDiff = 0;
    } else {
        size_t n = std::max(f.commands.size(), g_shown.commands.size());
        for (size_t i = 0; i < n; ++i) {
            bool differs = true;
            if (i >= f.commands.size()) {
                AddRect(rects, BoundsOf(g_shown.commands[i]));
            } else if (i >= g_shown.commands.size()) {
                AddRect(rects, BoundsOf(f.commands[i]));
            } else if (!SameCommand(f.commands[i], f.vertices.data(), g_shown.commands[i], g_shown.vertices.data())) {
                AddRect(rects, BoundsOf(f.commands[i]));
                AddRect(rects, BoundsOf(g_shown.commands[i]));
            } else {
                differs = false;
            }
            if (differs && i < firstDiff) firstDiff = i;
        }
        int64_t area = 0;
        for (const IRect& r : rects) area += r.Area();
        if (area * 10 > full.Area() * 6) rects.assign(1, full);
    }
    if (rects.empty()) {
        g_framesSkipped.fetch_add(1);
    } else {
        // One small place changed: from the kept picture under it when only
        // what lies over that changed, else composed whole there and the
        // picture under this frame's first change kept for the next.
        const bool one = rects.size() == 1 && rects[0].Area() <= kUnderCacheMaxArea;
        const bool reuse = one && g_under.valid && SameRect(g_under.rect, rects[0]) && g_under.clear == clear &&
                           firstDiff >= g_under.first;
        if (!one) g_under.valid = false;
        for (const IRect& r : rects) {
            size_t from = 0;
            if (reuse) {
                CopyIn(r, g_under.pixels);
                from = g_under.first;
            } else {
                FillRect(r, clear);
            }
            for (size_t i = from; i < f.commands.size(); ++i) {
                if (one && !reuse && i == firstDiff) {
                    CopyOut(r, g_under.pixels);
                    g_under.valid = true;
                    g_under.rect = r;
                    g_under.first = firstDiff;
                    g_under.clear = clear;
                }
                if (drawable[i]) RasterCommand(f.commands[i], f.vertices.data(), views[i], r);
            }
            if (one && !reuse && firstDiff >= f.commands.size()) g_under.valid = false;
            g_pixelsComposed.fetch_add(static_cast<uint64_t>(r.Area()));
            MarkChanged(r);
        }
        g_framesComposed.fetch_add(1);
        g_backChanged = true;
    }
    std::swap(g_shown, g_record);
    g_shownValid = true;
    g_forceFull = false;
    g_record.Reset();
}

}  // namespace device_internal
