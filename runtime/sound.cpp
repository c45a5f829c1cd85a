// The slot table, the sound device, static buffers and the per-frame update.
#include "runtime/sound.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "runtime/archive.h"
#include "runtime/device_loss.h"
#include "runtime/game_hooks.h"
#include "runtime/sound_internal.h"
#include "runtime/wave_image.h"

using namespace sound_text;

// Keeps the slot table and plays sounds through it: a loader turns a WAV image into a device
// buffer held by one slot, and the play, stop, volume and release calls then act on that slot by
// its index. DSoundInitForSound opens the device and registers the handlers that tear the sound
// system down and bring it back around a device reset. SoundUpdate brings the recorded states in
// line with the device. Streams share the same records, so a refill thread is joined before its
// buffer or decoder is freed.
SoundSlot SoundSlots[kSoundSlotCount];
// ReleaseSoundSystem clears the slots but not this name, which is how RestoreGameSounds still
// knows what to load after a reset.
char CurrentBgmName[256];

namespace {

// A slot counts as loaded only with both its flag and its buffer, so callers use soundBuffer
// without another test. Null also covers an index outside the table.
SoundSlot* LoadedSlot(int32_t slot) {
    if (!SoundSlotInRange(slot)) return nullptr;
    SoundSlot& s = SoundSlots[slot];
    return s.loaded && s.soundBuffer ? &s : nullptr;
}

// The primary format: PCM, stereo, 44.1 kHz, 16-bit.
constexpr AudioFormat kPrimaryFormat{2, 44100, 16};

// What the music was doing when the sound system was released for a device
// reset: it comes back only if it was playing, and with its own loop flag.
bool g_resourcesReleased = false;
bool g_musicWasPlaying = false;
int32_t g_musicLooped = 1;

void ReleaseSoundForReset() {
    if (!g_resourcesReleased) {
        // Only what was live counts: a second release before a restore finds
        // the sound system already gone.
        g_musicWasPlaying = IsSoundPlaying(0) != 0;
        // Has to be read before ReleaseSoundSystem, which zeroes the loop flag along with the rest
        // of the record.
        g_musicLooped = SoundSlotLooping(0);
    }
    g_resourcesReleased = true;
    ReleaseSoundSystem();
}

void RestoreSoundForReset() { DSoundInitForSound(); }

// Once the fonts are back: the game's volumes and system sound effects, and
// the current music from its beginning if it was playing.
void RestoreGameSounds() {
    if (GameHooks.reloadSystemSounds) GameHooks.reloadSystemSounds();
    if (CurrentBgmName[0] != 0 && g_musicWasPlaying && GameHooks.loadBgm) {
        if (GameHooks.loadBgm(CurrentBgmName) != -1) PlayStreamSound(0, g_musicLooped);
    }
    // Put back only at this later stage: a second release that comes before it keeps the answers
    // of the first.
    g_resourcesReleased = false;
    g_musicWasPlaying = false;
}

}  // namespace

// The index is not checked here, so callers test it first. A null name is stored as empty; a name
// of 300 bytes keeps its first 255, with the terminator in the last byte.
void SoundStoreName(int32_t slot, const char* name) {
    char* dst = SoundSlots[slot].name;
    size_t n = name ? std::strlen(name) : 0;
    if (n > sizeof(SoundSlots[slot].name) - 1) n = sizeof(SoundSlots[slot].name) - 1;
    if (n) std::memcpy(dst, name, n);
    dst[n] = '\0';
}

// The handlers are registered before the device is opened, so they are in place even when opening
// fails.
int DSoundInitForSound() {
    RegisterDeviceLossHandler(DeviceLossStage::Sound, {ReleaseSoundForReset, RestoreSoundForReset});
    RegisterDeviceLossHandler(DeviceLossStage::GameSounds, {nullptr, RestoreGameSounds});
    if (!AudioDeviceOpen()) {
        ShowMessageBox(kInterface, kCaptionInit);
        return 0;
    }
    AudioCaps caps{};
    if (!AudioDeviceGetCaps(&caps)) {
        ShowMessageBox(kCaps, kCaptionInit);
        return 0;
    }
    if (!CreatePrimaryBuffer()) {
        ShowMessageBox(kPrimary, kCaptionInit);
        return 0;
    }
    return 1;
}

