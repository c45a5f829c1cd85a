// The audio device on the stepped null device: the mixer's output, cursors,
// end of play, notifications, volume, pan and resampling.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

// Opens the null device in stepped mode, where output advances only when a test calls Step, so
// cursors and events can be checked to the exact frame. The backend and the mode are chosen before
// the device is opened.
struct AudioFixture : ::testing::Test {
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        AudioSetBackend(AudioBackend::Null);
        AudioNullSetStepped(1);
        ASSERT_EQ(AudioDeviceOpen(), 1);
    }
    void TearDown() override { AudioDeviceClose(); }

    // A buffer of frames frames, every sample `value`.
    AudioBuffer Constant(const AudioFormat& fmt, uint32_t frames, int value) {
        // Bytes per frame: 2 channels of 16 bits give 4, so 1000 frames take 4000 bytes. Positions
        // and lock ranges in these tests are in bytes, while Step counts frames.
        uint32_t block = fmt.channels * fmt.bits / 8;
        AudioBuffer b = AudioBufferCreate(fmt, frames * block);
        uint8_t* area = nullptr;
        // A refused format or size comes back as handle 0, which the caller can assert on.
        if (!b || !AudioBufferLock(b, 0, frames * block, &area)) return 0;
        for (uint32_t i = 0; i < frames * fmt.channels; ++i) {
            if (fmt.bits == 16) {
                int16_t v = static_cast<int16_t>(value);
                std::memcpy(area + 2 * i, &v, 2);
            } else {
                area[i] = static_cast<uint8_t>(value);
            }
        }
        AudioBufferUnlock(b);
        return b;
    }
    // The output is interleaved 16-bit stereo whatever the buffer's format: frame n has its left
    // sample at 2n and its right one at 2n + 1.
    std::vector<int16_t> Step(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        EXPECT_EQ(AudioNullStep(frames, out.data()), 1);
        return out;
    }
    uint32_t Status(AudioBuffer b) {
        // Starts from a value no test expects, so a call that leaves it unwritten shows up.
        uint32_t s = 0xDEAD;
        EXPECT_EQ(AudioBufferGetStatus(b, &s), 1);
        return s;
    }
};

constexpr AudioFormat kStereo16{2, 44100, 16};

TEST_F(AudioFixture, OneShotPlaysToItsEndAndRewinds) {
    AudioBuffer b = Constant(kStereo16, 1000, 1234);
    ASSERT_NE(b, 0);
    EXPECT_EQ(Status(b), 0u);
    ASSERT_EQ(AudioBufferPlay(b, 0), 1);
    EXPECT_EQ(Status(b), kAudioStatusPlaying);
    auto out = Step(600);
    EXPECT_EQ(out[0], 1234);
    // Index 1199 is the right sample of frame 599, the last of the step.
    EXPECT_EQ(out[1199], 1234);
    uint32_t pos = 0;
    AudioBufferGetCurrentPosition(b, &pos);
    EXPECT_EQ(pos, 600u * 4);
    out = Step(600);
    // 400 of the 1000 frames were left, so frame 399 is the last one heard and frame 400 is
    // silent.
    EXPECT_EQ(out[2 * 399 + 1], 1234);
    EXPECT_EQ(out[2 * 400], 0);
    EXPECT_EQ(Status(b), 0u);
    AudioBufferGetCurrentPosition(b, &pos);
    EXPECT_EQ(pos, 0u);
    // And it plays again from the start.
    AudioBufferPlay(b, 0);
    out = Step(10);
    EXPECT_EQ(out[0], 1234);
}

TEST_F(AudioFixture, StopKeepsThePositionAndLoopingWraps) {
    AudioBuffer b = Constant(kStereo16, 1000, 100);
    AudioBufferPlay(b, 1);
    EXPECT_EQ(Status(b), kAudioStatusPlaying | kAudioStatusLooping);
    Step(2500);
    uint32_t pos = 0;
    AudioBufferGetCurrentPosition(b, &pos);
    // 2500 frames are two and a half passes over 1000, which leaves the cursor at frame 500, byte
    // 2000.
    EXPECT_EQ(pos, 500u * 4);
    AudioBufferStop(b);
    // Stepping with the buffer stopped yields silence and must not move the cursor.
    auto out = Step(100);
    EXPECT_EQ(out[0], 0);
    AudioBufferGetCurrentPosition(b, &pos);
    EXPECT_EQ(pos, 500u * 4);
    EXPECT_EQ(AudioBufferSetCurrentPosition(b, 4000), 0);  // past the end
    // 3996 is the start of the last 4-byte frame in a buffer of 4000 bytes.
    EXPECT_EQ(AudioBufferSetCurrentPosition(b, 3996), 1);
}

