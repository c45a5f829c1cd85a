// Streamed Ogg Vorbis with its real refill thread, on the stepped null
// device: the test moves the play cursor and waits for the thread to answer
// each notification before it moves on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "runtime/sound.h"
#include "tests/support/sound_fixtures.h"

namespace {

constexpr uint32_t kSecond = 44100;  // output frames

struct StreamFixture : ::testing::Test {
    SoundTempDir dir;
    std::string path = dir.File("bgm.vrk");
    std::vector<MemberPlace> places;
    uint64_t stepped = 0;
    std::vector<int16_t> heard;  // every output frame, left channel

    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        AudioSetBackend(AudioBackend::Null);
        AudioNullSetStepped(1);
        SoundSlotClearAll();
        ASSERT_EQ(DSoundInitForSound(), 1);
        places = WriteArchive(path, {EncodeOggSeconds(3.5, 44100, 2), EncodeOggSeconds(1.5, 44100, 2),
                                     EncodeOggSeconds(1.5, 22050, 1)});
    }
    void TearDown() override { ReleaseSoundSystem(); }

    // Waits until the refill thread has handled `count` notifications.
    bool WaitHandled(int32_t slot, uint32_t count) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (GetSoundStreamStats(slot).notifications < count) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Moves the cursor by frames in device-sized blocks, letting the thread
    // answer each start and middle notification as it comes.
    void Run(int32_t slot, uint32_t frames) {
        std::vector<int16_t> block(1024 * 2);
        for (uint32_t done = 0; done < frames;) {
            uint32_t n = frames - done < 1024 ? frames - done : 1024;
            uint64_t before = stepped;
            ASSERT_EQ(AudioNullStep(n, block.data()), 1);
            stepped += n;
            done += n;
            for (uint32_t i = 0; i < n; ++i) heard.push_back(block[2 * i]);
            // Notifications passed so far: the start at 0, then every half.
            if (stepped / kSecond != before / kSecond && IsSoundPlaying(slot)) {
                ASSERT_TRUE(WaitHandled(slot, static_cast<uint32_t>(stepped / kSecond) + 1));
            }
        }
    }
    // Loudness of heard[from, to) in output frames.
    double Rms(uint64_t from, uint64_t to) {
        double sum = 0;
        for (uint64_t i = from; i < to; ++i) sum += double(heard[i]) * heard[i];
        return std::sqrt(sum / double(to - from));
    }
    void Start(int32_t slot, int member, int32_t loop) {
        ASSERT_EQ(LoadOggFileToStreamResource(slot, path.c_str(), places[member].offset, places[member].size), 1);
        EXPECT_EQ(SoundSlots[slot].isOgg, 1);
        ASSERT_EQ(PlayStreamSound(slot, loop), 1);
        ASSERT_TRUE(WaitHandled(slot, 1));  // the start notification of play at 0
    }
};

TEST_F(StreamFixture, PlayedOnceItsTailIsHeardThenItStops) {
    Start(0, 0, 0);
    EXPECT_EQ(SoundSlots[0].bufferBytes, 352800);
    Run(0, 4 * kSecond - 2048);
    EXPECT_EQ(IsSoundPlaying(0), 1);
    Run(0, 4096);  // the cursor leaves the tail's half: the thread stops it
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (IsSoundPlaying(0) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(IsSoundPlaying(0), 0);
    SoundUpdate();
    EXPECT_EQ(SoundSlots[0].state, kSoundStopped);
    EXPECT_GT(Rms(0, kSecond), 2000);
    EXPECT_GT(Rms(3 * kSecond, 3 * kSecond + kSecond / 2 - 500), 2000);  // the last half second
    EXPECT_LT(Rms(3 * kSecond + kSecond / 2 + 100, 4 * kSecond), 1);
    EXPECT_EQ(GetSoundStreamStats(0).refills, 3u);
    EXPECT_EQ(GetSoundStreamStats(0).lateHalves, 0u);
    ReleaseSoundSlot(0);
    EXPECT_EQ(SoundSlots[0].loaded, 0);
}

TEST_F(StreamFixture, LoopingWrapsWithItsGapAndReleasesWhilePlaying) {
    for (int member : {1, 2}) {  // 44.1 kHz stereo, 22.05 kHz mono
        SCOPED_TRACE(member);
        heard.clear();
        stepped = 0;
        Start(0, member, 1);
        Run(0, 6 * kSecond);
        EXPECT_EQ(IsSoundPlaying(0), 1);
        // 1.5 s of sound and 0.5 s of silence, twice over, then again.
        for (int cycle = 0; cycle < 3; ++cycle) {
            uint64_t t = uint64_t(cycle) * 2 * kSecond;
            EXPECT_GT(Rms(t + 200, t + 3 * kSecond / 2 - 500), 2000) << cycle;
            EXPECT_LT(Rms(t + 3 * kSecond / 2 + 100, t + 2 * kSecond), 1) << cycle;
        }
        EXPECT_EQ(GetSoundStreamStats(0).lateHalves, 0u);
        ASSERT_EQ(ReleaseSoundSlot(0), 1);  // joins the refill thread first
        EXPECT_EQ(SoundSlots[0].loaded, 0);
        EXPECT_EQ(SoundSlots[0].hasRefillThread, 0);
    }
}

TEST_F(StreamFixture, PlayingAgainRestartsTheThread) {
    Start(0, 1, 1);
    Run(0, kSecond + 500);
    ASSERT_EQ(PlayStreamSound(0, 1), 1);
    uint32_t pos = 1;
    AudioBufferGetCurrentPosition(SoundSlots[0].soundBuffer, &pos);
    EXPECT_EQ(pos, 0u);
    ASSERT_TRUE(WaitHandled(0, 1));
    EXPECT_EQ(SoundSlots[0].hasRefillThread, 1);
    // A slot stopped by hand ends its thread; a new play starts one again.
    StopSoundSlot(0);
    ASSERT_EQ(PlayStreamSound(0, 0), 1);
    EXPECT_EQ(SoundSlotLooping(0), 0);
    ASSERT_TRUE(WaitHandled(0, 1));
    ReleaseSoundSystem();
    EXPECT_EQ(SoundSlots[0].hasRefillThread, 0);
    ASSERT_EQ(DSoundInitForSound(), 1);
}

TEST_F(StreamFixture, AStreamThatCannotBeOpenedIsReported) {
    HeadlessClearMessageBoxes();
    EXPECT_EQ(LoadOggFileToStreamResource(0, dir.File("none.vrk").c_str(), 0, 100), 0);
    // Bytes that are not Ogg Vorbis.
    EXPECT_EQ(LoadOggFileToStreamResource(0, path.c_str(), places[0].offset + 9, 500), 0);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 2u);
    for (const auto& box : HeadlessMessageBoxes()) {
        EXPECT_EQ(box.text, "\x83" "f\x83R\x81[\x83h\x8E\xB8\x94s");  // デコード失敗
        EXPECT_EQ(box.caption, "LoadOggFileToStreamResource");
    }
    EXPECT_EQ(SoundSlots[0].loaded, 0);
    EXPECT_EQ(PlayStreamSound(0, 1), 0);
}

}  // namespace