int CreatePrimaryBuffer() {
    if (!AudioPrimaryCreate()) {
        ShowMessageBox(kPrimary, kCaptionInit);
        return 0;
    }
    AudioPrimarySetFormat(kPrimaryFormat);  // the output keeps its own format either way
    return 1;
}

void SoundSlotClearAll() { std::memset(SoundSlots, 0, sizeof(SoundSlots)); }

// Only overwrites the record: a buffer, thread or event still held would be forgotten, not freed,
// so the slot is released first.
void SoundSlotClear(int32_t slot) {
    if (SoundSlotInRange(slot)) std::memset(&SoundSlots[slot], 0, sizeof(SoundSlot));
}

// Writes to the slot without checking the index; LoadWaveFile has done that.
int CreateSecondryBuffer(int32_t slot, const uint8_t* image, uint32_t imageSize) {
    // Without a device its failure has been reported once at start-up.
    if (!AudioDeviceIsOpen()) return 0;
    WaveFormat fmt{};
    const uint8_t* data = nullptr;
    uint32_t dataBytes = 0;
    AudioBuffer buffer = 0;
    if (ParseRiffWave(image, imageSize, &fmt, &data, &dataBytes))
        buffer = AudioBufferCreate(AudioFormat{fmt.channels, fmt.rate, fmt.bits}, dataBytes);
    // The handle starts at 0, so this one test catches both an image that did not parse and a
    // buffer that was not made.
    if (!buffer) {
        ShowMessageBox(kBufferFailed, kCaptionCreate);
        return 0;
    }
    uint8_t* area = nullptr;
    if (!AudioBufferLock(buffer, 0, dataBytes, &area)) {
        ShowMessageBox(kLockFailed, kCaptionCreate);
        AudioBufferRelease(buffer);
        return 0;
    }
    std::memcpy(area, data, dataBytes);
    AudioBufferUnlock(buffer);
    // The slot gets the buffer only once the samples are in it; the failures above leave it
    // without one.
    SoundSlots[slot].soundBuffer = buffer;
    return 1;
}

int LoadWaveFile(int32_t slot, const char* name, const uint8_t* image, uint32_t imageSize) {
    if (!SoundSlotInRange(slot)) {
        ShowMessageBox(kIndexOver, kCaptionLoad);
        return 0;
    }
    // A buffer still held is let go rather than lost.
    ReleaseSoundSlot(slot);
    SoundStoreName(slot, name);
    if (!CreateSecondryBuffer(slot, image, imageSize)) return 0;
    SoundSlots[slot].loaded = 1;
    SoundSlots[slot].isOgg = 0;
    // Volume and pan outlast a release, so a level set while the slot was empty reaches the new
    // buffer here.
    ApplySoundParams(slot);
    return 1;
}

int LoadWaveFileFromArchive(int32_t slot, const char* name, const char* archivePath, uint32_t offset, uint32_t size) {
    if (!SoundSlotInRange(slot)) {
        ShowMessageBox(kIndexOver, kCaptionLoad);
        return 0;
    }
    if (size == 0) return 0;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size));
    if (!image) return 0;
    uint32_t got = 0;
    // A short read is passed on with the bytes that arrived, and the parser decides whether they
    // will do. The samples are copied into the buffer, so the image can be freed straight after.
    int ok = ReadFileRange(archivePath, image, offset, size, &got) && got > 0 ? LoadWaveFile(slot, name, image, got) : 0;
    std::free(image);
    return ok;
}

int PlaySoundSlot(int32_t slot, int32_t flags) {
    SoundSlot* s = LoadedSlot(slot);
    if (!s) return 0;
    // A cleared slot also reads as playing, so its first play may come through here; that only
    // rewinds a buffer that has not started.
    if (s->state == kSoundPlaying) {
        AudioBufferStop(s->soundBuffer);
        AudioBufferSetCurrentPosition(s->soundBuffer, 0);
    }
    AudioBufferPlay(s->soundBuffer, flags & 1);
    s->loop = flags;
    s->state = kSoundPlaying;
    s->loaded = 1;
    return 1;
}