TEST_F(AudioFixture, Notifications) {
    AudioBuffer b = Constant(kStereo16, 1000, 1);
    AudioEvent e[3] = {AudioEventCreate(), AudioEventCreate(), AudioEventCreate()};
    // Offsets are in bytes, so 2000 is reached after 500 frames. The stop entry has no place in
    // the buffer; it fires when playback ends.
    const AudioNotify n[3] = {{0, e[0]}, {2000, e[1]}, {kAudioNotifyStop, e[2]}};
    ASSERT_EQ(AudioBufferSetNotifications(b, n, 3), 1);
    // 4000 is one past the last byte, and a list with such an entry is refused.
    const AudioNotify bad{4000, e[0]};
    EXPECT_EQ(AudioBufferSetNotifications(b, &bad, 1), 0);
    // A timeout of 0 makes the wait a poll: it returns the index of a signalled event, or -1 for
    // none.
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), -1);
    AudioBufferPlay(b, 1);  // from 0: the start notification fires at once
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), 0);
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), -1);  // auto-reset
    EXPECT_EQ(AudioBufferSetNotifications(b, n, 3), 0);  // not while playing
    Step(499);
    // 499 frames bring the cursor to byte 1996, one frame short of the notification.
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), -1);
    Step(1);
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), 1);
    Step(499);
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), -1);
    Step(1);  // wraps to 0
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), 0);
    // A long step passes both; the lowest index comes first.
    Step(1000);
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), 0);
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), 1);
    AudioBufferStop(b);
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), 2);
    // A one-shot that reaches its end fires the stop notification too.
    AudioBufferPlay(b, 0);
    // Consumes the start event that playing from 0 has just fired.
    AudioEventWaitAny(e, 3, 0);
    Step(1001);
    // Waits on the stop event alone, because the one-shot also passed byte 2000 and left e[1] set.
    // The index counts from the pointer given, hence 0.
    EXPECT_EQ(AudioEventWaitAny(e + 2, 1, 0), 0);
    // Play from elsewhere than 0 does not fire the start.
    AudioBufferSetCurrentPosition(b, 400);
    // Clears what the one-shot left set, so the poll below sees only what this start fires.
    AudioEventReset(e[0]);
    AudioEventReset(e[1]);
    AudioBufferPlay(b, 1);
    EXPECT_EQ(AudioEventWaitAny(e, 2, 0), -1);
    for (AudioEvent x : e) AudioEventClose(x);
    EXPECT_EQ(AudioEventWaitAny(e, 3, 0), -1);  // closed handles fail the wait
}

