// The present path of the headless backend, and the typical play frame with
// a static message.
//   present: the whole frame (what every changed frame cost before the device
//   passed its changed region on), a 24 x 24 change, and the pointer's change
//   (its old and new place, 28 x 28 each with the device's margin);
//   play frame: background, two characters, the message window, the pointer
//   and a transparent fade, with one message of four lines from the real face
//   that does not change (its lines are not rasterised again), idle and with
//   the pointer moving every frame, and waiting for a click with the click
//   indicator's alpha changing every frame (what a player's machine mostly
//   does); the two characters turning under a half-covering fade.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/glyph.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "tests/support/video_setup.h"

namespace {

std::vector<uint32_t> Frame() {
    std::vector<uint32_t> f(static_cast<size_t>(kScreenW * kScreenH));
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    return f;
}

void Present(benchmark::State& state, const std::vector<PresentRect>& rects) {
    PlatformInit(PlatformBackend::Headless);
    std::vector<uint32_t> frame = Frame();
    PlatformPresentFrame(frame.data());
    int64_t pixels = 0;
    for (const PresentRect& r : rects) pixels += int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
    for (auto _ : state) {
        frame[static_cast<size_t>(state.iterations() % 1000)] ^= 1;
        if (rects.empty())
            PlatformPresentFrame(frame.data());
        else
            PlatformPresentFrameRects(frame.data(), rects.data(), static_cast<int>(rects.size()));
        benchmark::DoNotOptimize(PlatformLastPresented());
    }
    state.counters["pixels/present"] = static_cast<double>(rects.empty() ? kScreenW * kScreenH : pixels);
    PlatformShutdown();
}

void BM_PresentWholeFrame(benchmark::State& state) { Present(state, {}); }
void BM_PresentSmallChange(benchmark::State& state) { Present(state, {{300, 200, 324, 224}}); }
void BM_PresentPointerMove(benchmark::State& state) { Present(state, {{398, 298, 426, 326}, {410, 305, 438, 333}}); }

const char* const kLines[4] = {
    "朝の光が窓から差し込んで、部屋を白く照らしていた",
    "彼女は静かに本を閉じると、遠くの山を眺めていた。",
    "「今日こそは、あの場所へ行こう」と、そうつぶやく",
    "時計の針は八時を指している。約束まではあと少しだ",
};

uint32_t Background(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 7) << 16 | static_cast<uint32_t>(y * 3) << 8 | 0x40u;
}

uint32_t Character(int x, int y) {
    double dx = ((x % 400) - 200) / 170.0, dy = (y - 300) / 290.0;
    double d = dx * dx + dy * dy;
    uint32_t a = d < 0.9 ? 255u : d < 1.0 ? static_cast<uint32_t>((1.0 - d) * 2550) : 0u;
    return a << 24 | 0xC08070u;
}

enum class PlayMotion { None, Pointer, Indicator, TurningUnderFade };

// One turn of the main loop's drawing and one drawn frame, as the game runs
// them (the draw thread's part inline).
void PlayFrame(benchmark::State& state, PlayMotion motion) {
    VideoSetUp();
    GlyphSetSource(GlyphSource::FreeType);
    if (!TextFontInit()) {
        state.SkipWithError("no face");
        VideoTearDown();
        return;
    }
    FillSlot(0, 1024, 1024, Background);
    FillSlot(3, 1024, 1024, Character);
    FillSlot(5, 512, 512, [](int x, int y) { return (x + y) % 9 == 0 ? 0xFFFFFFFFu : 0xB0203050u; });
    SetCell(0, 0, 0, 0, 800, 600);
    SetCellPivot(2, 3, 0, 0, 400, 600, 200, 300);
    SetCellPivot(3, 3, 400, 0, 400, 600, 200, 300);
    SetCell(10, 5, 0, 0, 200, 200);
    SetCell(11, 5, 0, 0, 32, 32);
    SetSprite(1, 0x13, 0, 0, 0, 0, 0);
    SetSprite(2, 0x13, 0, 0, 200, 300, 2);
    SetSprite(3, 0x13, 0, 0, 600, 300, 3);
    for (int i = 0; i < 4; ++i) SetSprite(12 + i, 0x13, 0, 0, 200 * i, 400, 10);
    SetSprite(1010, 0x13, 0, 0, 420, 310, 11);  // the pointer
    SetSprite(337, 0x13, 0, 0, 600, 540, 11);   // the click indicator
    Sprites[337].alpha = 0;
    ResetAllTextLayers();
    for (int i = 0; i < 4; ++i) {
        std::string sjis = Utf8ToSjis(kLines[i]);
        SetTextLayer(1 + i, 651 + i, 24, 100, 450 + 30 * i, 255, 255, 255, 255, sjis.c_str());
    }
    StartFade(0, 0, 0, 0, 0, 0, 0);  // held, transparent
    FadeState.visible = 1;
    if (motion == PlayMotion::TurningUnderFade) {
        FadeState.drawSlot = 11;  // the scenario's fades: over the scene, under the window
        StartFade(0, 0, 0, 128, 0, 0, 0);
    }
    for (int i = 0; i < 3; ++i) {  // both sides rasterised, the frame shown
        TextUpdateAll();
        DrawAllSprites();
        FadeUpdate();
        VideoRenderBuilt();
    }
    DeviceResetStats();
    int frame = 0;
    for (auto _ : state) {
        switch (motion) {
            case PlayMotion::Pointer:
                Sprites[1010].x = 100 + (frame * 7) % 600;
                Sprites[1010].y = 100 + (frame * 3) % 400;
                break;
            case PlayMotion::Indicator:  // 0 to 255 in 500 ms and back, 25 ms a frame
                Sprites[337].alpha = static_cast<int16_t>(frame % 40 < 20 ? frame % 40 * 255 / 20 : 255 - (frame % 40 - 20) * 255 / 20);
                break;
            case PlayMotion::TurningUnderFade:
                Sprites[2].angle = Sprites[3].angle = frame % 360;
                break;
            default: break;
        }
        ++frame;
        TextUpdateAll();
        DrawAllSprites();
        FadeUpdate();
        VideoRenderBuilt();
    }
    DeviceStats s = DeviceGetStats();
    double n = static_cast<double>(state.iterations());
    state.counters["composed/frame"] = static_cast<double>(s.pixelsComposed) / n;
    state.counters["presented"] = static_cast<double>(s.framesPresented) / n;
    ReleaseTextResources();
    VideoTearDown();
}

void BM_PlayFrameStaticMessage(benchmark::State& state) { PlayFrame(state, PlayMotion::None); }
void BM_PlayFrameStaticMessagePointerMoving(benchmark::State& state) { PlayFrame(state, PlayMotion::Pointer); }
void BM_PlayFrameWaitingForAClick(benchmark::State& state) { PlayFrame(state, PlayMotion::Indicator); }
void BM_PlayFrameCharactersTurningUnderAFade(benchmark::State& state) { PlayFrame(state, PlayMotion::TurningUnderFade); }

}  // namespace

BENCHMARK(BM_PresentWholeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentSmallChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentPointerMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameStaticMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameStaticMessagePointerMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameWaitingForAClick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameCharactersTurningUnderAFade)->Unit(benchmark::kMicrosecond);
