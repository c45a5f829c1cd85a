// The Ogg Vorbis encoder of the data kit (libvorbisenc, variable bit rate).
// The same samples, quality and serial give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// samples: frames x channels floats in -1..1, interleaved.  Empty on failure.
std::vector<uint8_t> KitEncodeOgg(const float* samples, uint32_t frames, int rate, int channels, float quality = 0.3f,
                                  int serial = 12345);
inline std::vector<uint8_t> KitEncodeOgg(const std::vector<float>& samples, int rate, int channels,
                                         float quality = 0.3f, int serial = 12345) {
    return KitEncodeOgg(samples.data(), static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels)), rate,
                        channels, quality, serial);
}
