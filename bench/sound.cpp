// The whole decode of a five-second voice, and the mixer with all sixteen
// slots playing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/ogg_source.h"
#include "runtime/sound.h"
#include "tests/support/sound_fixtures.h"

namespace {

void BM_DecodeVoiceWhole(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    SoundTempDir dir;
    std::string path = dir.File("vo1.vrk");
    auto places = WriteArchive(path, {EncodeOggSeconds(5.0, rate, channels)});
    for (auto _ : state) {
        uint32_t bytes = 0;
        uint8_t* image = DecodeOggToWaveImage(path.c_str(), places[0].offset, places[0].size, &bytes);
        benchmark::DoNotOptimize(image);
        std::free(image);
    }
    // How many times faster than the sound plays.
    state.counters["x_realtime"] =
        benchmark::Counter(5.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeVoiceWhole)->Args({44100, 1})->Args({22050, 1})->Args({44100, 2})->Unit(benchmark::kMillisecond);

// Sixteen looping buffers: ten 44.1 kHz stereo, six 22.05 kHz mono (these
// are resampled), at assorted volumes and pans.
void BM_MixSixteenSlots(benchmark::State& state) {
    PlatformInit(PlatformBackend::Headless);
    AudioSetBackend(AudioBackend::Null);
    AudioNullSetStepped(1);
    AudioDeviceOpen();
    AudioBuffer buffers[16];
    for (int i = 0; i < 16; ++i) {
        AudioFormat fmt = i < 10 ? AudioFormat{2, 44100, 16} : AudioFormat{1, 22050, 16};
        uint32_t bytes = fmt.rate * fmt.channels * 2;  // one second
        buffers[i] = AudioBufferCreate(fmt, bytes);
        uint8_t* area = nullptr;
        AudioBufferLock(buffers[i], 0, bytes, &area);
        for (uint32_t k = 0; k < bytes; ++k) area[k] = static_cast<uint8_t>(k * 13 + i);
        AudioBufferUnlock(buffers[i]);
        AudioBufferSetVolume(buffers[i], -100 * i);
        AudioBufferSetPan(buffers[i], (i % 3 - 1) * 1000);
        AudioBufferPlay(buffers[i], 1);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        AudioNullStep(1024, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Share of one core: time spent per second of output.
    // (elapsed / seconds of output) x 100.
    state.counters["core_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1024.0 / 44100.0 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    AudioDeviceClose();
}
BENCHMARK(BM_MixSixteenSlots)->Unit(benchmark::kMicrosecond);

}  // namespace
