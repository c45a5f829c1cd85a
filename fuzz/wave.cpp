// RIFF WAVE sounds as the sound loader reads them: the walk over the chunks
// that finds the format and the samples, the format alone (a stream's
// header), and the sound made from them, played for a moment on the null
// device.  The image is copied to a block of its exact size, so a read past
// its end is seen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "runtime/wave_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInit();
        FuzzSoundInit();
        return true;
    }();
    (void)ready;
    if (size > 0x0FFFFFFF) return 0;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(image, data, size);
    const uint32_t bytes = static_cast<uint32_t>(size);

    WaveFormat format{};
    const uint8_t* samples = nullptr;
    uint32_t sampleBytes = 0;
    const uint32_t at = ParseRiffWave(image, bytes, &format, &samples, &sampleBytes);
    if (at != 0) {
        // The samples lie inside the image, after the headers, and are PCM.
        if (samples != image + at || at < 20 || sampleBytes == 0 || at + uint64_t{sampleBytes} > bytes) std::abort();
        if (format.formatTag != 1 || format.channels == 0) std::abort();
    }
    WaveFormat alone{};
    if (ParseWaveFormat(image, bytes, &alone) && (alone.formatTag != 1 || alone.channels == 0)) std::abort();
    // The same first format.
    if (at != 0 && (alone.channels != format.channels || alone.rate != format.rate || alone.bits != format.bits ||
                    alone.blockAlign != format.blockAlign))
        std::abort();

    constexpr int32_t kSlot = 3;
    if (LoadWaveFile(kSlot, "SOUND/SE/fuzz.wav", image, bytes)) {
        PlaySoundSlot(kSlot, 0);
        int16_t out[2 * 256];
        AudioNullStep(256, out);
    }
    ReleaseSoundSlot(kSlot);
    std::free(image);
    FuzzForgetMessageBoxes();
    return 0;
}
