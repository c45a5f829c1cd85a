// The sound slots on the stepped null device.
#include "runtime/sound.h"

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/sound_fixtures.h"

namespace {

// Exercises the sound slots by playing a constant-level wave and reading back slot fields, device
// buffer values and mixed samples. The fixture opens a null device that moves when a test steps
// it, so positions can be compared exactly. A test loads a slot, starts it, steps some frames,
// then calls SoundUpdate, which brings the recorded state and volume into line with the device.
// SoundSlots is global, so it is cleared before each device is opened. The last test does without
// the fixture because it needs the device to fail.
constexpr uint32_t kWavFrames = 4410;  // 0.1 s at 44.1 kHz

struct SlotFixture : ::testing::Test {
    // Two channels of 16 bits make 4 bytes a frame, so the samples take 4410 x 4 = 17640 bytes.
    // With every sample at 5000, a played frame cannot be mistaken for silence.
    std::vector<uint8_t> wav = MakeWavImage(2, 44100, 16, ConstantPcm16(kWavFrames, 2, 5000));
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        AudioSetBackend(AudioBackend::Null);
        AudioNullSetStepped(1);
        SoundSlotClearAll();
        ASSERT_EQ(DSoundInitForSound(), 1);
        // Tests below count boxes exactly, so anything raised during setup must not be included.
        HeadlessClearMessageBoxes();
    }
    void TearDown() override { ReleaseSoundSystem(); }
    int LoadWav(int32_t slot) {
        return LoadWaveFile(slot, "SOUND/SE/se087.wav", wav.data(), static_cast<uint32_t>(wav.size()));
    }
    std::vector<int16_t> Step(uint32_t frames) {
        // Output is interleaved stereo: out[0] is the left sample of the first frame and out[1]
        // the right.
        std::vector<int16_t> out(frames * 2);
        AudioNullStep(frames, out.data());
        return out;
    }
    uint32_t Position(int32_t slot) {
        // Starts at a value no test expects, so a query that writes nothing cannot pass for
        // position 0.
        uint32_t p = 0xFFFFFFFF;
        AudioBufferGetCurrentPosition(SoundSlots[slot].soundBuffer, &p);
        return p;
    }
};

TEST_F(SlotFixture, LoadGivesLoadedAndTheFirstUpdateMarksItStopped) {
    ASSERT_EQ(LoadWav(6), 1);
    EXPECT_EQ(SoundSlots[6].loaded, 1);
    EXPECT_EQ(SoundSlots[6].isOgg, 0);
    // A fresh load records the playing state though nothing has been started. IsSoundPlaying still
    // gives 0, so the two can disagree until SoundUpdate runs.
    EXPECT_EQ(SoundSlots[6].state, kSoundPlaying);
    EXPECT_STREQ(SoundSlots[6].name, "SOUND/SE/se087.wav");
    EXPECT_EQ(IsSoundPlaying(6), 0);
    SoundUpdate();
    EXPECT_EQ(SoundSlots[6].state, kSoundStopped);
}

TEST_F(SlotFixture, AFinishedOneShotIsMarkedStoppedAndReplays) {
    ASSERT_EQ(LoadWav(7), 1);
    SoundUpdate();
    ASSERT_EQ(PlaySoundSlot(7, 0), 1);
    EXPECT_EQ(SoundSlotLooping(7), 0);
    EXPECT_EQ(IsSoundPlaying(7), 1);
    // Leaves 10 of the 4410 frames, so the update must keep the slot playing; the next 20 frames
    // run past the end.
    Step(kWavFrames - 10);
    SoundUpdate();
    EXPECT_EQ(SoundSlots[7].state, kSoundPlaying);
    Step(20);
    EXPECT_EQ(IsSoundPlaying(7), 0);
    SoundUpdate();
    EXPECT_EQ(SoundSlots[7].state, kSoundStopped);
    ASSERT_EQ(PlaySoundSlot(7, 0), 1);
    auto out = Step(100);
    EXPECT_EQ(out[0], 5000);  // heard again from its start
    EXPECT_EQ(IsSoundPlaying(7), 1);
}