// Volume and pan are in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, and -600 gives
// 10000 x 0.501 = 5012. A positive pan lowers the left side and a negative one the right. Volume
// is accepted from -10000, full silence, to 0; there is no gain above 0.
TEST_F(AudioFixture, VolumeAndPan) {
    AudioBuffer b = Constant(kStereo16, 100, 10000);
    EXPECT_EQ(AudioBufferSetVolume(b, 100), 0);
    EXPECT_EQ(AudioBufferSetVolume(b, -10001), 0);
    struct Case {
        int32_t volume, pan;
        int left, right;
    };
    const Case cases[] = {
        {0, 0, 10000, 10000},    {-2000, 0, 1000, 1000},   {-600, 0, 5012, 5012}, {-10000, 0, 0, 0},
        {0, 2000, 1000, 10000},  {0, -2000, 10000, 1000},  {0, 10000, 0, 10000},  {0, -10000, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
        ASSERT_EQ(AudioBufferSetVolume(b, c.volume), 1);
        ASSERT_EQ(AudioBufferSetPan(b, c.pan), 1);
        AudioBufferSetCurrentPosition(b, 0);
        AudioBufferPlay(b, 1);
        auto out = Step(4);
        AudioBufferStop(b);
        EXPECT_NEAR(out[0], c.left, 2);
        EXPECT_NEAR(out[1], c.right, 2);
    }
}

TEST_F(AudioFixture, OtherFormatsAndRatesReachTheOutput) {
    // 22.05 kHz mono lasts twice as many output frames.
    AudioBuffer mono = Constant(AudioFormat{1, 22050, 16}, 100, 3000);
    AudioBufferPlay(mono, 0);
    auto out = Step(199);
    // A mono sample reaches both sides at full level, not split between them.
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[1], 3000);
    EXPECT_EQ(out[2 * 150 + 1], 3000);
    // 100 samples make 200 output frames, so one is left after 199; the next step runs past it.
    EXPECT_EQ(Status(mono), kAudioStatusPlaying);
    Step(2);
    EXPECT_EQ(Status(mono), 0u);
    // 8-bit unsigned: 0xC0 is +64 of 128.
    AudioBuffer b8 = Constant(AudioFormat{2, 44100, 8}, 50, 0xC0);
    AudioBufferPlay(b8, 0);
    out = Step(1);
    // 0xC0 is 192; less the midpoint 128 that is 64, and 64 x 256 = 16384.
    EXPECT_EQ(out[0], 16384);
    // Stopped so that it does not add to the sum measured next.
    AudioBufferStop(b8);
    // Several buffers add up and clip.
    AudioBuffer x = Constant(kStereo16, 100, 20000);
    AudioBuffer y = Constant(kStereo16, 100, 20000);
    AudioBufferPlay(x, 0);
    AudioBufferPlay(y, 0);
    out = Step(1);
    // 20000 + 20000 = 40000 is held at the 16-bit maximum instead of wrapping to a negative value.
    EXPECT_EQ(out[0], 32767);
    // 48 kHz: a ramp is interpolated, never skipped past its end.
    AudioBuffer ramp = AudioBufferCreate(AudioFormat{1, 48000, 16}, 480 * 2);
    uint8_t* area = nullptr;
    ASSERT_EQ(AudioBufferLock(ramp, 0, 960, &area), 1);
    for (int i = 0; i < 480; ++i) {
        int16_t v = static_cast<int16_t>(i * 10);
        std::memcpy(area + 2 * i, &v, 2);
    }
    AudioBufferUnlock(ramp);
    AudioBufferStop(x);
    AudioBufferStop(y);
    AudioBufferPlay(ramp, 0);
    // 480 samples at 48 kHz last 10 ms, which is 441 output frames; the 442nd lies past the end
    // and finishes the buffer.
    out = Step(442);
    EXPECT_EQ(out[0], 0);
    // Output frame 100 falls at sample 108.84, so the ramp of 10 per sample reads about 1088.
    EXPECT_NEAR(out[2 * 100], 100 * 48000.0 / 44100.0 * 10, 1.5);
    // Frame 440 falls near sample 478.9, about 4789; a value near 0 here would mean the end was
    // overrun.
    EXPECT_GT(out[2 * 440], 4700);
    EXPECT_EQ(Status(ramp), 0u);
}

TEST_F(AudioFixture, HalfwaySamplesRoundToEvenAndLoudOnesClip) {
    // 22.05 kHz mono: every second output frame lies halfway between two
    // samples, so the halves show the rounding (ties to the even number).
    const int16_t samples[] = {0, 1, 2, 3, -1, -4, 32767, 32767, -32768, -32767};
    AudioBuffer b = AudioBufferCreate(AudioFormat{1, 22050, 16}, sizeof samples);
    uint8_t* area = nullptr;
    ASSERT_EQ(AudioBufferLock(b, 0, sizeof samples, &area), 1);
    std::memcpy(area, samples, sizeof samples);
    AudioBufferUnlock(b);
    AudioBufferPlay(b, 0);
    // Even entries are the samples themselves, odd ones the means of two neighbours: 0.5 gives 0,
    // 1.5 gives 2, 2.5 gives 2, -2.5 gives -2 and 16381.5 gives 16382. Nineteen frames stop at the
    // last sample, before anything past it is needed.
    const int16_t want[19] = {0,     0,     1,     2,      2,      2,      3,      1,      -1, -2,
                              -4,    16382, 32767, 32767,  32767,  0,      -32768, -32768, -32767};
    auto out = Step(19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(out[2 * i], want[i]) << "frame " << i;
        EXPECT_EQ(out[2 * i + 1], want[i]) << "frame " << i;
    }
    AudioBufferStop(b);
    // Below the loudest negative sample the sum clips too.
    AudioBuffer x = Constant(kStereo16, 100, -20000);
    AudioBuffer y = Constant(kStereo16, 100, -20000);
    AudioBufferPlay(x, 0);
    AudioBufferPlay(y, 0);
    out = Step(9);
    for (int16_t v : out) EXPECT_EQ(v, -32768);
    // Nothing playing is silence, every sample of the block.
    AudioBufferStop(x);
    AudioBufferStop(y);
    // Filled with a non-zero value first, so a step that left the block unwritten would be
    // noticed.
    out.assign(out.size(), 77);
    ASSERT_EQ(AudioNullStep(9, out.data()), 1);
    for (int16_t v : out) EXPECT_EQ(v, 0);
}

