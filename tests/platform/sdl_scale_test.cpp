// Full screen's scaled picture: scaling only the part of the view a change
// touches gives exactly the pixels of scaling the whole frame again, for views
// larger and smaller than the frame; a view of the frame's own size is a copy.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/sdl_scale.h"

namespace {

constexpr int kW = 800, kH = 600;

std::vector<uint32_t> ScaleWhole(const std::vector<uint32_t>& frame, int w, int h) {
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) SdlScaleRow(frame.data(), w, h, 0, w, y, out.data() + static_cast<size_t>(y) * w);
    return out;
}

TEST(SdlScale, ViewOfTheFramesSizeIsACopy) {
    std::mt19937 rng(3);
    std::vector<uint32_t> frame(kW * kH);
    for (uint32_t& p : frame) p = rng() & 0x00FFFFFF;
    EXPECT_TRUE(ScaleWhole(frame, kW, kH) == frame);
    PresentRect r = SdlScaledRange(kW, kH, {10, 20, 34, 44});
    EXPECT_EQ(r.x0, 9);  // the taps reach one pixel further on each side
    EXPECT_EQ(r.x1, 34);
    EXPECT_EQ(r.y0, 19);
    EXPECT_EQ(r.y1, 44);
}

TEST(SdlScale, ChangedPartScaledAloneEqualsTheWhole) {
    const std::pair<int, int> views[] = {{1024, 768}, {1280, 960}, {1100, 825}, {640, 480}, {1440, 1080}};
    for (auto [w, h] : views) {
        SCOPED_TRACE(w);
        std::mt19937 rng(static_cast<unsigned>(w));
        std::vector<uint32_t> frame(kW * kH);
        for (uint32_t& p : frame) p = rng() & 0x00FFFFFF;
        std::vector<uint32_t> shown = ScaleWhole(frame, w, h);
        for (int i = 0; i < 12; ++i) {
            // A change anywhere, the edges included.
            int x0 = i == 0 ? 0 : static_cast<int>(rng() % (kW - 1));
            int y0 = i == 1 ? kH - 5 : static_cast<int>(rng() % (kH - 1));
            int x1 = i == 2 ? kW : std::min(kW, x0 + 1 + static_cast<int>(rng() % 40));
            int y1 = std::min(kH, y0 + 1 + static_cast<int>(rng() % 40));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) frame[static_cast<size_t>(y) * kW + x] = rng() & 0x00FFFFFF;
            PresentRect o = SdlScaledRange(w, h, {x0, y0, x1, y1});
            ASSERT_LT(o.x0, o.x1);
            ASSERT_LT(o.y0, o.y1);
            // Only the neighbourhood of the change: its scaled size and a pixel or two.
            EXPECT_LE(o.x1 - o.x0, (x1 - x0 + 2) * w / kW + 3);
            EXPECT_LE(o.y1 - o.y0, (y1 - y0 + 2) * h / kH + 3);
            for (int y = o.y0; y < o.y1; ++y)
                SdlScaleRow(frame.data(), w, h, o.x0, o.x1, y, shown.data() + static_cast<size_t>(y) * w + o.x0);
            ASSERT_TRUE(shown == ScaleWhole(frame, w, h)) << "change " << i;
        }
    }
}

}  // namespace
