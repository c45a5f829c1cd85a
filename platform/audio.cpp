// The audio device: buffer table, events, the mixer and the null device.
//
// One lock (g_mix) guards the buffer table and is held while the mixer renders
// a block; the events have a lock of their own, always taken after g_mix.
// A lock hands out a private copy of the range and the unlock writes it back
// under g_mix, so a writer never shares bytes with the mixer.
#include "platform/audio.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"
#include "platform/sdl_audio.h"

namespace {

constexpr int kMaxBuffers = 64;
constexpr int kMaxEvents = 64;
// One source frame for each output frame, in 32.32 fixed point. A buffer at half the output rate
// steps by half of this, 1 << 31.
constexpr uint64_t kUnitStep = uint64_t{1} << 32;

// --- events ------------------------------------------------------------------
struct EventRec {
    bool used = false;
    bool signalled = false;
};
std::mutex g_evLock;
std::condition_variable g_evCond;
std::array<EventRec, kMaxEvents> g_events;

// Handles are the table index plus one, which leaves 0 free to mean none. The caller holds
// g_evLock.
EventRec* EventOf(AudioEvent e) {
    if (e < 1 || e > kMaxEvents || !g_events[e - 1].used) return nullptr;
    return &g_events[e - 1];
}

// --- buffers -------------------------------------------------------------------
struct BufferRec {
    bool used = false;
    AudioFormat format{};
    uint32_t block = 0;   // bytes a frame
    uint32_t bytes = 0;
    // Whole frames only: bytes left over behind the last full frame are stored but not played.
    uint32_t frames = 0;
    std::vector<uint8_t> data;
    bool locked = false;
    uint32_t lockOffset = 0;
    std::vector<uint8_t> lockArea;
    bool playing = false;
    bool looping = false;
    uint64_t cursor = 0;  // frames, 32.32 fixed point
    uint64_t step = kUnitStep;
    int32_t volume = 0;
    int32_t pan = 0;
    float gainL = 1.0f, gainR = 1.0f;
    int notifyCount = 0;
    std::array<AudioNotify, kAudioMaxNotify> notify{};
};
std::mutex g_mix;
std::array<BufferRec, kMaxBuffers> g_buffers;

// The caller holds g_mix. A released number is given out again by AudioBufferCreate, so a handle
// must not be kept after its release.
BufferRec* BufferOf(AudioBuffer b) {
    if (b < 1 || b > kMaxBuffers || !g_buffers[b - 1].used) return nullptr;
    return &g_buffers[b - 1];
}

// --- device ----------------------------------------------------------------------
bool g_backendChosen = false;
AudioBackend g_chosenBackend = AudioBackend::Null;
// The wish for the next open; g_openStepped holds what the open device really uses, so a change in
// between does not disturb it.
bool g_nullStepped = false;
uint32_t g_deviceBlock = kAudioDeviceBlock;
bool g_open = false;  // guarded by g_mix
AudioBackend g_openBackend = AudioBackend::Null;
bool g_openStepped = false;
bool g_primary = false;
std::atomic<uint64_t> g_framesMixed{0};

std::thread g_nullThread;
std::atomic<bool> g_nullRun{false};

// --- notifications (g_mix held) -----------------------------------------------------
void SetEventLocked(AudioEvent e) {
    EventRec* ev = EventOf(e);
    if (!ev) return;
    ev->signalled = true;
}

// Fires the buffer's notifications whose frame lies in [from, to] (or the stop
// ones), then wakes the waiters once.
void FireRange(BufferRec& b, uint32_t from, uint32_t to) {
    std::lock_guard<std::mutex> guard(g_evLock);
    bool any = false;
    for (int i = 0; i < b.notifyCount; ++i) {
        const AudioNotify& n = b.notify[i];
        if (n.offset == kAudioNotifyStop) continue;
        // Offsets are in bytes and are cut down to their frame: with 4-byte frames, offsets 40 to
        // 43 all fire at frame 10.
        uint32_t f = n.offset / b.block;
        if (f >= from && f <= to) {
            SetEventLocked(n.event);
            any = true;
        }
    }
    if (any) g_evCond.notify_all();
}

void FireStop(BufferRec& b) {
    std::lock_guard<std::mutex> guard(g_evLock);
    bool any = false;
    for (int i = 0; i < b.notifyCount; ++i) {
        if (b.notify[i].offset != kAudioNotifyStop) continue;
        SetEventLocked(b.notify[i].event);
        any = true;
    }
    if (any) g_evCond.notify_all();
}

// --- the mixer ------------------------------------------------------------------------
template <int Channels, int Bits>
inline void Fetch(const uint8_t* d, uint32_t frame, float* l, float* r) {
    if constexpr (Bits == 16) {
        const uint8_t* p = d + size_t{frame} * Channels * 2;
        int16_t a = static_cast<int16_t>(p[0] | (p[1] << 8));
        if constexpr (Channels == 2) {
            int16_t b = static_cast<int16_t>(p[2] | (p[3] << 8));
            *l = a;
            *r = b;
        } else {
            *l = *r = a;
        }
    } else {
        const uint8_t* p = d + size_t{frame} * Channels;
        // Eight-bit samples are unsigned around 128 and are brought to the 16-bit scale: 0 becomes
        // -32768, 128 becomes 0 and 255 becomes 32512.
        float a = static_cast<float>((p[0] - 128) * 256);
        if constexpr (Channels == 2) {
            *l = a;
            *r = static_cast<float>((p[1] - 128) * 256);
        } else {
            *l = *r = a;
        }
    }
}

// Mixes k output frames of b from its cursor into acc; the caller makes sure
// the cursor stays inside the buffer for all but the last step.
template <int Channels, int Bits>
void MixRun(BufferRec& b, float* acc, uint32_t k) {
    const uint8_t* d = b.data.data();
    const float gl = b.gainL, gr = b.gainR;
    uint64_t c = b.cursor;
    // A silent buffer skips the arithmetic but still moves its cursor, so its notifications and
    // its end come at the right time.
    if (gl == 0.0f && gr == 0.0f) {
        b.cursor = c + b.step * k;
        return;
    }
    // At the output rate and with no fraction in the cursor each output frame falls exactly on a
    // source frame, so interpolation would change nothing.
    if (b.step == kUnitStep && (c & 0xFFFFFFFFu) == 0) {
        uint32_t f = static_cast<uint32_t>(c >> 32);
        for (uint32_t i = 0; i < k; ++i) {
            float l, r;
            Fetch<Channels, Bits>(d, f + i, &l, &r);
            acc[2 * i] += l * gl;
            acc[2 * i + 1] += r * gr;
        }
        b.cursor = c + (uint64_t{k} << 32);
        return;
    }
    // Linear interpolation between neighbouring frames; past the last frame
    // a looping buffer continues at its first, a one-shot holds its last.
    const uint32_t last = b.frames - 1;
    for (uint32_t i = 0; i < k; ++i) {
        uint32_t f = static_cast<uint32_t>(c >> 32);
        // The low 32 bits are the way from this frame to the next: 0x80000000 gives 0.5, the mean
        // of the two.
        float t = static_cast<float>(c & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        float l0, r0, l1, r1;
        Fetch<Channels, Bits>(d, f, &l0, &r0);
        uint32_t g = f < last ? f + 1 : (b.looping ? 0 : last);
        Fetch<Channels, Bits>(d, g, &l1, &r1);
        acc[2 * i] += (l0 + (l1 - l0) * t) * gl;
        acc[2 * i + 1] += (r0 + (r1 - r0) * t) * gr;
        c += b.step;
    }
    b.cursor = c;
}

void MixRunAny(BufferRec& b, float* acc, uint32_t k) {
    if (b.format.bits == 16) {
        if (b.format.channels == 2) MixRun<2, 16>(b, acc, k);
        else MixRun<1, 16>(b, acc, k);
    } else {
        if (b.format.channels == 2) MixRun<2, 8>(b, acc, k);
        else MixRun<1, 8>(b, acc, k);
    }
}

// Renders the buffer in runs that each end at the next notification, at the end of the data or at
// the end of the block, so events fire between runs and not inside MixRun. The cursor is inside
// the buffer at the start of each run; the looping and stopping code below restores that after the
// end is passed.
void MixBuffer(BufferRec& b, float* acc, uint32_t frames) {
    uint32_t done = 0;
    while (done < frames && b.playing) {
        uint32_t pos = static_cast<uint32_t>(b.cursor >> 32);
        // The next place where something happens: a notification or the end.
        uint32_t boundary = b.frames;
        for (int i = 0; i < b.notifyCount; ++i) {
            if (b.notify[i].offset == kAudioNotifyStop) continue;
            uint32_t f = b.notify[i].offset / b.block;
            if (f > pos && f < boundary) boundary = f;
        }
        uint64_t distance = (uint64_t{boundary} << 32) - b.cursor;
        // The number of steps that reach the boundary, rounded up. With a step of 1.5 frames, from
        // frame 0 to a boundary at 10, that is 7 steps, and the cursor lands on 10.5. The boundary
        // lies beyond the cursor, so k is at least 1 and the loop moves on.
        uint64_t k = (distance + b.step - 1) / b.step;
        if (k > frames - done) k = frames - done;
        MixRunAny(b, acc + 2 * done, static_cast<uint32_t>(k));
        done += static_cast<uint32_t>(k);
        uint32_t now = static_cast<uint32_t>(b.cursor >> 32);
        // Short of the boundary means the run was cut by the output block, which is now full.
        if (now < boundary) continue;
        if (now < b.frames) {
            // A step longer than one frame can pass several notifications at once. With some at
            // frames 10 and 11 and a landing on 12, the range fires both.
            FireRange(b, pos + 1, now);
            continue;
        }
        // A long step can also leap from before a notification near the end to past the end, so
        // what was left of the buffer is fired first.
        if (pos + 1 < b.frames) FireRange(b, pos + 1, b.frames - 1);
        if (b.looping) {
            // The remainder keeps the overshoot, so a loop does not drift: in a buffer of 100
            // frames, 100.5 becomes 0.5. Frames from 0 up to the landing place then count as
            // passed.
            b.cursor %= uint64_t{b.frames} << 32;
            FireRange(b, 0, static_cast<uint32_t>(b.cursor >> 32));
        } else {
            b.playing = false;
            // Rewound, so the next play starts at the beginning and fires frame 0 again.
            b.cursor = 0;
            FireStop(b);
        }
    }
}

// Volume and pan are in hundredths of a decibel: -2000 gives a factor of 0.1. A positive pan turns
// down the left side, a negative one the right. The lowest values give exactly 0, which MixRun
// tests for its silent path.
void ComputeGains(BufferRec& b) {
    float g = b.volume <= -10000 ? 0.0f : std::pow(10.0f, static_cast<float>(b.volume) / 2000.0f);
    float l = 1.0f, r = 1.0f;
    if (b.pan > 0) l = b.pan >= 10000 ? 0.0f : std::pow(10.0f, -static_cast<float>(b.pan) / 2000.0f);
    if (b.pan < 0) r = b.pan <= -10000 ? 0.0f : std::pow(10.0f, static_cast<float>(b.pan) / 2000.0f);
    b.gainL = g * l;
    b.gainR = g * r;
}

// Longer requests are cut into pieces of this size so that the accumulator can stay fixed: 2500
// frames are mixed as 1024, 1024 and 452.
constexpr uint32_t kMixChunk = 1024;
std::array<float, kMixChunk * 2> g_acc;  // g_mix held

// Clamped and rounded to the nearest (ties to even), as lrintf does in the
// default rounding mode; SSE2 rounds the same way, four samples at a time.
void ToSamples(const float* acc, int16_t* out, uint32_t count) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
    for (; i + 8 <= count; i += 8) {
        // The clamp has to come before the conversion: a float too large for a 32-bit integer
        // converts to the most negative one, and the packing would then turn a loud peak into
        // -32768.
        __m128 a = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(acc + i), hi), lo);
        __m128 b = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(acc + i + 4), hi), lo);
        __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    // Takes the last samples that do not fill a group of eight, or all of them without SSE2.
    for (; i < count; ++i) {
        float v = acc[i];
        v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
        out[i] = static_cast<int16_t>(std::lrintf(v));
    }
}

