// Frame composition on the software device, and the screen capture.
//   typical play frame: opaque 800 x 600 background, two 400 x 600 alpha-masked
//   characters, an 800 x 200 message window of four sprites, five text layers,
//   the cursor and a transparent fade quad, composed whole every frame;
//   the same with both characters rotated and scaled and a full-screen fade
//   with a strong edge running; an unchanged frame and a frame where only the
//   click indicator blinks, composed lazily; GetScreenShot of a frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/device.h"
#include "runtime/capture.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "tests/support/video_setup.h"

namespace {

uint32_t Background(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 7) << 16 | static_cast<uint32_t>(y * 3) << 8 | 0x40u; }

// A character: opaque inside an ellipse, a soft edge, transparent outside.
uint32_t Character(int x, int y) {
    double dx = ((x % 400) - 200) / 170.0, dy = (y - 300) / 290.0;
    double d = dx * dx + dy * dy;
    uint32_t a = d < 0.9 ? 255u : d < 1.0 ? static_cast<uint32_t>((1.0 - d) * 2550) : 0u;
    return a << 24 | 0xC08070u;
}

void BuildScene(bool turned) {
    VideoSetUp();
    FillSlot(0, 1024, 1024, Background);
    FillSlot(3, 1024, 1024, Character);
    FillSlot(5, 512, 512, [](int x, int y) { return (x + y) % 9 == 0 ? 0xFFFFFFFFu : 0xB0203050u; });
    SetCell(0, 0, 0, 0, 800, 600);
    SetCellPivot(2, 3, 0, 0, 400, 600, 200, 300);
    SetCellPivot(3, 3, 400, 0, 400, 600, 200, 300);
    SetCell(10, 5, 0, 0, 200, 200);
    SetCell(11, 5, 0, 0, 32, 32);
    SetCell(12, 5, 100, 100, 16, 16);
    SetSprite(1, 0x13, 0, 0, 0, 0, 0);
    SetSprite(2, 0x13, 0, 0, 200, 300, 2);
    SetSprite(3, 0x13, 0, 0, 600, 300, 3);
    if (turned) {
        Sprites[2].flags = Sprites[3].flags = 0x13;
        Sprites[2].angle = 12;
        Sprites[3].angle = -20;
        Sprites[2].scaleX = Sprites[2].scaleY = 1.15;
        Sprites[3].scaleX = Sprites[3].scaleY = 0.9;
    }
    for (int i = 0; i < 4; ++i) SetSprite(12 + i, 0x13, 0, 0, 200 * i, 400, 10);
    SetSprite(337, 0x13, 0, 0, 700, 560, 12);  // the click indicator
    SetSprite(1000, 0x13, 0, 0, 420, 310, 11);  // the cursor
    for (int k = 0; k < 5; ++k) {
        TextLayerTextures[k] = DeviceCreateTexture(1024, 32, TextureFormat::A4R4G4B4);
        int32_t pitch;
        uint8_t* p = DeviceLockTexture(TextLayerTextures[k], nullptr, &pitch);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 1024; ++x) {
                uint16_t t = ((x / 3 + y) % 5 == 0) ? 0xFFFF : 0x0000;  // sparse glyph strokes
                std::memcpy(p + y * pitch + x * 2, &t, 2);
            }
        DeviceUnlockTexture(TextLayerTextures[k]);
    }
    if (turned) {
        FadeOutBlack(1 << 30, 1, 0);  // runs for ever, with the strong bottom edge
    } else {
        StartFade(0, 0, 0, 0, 0, 0, 0);  // held, transparent: queued but shows nothing
        FadeState.visible = 1;
    }
}

// What the main loop queues in a frame: text layers, sprites, the fade.
void QueueFrame() {
    for (int k = 0; k < 5; ++k) {
        Vertex* p = GetVertexWritePtr();
        float x0 = 31.5f, y0 = 431.5f + 36 * k, x1 = x0 + 1024, y1 = y0 + 32;
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) p[i] = {xs[i], ys[i], 1, 1, 0xFFFFFFFF, us[i], vs[i]};
        AddPrimitive(1, 6, k, p, 2, 651 + k, 0, 0);
        SetVertexWritePtr(p + 4);
    }
    DrawAllSprites();
    FadeUpdate();
}

void TearDownScene() {
    for (TextureHandle& t : TextLayerTextures) {
        if (t) DeviceReleaseTexture(t);
        t = 0;
    }
    VideoTearDown();
}

void Compose(benchmark::State& state, bool turned, bool incremental, bool blink) {
    BuildScene(turned);
    DeviceSetIncrementalComposition(incremental ? 1 : 0);
    QueueFrame();
    VideoRenderBuilt();
    DeviceResetStats();
    int frame = 0;
    for (auto _ : state) {
        if (blink) Sprites[337].alpha = static_cast<int16_t>((frame++ % 2) ? 255 : 40);
        QueueFrame();
        VideoRenderBuilt();
    }
    DeviceStats s = DeviceGetStats();
    double n = static_cast<double>(state.iterations());
    state.counters["pixels/frame"] = static_cast<double>(s.fragments) / n;
    state.counters["composed/frame"] = static_cast<double>(s.pixelsComposed) / n;
    state.counters["presented"] = static_cast<double>(s.framesPresented) / n;
    TearDownScene();
}

void BM_TypicalPlayFrame(benchmark::State& state) { Compose(state, false, false, false); }
void BM_TurnedCharactersAndFade(benchmark::State& state) { Compose(state, true, false, false); }
void BM_IdleUnchangedFrame(benchmark::State& state) { Compose(state, false, true, false); }
void BM_BlinkingIndicatorFrame(benchmark::State& state) { Compose(state, false, true, true); }

void BM_GetScreenShot(benchmark::State& state) {
    BuildScene(false);
    QueueFrame();
    VideoRenderBuilt();
    for (auto _ : state) {
        GetScreenShot("test.bmp", 0, 0, 116, 85);
        benchmark::DoNotOptimize(ThumbnailBuffer[100]);
    }
    TearDownScene();
}

}  // namespace

BENCHMARK(BM_TypicalPlayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnedCharactersAndFade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleUnchangedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlinkingIndicatorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetScreenShot)->Unit(benchmark::kMicrosecond);
