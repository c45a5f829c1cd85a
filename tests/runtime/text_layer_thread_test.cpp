// The main thread rasterises while the draw thread uploads: each side of the
// double buffer is written by one thread only, so every upload shows one whole
// frame's line.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/headless.h"
#include "runtime/draw_thread.h"
#include "runtime/text_layer.h"

namespace {

TEST(TextLayerThreads, UploadsNeverSeeAHalfDrawnLine) {
    PlatformInit(PlatformBackend::Headless);
    HeadlessReset();
    GlyphSetSource(GlyphSource::Fake);
    ASSERT_EQ(TextFontInit(), 1);
    ResetAllTextLayers();
    CreateDrawSemaphore();
    WriteIndex = 0;
    DrawIndex = 1;
    FrameReady = 0;
    DrawBusy = 0;

    std::atomic<int> stop{0}, uploads{0}, torn{0};
    std::thread drawer([&] {
        while (!stop.load()) {
            SleepMs(0);
            if (!TryTakeFrameLock()) continue;
            if (!FrameReady.load()) {
                ReleaseFrameLock();
                continue;
            }
            // DrawBusy goes up before FrameReady comes down, both under the frame lock, so a taken
            // frame stays marked by one flag or the other until its upload has been compared.
            DrawBusy = 1;
            FrameReady = 0;
            ReleaseFrameLock();
            UploadTextLayers();
            int d = DrawIndex.load();
            const TextLayer& l = TextLayers[2];
            if (l.rendered[d]) {
                int32_t pitch = 0;
                uint8_t* p = DeviceLockTexture(TextLayerTextures[2], nullptr, &pitch);
                // Only the measured width is compared, two bytes a texel. pitch counts bytes while
                // the image is indexed in texels, and torn counts differing rows, not frames.
                for (int row = 0; row < l.textHeight[d]; ++row)
                    if (std::memcmp(p + row * pitch, l.image[d] + row * kTextImageWidth,
                                    static_cast<size_t>(l.textWidth[d]) * 2) != 0)
                        torn.fetch_add(1);
                DeviceUnlockTexture(TextLayerTextures[2]);
                uploads.fetch_add(1);
            }
            DrawBusy = 0;
        }
    });

    const char* texts[3] = {"AB", "\x82\xA0\x82\xA2\x82\xA4", "xyz\x82\xA0"};
    for (int frame = 0; frame < 300; ++frame) {
        // Texts repeat every 3 frames and sizes every 2, so "AB" is set at 12 in frame 0 and at 24
        // in frame 3; neighbouring frames differ in both.
        SetTextLayer(2, 652, frame % 2 ? 24 : 12, 0, 0, 255, 255, 255, 255, texts[frame % 3]);
        TextUpdateAll();
        SwapFrame();
    }
    while (FrameReady.load()) SleepMs(1);
    // Set once the last frame has been taken. The drawer reads stop only between passes, so join
    // still waits for that frame's comparison.
    stop = 1;
    drawer.join();

    // Without one compared upload, a torn count of zero would prove nothing.
    EXPECT_GT(uploads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    DestroyDrawSemaphore();
    ReleaseTextResources();
    GlyphSetSource(GlyphSource::FreeType);
}

}  // namespace