// The caller holds g_mix. With a null out nothing is written, yet cursors move and notifications
// fire as on a real device.
void MixLocked(int16_t* out, uint32_t frames) {
    while (frames > 0) {
        uint32_t n = frames < kMixChunk ? frames : kMixChunk;
        bool any = false;
        for (BufferRec& b : g_buffers) {
            if (!b.used || !b.playing) continue;
            // Cleared at the first playing buffer, so the later ones add to its sum and an idle
            // device skips the work.
            if (!any) std::fill(g_acc.begin(), g_acc.begin() + 2 * n, 0.0f);
            any = true;
            MixBuffer(b, g_acc.data(), n);
        }
        if (out) {
            // Nothing playing is silence; the device asks for it all the time.
            if (any) ToSamples(g_acc.data(), out, 2 * n);
            else std::memset(out, 0, sizeof(int16_t) * 2 * n);
            out += 2 * n;
        }
        frames -= n;
        g_framesMixed.fetch_add(n, std::memory_order_relaxed);
    }
}

// --- null device -------------------------------------------------------------------------
void NullThreadProc() {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    uint64_t mixed = 0;
    while (g_nullRun.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - start).count();
        // Worked out from the whole time since the start, not from the length of each sleep, so
        // sleeping too long does not add up to a slow clock.
        uint64_t due = static_cast<uint64_t>(ns) * kAudioOutputRate / 1000000000ull;
        if (due <= mixed) continue;
        uint32_t n = static_cast<uint32_t>(due - mixed > 44100 ? 44100 : due - mixed);
        {
            std::lock_guard<std::mutex> guard(g_mix);
            MixLocked(nullptr, n);
        }
        mixed += n;
        if (due > mixed) mixed = due;  // a long stall is not caught up
    }
}

