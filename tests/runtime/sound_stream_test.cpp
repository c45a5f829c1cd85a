// The stream's fill and the refill thread's decisions, driven by hand with a
// fake decoder and two plain halves in place of the device buffer.
#include "runtime/sound_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kHalf = 176400;  // one second at 44.1 kHz stereo 16-bit
constexpr uint32_t kFrame = 4;

// A decoder over numbered frames: frame i holds (i + 1) in both channels, so
// every byte heard tells which frame it came from.
struct FakeDecoder {
    uint32_t frames = 0;
    uint32_t pos = 0;  // frames
    bool open = true;
    uint32_t errorAtFrame = 0xFFFFFFFF;  // read fails once this is reached
    uint32_t shortBy = 0;                // the data ends this many frames before its stated length
    int reads = 0, seeks = 0;
    int lastSeekTo = -1;
};
int FIsOpen(void* c) { return static_cast<FakeDecoder*>(c)->open; }
int64_t FTell(void* c) { return static_cast<FakeDecoder*>(c)->pos; }
int64_t FTotal(void* c) { return static_cast<FakeDecoder*>(c)->frames; }
int FSeek(void* c, int64_t s) {
    auto* d = static_cast<FakeDecoder*>(c);
    ++d->seeks;
    d->lastSeekTo = static_cast<int>(s);
    d->pos = static_cast<uint32_t>(s);
    return 0;
}
long FRead(void* c, char* dst, int bytes) {
    auto* d = static_cast<FakeDecoder*>(c);
    ++d->reads;
    if (d->pos >= d->errorAtFrame) return -3;
    uint32_t end = d->frames - d->shortBy;
    if (d->pos >= end) return 0;
    // Like the library: at most one packet's worth at a time.
    uint32_t n = static_cast<uint32_t>(bytes) / kFrame;
    if (n > 1024) n = 1024;
    if (n > end - d->pos) n = end - d->pos;
    if (d->errorAtFrame != 0xFFFFFFFF && n > d->errorAtFrame - d->pos) n = d->errorAtFrame - d->pos;
    for (uint32_t i = 0; i < n; ++i) {
        int16_t v = static_cast<int16_t>((d->pos + i) % 30000 + 1);
        std::memcpy(dst + i * kFrame, &v, 2);
        std::memcpy(dst + i * kFrame + 2, &v, 2);
    }
    d->pos += n;
    return static_cast<long>(n * kFrame);
}
void FClear(void* c) { static_cast<FakeDecoder*>(c)->open = false; }
StreamDecoder Ops(FakeDecoder* d) { return StreamDecoder{d, FIsOpen, FTell, FTotal, FSeek, FRead, FClear}; }

int16_t FrameValue(const std::vector<uint8_t>& v, uint32_t frame) {
    int16_t x;
    std::memcpy(&x, v.data() + frame * kFrame, 2);
    return x;
}
// Frames of sound (non-zero) at the start of a half; the rest must be zero.
uint32_t SoundFrames(const std::vector<uint8_t>& half) {
    uint32_t n = 0;
    while (n < half.size() / kFrame && FrameValue(half, n) != 0) ++n;
    for (uint32_t k = n; k < half.size() / kFrame; ++k)
        if (FrameValue(half, k) != 0) return 0xFFFFFFFF;  // sound after silence
    return n;
}

// What the listener hears, one second per notification, until the stream
// stops (or maxSeconds passes).
struct StreamRun {
    std::vector<std::vector<uint8_t>> heard;  // one half per second
    std::vector<uint32_t> fillFrames;         // sound frames each fill wrote (first: before play)
    bool stopped = false;
};
StreamRun PlayStream(FakeDecoder* d, int32_t loop, int maxSeconds) {
    std::vector<uint8_t> halves[2] = {std::vector<uint8_t>(kHalf, 0xEE), std::vector<uint8_t>(kHalf, 0xEE)};
    StreamRun run;
    StreamDecoder ops = Ops(d);
    StreamProgress p{FillStreamArea(halves[0].data(), kHalf, ops), 0};
    run.fillFrames.push_back(SoundFrames(halves[0]));
    // Play starts at 0: event 0; then the cursor passes the middle (1), the
    // start (0), ...
    for (int second = 0; second < maxSeconds; ++second) {
        int32_t event = second % 2;
        int32_t half = -1;
        StreamStep step = StreamOnNotify(&p, event, loop, &half);
        EXPECT_EQ(half, event == 0 ? 1 : 0);
        if (step == StreamStep::Stop) {
            run.stopped = true;
            break;
        }
        if (step == StreamStep::Fill) {
            p.ended = FillStreamArea(halves[half].data(), kHalf, ops);
            run.fillFrames.push_back(SoundFrames(halves[half]));
        } else {
            std::memset(halves[half].data(), 0, kHalf);
        }
        // The cursor now crosses the half it entered at this notification.
        run.heard.push_back(halves[event == 0 ? 0 : 1]);
    }
    return run;
}

