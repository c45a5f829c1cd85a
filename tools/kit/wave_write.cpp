/*
 * Builds WAVE data in memory by appending bytes in file order, least significant byte first
 * whatever the host's byte order. The bytes from Pcm16FromFloat can serve as the pcm argument of
 * MakeWavImage when bits is 16.
 */
#include "tools/kit/wave_write.h"

#include <cmath>

namespace {
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x);
    Put16(v, x >> 16);
}
}  // namespace

std::vector<uint8_t> MakeWavImage(int channels, int rate, int bits, const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> v;
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // Counts all that follows this field: "WAVE", the format chunk, the data header, the samples
    // and any padding. Three sample bytes give 4 + 24 + 8 + 3 + 1 = 40.
    Put32(v, static_cast<uint32_t>(4 + 24 + 8 + pcm.size() + (pcm.size() & 1)));
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(channels));
    Put32(v, static_cast<uint32_t>(rate));
    Put32(v, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(v, static_cast<uint32_t>(channels * bits / 8));
    Put16(v, static_cast<uint32_t>(bits));
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, static_cast<uint32_t>(pcm.size()));
    v.insert(v.end(), pcm.begin(), pcm.end());
    // RIFF chunks start at even offsets; the data size above leaves this byte out.
    if (pcm.size() & 1) v.push_back(0);
    return v;
}

std::vector<uint8_t> Pcm16FromFloat(const std::vector<float>& samples) {
    std::vector<uint8_t> v;
    v.reserve(samples.size() * 2);
    for (float s : samples) {
        float c = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
        // Gives -32767 to 32767, so the cast to 16 bits fits.
        long q = std::lround(c * 32767.0f);
        Put16(v, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))));
    }
    return v;
}
