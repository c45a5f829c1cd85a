// The kit's RIFF WAVE images read back through the engine's own parse: the
// stream buffers are sized from the byte rate, so every format field counts.
#include "tools/kit/wave_write.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/wave_image.h"

namespace {

// Builds WAVE images in memory with MakeWavImage and reads them back with ParseWaveFormat and
// ParseRiffWave. One test checks the derived fields, where block align is channels times bits over
// 8 and byte rate is rate times block align; the other follows float samples through
// Pcm16FromFloat into the data bytes.
TEST(WaveWrite, HeaderFieldsOfEachFormatReadBackThroughTheEngine) {
    struct Case {
        int channels, rate, bits;
        uint32_t byteRate;
        uint16_t blockAlign;
    } cases[] = {
        {2, 44100, 16, 176400, 4},  // the game's own output format
        {1, 44100, 16, 88200, 2},
        {2, 22050, 8, 44100, 2},
        {1, 22050, 8, 22050, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " x " << c.bits << " bits at " << c.rate);
        // Ten whole frames, such as 40 bytes for 16-bit stereo.
        std::vector<uint8_t> pcm(static_cast<size_t>(c.blockAlign) * 10, 0x40);
        std::vector<uint8_t> wav = MakeWavImage(c.channels, c.rate, c.bits, pcm);
        WaveFormat f{};
        ASSERT_EQ(ParseWaveFormat(wav.data(), static_cast<uint32_t>(wav.size()), &f), 1);
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.rate, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(f.avgBytesPerSec, c.byteRate);
        EXPECT_EQ(f.blockAlign, c.blockAlign);
        EXPECT_EQ(f.bits, c.bits);
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        // 44 is the 12-byte RIFF header, the 24-byte format chunk and the 8-byte data header.
        EXPECT_EQ(ParseRiffWave(wav.data(), static_cast<uint32_t>(wav.size()), &f, &data, &size), 44u);
        EXPECT_EQ(size, pcm.size());
    }
}

TEST(WaveWrite, StereoSamplesInterleaveLeftThenRight) {
    std::vector<uint8_t> pcm = Pcm16FromFloat({1.0f, -1.0f, 0.5f, 2.0f});
    std::vector<uint8_t> wav = MakeWavImage(2, 44100, 16, pcm);
    WaveFormat f{};
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_NE(ParseRiffWave(wav.data(), static_cast<uint32_t>(wav.size()), &f, &data, &size), 0u);
    ASSERT_EQ(size, 8u);  // two frames of block align 4
    // Joins the low byte first; the cast restores the sign, so 0x8001 reads as -32767.
    auto sample = [&](int i) { return static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8)); };
    EXPECT_EQ(sample(0), 32767);
    // The scale is 32767 on both sides, so -32768 is not produced here.
    EXPECT_EQ(sample(1), -32767);
    // 0.5 times 32767 is 16383.5, rounded up.
    EXPECT_EQ(sample(2), 16384);
    EXPECT_EQ(sample(3), 32767);  // clipped
}

}  // namespace
