/*
 * Finds the format and the samples inside a RIFF WAVE image, and builds the header that goes
 * before 16-bit PCM. Both parses share one chunk walk and differ in where it ends: at the first
 * usable format, or once format and data are both known, in either order. Outputs are written on
 * success alone, and the data pointer points into the caller's image, so the image must outlive
 * it.
 */
#include "runtime/wave_image.h"

#include <cstring>

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
// Keeps the low 16 bits, which lets Put32 pass its whole value for the lower half.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

namespace {

// The walk behind both parses; formatOnly stops at the first usable format.
uint32_t WalkRiffWave(const uint8_t* image, uint32_t imageSize, bool formatOnly, WaveFormat* format,
                      const uint8_t** data, uint32_t* dataSize) {
    if (!image || imageSize < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return 0;
    // The chunks end at the RIFF size or at the last byte present.
    uint64_t end = uint64_t{8} + Le32(image + 4);
    if (end > imageSize) end = imageSize;
    bool haveFormat = false;
    bool haveData = false;
    WaveFormat fmt{};
    uint32_t dataOffset = 0, dataBytes = 0;
    // 64 bits wide, so a chunk size near 4 GB moves pos past end instead of wrapping it back.
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = image + pos;
        uint32_t size = Le32(chunk + 4);
        uint64_t body = pos + 8;
        uint32_t present = static_cast<uint32_t>(end - body < size ? end - body : size);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            if (present < 14) return 0;
            const uint8_t* f = image + body;
            fmt.formatTag = Le16(f);
            fmt.channels = Le16(f + 2);
            fmt.rate = Le32(f + 4);
            fmt.avgBytesPerSec = Le32(f + 8);
            fmt.blockAlign = Le16(f + 12);
            // Refusing zero channels also guards the division below: blockAlign 4 with 2 channels
            // gives 4 * 8 / 2 = 16 bits.
            if (fmt.formatTag != 1 || fmt.channels == 0) return 0;
            // A 14-byte chunk stops before the bits field.
            fmt.bits = present >= 16 ? Le16(f + 14) : static_cast<uint16_t>(fmt.blockAlign * 8 / fmt.channels);
            haveFormat = true;
            if (formatOnly) {
                if (format) *format = fmt;
                // A chunk body starts at 20 or later, so this offset is nonzero and serves
                // ParseWaveFormat as its success flag.
                return static_cast<uint32_t>(body);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            if (present == 0) return 0;
            dataOffset = static_cast<uint32_t>(body);
            dataBytes = present;
            haveData = true;
        }
        if (haveFormat && haveData) {
            if (format) *format = fmt;
            if (data) *data = image + dataOffset;
            if (dataSize) *dataSize = dataBytes;
            return dataOffset;
        }
        // Odd-sized chunks carry a pad byte: a 5-byte body at 20 puts the next chunk at 26.
        pos = body + size + (size & 1u);
    }
    return 0;
}

}  // namespace

uint32_t ParseRiffWave(const uint8_t* image, uint32_t imageSize, WaveFormat* format, const uint8_t** data,
                       uint32_t* dataSize) {
    return WalkRiffWave(image, imageSize, false, format, data, dataSize);
}

int ParseWaveFormat(const uint8_t* image, uint32_t imageSize, WaveFormat* format) {
    return WalkRiffWave(image, imageSize, true, format, nullptr, nullptr) ? 1 : 0;
}

void WriteWaveHeader(uint8_t* h, uint16_t channels, uint32_t rate, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // 38 is 4 for "WAVE", 26 for the whole format chunk and 8 for the data chunk's header.
    Put32(h + 4, dataBytes + 38);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    Put32(h + 16, 18);
    Put16(h + 20, 1);
    Put16(h + 22, channels);
    Put32(h + 24, rate);
    Put32(h + 28, uint32_t{channels} * rate * 2);
    Put16(h + 32, uint32_t{channels} * 2);
    Put16(h + 34, 16);
    Put16(h + 36, 18);
    std::memcpy(h + 38, "data", 4);
    Put32(h + 42, dataBytes);
}