// The caller holds g_mix. The stop notifications go out before the record is wiped, since their
// list is part of it. The samples are swapped into keep, so the caller can free that memory after
// giving up the lock.
void ReleaseBufferLocked(BufferRec& b, std::vector<uint8_t>* keep) {
    if (b.playing) b.playing = false;
    FireStop(b);
    keep->swap(b.data);
    b = BufferRec{};
}

// The mixer has readers for just these layouts. The limits also keep the block size and the step
// above zero, and both are used as divisors.
bool ValidFormat(const AudioFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 100 &&
           f.rate <= 192000;
}

}  // namespace

// ==========================================================================================
void AudioSetBackend(AudioBackend backend) {
    g_backendChosen = true;
    g_chosenBackend = backend;
}
void AudioFollowPlatformBackend() { g_backendChosen = false; }
void AudioNullSetStepped(int stepped) { g_nullStepped = stepped != 0; }
void AudioSetDeviceBlock(uint32_t frames) { g_deviceBlock = frames ? frames : kAudioDeviceBlock; }

int AudioDeviceOpen() {
    {
        std::lock_guard<std::mutex> guard(g_mix);
        if (g_open) return 1;
    }
    AudioBackend backend = g_backendChosen ? g_chosenBackend
                           : PlatformCurrentBackend() == PlatformBackend::Sdl ? AudioBackend::Sdl
                                                                              : AudioBackend::Null;
    // A program that ends without closing the device must not leave the
    // mixer running while the tables are torn down.
    static bool closeAtExit = (std::atexit(AudioDeviceClose), true);
    (void)closeAtExit;
    g_framesMixed.store(0);
    {
        std::lock_guard<std::mutex> guard(g_mix);
        // Marked open before the output starts, and the lock is given up again, because AudioMix
        // and the null thread take g_mix themselves. A failed SDL open takes the mark back.
        g_open = true;
        g_openBackend = backend;
        g_openStepped = backend == AudioBackend::Null && g_nullStepped;
    }
    if (backend == AudioBackend::Sdl) {
        if (!SdlAudioOpen(AudioMix, g_deviceBlock)) {
            std::lock_guard<std::mutex> guard(g_mix);
            g_open = false;
            return 0;
        }
    } else if (!g_openStepped) {
        g_nullRun.store(true);
        g_nullThread = std::thread(NullThreadProc);
    }
    return 1;
}

