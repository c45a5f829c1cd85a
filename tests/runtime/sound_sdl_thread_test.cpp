// Looping music through the SDL audio device, under SDL's own dummy driver:
// the mixer runs on SDL's audio thread in real time, the refill thread keeps
// ahead of it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "runtime/sound.h"
#include "tests/support/sound_fixtures.h"

namespace {

TEST(SdlStream, EveryHalfIsRefilledBeforeTheMixerReachesIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PlatformInit(PlatformBackend::Headless);
    AudioSetBackend(AudioBackend::Sdl);
    SoundSlotClearAll();
    HeadlessClearMessageBoxes();
    ASSERT_EQ(DSoundInitForSound(), 1);
    ASSERT_EQ(AudioDeviceBackend(), AudioBackend::Sdl);

    SoundTempDir dir;
    std::string path = dir.File("bgm.vrk");
    auto places = WriteArchive(path, {EncodeOggSeconds(0.5, 44100, 2), EncodeOggSeconds(3.5, 44100, 2)});
    ASSERT_EQ(LoadOggFileToStreamResource(0, path.c_str(), places[1].offset, places[1].size), 1);
    SoundSlots[0].volume = -1500;
    ASSERT_EQ(PlayStreamSound(0, 1), 1);
    uint64_t mixedAtStart = AudioFramesMixed();
    // About five and a half seconds of play, serviced as the game loop does.
    for (int frame = 0; frame < 330; ++frame) {
        SoundUpdate();
        SleepMs(16);
    }
    EXPECT_EQ(IsSoundPlaying(0), 1);
    EXPECT_EQ(SoundSlots[0].state, kSoundPlaying);
    uint64_t mixed = AudioFramesMixed() - mixedAtStart;
    SoundStreamStats stats = GetSoundStreamStats(0);
    // The refills follow the mixer: one a second of output, plus the first.
    EXPECT_GE(mixed, 4u * 44100);
    EXPECT_GE(stats.refills, 4u);
    EXPECT_GE(stats.refills + 1, mixed / 44100);
    EXPECT_LE(stats.refills, mixed / 44100 + 1);
    EXPECT_EQ(stats.lateHalves, 0u);
    RecordProperty("refills", static_cast<int>(stats.refills));
    RecordProperty("lateHalves", static_cast<int>(stats.lateHalves));
    ReleaseSoundSystem();
    EXPECT_EQ(AudioDeviceIsOpen(), 0);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    AudioFollowPlatformBackend();
}

}  // namespace