int StopSoundSlot(int32_t slot) {
    SoundSlot* s = LoadedSlot(slot);
    if (!s) return 0;
    AudioBufferStop(s->soundBuffer);
    s->state = kSoundStopped;
    return 1;
}

int ReleaseSoundSlot(int32_t slot) {
    if (!SoundSlotInRange(slot)) return 1;
    SoundSlot& s = SoundSlots[slot];
    if (!s.soundBuffer) return 1;
    // Stopping fires the stop notification, which ends a refill thread.
    AudioBufferStop(s.soundBuffer);
    // The refill thread locks this buffer and waits on these events, so it must have ended before
    // either is freed.
    StreamJoinRefillThread(slot);
    AudioBufferRelease(s.soundBuffer);
    s.soundBuffer = 0;
    for (AudioEvent& e : s.events) {
        AudioEventClose(e);
        e = 0;
    }
    s.state = kSoundStopped;
    s.loaded = 0;
    return 1;
}

// Asks the device instead of trusting state, which stays at playing after a sound runs out until
// the next SoundUpdate.
int IsSoundPlaying(int32_t slot) {
    if (!SoundSlotInRange(slot) || !SoundSlots[slot].soundBuffer) return 0;
    uint32_t status = 0;
    if (!AudioBufferGetStatus(SoundSlots[slot].soundBuffer, &status)) return 0;
    return (status & kAudioStatusPlaying) ? 1 : 0;
}

int SoundSlotLooping(int32_t slot) {
    if (!SoundSlotInRange(slot)) return 0;
    return (SoundSlots[slot].loop & 1) ? 1 : 0;
}

void ApplySoundParams(int32_t slot) {
    SoundSlot* s = LoadedSlot(slot);
    if (!s) return;
    // Zero is full volume and the values below it attenuate: 500 becomes 0, and -12000 becomes
    // -10000.
    if (s->volume >= 0) s->volume = 0;
    if (s->volume < -10000) s->volume = -10000;
    if (s->pan > 10000) s->pan = 10000;
    if (s->pan < -10000) s->pan = -10000;
    AudioBufferSetVolume(s->soundBuffer, s->volume);
    AudioBufferSetPan(s->soundBuffer, s->pan);
}

void SetSoundSlotVolume(int32_t slot, int32_t volume) {
    if (!SoundSlotInRange(slot)) return;
    SoundSlots[slot].volume = volume;
    ApplySoundParams(slot);
}

void SetSoundSlotPan(int32_t slot, int32_t pan) {
    if (!SoundSlotInRange(slot)) return;
    SoundSlots[slot].pan = pan;
    ApplySoundParams(slot);
}

void SoundUpdate() {
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        SoundSlot* s = LoadedSlot(i);
        if (!s || s->state != kSoundPlaying) continue;
        uint32_t status = 0;
        // A failed status query counts as finished, so a slot cannot stay marked as playing
        // because of it.
        if (!AudioBufferGetStatus(s->soundBuffer, &status) ||
            !(status & (kAudioStatusPlaying | kAudioStatusLooping))) {
            s->state = kSoundStopped;
            AudioBufferStop(s->soundBuffer);
        }
    }
    for (int32_t i = 0; i < kSoundSlotCount; ++i) ApplySoundParams(i);
}

void ReleaseSoundSystem() {
    // Every slot quiet and every refill thread gone before anything is freed.
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        if (SoundSlots[i].soundBuffer) AudioBufferStop(SoundSlots[i].soundBuffer);
        StreamJoinRefillThread(i);
    }
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        // ReleaseSoundSlot leaves the decoder open, so it is closed here, after the loop above has
        // joined the threads that read from it.
        StreamCloseDecoder(i);
        ReleaseSoundSlot(i);
    }
    AudioPrimaryRelease();
    AudioDeviceClose();
    SoundSlotClearAll();
}
