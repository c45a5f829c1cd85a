// RIFF WAVE images in memory: the parse that finds a sound's format and data,
// and the 46-byte header the Ogg loaders put in front of decoded PCM.
#pragma once

#include <cstdint>

struct WaveFormat {
    uint16_t formatTag;  // 1: PCM
    uint16_t channels;
    uint32_t rate;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bits;
};

constexpr uint32_t kWaveHeaderBytes = 46;

// Walks the chunks of a RIFF WAVE image of imageSize bytes.  The first
// "fmt " chunk (PCM, at least 14 bytes) gives the format, the first "data"
// chunk the samples; sizes are cut to the bytes present.  Returns the data's
// offset from the image start, or 0 when the image is not a usable sound
// (no format, no data, an empty data chunk, not PCM).
uint32_t ParseRiffWave(const uint8_t* image, uint32_t imageSize, WaveFormat* format, const uint8_t** data,
                       uint32_t* dataSize);

// The format chunk alone (a stream's header carries no samples).  1 or 0.
int ParseWaveFormat(const uint8_t* image, uint32_t imageSize, WaveFormat* format);

// Writes the 46-byte header of a 16-bit PCM image: RIFF size dataBytes + 38,
// an 18-byte format chunk, the data chunk at offset 38 with its samples at 46.
void WriteWaveHeader(uint8_t* header, uint16_t channels, uint32_t rate, uint32_t dataBytes);
