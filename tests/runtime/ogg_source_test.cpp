#include "runtime/ogg_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio.h"
#include "platform/headless.h"
#include "runtime/sound.h"
#include "runtime/wave_image.h"
#include "tests/support/bounded_child.h"
#include "tests/support/sound_fixtures.h"

namespace {

// An archive of three members: 'a' x 100, the member 'm' x 50, 'b' x 100.
struct CallbackFixture : ::testing::Test {
    SoundTempDir dir;
    std::string path = dir.File("arc.vrk");
    std::vector<MemberPlace> places;
    OggSource src{};
    void SetUp() override {
        places = WriteArchive(path, {std::vector<uint8_t>(100, 'a'), std::vector<uint8_t>(50, 'm'),
                                     std::vector<uint8_t>(100, 'b')});
        ASSERT_EQ(OggSourceOpen(&src, path.c_str(), places[1].offset, places[1].size), 1);
    }
    void TearDown() override { OggClose(&src); }
};

TEST_F(CallbackFixture, ReadsStopAtTheMembersEnd) {
    char buf[400];
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(OggRead(buf, 1, sizeof buf, &src), 50u);
    EXPECT_EQ(std::string(buf, 50), std::string(50, 'm'));
    EXPECT_EQ(buf[50], 0);
    EXPECT_EQ(OggRead(buf, 1, sizeof buf, &src), 0u);
    EXPECT_EQ(OggTell(&src), 50);
    // Whole elements only: 50 bytes hold 16 elements of 3.
    ASSERT_EQ(OggSeek(&src, 0, SEEK_SET), 0);
    EXPECT_EQ(OggRead(buf, 3, 100, &src), 16u);
    EXPECT_EQ(OggTell(&src), 48);
    EXPECT_EQ(OggRead(buf, 3, 100, &src), 0u);
}

TEST_F(CallbackFixture, EachWhence) {
    char c = 0;
    EXPECT_EQ(OggSeek(&src, 10, SEEK_SET), 0);
    EXPECT_EQ(OggTell(&src), 10);
    EXPECT_EQ(OggSeek(&src, 5, SEEK_CUR), 0);
    EXPECT_EQ(OggTell(&src), 15);
    EXPECT_EQ(OggSeek(&src, -3, SEEK_CUR), 0);
    EXPECT_EQ(OggTell(&src), 12);
    EXPECT_EQ(OggSeek(&src, -1, SEEK_END), 0);
    EXPECT_EQ(OggTell(&src), 49);
    EXPECT_EQ(OggRead(&c, 1, 1, &src), 1u);
    EXPECT_EQ(c, 'm');
    EXPECT_EQ(OggSeek(&src, 0, SEEK_END), 0);
    EXPECT_EQ(OggTell(&src), 50);
    EXPECT_EQ(OggRead(&c, 1, 1, &src), 0u);  // the neighbour's byte stays unread
    EXPECT_EQ(OggSeek(&src, 0, 3), -1);
    EXPECT_EQ(OggSeek(&src, 0, -1), -1);
    // Never back into the member before.
    EXPECT_EQ(OggSeek(&src, -1, SEEK_SET), -1);
    EXPECT_EQ(OggSeek(&src, -60, SEEK_END), -1);
    EXPECT_EQ(OggTell(&src), 50);
}

TEST(OggSourceOpen, MissingArchive) {
    OggSource src{};
    EXPECT_EQ(OggSourceOpen(&src, "/nonexistent/arc.vrk", 0, 10), 0);
    EXPECT_EQ(src.file, nullptr);
}

// A FIFO in place of a sound archive is refused at once, not waited on.
TEST(OggSourceOpen, FifoIsRefusedWithoutWaiting) {
    SoundTempDir dir;
    std::string fifo = dir.File("se.vrk");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int result = RunInBoundedChild([&] {
        OggSource src{};
        int opened = OggSourceOpen(&src, fifo.c_str(), 0, 10);
        return opened == 0 && src.file == nullptr ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "-1: the open blocked";
    uint32_t bytes = 7;
    EXPECT_EQ(RunInBoundedChild([&] { return DecodeOggToWaveImage(fifo.c_str(), 0, 10, &bytes) ? 1 : 0; }), 0);
    ::unlink(fifo.c_str());
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

struct DecodeCase {
    const char* name;
    uint32_t frames;
    int rate;
    int channels;
};

// The members sit between Ogg neighbours: a read past the member's end
// would chain the neighbour on and lengthen the sound.
TEST(DecodeOggToWaveImage, HeaderAndExactSize) {
    const DecodeCase cases[] = {
        {"0.5 s stereo", 22050, 44100, 2},
        {"1.5 s stereo", 66150, 44100, 2},
        {"3.5 s stereo", 154350, 44100, 2},
        {"1 s mono 22.05 kHz", 22050, 22050, 1},
    };
    SoundTempDir dir;
    std::vector<std::vector<uint8_t>> members;
    members.push_back(EncodeOggSeconds(0.3, 44100, 2));
    for (const DecodeCase& c : cases) {
        members.push_back(EncodeOggTone(c.frames, c.rate, c.channels));
        members.push_back(EncodeOggSeconds(0.3, 44100, 2));
    }
    std::string path = dir.File("se.vrk");
    auto places = WriteArchive(path, members);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DecodeCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const MemberPlace& m = places[1 + 2 * i];
        uint32_t bytes = 0;
        uint8_t* image = DecodeOggToWaveImage(path.c_str(), m.offset, m.size, &bytes);
        ASSERT_NE(image, nullptr);
        const uint32_t data = c.frames * c.channels * 2;
        EXPECT_EQ(bytes, kWaveHeaderBytes + data);
        EXPECT_EQ(std::memcmp(image, "RIFF", 4), 0);
        EXPECT_EQ(Le32(image + 4), data + 38);
        EXPECT_EQ(image[22], c.channels);
        EXPECT_EQ(Le32(image + 24), static_cast<uint32_t>(c.rate));
        EXPECT_EQ(Le32(image + 28), static_cast<uint32_t>(c.rate * c.channels * 2));
        EXPECT_EQ(Le32(image + 42), data);
        // A tone, not silence.
        int peak = 0;
        for (uint32_t k = kWaveHeaderBytes; k + 1 < bytes; k += 2)
            peak = std::max(peak, std::abs(static_cast<int16_t>(image[k] | (image[k + 1] << 8))));
        EXPECT_GT(peak, 8000);
        std::free(image);
    }
}

TEST(DecodeOggToWaveImage, BadMembersGiveNothing) {
    SoundTempDir dir;
    std::vector<uint8_t> ogg = EncodeOggSeconds(0.5, 44100, 2);
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 31 + 7);
    std::string path = dir.File("x.vrk");
    auto places = WriteArchive(path, {garbage, ogg});
    uint32_t bytes = 123;
    EXPECT_EQ(DecodeOggToWaveImage(path.c_str(), places[0].offset, places[0].size, &bytes), nullptr);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(DecodeOggToWaveImage(dir.File("none.vrk").c_str(), 0, 100, &bytes), nullptr);
    // Only the first 40 bytes of the member: not even the headers.
    EXPECT_EQ(DecodeOggToWaveImage(path.c_str(), places[1].offset, 40, &bytes), nullptr);
}

// A member cut in the middle or damaged: what decodes stays, shorter than the
// stated length and the same as the start of the whole decode.  (Four seconds, so
// that two thirds of the member reach well past the headers.)
TEST(DecodeOggToWaveImage, CutMemberKeepsWhatDecodes) {
    SoundTempDir dir;
    std::string path = dir.File("x.vrk");
    auto places = WriteArchive(path, {EncodeOggSeconds(4.0, 44100, 2)});
    uint32_t wholeBytes = 0;
    uint8_t* whole = DecodeOggToWaveImage(path.c_str(), places[0].offset, places[0].size, &wholeBytes);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(wholeBytes, kWaveHeaderBytes + 176400u * 4);
    uint32_t bytes = 0;
    uint8_t* image = DecodeOggToWaveImage(path.c_str(), places[0].offset, places[0].size * 2 / 3, &bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(bytes, kWaveHeaderBytes + 44100u * 4);  // more than a second
    EXPECT_LT(bytes, wholeBytes);
    EXPECT_EQ(Le32(image + 42), bytes - kWaveHeaderBytes);
    EXPECT_EQ(Le32(image + 4), bytes - 8);
    EXPECT_EQ(image[22], 2);
    EXPECT_EQ(Le32(image + 24), 44100u);
    EXPECT_EQ(std::memcmp(image + kWaveHeaderBytes, whole + kWaveHeaderBytes, bytes - kWaveHeaderBytes), 0);
    std::free(image);

    // A damaged page two thirds in: the read there fails, and what decoded
    // before it stays.
    std::vector<uint8_t> damaged = EncodeOggSeconds(4.0, 44100, 2);
    for (size_t k = damaged.size() * 2 / 3; k < damaged.size() * 2 / 3 + 16; ++k) damaged[k] ^= 0xFF;
    std::string path2 = dir.File("y.vrk");
    auto places2 = WriteArchive(path2, {damaged});
    image = DecodeOggToWaveImage(path2.c_str(), places2[0].offset, places2[0].size, &bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(bytes, kWaveHeaderBytes + 44100u * 4);
    EXPECT_LT(bytes, wholeBytes);
    EXPECT_EQ(Le32(image + 42), bytes - kWaveHeaderBytes);
    EXPECT_EQ(std::memcmp(image + kWaveHeaderBytes, whole + kWaveHeaderBytes, bytes - kWaveHeaderBytes), 0);
    std::free(image);
    std::free(whole);
}

// A loaded whole decode is a static buffer of the decoded bytes.
TEST(LoadOggFileFromArchive, SlotHoldsTheDecodedSound) {
    PlatformInit(PlatformBackend::Headless);
    AudioSetBackend(AudioBackend::Null);
    AudioNullSetStepped(1);
    SoundSlotClearAll();
    ASSERT_EQ(DSoundInitForSound(), 1);
    SoundTempDir dir;
    std::string path = dir.File("vo1.vrk");
    auto places = WriteArchive(path, {EncodeOggSeconds(0.3, 44100, 2), EncodeOggTone(22050, 22050, 1)});
    ASSERT_EQ(LoadOggFileFromArchive(3, path.c_str(), places[1].offset, places[1].size), 1);
    EXPECT_EQ(SoundSlots[3].loaded, 1);
    EXPECT_EQ(SoundSlots[3].isOgg, 1);
    EXPECT_STREQ(SoundSlots[3].name, path.c_str());
    AudioFormat fmt{};
    uint32_t bytes = 0;
    ASSERT_EQ(AudioBufferGetFormat(SoundSlots[3].soundBuffer, &fmt, &bytes), 1);
    EXPECT_EQ(fmt.channels, 1);
    EXPECT_EQ(fmt.rate, 22050u);
    EXPECT_EQ(fmt.bits, 16);
    EXPECT_EQ(bytes, 44100u);
    // A second load on the slot lets the first buffer go: the slot holds the
    // new sound, and the first handle no longer holds the old one.
    const AudioBuffer first = SoundSlots[3].soundBuffer;
    ASSERT_EQ(LoadOggFileFromArchive(3, path.c_str(), places[0].offset, places[0].size), 1);
    ASSERT_EQ(AudioBufferGetFormat(SoundSlots[3].soundBuffer, &fmt, &bytes), 1);
    EXPECT_EQ(fmt.channels, 2);
    EXPECT_EQ(fmt.rate, 44100u);
    EXPECT_EQ(bytes, 13230u * 4);  // 0.3 s
    AudioFormat old{};
    uint32_t oldBytes = 0;
    const int oldLive = AudioBufferGetFormat(first, &old, &oldBytes);
    EXPECT_FALSE(oldLive == 1 && old.rate == 22050u && oldBytes == 44100u) << "the first buffer was kept";
    // A member that does not decode leaves the slot empty, with no message.
    HeadlessClearMessageBoxes();
    EXPECT_EQ(LoadOggFileFromArchive(4, path.c_str(), places[1].offset + 1, places[1].size - 1), 0);
    EXPECT_EQ(SoundSlots[4].loaded, 0);
    EXPECT_EQ(SoundSlots[4].soundBuffer, 0);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    ReleaseSoundSystem();
    EXPECT_EQ(AudioDeviceIsOpen(), 0);
    EXPECT_EQ(SoundSlots[3].loaded, 0);
}

}  // namespace
