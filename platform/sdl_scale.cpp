// The full-screen picture's bilinear scaler: one fixed mapping from the
// 800 x 600 frame to a view of any size, built once per view size.
#include "platform/sdl_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bilinear taps of one axis: each output pixel's two source pixels and the
// weight (of 256) of the second.  One fixed mapping for the whole view, so a
// part scaled alone gives the same pixels as the whole frame scaled.
struct Taps {
    std::vector<int> i0;
    std::vector<int> weight;
};

void BuildTaps(Taps* t, int out, int in) {
    t->i0.resize(static_cast<size_t>(out));
    t->weight.resize(static_cast<size_t>(out));
    for (int o = 0; o < out; ++o) {
        double u = (o + 0.5) * in / out - 0.5;
        int i = static_cast<int>(std::floor(u));
        double f = u - i;
        if (i < 0) {
            i = 0;
            f = 0;
        }
        if (i >= in - 1) {
            i = in - 1;
            f = 0;
        }
        t->i0[static_cast<size_t>(o)] = i;
        t->weight[static_cast<size_t>(o)] = static_cast<int>(std::lround(f * 256));
    }
}

// The output range whose taps touch source pixels [a, b).
void TouchedRange(const Taps& t, int a, int b, int* from, int* to) {
    *from = static_cast<int>(t.i0.size());
    *to = 0;
    for (int o = 0; o < static_cast<int>(t.i0.size()); ++o) {
        int i = t.i0[static_cast<size_t>(o)];
        if (i < b && i + 1 >= a) {
            *from = std::min(*from, o);
            *to = o + 1;
        }
    }
}

inline uint32_t Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int wx, int wy) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c00 = (p00 >> shift) & 255, c01 = (p01 >> shift) & 255;
        uint32_t c10 = (p10 >> shift) & 255, c11 = (p11 >> shift) & 255;
        uint32_t top = c00 * static_cast<uint32_t>(256 - wx) + c01 * static_cast<uint32_t>(wx);
        uint32_t bottom = c10 * static_cast<uint32_t>(256 - wx) + c11 * static_cast<uint32_t>(wx);
        uint32_t c = (top * static_cast<uint32_t>(256 - wy) + bottom * static_cast<uint32_t>(wy) + 32768) >> 16;
        out |= c << shift;
    }
    return out;
}

Taps g_tapsX, g_tapsY;
int g_tapsW = 0, g_tapsH = 0;

void UseTaps(int viewW, int viewH) {
    if (g_tapsW == viewW && g_tapsH == viewH) return;
    BuildTaps(&g_tapsX, viewW, kScreenW);
    BuildTaps(&g_tapsY, viewH, kScreenH);
    g_tapsW = viewW;
    g_tapsH = viewH;
}

}  // namespace

PresentRect SdlScaledRange(int viewW, int viewH, const PresentRect& source) {
    if (viewW <= 0 || viewH <= 0) return {0, 0, 0, 0};
    UseTaps(viewW, viewH);
    PresentRect o{};
    TouchedRange(g_tapsX, source.x0, source.x1, &o.x0, &o.x1);
    TouchedRange(g_tapsY, source.y0, source.y1, &o.y0, &o.y1);
    return o;
}

void SdlScaleRow(const uint32_t* frame, int viewW, int viewH, int x0, int x1, int y, uint32_t* out) {
    if (viewW <= 0 || viewH <= 0 || y < 0 || y >= viewH) return;
    UseTaps(viewW, viewH);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, viewW);
    int sy = g_tapsY.i0[static_cast<size_t>(y)], wy = g_tapsY.weight[static_cast<size_t>(y)];
    const uint32_t* r0 = frame + static_cast<size_t>(sy) * kScreenW;
    const uint32_t* r1 = frame + static_cast<size_t>(std::min(sy + 1, kScreenH - 1)) * kScreenW;
    for (int x = x0; x < x1; ++x) {
        int sx = g_tapsX.i0[static_cast<size_t>(x)], wx = g_tapsX.weight[static_cast<size_t>(x)];
        int sx1 = std::min(sx + 1, kScreenW - 1);
        out[x - x0] = Bilinear(r0[sx], r0[sx1], r1[sx], r1[sx1], wx, wy);
    }
}
