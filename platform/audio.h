// Our small audio device: PCM buffers the engine fills and plays, position
// notifications through auto-reset events, and one mixer that renders every
// playing buffer to 44.1 kHz stereo 16-bit output.  Two backends sit under the
// mixer: SDL2 audio (real sound) and a null device whose play cursors move in
// real time or only when a test steps them.
//
// Every call may come from any thread; the mixer runs beside them.
#pragma once

#include <cstdint>

enum class AudioBackend { Null, Sdl };

// The output the mixer renders.
constexpr uint32_t kAudioOutputRate = 44100;
constexpr int kAudioOutputChannels = 2;

// The largest buffer the device makes, in bytes.
constexpr uint32_t kAudioMaxBufferBytes = 0x0FFFFFFF;

// The backend the next AudioDeviceOpen uses.  Until one is chosen it follows
// the platform: the SDL device under the SDL backend, the null device under
// the headless one.
void AudioSetBackend(AudioBackend backend);
void AudioFollowPlatformBackend();
// The null device: stepped (1) moves play cursors only through AudioNullStep;
// real time (0, the default) moves them as the clock on the wall does.  Takes
// effect at the next open.
void AudioNullSetStepped(int stepped);

// The SDL device's block in frames, for measuring what a block size costs
// (0, the default: kAudioDeviceBlock).  Takes effect at the next open.
constexpr uint32_t kAudioDeviceBlock = 1024;
void AudioSetDeviceBlock(uint32_t frames);

// Opens the output device.  1 or 0 (no device).  Opening an open device is 1.
int AudioDeviceOpen();
// Stops mixing, releases every buffer still held and closes the device.
void AudioDeviceClose();
int AudioDeviceIsOpen();
AudioBackend AudioDeviceBackend();

struct AudioCaps {
    uint32_t outputRate;
    uint32_t maxBuffers;
    uint32_t freeBuffers;
};
int AudioDeviceGetCaps(AudioCaps* caps);  // 1, or 0 with no device

// PCM formats a buffer holds: 8-bit unsigned or 16-bit signed little-endian,
// mono or stereo, any rate from 100 to 192000 samples a second.
struct AudioFormat {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
};
// The primary buffer stands for the device output.  Setting its format asks
// for the output's own format; anything else is refused (0) and the output
// stays as it is.
int AudioPrimaryCreate();  // 1 with an open device
int AudioPrimarySetFormat(const AudioFormat& format);
void AudioPrimaryRelease();

// ---------------------------------------------------------------------------
// Auto-reset events: set wakes one wait and clears itself.  0 is no event.
using AudioEvent = int32_t;
AudioEvent AudioEventCreate();  // not signalled; 0 when the table is full
void AudioEventClose(AudioEvent event);
void AudioEventSet(AudioEvent event);
void AudioEventReset(AudioEvent event);
// Waits until one of the events is set; clears it and returns its index in
// the list (the lowest index when several are set).  timeoutMs < 0 waits for
// ever.  Returns -1 on time-out or when a handle is not a live event.
int AudioEventWaitAny(const AudioEvent* events, int count, int32_t timeoutMs);

// ---------------------------------------------------------------------------
// Buffers.  0 is no buffer.
using AudioBuffer = int32_t;

// Status bits.
constexpr uint32_t kAudioStatusPlaying = 0x1;
constexpr uint32_t kAudioStatusLooping = 0x4;

// A notification offset that fires when the buffer stops (by Stop or at the
// end of a buffer played once).
constexpr uint32_t kAudioNotifyStop = 0xFFFFFFFF;
struct AudioNotify {
    uint32_t offset;  // byte offset, or kAudioNotifyStop
    AudioEvent event;
};
constexpr int kAudioMaxNotify = 8;

// Makes a silent buffer of bytes bytes in the format.  0 when there is no
// device, the size is 0 or too large, the format is not one of the above, or
// the buffer table is full.
AudioBuffer AudioBufferCreate(const AudioFormat& format, uint32_t bytes);
// Stops (firing the stop notifications) and frees the buffer.
void AudioBufferRelease(AudioBuffer buffer);
int AudioBufferGetFormat(AudioBuffer buffer, AudioFormat* format, uint32_t* bytes);

// Locks bytes bytes at offset for writing.  *area holds the range's current
// content; what is written there is heard from the unlock on.  One lock at a
// time per buffer; the range must lie inside the buffer.  1 or 0.
int AudioBufferLock(AudioBuffer buffer, uint32_t offset, uint32_t bytes, uint8_t** area);
int AudioBufferUnlock(AudioBuffer buffer);
// Copies bytes bytes of the buffer from offset (tests and tools).
int AudioBufferRead(AudioBuffer buffer, uint32_t offset, void* dst, uint32_t bytes);

// Plays from the current position; looping 1 wraps at the end, 0 stops there
// with the position back at 0.  Playing a playing buffer only changes the
// looping flag.  Play from position 0 fires the offset-0 notifications.
int AudioBufferPlay(AudioBuffer buffer, int looping);
// Stops, keeping the position, and fires the stop notifications.
int AudioBufferStop(AudioBuffer buffer);
int AudioBufferSetCurrentPosition(AudioBuffer buffer, uint32_t byteOffset);
int AudioBufferGetCurrentPosition(AudioBuffer buffer, uint32_t* playByteOffset);
int AudioBufferGetStatus(AudioBuffer buffer, uint32_t* status);
// Attenuation in hundredths of a decibel, -10000 (silent) to 0; values
// outside are refused.
int AudioBufferSetVolume(AudioBuffer buffer, int32_t volume);
int AudioBufferGetVolume(AudioBuffer buffer, int32_t* volume);
// -10000 (left only) to 10000 (right only); outside is refused.
int AudioBufferSetPan(AudioBuffer buffer, int32_t pan);
// Replaces the buffer's notification positions; refused while it plays, for
// offsets past the buffer and for more than kAudioMaxNotify entries.
int AudioBufferSetNotifications(AudioBuffer buffer, const AudioNotify* list, int count);

// ---------------------------------------------------------------------------
// The mixer itself: renders frames stereo frames of every playing buffer into
// out (interleaved 16-bit), moving their cursors and firing notifications.
// The backends call it; tests and benchmarks may too.
void AudioMix(int16_t* out, uint32_t frames);
// The stepped null device: mixes frames output frames now.  out may be null.
// 0 when the open device is not a stepped null device.
int AudioNullStep(uint32_t frames, int16_t* out);
// Output frames mixed since the device opened.
uint64_t AudioFramesMixed();