void AudioDeviceClose() {
    AudioBackend backend;
    {
        std::lock_guard<std::mutex> guard(g_mix);
        if (!g_open) return;
        backend = g_openBackend;
    }
    // The output is stopped without holding g_mix: the null thread may be waiting for that lock to
    // finish a block, and joining it with the lock held would hang.
    if (backend == AudioBackend::Sdl) {
        SdlAudioClose();
    } else if (g_nullThread.joinable()) {
        g_nullRun.store(false);
        // An exit() on the mixer thread itself cannot wait for itself.
        if (g_nullThread.get_id() == std::this_thread::get_id())
            g_nullThread.detach();
        else
            g_nullThread.join();
    }
    // Declared outside the locked scope, so the samples are freed after the lock is gone.
    std::vector<std::vector<uint8_t>> freed(kMaxBuffers);
    {
        std::lock_guard<std::mutex> guard(g_mix);
        for (int i = 0; i < kMaxBuffers; ++i)
            if (g_buffers[i].used) ReleaseBufferLocked(g_buffers[i], &freed[i]);
        g_open = false;
        g_primary = false;
    }
}

int AudioDeviceIsOpen() {
    std::lock_guard<std::mutex> guard(g_mix);
    return g_open ? 1 : 0;
}

AudioBackend AudioDeviceBackend() {
    std::lock_guard<std::mutex> guard(g_mix);
    return g_openBackend;
}

