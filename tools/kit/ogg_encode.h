// The Ogg Vorbis encoder of the data kit (libvorbisenc, variable bit rate).
// The same samples, quality and serial give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// samples: frames x channels floats in -1..1, interleaved.  Empty on failure.
std::vector<uint8_t> KitEncodeOgg(const float* samples, uint32_t frames, int rate, int channels, float quality = 0.3f,
                                  int serial = 12345);
inline std::vector<uint8_t> KitEncodeOgg(const std::vector<float>& samples, int rate, int channels,
                                         float quality = 0.3f, int serial = 12345) {
    return KitEncodeOgg(samples.data(), static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels)), rate,
                        channels, quality, serial);
}

// A RIFF WAVE file an author gives for a voice or a piece of music, encoded to
// Ogg Vorbis at quality 0.5: PCM of 8, 16, 24 or 32 bits or 32-bit float
// (plain or extensible), mono or stereo.  1, or 0 with *why set.
int32_t KitEncodeWavAsOgg(const std::vector<uint8_t>& wav, std::vector<uint8_t>* ogg, std::string* why);