TEST_F(AudioFixture, LockHandsOutAPrivateCopy) {
    AudioBuffer b = Constant(kStereo16, 100, 7);
    uint8_t* area = nullptr;
    // Bytes 40 to 79 are frames 10 to 19.
    ASSERT_EQ(AudioBufferLock(b, 40, 40, &area), 1);
    int16_t v;
    std::memcpy(&v, area, 2);
    EXPECT_EQ(v, 7);  // the range's content
    uint8_t* second = nullptr;
    EXPECT_EQ(AudioBufferLock(b, 0, 4, &second), 0);  // one lock at a time
    std::memset(area, 0, 40);
    AudioBufferPlay(b, 0);
    auto out = Step(20);
    EXPECT_EQ(out[2 * 10], 7);  // not heard before the unlock
    AudioBufferStop(b);
    ASSERT_EQ(AudioBufferUnlock(b), 1);
    AudioBufferSetCurrentPosition(b, 0);
    AudioBufferPlay(b, 0);
    out = Step(20);
    // Frame 9 lies just before the locked range and must keep its value; frame 10 is the first one
    // replaced by the unlock.
    EXPECT_EQ(out[2 * 9], 7);
    EXPECT_EQ(out[2 * 10], 0);
    // 396 + 8 = 404 exceeds the 400 bytes of the buffer, even though the range starts inside it.
    EXPECT_EQ(AudioBufferLock(b, 396, 8, &area), 0);  // past the end
    EXPECT_EQ(AudioBufferLock(b, 0, 0, &area), 0);
}

TEST_F(AudioFixture, RefusedBuffers) {
    EXPECT_EQ(AudioBufferCreate(kStereo16, 0), 0);
    // 600 bytes divide evenly into the 6-byte frames of this format and the next, so the refusal
    // is due to the format and not to the size.
    EXPECT_EQ(AudioBufferCreate(AudioFormat{3, 44100, 16}, 600), 0);
    EXPECT_EQ(AudioBufferCreate(AudioFormat{2, 44100, 24}, 600), 0);
    EXPECT_EQ(AudioBufferCreate(AudioFormat{2, 0, 16}, 600), 0);
    EXPECT_EQ(AudioBufferCreate(kStereo16, kAudioMaxBufferBytes + 1), 0);
    // Handles that are not buffers are refused everywhere.
    uint32_t s = 0;
    for (AudioBuffer bad : {0, -1, 65, 9999}) {
        EXPECT_EQ(AudioBufferPlay(bad, 0), 0);
        EXPECT_EQ(AudioBufferStop(bad), 0);
        EXPECT_EQ(AudioBufferGetStatus(bad, &s), 0);
        // Gives no result to check; releasing a bad handle only has to be harmless.
        AudioBufferRelease(bad);
    }
    AudioDeviceClose();
    EXPECT_EQ(AudioBufferCreate(kStereo16, 400), 0);  // no device
    EXPECT_EQ(AudioNullStep(10, nullptr), 0);
    // Reopened so that TearDown closes an open device, as after the other tests.
    ASSERT_EQ(AudioDeviceOpen(), 1);
}

TEST_F(AudioFixture, PrimaryTakesOnlyTheOutputFormat) {
    ASSERT_EQ(AudioPrimaryCreate(), 1);
    EXPECT_EQ(AudioPrimarySetFormat(kStereo16), 1);
    EXPECT_EQ(AudioPrimarySetFormat(AudioFormat{1, 22050, 8}), 0);
    AudioCaps caps{};
    ASSERT_EQ(AudioDeviceGetCaps(&caps), 1);
    EXPECT_EQ(caps.outputRate, 44100u);
}

}  // namespace
