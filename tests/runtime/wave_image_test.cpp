/*
 * Builds small RIFF/WAVE images in memory and checks what the parser accepts, where it finds the
 * samples and which format it reports. Fmt and Chunk produce single chunks, Riff joins them under
 * a file header, and their optional arguments let a stated size disagree with the bytes present.
 * The parser's result is an offset into the image, with 0 for failure. The last test goes the
 * other way: it compares a written header byte by byte and then parses it back.
 */
#include "runtime/wave_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, as RIFF stores its numbers, whatever the host's byte order: 22050 is
// 0x5622 and becomes 22 56 00 00.
void Put32(Bytes& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// A statedSize of 0xFFFFFFFF means "use the real body size", so that one value cannot itself be
// stated. An odd body gets a zero byte that the size leaves out: 3 bytes state 3 and take 8 + 3 +
// 1 = 12.
Bytes Chunk(const char* id, const Bytes& body, uint32_t statedSize = 0xFFFFFFFF, bool pad = true) {
    Bytes v(id, id + 4);
    Put32(v, statedSize == 0xFFFFFFFF ? static_cast<uint32_t>(body.size()) : statedSize);
    v.insert(v.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) v.push_back(0);
    return v;
}
// The derived fields follow from the arguments: 2 channels of 16 bits give a block of 4 bytes and
// 88200 bytes a second. Channels, block size and bits keep only their low byte, so they must stay
// under 256.
Bytes Fmt(uint32_t length, uint16_t tag = 1, uint16_t channels = 2, uint32_t rate = 22050, uint16_t bits = 16) {
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    Bytes b = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(channels), 0};
    Put32(b, rate);
    Put32(b, rate * align);
    b.push_back(static_cast<uint8_t>(align));
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(bits));
    b.push_back(0);
    // The body built so far is 16 bytes. A length of 18 adds two zeros, 14 drops the bits field,
    // and 13 cuts into the block size as well. With 14, the bits must come from the rest: a 2-byte
    // block over 2 channels is 8 bits.
    b.resize(length, 0);
    return Chunk("fmt ", b);
}
// The size counts "WAVE" and the chunks but not the 8 bytes before them; sizeDelta makes it wrong
// on purpose.
Bytes Riff(const std::vector<Bytes>& chunks, int32_t sizeDelta = 0) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes v = {'R', 'I', 'F', 'F'};
    Put32(v, static_cast<uint32_t>(static_cast<int32_t>(body.size()) + sizeDelta));
    v.insert(v.end(), body.begin(), body.end());
    return v;
}
// Starts 1, 8, 15, so the first byte differs from zero padding and tells whether the data pointer
// is right.
Bytes Samples(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

struct RiffCase {
    std::string name;
    Bytes image;
    bool ok;
    uint32_t dataBytes;  // when ok
    uint16_t bits;       // when ok
};

// Each image is parsed from a heap block of exactly its size, so a read
// past its end is caught by the address sanitizer.
TEST(ParseRiffWave, TableOfImages) {
    const Bytes data8 = Samples(8);
    Bytes truncatedData = Riff({Fmt(16), Chunk("data", Samples(400))});
    truncatedData.resize(truncatedData.size() - 300);  // the data chunk claims 400, 100 remain
    Bytes cutHeader = Riff({Fmt(16), Chunk("LIST", Samples(4))});
    // Added after Riff has written its size, so these bytes also lie beyond the stated RIFF end.
    cutHeader.insert(cutHeader.end(), {'d', 'a', 't'});  // a chunk header cut short
    // A data chunk that runs past the end is shortened, but a fmt chunk that does so is refused. A
    // delta of -16 ends the RIFF at byte 36, just where the data chunk begins. In "chunk size
    // wraps", 20 + 0xFFFFFFF0 is 4 in 32 bits, which would send a careless scan backwards.
    const std::vector<RiffCase> cases = {
        {"plain", Riff({Fmt(16), Chunk("data", data8)}), true, 8, 16},
        {"data before fmt", Riff({Chunk("data", data8), Fmt(16)}), true, 8, 16},
        {"18-byte fmt", Riff({Fmt(18), Chunk("data", data8)}), true, 8, 16},
        {"14-byte fmt derives bits", Riff({Fmt(14, 1, 2, 22050, 8), Chunk("data", data8)}), true, 8, 8},
        {"fmt under 14 bytes", Riff({Fmt(13), Chunk("data", data8)}), false, 0, 0},
        {"odd chunk padded", Riff({Chunk("LIST", Samples(3)), Fmt(16), Chunk("data", data8)}), true, 8, 16},
        {"odd data is the last chunk", Riff({Fmt(16), Chunk("data", Samples(5))}), true, 5, 16},
        {"first fmt wins", Riff({Fmt(16, 1, 1, 11025, 8), Fmt(16, 1, 2), Chunk("data", data8)}), true, 8, 8},
        {"first data wins", Riff({Fmt(16), Chunk("data", data8), Chunk("data", Samples(2))}), true, 8, 16},
        {"no data", Riff({Fmt(16), Chunk("LIST", Samples(6))}), false, 0, 0},
        {"no fmt", Riff({Chunk("data", data8)}), false, 0, 0},
        {"empty data", Riff({Fmt(16), Chunk("data", {})}), false, 0, 0},
        {"not PCM", Riff({Fmt(16, 3), Chunk("data", data8)}), false, 0, 0},
        {"data size past the end", truncatedData, true, 100, 16},
        {"RIFF size past the end", Riff({Fmt(16), Chunk("data", data8)}, 1000), true, 8, 16},
        {"RIFF size ends before data", Riff({Fmt(16), Chunk("data", data8)}, -16), false, 0, 0},
        {"chunk size wraps", Riff({Chunk("LIST", Samples(4), 0xFFFFFFF0u), Fmt(16), Chunk("data", data8)}), false, 0,
         0},
        {"chunk header cut short", cutHeader, false, 0, 0},
        {"fmt past the end", Riff({Chunk("data", data8), Chunk("fmt ", Samples(10), 16)}), false, 0, 0},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0},
        {"shorter than a header", Bytes{'R', 'I', 'F', 'F', 4, 0}, false, 0, 0},
    };
    for (const RiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<uint8_t[]> block(new uint8_t[c.image.size()]);
        std::memcpy(block.get(), c.image.data(), c.image.size());
        WaveFormat fmt{};
        const uint8_t* data = nullptr;
        uint32_t bytes = 0;
        uint32_t offset = ParseRiffWave(block.get(), static_cast<uint32_t>(c.image.size()), &fmt, &data, &bytes);
        EXPECT_EQ(offset != 0, c.ok);
        // The second test keeps a failed parse from reaching data[0] below, where data would still
        // be null.
        if (!c.ok || !offset) continue;
        EXPECT_EQ(bytes, c.dataBytes);
        EXPECT_EQ(fmt.bits, c.bits);
        // The samples are not copied: data points into the caller's block, which must outlive its
        // use.
        EXPECT_EQ(data, block.get() + offset);
        EXPECT_LE(offset + bytes, c.image.size());
        EXPECT_EQ(data[0], 1);  // the first sample byte of Samples()
    }
}