TEST_F(SlotFixture, PlayingRestartsFromZeroAndStoppedGoesOn) {
    ASSERT_EQ(LoadWav(8), 1);
    ASSERT_EQ(PlaySoundSlot(8, 1), 1);
    EXPECT_EQ(SoundSlotLooping(8), 1);
    Step(1000);
    // Positions are in bytes: 1000 frames x 4 = 4000.
    EXPECT_EQ(Position(8), 1000u * 4);
    ASSERT_EQ(PlaySoundSlot(8, 0), 1);  // playing: restarts
    EXPECT_EQ(Position(8), 0u);
    EXPECT_EQ(SoundSlotLooping(8), 0);
    Step(500);
    ASSERT_EQ(StopSoundSlot(8), 1);
    EXPECT_EQ(SoundSlots[8].state, kSoundStopped);
    EXPECT_EQ(IsSoundPlaying(8), 0);
    ASSERT_EQ(PlaySoundSlot(8, 0), 1);  // stopped: goes on where it stood
    EXPECT_EQ(Position(8), 500u * 4);
    EXPECT_EQ(IsSoundPlaying(8), 1);
}

TEST_F(SlotFixture, VolumeAndPanAreClampedAndApplied) {
    ASSERT_EQ(LoadWav(1), 1);
    struct Case {
        int32_t set, kept;
    };
    // Volume runs from -10000 to 0 in hundredths of a decibel. 100 is cut to 0 and -12000 raised
    // to -10000, while both limits and -1500 stay as they are.
    for (Case c : {Case{100, 0}, Case{0, 0}, Case{-12000, -10000}, Case{-1500, -1500}, Case{-10000, -10000}}) {
        SCOPED_TRACE(c.set);
        // A direct write skips the setter, so SoundUpdate has to clamp the field, store it back
        // and pass it to the buffer.
        SoundSlots[1].volume = c.set;  // as the settings code writes it
        SoundUpdate();
        EXPECT_EQ(SoundSlots[1].volume, c.kept);
        int32_t v = 1;
        AudioBufferGetVolume(SoundSlots[1].soundBuffer, &v);
        EXPECT_EQ(v, c.kept);
    }
    SetSoundSlotVolume(1, -2000);
    // Clamped to 10000, which is fully right: the left sample is 0 and the right is affected by
    // volume alone. -2000 is -20 dB, a factor of 0.1, so 5000 becomes 500, give or take 1 for
    // rounding.
    SetSoundSlotPan(1, 20000);
    EXPECT_EQ(SoundSlots[1].pan, 10000);
    PlaySoundSlot(1, 0);
    auto out = Step(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[1], 500, 1);
    // The volume stays with the slot across loads.
    ReleaseSoundSlot(1);
    // No SoundUpdate follows, so the load itself must apply the kept volume to the new buffer.
    ASSERT_EQ(LoadWav(1), 1);
    int32_t v = 1;
    AudioBufferGetVolume(SoundSlots[1].soundBuffer, &v);
    EXPECT_EQ(v, -2000);
}

TEST_F(SlotFixture, EmptySlotsAndIndexSixteenAreHarmless) {
    // Slot 2 is valid but empty; 16 is the first index past the end. Releasing gives 1 in all four
    // cases, whereas playing and stopping give 0.
    for (int32_t slot : {2, 16, -1, 1000}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(PlaySoundSlot(slot, 0), 0);
        EXPECT_EQ(PlayStreamSound(slot, 1), 0);
        EXPECT_EQ(StopSoundSlot(slot), 0);
        EXPECT_EQ(ReleaseSoundSlot(slot), 1);
        EXPECT_EQ(IsSoundPlaying(slot), 0);
        SetSoundSlotVolume(slot, -500);
        SetSoundSlotPan(slot, 0);
        ApplySoundParams(slot);
        SoundSlotClear(slot);
    }
    SoundUpdate();
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    EXPECT_EQ(SoundSlots[2].loaded, 0);
    // The loaders report an index out of range.
    const char* over = "\x94\xD4\x8D\x86\x83I\x81[\x83o\x81[";  // 番号オーバー
    // The wave image is good, so the index alone makes this fail. All three loaders share one text
    // and caption.
    EXPECT_EQ(LoadWaveFile(16, "x", wav.data(), static_cast<uint32_t>(wav.size())), 0);
    EXPECT_EQ(LoadOggFileFromArchive(16, "x", 0, 10), 0);
    EXPECT_EQ(LoadOggFileToStreamResource(16, "x", 0, 10), 0);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 3u);
    for (const auto& box : HeadlessMessageBoxes()) {
        EXPECT_EQ(box.text, over);
        EXPECT_EQ(box.caption, "LoadWaveFile");
    }
}

