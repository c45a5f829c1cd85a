// Rasterising a full message: four lines of 24 full-width characters at the
// 24-pixel font, glyphs already cached (as every frame after the first).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/glyph.h"
#include "platform/headless.h"
#include "platform/sjis.h"
#include "runtime/draw_thread.h"
#include "runtime/text_layer.h"

namespace {

const char* const kLines[4] = {
    "朝の光が窓から差し込んで、部屋を白く照らしていた",
    "彼女は静かに本を閉じると、遠くの山を眺めていた。",
    "「今日こそは、あの場所へ行こう」と、そうつぶやく",
    "時計の針は八時を指している。約束まではあと少しだ",
};

void BM_RasteriseFullMessage(benchmark::State& state) {
    PlatformInit(PlatformBackend::Headless);
    GlyphSetSource(GlyphSource::FreeType);
    if (!TextFontInit()) {
        state.SkipWithError("no face");
        return;
    }
    ResetAllTextLayers();
    WriteIndex = 0;
    for (int i = 0; i < 4; ++i) {
        std::string sjis = Utf8ToSjis(kLines[i]);
        SetTextLayer(1 + i, 651 + i, 24, 100, 450 + 30 * i, 255, 255, 255, 255, sjis.c_str());
    }
    TextUpdateAll();  // warms the glyph cache
    for (int i = 0; i < 4; ++i)
        if (TextLayers[1 + i].textWidth[0] != 24 * 24) state.SkipWithError("a line is not 24 full-width characters");
    // Each round every layer gets another of the four lines, so each is
    // rasterised again (an unchanged line would not be).
    std::string sjis[4];
    for (int i = 0; i < 4; ++i) sjis[i] = Utf8ToSjis(kLines[i]);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 4; ++i)
            SetTextLayer(1 + i, 651 + i, 24, 100, 450 + 30 * i, 255, 255, 255, 255, sjis[(i + round) % 4].c_str());
        TextUpdateAll();
        benchmark::DoNotOptimize(TextLayers[1].image[0][0]);
    }
    ReleaseTextResources();
}
BENCHMARK(BM_RasteriseFullMessage)->Unit(benchmark::kMicrosecond);

// The same message left as it is: no line is rasterised again.
void BM_StaticMessage(benchmark::State& state) {
    PlatformInit(PlatformBackend::Headless);
    GlyphSetSource(GlyphSource::FreeType);
    if (!TextFontInit()) {
        state.SkipWithError("no face");
        return;
    }
    ResetAllTextLayers();
    WriteIndex = 0;
    for (int i = 0; i < 4; ++i) {
        std::string sjis = Utf8ToSjis(kLines[i]);
        SetTextLayer(1 + i, 651 + i, 24, 100, 450 + 30 * i, 255, 255, 255, 255, sjis.c_str());
    }
    TextUpdateAll();
    for (auto _ : state) {
        TextUpdateAll();
        benchmark::DoNotOptimize(TextLayers[1].image[0][0]);
    }
    ReleaseTextResources();
}
BENCHMARK(BM_StaticMessage)->Unit(benchmark::kMicrosecond);

}  // namespace
