// The sixteen sound slots: WAV images held whole, Ogg Vorbis members decoded
// whole, and Ogg Vorbis music streamed through a two-second buffer that a
// refill thread of its own keeps filling.
#pragma once

#include <cstdint>

#include "platform/audio.h"

constexpr int32_t kSoundSlotCount = 16;

enum SoundSlotState : int32_t {
    kSoundPlaying = 0,  // also the value of a cleared slot
    kSoundStopped = 1,
};

struct SoundSlot {
    int32_t loaded;       // 1 while the slot holds a buffer
    int32_t isOgg;        // 1 when the sound came from an Ogg Vorbis member
    int32_t loop;         // flags of the last play: 1 looping, 0 once
    int32_t state;        // kSoundPlaying or kSoundStopped
    int32_t bufferBytes;  // a stream's buffer size
    int32_t volume;       // hundredths of a decibel, -10000 to 0; kept across loads
    int32_t pan;          // -10000 to 10000
    char name[256];       // the WAV name or the archive path it came from
    int32_t hasRefillThread;
    uint32_t refillThreadId;
    AudioEvent events[3];     // stream notifications: buffer start, half, stop
    AudioBuffer soundBuffer;  // 0 without a buffer
};

extern SoundSlot SoundSlots[kSoundSlotCount];
// The music member now playing, or empty: a device reset restarts it.
extern char CurrentBgmName[256];

// Opens the sound device and its primary buffer (44.1 kHz stereo 16-bit).
// Does not touch the slots.  1, or 0 after its message box.
int DSoundInitForSound();
int CreatePrimaryBuffer();
// Zeroes all sixteen records, or one (an index of 16 or more is ignored).
void SoundSlotClearAll();
void SoundSlotClear(int32_t slot);

// Loaders.  Each stores the name, fills the slot and applies its volume; the
// slot must be empty (callers release it first).  1 or 0.
// image/imageSize: a RIFF WAVE file in memory.
int LoadWaveFile(int32_t slot, const char* name, const uint8_t* image, uint32_t imageSize);
// A RIFF WAVE member of an archive, read whole and loaded as above.
int LoadWaveFileFromArchive(int32_t slot, const char* name, const char* archivePath, uint32_t offset, uint32_t size);
// An Ogg Vorbis member (archive path, offset, size) decoded whole.
int LoadOggFileFromArchive(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size);
// An Ogg Vorbis member opened for streaming; does not start playing.
int LoadOggFileToStreamResource(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size);

// Starts a loaded stream from where its decoder stands (loop 1 looping).
int PlayStreamSound(int32_t slot, int32_t loop);
// Plays a loaded static sound (flags 1 looping): a playing one restarts from
// its start, a stopped one goes on from the buffer's position.
int PlaySoundSlot(int32_t slot, int32_t flags);
// Stops the slot's buffer where it is and marks the slot stopped.
int StopSoundSlot(int32_t slot);
// Stops, waits for the refill thread, frees the buffer; the slot becomes
// empty.  Always 1.
int ReleaseSoundSlot(int32_t slot);
int IsSoundPlaying(int32_t slot);
// 1 when the slot was last started looping.
int SoundSlotLooping(int32_t slot);

// Once a frame: marks finished slots stopped, then applies every loaded
// slot's volume and pan.
void SoundUpdate();
// Clamps the slot's volume and pan into range, writes them back and sets
// them on its buffer.
void ApplySoundParams(int32_t slot);
// Write the slot's volume (hundredths of a decibel) or pan and apply it at
// once when the slot is loaded.
void SetSoundSlotVolume(int32_t slot, int32_t volume);
void SetSoundSlotPan(int32_t slot, int32_t pan);

// Device loss and shutdown: stops every slot and waits for the refill
// threads, then frees decoders, events and buffers, the primary buffer and
// the device; every record is cleared.
void ReleaseSoundSystem();

// Counts kept by the refill thread of a slot since its stream last started:
// notifications handled, halves refilled, and halves the play cursor had already entered when their
// refill finished.
struct SoundStreamStats {
    uint32_t notifications;  // start and middle notifications handled
    uint32_t refills;
    uint32_t lateHalves;
};
SoundStreamStats GetSoundStreamStats(int32_t slot);