int AudioDeviceGetCaps(AudioCaps* caps) {
    std::lock_guard<std::mutex> guard(g_mix);
    if (!g_open || !caps) return 0;
    caps->outputRate = kAudioOutputRate;
    caps->maxBuffers = kMaxBuffers;
    caps->freeBuffers = 0;
    for (const BufferRec& b : g_buffers)
        if (!b.used) ++caps->freeBuffers;
    return 1;
}

int AudioPrimaryCreate() {
    std::lock_guard<std::mutex> guard(g_mix);
    if (!g_open) return 0;
    g_primary = true;
    return 1;
}

int AudioPrimarySetFormat(const AudioFormat& format) {
    std::lock_guard<std::mutex> guard(g_mix);
    if (!g_primary) return 0;
    // The mixer has one fixed output format, so this only tells whether the request matches it.
    // Other rates are converted buffer by buffer.
    return format.channels == kAudioOutputChannels && format.rate == kAudioOutputRate && format.bits == 16;
}

void AudioPrimaryRelease() {
    std::lock_guard<std::mutex> guard(g_mix);
    g_primary = false;
}

// --- events ---------------------------------------------------------------------------------
AudioEvent AudioEventCreate() {
    std::lock_guard<std::mutex> guard(g_evLock);
    for (int i = 0; i < kMaxEvents; ++i) {
        if (g_events[i].used) continue;
        g_events[i] = EventRec{true, false};
        return i + 1;
    }
    return 0;
}

void AudioEventClose(AudioEvent event) {
    std::lock_guard<std::mutex> guard(g_evLock);
    if (EventRec* ev = EventOf(event)) *ev = EventRec{};
    // Waiters have to look again: AudioEventWaitAny then finds the closed handle and returns -1
    // instead of sleeping on.
    g_evCond.notify_all();
}

void AudioEventSet(AudioEvent event) {
    std::lock_guard<std::mutex> guard(g_evLock);
    if (EventRec* ev = EventOf(event)) ev->signalled = true;
    g_evCond.notify_all();
}

void AudioEventReset(AudioEvent event) {
    std::lock_guard<std::mutex> guard(g_evLock);
    if (EventRec* ev = EventOf(event)) ev->signalled = false;
}