TEST_F(SlotFixture, ABadWaveLeavesTheSlotEmpty) {
    std::vector<uint8_t> bad = wav;
    bad.resize(40);  // cut before the samples
    EXPECT_EQ(LoadWaveFile(9, "bad", bad.data(), static_cast<uint32_t>(bad.size())), 0);
    EXPECT_EQ(SoundSlots[9].loaded, 0);
    EXPECT_EQ(PlaySoundSlot(9, 0), 0);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].text,
              "\x8E\xE6\x93\xBE\x97p\x82\xCC\x83o\x83" "b\x83t\x83@\x8D\xEC\x90\xAC\x8E\xB8\x94s");  // 取得用のバッファ作成失敗
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "CreateSecondryBuffer");
}

TEST_F(SlotFixture, WaveMemberOfAnArchive) {
    SoundTempDir dir;
    std::string path = dir.File("se.vrk");
    // The wave sits between two other members, so the load must respect both the offset and the
    // size it is given.
    auto places = WriteArchive(path, {std::vector<uint8_t>(33, 1), wav, std::vector<uint8_t>(20, 2)});
    ASSERT_EQ(LoadWaveFileFromArchive(5, "SOUND/SE/se054.wav", path.c_str(), places[1].offset, places[1].size), 1);
    AudioFormat fmt{};
    uint32_t bytes = 0;
    AudioBufferGetFormat(SoundSlots[5].soundBuffer, &fmt, &bytes);
    EXPECT_EQ(bytes, kWavFrames * 4);
    EXPECT_EQ(LoadWaveFileFromArchive(5, "x", dir.File("none.vrk").c_str(), 0, 100), 0);
}

TEST_F(SlotFixture, ReleaseSystemClearsEverySlot) {
    ASSERT_EQ(LoadWav(10), 1);
    SoundSlots[10].volume = -500;
    // Looping keeps the slot playing, so the system is released while a sound is still running.
    PlaySoundSlot(10, 1);
    ReleaseSoundSystem();
    EXPECT_EQ(AudioDeviceIsOpen(), 0);
    EXPECT_EQ(SoundSlots[10].loaded, 0);
    EXPECT_EQ(SoundSlots[10].soundBuffer, 0);
    // Unlike ReleaseSoundSlot, which keeps the volume for the next load, releasing the system
    // resets it.
    EXPECT_EQ(SoundSlots[10].volume, 0);
    EXPECT_EQ(IsSoundPlaying(10), 0);
    // And the restore brings it back.
    ASSERT_EQ(DSoundInitForSound(), 1);
    SoundSlotClearAll();
    ASSERT_EQ(LoadWav(10), 1);
}

TEST(SoundWithoutDevice, ReportedOnceThenLoadsFailQuietly) {
    PlatformInit(PlatformBackend::Headless);
    // An SDL device with no driver to open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioSetBackend(AudioBackend::Sdl);
    SoundSlotClearAll();
    HeadlessClearMessageBoxes();
    EXPECT_EQ(DSoundInitForSound(), 0);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "DSoundInitForSound");
    // 0x80 is the midpoint of unsigned 8-bit samples, so this is a valid silent wave and the load
    // fails for want of a device.
    std::vector<uint8_t> wav = MakeWavImage(1, 22050, 8, std::vector<uint8_t>(100, 0x80));
    EXPECT_EQ(LoadWaveFile(6, "x", wav.data(), static_cast<uint32_t>(wav.size())), 0);
    EXPECT_EQ(PlaySoundSlot(6, 0), 0);
    EXPECT_EQ(HeadlessMessageBoxes().size(), 1u);
    ReleaseSoundSystem();
    // The environment belongs to the whole process, so the variable must go or later tests would
    // inherit the bad driver name.
    unsetenv("SDL_AUDIODRIVER");
    AudioFollowPlatformBackend();
}

}  // namespace