// Every frame of the stream, in order, then silence.
void ExpectHeardInOrder(const StreamRun& run, uint32_t frames) {
    uint32_t next = 0;
    for (const auto& half : run.heard) {
        for (uint32_t k = 0; k < kHalf / kFrame; ++k) {
            int16_t v = FrameValue(half, k);
            if (next < frames) {
                ASSERT_EQ(v, static_cast<int16_t>(next % 30000 + 1)) << "frame " << next;
                ++next;
            } else {
                ASSERT_EQ(v, 0) << "after the end";
            }
        }
    }
    EXPECT_EQ(next, frames) << "the stream's last frames were not heard";
}

TEST(StreamPlayedOnce, ThreeAndAHalfSecondsPlayToTheLastSample) {
    FakeDecoder d;
    d.frames = 154350;  // 3.5 s
    StreamRun run = PlayStream(&d, 0, 20);
    EXPECT_EQ(run.fillFrames, (std::vector<uint32_t>{44100, 44100, 44100, 22050}));
    ASSERT_TRUE(run.stopped);
    // The tail second (0.5 s of sound, 0.5 s of silence) is heard before the stop.
    ASSERT_EQ(run.heard.size(), 4u);
    ExpectHeardInOrder(run, d.frames);
}

TEST(StreamPlayedOnce, ShorterThanAHalf) {
    FakeDecoder d;
    d.frames = 22050;  // 0.5 s: the fill before play already meets the end
    StreamRun run = PlayStream(&d, 0, 20);
    EXPECT_EQ(run.fillFrames, (std::vector<uint32_t>{22050}));
    ASSERT_TRUE(run.stopped);
    ASSERT_EQ(run.heard.size(), 1u);
    ExpectHeardInOrder(run, d.frames);
}

TEST(StreamPlayedOnce, ExactlyTwoHalves) {
    FakeDecoder d;
    d.frames = 88200;
    StreamRun run = PlayStream(&d, 0, 20);
    ASSERT_TRUE(run.stopped);
    ExpectHeardInOrder(run, d.frames);
    EXPECT_LE(run.heard.size(), 3u);
}

TEST(StreamLooping, OneAndAHalfSecondsWrapToSampleZero) {
    FakeDecoder d;
    d.frames = 66150;  // 1.5 s
    StreamRun run = PlayStream(&d, 1, 6);
    EXPECT_FALSE(run.stopped);
    ASSERT_EQ(run.heard.size(), 6u);
    // 1 s; 0.5 s and the gap of silence; then again from the first sample.
    for (int second = 0; second < 6; ++second) {
        SCOPED_TRACE(second);
        const auto& h = run.heard[second];
        if (second % 2 == 0) {
            EXPECT_EQ(SoundFrames(h), 44100u);
            EXPECT_EQ(FrameValue(h, 0), 1);
        } else {
            EXPECT_EQ(SoundFrames(h), 22050u);
            EXPECT_EQ(FrameValue(h, 0), static_cast<int16_t>(44100 % 30000 + 1));
        }
    }
    EXPECT_EQ(d.lastSeekTo, 0);
}

TEST(StreamReadError, GivesSilenceAndEnds) {
    for (int32_t loop : {0, 1}) {
        SCOPED_TRACE(loop);
        FakeDecoder d;
        d.frames = 154350;
        d.errorAtFrame = 60000;  // in the second fill
        StreamRun run = PlayStream(&d, loop, 8);
        EXPECT_FALSE(d.open);
        ASSERT_GE(run.heard.size(), 2u);
        EXPECT_EQ(SoundFrames(run.heard[0]), 44100u);
        EXPECT_EQ(SoundFrames(run.heard[1]), 60000u - 44100u);  // no stale bytes after the error
        for (size_t k = 2; k < run.heard.size(); ++k) EXPECT_EQ(SoundFrames(run.heard[k]), 0u);
        EXPECT_EQ(run.stopped, loop == 0);
        if (loop) {
            EXPECT_EQ(run.heard.size(), 8u);
        }
    }
}

// Data that stops before its stated length counts as the end, so a stream
// played once still stops, and no stale bytes are heard.
TEST(StreamShortData, EndsWhereTheDataEnds) {
    FakeDecoder d;
    d.frames = 154350;
    d.shortBy = 100000;  // only 54350 frames decode
    StreamRun run = PlayStream(&d, 0, 20);
    ASSERT_TRUE(run.stopped);
    ExpectHeardInOrder(run, 54350);
}

TEST(StreamOnNotify, EachEventRefillsTheHalfJustLeft) {
    StreamProgress p{0, 0};
    int32_t half = -1;
    EXPECT_EQ(StreamOnNotify(&p, 0, 0, &half), StreamStep::Fill);
    EXPECT_EQ(half, 1);
    EXPECT_EQ(StreamOnNotify(&p, 1, 0, &half), StreamStep::Fill);
    EXPECT_EQ(half, 0);
    p.ended = 1;
    EXPECT_EQ(StreamOnNotify(&p, 0, 1, &half), StreamStep::Fill);  // looping goes on
    EXPECT_EQ(StreamOnNotify(&p, 0, 0, &half), StreamStep::Silence);
    EXPECT_EQ(half, 1);
    EXPECT_EQ(StreamOnNotify(&p, 1, 0, &half), StreamStep::Stop);
}

}  // namespace