// Returns the index of the first signalled event in list order and resets it, so one signal ends
// one wait. A negative timeout waits without limit and 0 only polls. An unused handle in the list
// gives -1, as a timeout does.
int AudioEventWaitAny(const AudioEvent* events, int count, int32_t timeoutMs) {
    if (!events || count <= 0) return -1;
    std::unique_lock<std::mutex> lock(g_evLock);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        for (int i = 0; i < count; ++i) {
            EventRec* ev = EventOf(events[i]);
            if (!ev) return -1;
            if (ev->signalled) {
                ev->signalled = false;
                return i;
            }
        }
        if (timeoutMs < 0) {
            g_evCond.wait(lock);
        } else if (g_evCond.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: an event may have been set between the timeout and getting the lock
            // back.
            for (int i = 0; i < count; ++i) {
                EventRec* ev = EventOf(events[i]);
                if (ev && ev->signalled) {
                    ev->signalled = false;
                    return i;
                }
            }
            return -1;
        }
    }
}

// --- buffers -----------------------------------------------------------------------------------
AudioBuffer AudioBufferCreate(const AudioFormat& format, uint32_t bytes) {
    if (!ValidFormat(format) || bytes == 0 || bytes > kAudioMaxBufferBytes) return 0;
    uint32_t block = uint32_t{format.channels} * format.bits / 8;
    // At least one whole frame is needed, since MixRun takes frames - 1 as the last index and
    // would wrap at 0.
    if (bytes < block) return 0;
    // Filled with silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones, before
    // the lock is taken, so a large buffer does not hold up the mixer.
    std::vector<uint8_t> data(bytes, format.bits == 8 ? 0x80 : 0x00);
    std::lock_guard<std::mutex> guard(g_mix);
    if (!g_open) return 0;
    for (int i = 0; i < kMaxBuffers; ++i) {
        BufferRec& b = g_buffers[i];
        if (b.used) continue;
        b = BufferRec{};
        b.used = true;
        b.format = format;
        b.block = block;
        b.bytes = bytes;
        b.frames = bytes / block;
        b.data.swap(data);
        b.step = (uint64_t{format.rate} << 32) / kAudioOutputRate;
        ComputeGains(b);
        return i + 1;
    }
    return 0;
}

void AudioBufferRelease(AudioBuffer buffer) {
    std::vector<uint8_t> freed;  // freed outside the lock
    std::lock_guard<std::mutex> guard(g_mix);
    if (BufferRec* b = BufferOf(buffer)) ReleaseBufferLocked(*b, &freed);
}

int AudioBufferGetFormat(AudioBuffer buffer, AudioFormat* format, uint32_t* bytes) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b) return 0;
    if (format) *format = b->format;
    if (bytes) *bytes = b->bytes;
    return 1;
}

int AudioBufferLock(AudioBuffer buffer, uint32_t offset, uint32_t bytes, uint8_t** area) {
    if (!area) return 0;
    *area = nullptr;
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    // Subtracting avoids a wrapped sum: offset 8 with 0xFFFFFFFC bytes would add up to 4 and seem
    // to fit. A second lock is refused until the first is undone.
    if (!b || b->locked || bytes == 0 || offset > b->bytes || bytes > b->bytes - offset) return 0;
    b->lockArea.assign(b->data.begin() + offset, b->data.begin() + offset + bytes);
    b->lockOffset = offset;
    b->locked = true;
    *area = b->lockArea.data();
    return 1;
}

int AudioBufferUnlock(AudioBuffer buffer) {
    std::vector<uint8_t> area;
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b || !b->locked) return 0;
    // MixLocked runs under the same lock, so a block is mixed from the old bytes or the new ones,
    // not from a half-written range. Writes made to the area after this are not copied.
    std::memcpy(b->data.data() + b->lockOffset, b->lockArea.data(), b->lockArea.size());
    b->locked = false;
    return 1;
}