// A second "fmt " chunk is skipped: every field comes from the first one.
TEST(ParseRiffWave, FirstFmtWinsOverADifferentSecond) {
    // The two formats differ in channels, rate and bits, and so in the derived fields too, which
    // exposes a mixture of both.
    Bytes image = Riff({Fmt(16, 1, 1, 11025, 8), Fmt(16, 1, 2, 44100, 16), Chunk("data", Samples(10))});
    WaveFormat fmt{};
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    // RIFF header 12, two fmt chunks of 24, the data chunk's header 8.
    ASSERT_EQ(ParseRiffWave(image.data(), static_cast<uint32_t>(image.size()), &fmt, &data, &bytes), 68u);
    EXPECT_EQ(bytes, 10u);
    EXPECT_EQ(fmt.channels, 1);
    EXPECT_EQ(fmt.bits, 8);
    EXPECT_EQ(fmt.rate, 11025u);
    EXPECT_EQ(fmt.avgBytesPerSec, 11025u);
    EXPECT_EQ(fmt.blockAlign, 1);
}

TEST(ParseRiffWave, ReadsTheFormatFields) {
    Bytes image = Riff({Fmt(16, 1, 1, 11025, 8), Chunk("data", Samples(10))});
    WaveFormat fmt{};
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(ParseRiffWave(image.data(), static_cast<uint32_t>(image.size()), &fmt, &data, &bytes), 44u);
    EXPECT_EQ(fmt.formatTag, 1);
    EXPECT_EQ(fmt.channels, 1);
    EXPECT_EQ(fmt.rate, 11025u);
    EXPECT_EQ(fmt.avgBytesPerSec, 11025u);
    EXPECT_EQ(fmt.blockAlign, 1);
    EXPECT_EQ(fmt.bits, 8);
}

TEST(WriteWaveHeader, LayoutParsesBack) {
    // The four extra zero bytes stand for the samples that the header announces.
    uint8_t h[kWaveHeaderBytes + 4] = {};
    WriteWaveHeader(h, 1, 22050, 4);
    // 42 is the 46-byte header plus 4 data bytes less the first 8. The byte rate 0xAC44 is 44100,
    // or 22050 two-byte blocks, and the 18-byte fmt body ends in two zero bytes.
    const uint8_t expect[kWaveHeaderBytes] = {
        'R', 'I', 'F', 'F', 42, 0, 0, 0,  'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 1, 0, 1,  0,
        0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 18, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0};
    EXPECT_EQ(std::memcmp(h, expect, kWaveHeaderBytes), 0);
    WaveFormat fmt{};
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    EXPECT_EQ(ParseRiffWave(h, sizeof h, &fmt, &data, &bytes), kWaveHeaderBytes);
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(fmt.rate, 22050u);
    // A stream's header alone holds no samples; its format still reads.
    EXPECT_EQ(ParseRiffWave(h, kWaveHeaderBytes, &fmt, &data, &bytes), 0u);
    EXPECT_EQ(ParseWaveFormat(h, kWaveHeaderBytes, &fmt), 1);
    EXPECT_EQ(fmt.channels, 1);
}

}  // namespace