int AudioBufferRead(AudioBuffer buffer, uint32_t offset, void* dst, uint32_t bytes) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b || !dst || offset > b->bytes || bytes > b->bytes - offset) return 0;
    // Reads the stored samples, so changes in a range still locked do not show yet.
    std::memcpy(dst, b->data.data() + offset, bytes);
    return 1;
}

int AudioBufferPlay(AudioBuffer buffer, int looping) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b) return 0;
    // On a buffer already playing this only changes the loop flag; the sound goes on from where it
    // is.
    b->looping = looping != 0;
    if (!b->playing) {
        b->playing = true;
        // MixBuffer fires only frames beyond the cursor, so a notification on frame 0 has to be
        // fired here at the start.
        if (b->cursor == 0) FireRange(*b, 0, 0);
    }
    return 1;
}

int AudioBufferStop(AudioBuffer buffer) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b) return 0;
    // The cursor stays, so a later play resumes here; a sound that runs out is rewound instead.
    b->playing = false;
    // Fired even when it had already stopped: whoever waits for the stop
    // hears of it either way.
    FireStop(*b);
    return 1;
}

int AudioBufferSetCurrentPosition(AudioBuffer buffer, uint32_t byteOffset) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b || byteOffset >= b->bytes) return 0;
    uint32_t frame = byteOffset / b->block;
    // Catches offsets in the bytes behind the last whole frame: 10 bytes in 4-byte frames make 2
    // frames, and offset 9 would give frame 2.
    if (frame >= b->frames) return 0;
    b->cursor = uint64_t{frame} << 32;
    return 1;
}

int AudioBufferGetCurrentPosition(AudioBuffer buffer, uint32_t* playByteOffset) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b || !playByteOffset) return 0;
    *playByteOffset = static_cast<uint32_t>(b->cursor >> 32) * b->block;
    return 1;
}

int AudioBufferGetStatus(AudioBuffer buffer, uint32_t* status) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b || !status) return 0;
    *status = 0;
    if (b->playing) *status = kAudioStatusPlaying | (b->looping ? kAudioStatusLooping : 0);
    return 1;
}

int AudioBufferSetVolume(AudioBuffer buffer, int32_t volume) {
    if (volume < -10000 || volume > 0) return 0;
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b) return 0;
    b->volume = volume;
    ComputeGains(*b);
    return 1;
}

int AudioBufferGetVolume(AudioBuffer buffer, int32_t* volume) {
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b || !volume) return 0;
    *volume = b->volume;
    return 1;
}

int AudioBufferSetPan(AudioBuffer buffer, int32_t pan) {
    if (pan < -10000 || pan > 10000) return 0;
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    if (!b) return 0;
    b->pan = pan;
    ComputeGains(*b);
    return 1;
}

int AudioBufferSetNotifications(AudioBuffer buffer, const AudioNotify* list, int count) {
    if (count < 0 || count > kAudioMaxNotify || (count > 0 && !list)) return 0;
    std::lock_guard<std::mutex> guard(g_mix);
    BufferRec* b = BufferOf(buffer);
    // Refused during play. The whole list is checked before any of it is stored, so a bad entry
    // leaves the old list in force; a count of 0 clears it.
    if (!b || b->playing) return 0;
    for (int i = 0; i < count; ++i)
        if (list[i].offset != kAudioNotifyStop && list[i].offset >= b->bytes) return 0;
    b->notifyCount = count;
    for (int i = 0; i < count; ++i) b->notify[i] = list[i];
    return 1;
}

// --- mixing --------------------------------------------------------------------------------------
void AudioMix(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> guard(g_mix);
    MixLocked(out, frames);
}

int AudioNullStep(uint32_t frames, int16_t* out) {
    std::lock_guard<std::mutex> guard(g_mix);
    // Only for a null device opened as stepped. Otherwise the null thread or SDL drives the mixer,
    // and extra steps would run the sounds too fast.
    if (!g_open || !g_openStepped) return 0;
    MixLocked(out, frames);
    return 1;
}

// Read without g_mix, which is why the counter is atomic. It counts silent frames too and starts
// again from 0 at each new open.
uint64_t AudioFramesMixed() { return g_framesMixed.load(std::memory_order_relaxed); }
