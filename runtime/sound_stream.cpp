// Streamed music: a two-second buffer in two halves of one second each.  The
// first half is filled before play; after that the refill thread fills the
// half the cursor has just left whenever it passes the start or the middle.
#include "runtime/sound_stream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <pthread.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstring>

#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/ogg_source.h"
#include "runtime/sound_internal.h"
#include "runtime/wave_image.h"

using namespace sound_text;

namespace {

// Each slot's stream has a source of its own, so a second stream opened
// while one plays cannot pull the first one's file from under it.
struct StreamRec {
    OggSource source;
    OggVorbis_File decoder;
    bool decoderOpen;
    pthread_t thread;
    int32_t slot;
    int32_t loop;
    int32_t firstEnded;  // the fill before play met the end already
    std::atomic<uint32_t> notifications;
    std::atomic<uint32_t> refills;
    std::atomic<uint32_t> lateHalves;
};
StreamRec g_streams[kSoundSlotCount];

// The vorbisfile side of StreamDecoder.
int VfIsOpen(void* ctx) { return static_cast<StreamRec*>(ctx)->decoderOpen ? 1 : 0; }
int64_t VfTell(void* ctx) { return ov_pcm_tell(&static_cast<StreamRec*>(ctx)->decoder); }
int64_t VfTotal(void* ctx) { return ov_pcm_total(&static_cast<StreamRec*>(ctx)->decoder, -1); }
int VfSeek(void* ctx, int64_t sample) { return ov_pcm_seek(&static_cast<StreamRec*>(ctx)->decoder, sample); }
long VfRead(void* ctx, char* dst, int bytes) {
    int bitstream = 0;
    return ov_read(&static_cast<StreamRec*>(ctx)->decoder, dst, bytes, 0, 2, 1, &bitstream);
}
void VfClear(void* ctx) {
    StreamRec* s = static_cast<StreamRec*>(ctx);
    if (!s->decoderOpen) return;
    ov_clear(&s->decoder);  // closes the file through OggClose
    s->decoderOpen = false;
}
StreamDecoder DecoderOf(int32_t slot) {
    return StreamDecoder{&g_streams[slot], VfIsOpen, VfTell, VfTotal, VfSeek, VfRead, VfClear};
}

void SilenceHalf(int32_t slot, int32_t half) {
    const SoundSlot& s = SoundSlots[slot];
    uint32_t halfBytes = static_cast<uint32_t>(s.bufferBytes) / 2;
    uint8_t* area = nullptr;
    if (!AudioBufferLock(s.soundBuffer, static_cast<uint32_t>(half) * halfBytes, halfBytes, &area)) return;
    std::memset(area, 0, halfBytes);
    AudioBufferUnlock(s.soundBuffer);
}

// The half the play cursor stands in, or -1 when the buffer is not playing.
int32_t CursorHalf(int32_t slot) {
    const SoundSlot& s = SoundSlots[slot];
    uint32_t status = 0, pos = 0;
    if (!AudioBufferGetStatus(s.soundBuffer, &status) || !(status & kAudioStatusPlaying)) return -1;
    if (!AudioBufferGetCurrentPosition(s.soundBuffer, &pos)) return -1;
    return pos < static_cast<uint32_t>(s.bufferBytes) / 2 ? 0 : 1;
}

void* StreamThreadProc(void* arg) {
    StreamRec* rec = static_cast<StreamRec*>(arg);
    const int32_t slot = rec->slot;
    const int32_t loop = rec->loop;
    const SoundSlot& s = SoundSlots[slot];
    const AudioEvent events[3] = {s.events[0], s.events[1], s.events[2]};
    StreamProgress progress{rec->firstEnded, 0};
    for (;;) {
        int e = AudioEventWaitAny(events, 3, -1);
        if (e != 0 && e != 1) break;  // stopped, or the wait failed
        int32_t half = 0;
        switch (StreamOnNotify(&progress, e, loop, &half)) {
            case StreamStep::Fill:
                progress.ended = BlockDataCopy(slot, half);
                rec->refills.fetch_add(1, std::memory_order_relaxed);
                if (CursorHalf(slot) == half) rec->lateHalves.fetch_add(1, std::memory_order_relaxed);
                break;
            case StreamStep::Silence: SilenceHalf(slot, half); break;
            case StreamStep::Stop: AudioBufferStop(s.soundBuffer); break;
        }
        rec->notifications.fetch_add(1, std::memory_order_release);
    }
    return nullptr;
}

}  // namespace

int FillStreamArea(uint8_t* area, uint32_t bytes, const StreamDecoder& d) {
    uint32_t filled = 0;
    int ended = 0;
    while (filled < bytes) {
        if (!d.isOpen(d.ctx)) {
            ended = 1;
            break;
        }
        if (d.pcmTell(d.ctx) >= d.pcmTotal(d.ctx)) {
            d.pcmSeek(d.ctx, 0);
            ended = 1;
            break;
        }
        uint32_t want = bytes - filled;
        if (want > (1u << 20)) want = 1u << 20;
        long n = d.read(d.ctx, reinterpret_cast<char*>(area + filled), static_cast<int>(want));
        if (n == 0) {
            // The data stopped short of its stated length: that is its end.
            d.pcmSeek(d.ctx, 0);
            ended = 1;
            break;
        }
        if (n < 0) {
            d.clear(d.ctx);
            ended = 1;
            break;
        }
        filled += static_cast<uint32_t>(n);
    }
    if (filled < bytes) std::memset(area + filled, 0, bytes - filled);
    return ended;
}

StreamStep StreamOnNotify(StreamProgress* p, int32_t event, int32_t loop, int32_t* half) {
    // The half the cursor has just left is the one to refill.
    *half = event == 0 ? 1 : 0;
    if (loop || !p->ended) return StreamStep::Fill;
    // Played once, the last fill is in the half the cursor now enters: let it
    // be heard, with silence behind it, and stop when the cursor leaves it.
    if (!p->tailHeld) {
        p->tailHeld = 1;
        return StreamStep::Silence;
    }
    return StreamStep::Stop;
}

int BlockDataCopy(int32_t slot, int32_t half) {
    const SoundSlot& s = SoundSlots[slot];
    uint32_t halfBytes = static_cast<uint32_t>(s.bufferBytes) / 2;
    uint8_t* area = nullptr;
    if (!AudioBufferLock(s.soundBuffer, static_cast<uint32_t>(half) * halfBytes, halfBytes, &area)) {
        ShowMessageBox(kLockFailed, kCaptionBlock);
        return 1;
    }
    int ended = FillStreamArea(area, halfBytes, DecoderOf(slot));
    AudioBufferUnlock(s.soundBuffer);
    return ended;
}

int CreateStreamSecondryBuffer(int32_t slot, const uint8_t* header) {
    SoundSlot& s = SoundSlots[slot];
    if (!AudioDeviceIsOpen()) return 0;
    WaveFormat fmt{};
    AudioBuffer buffer = 0;
    if (ParseWaveFormat(header, kWaveHeaderBytes, &fmt) && fmt.avgBytesPerSec > 0 &&
        fmt.avgBytesPerSec <= kAudioMaxBufferBytes / 2) {
        s.bufferBytes = static_cast<int32_t>(2 * fmt.avgBytesPerSec);
        buffer = AudioBufferCreate(AudioFormat{fmt.channels, fmt.rate, fmt.bits}, static_cast<uint32_t>(s.bufferBytes));
    }
    if (!buffer) {
        ShowMessageBox(kBufferFailed, kCaptionCreate);
        return 0;
    }
    AudioEvent events[3] = {AudioEventCreate(), AudioEventCreate(), AudioEventCreate()};
    const AudioNotify notify[3] = {{0, events[0]},
                                   {static_cast<uint32_t>(s.bufferBytes) / 2, events[1]},
                                   {kAudioNotifyStop, events[2]}};
    if (!events[0] || !events[1] || !events[2] || !AudioBufferSetNotifications(buffer, notify, 3)) {
        ShowMessageBox(kStopPosFailed, kCaptionCreate);
        for (AudioEvent e : events) AudioEventClose(e);
        AudioBufferRelease(buffer);
        return 0;
    }
    s.soundBuffer = buffer;
    for (int i = 0; i < 3; ++i) s.events[i] = events[i];
    return 1;
}

int OpenOggArchiveStream(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size) {
    StreamRec& rec = g_streams[slot];
    StreamCloseDecoder(slot);
    if (!OggSourceOpen(&rec.source, archivePath, offset, size)) return 0;
    const ov_callbacks callbacks{OggRead, OggSeek, OggClose, OggTell};
    if (ov_open_callbacks(&rec.source, &rec.decoder, nullptr, 0, callbacks) != 0) {
        OggClose(&rec.source);
        return 0;
    }
    rec.decoderOpen = true;
    vorbis_info* info = ov_info(&rec.decoder, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) {
        StreamCloseDecoder(slot);
        return 0;
    }
    uint8_t header[kWaveHeaderBytes];
    ogg_int64_t samples = ov_pcm_total(&rec.decoder, -1);
    uint64_t estimate = samples > 0 ? static_cast<uint64_t>(samples) * static_cast<uint64_t>(info->channels) * 2 : 0;
    if (estimate > kAudioMaxBufferBytes) estimate = kAudioMaxBufferBytes;
    WriteWaveHeader(header, static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate),
                    static_cast<uint32_t>(estimate));
    if (!CreateStreamSecondryBuffer(slot, header)) {
        ShowMessageBox(kStreamBuffer, kCaptionSurface);
        return 0;
    }
    return 1;
}

int LoadOggFileToStreamResource(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size) {
    if (!SoundSlotInRange(slot)) {
        ShowMessageBox(kIndexOver, kCaptionLoad);
        return 0;
    }
    ReleaseSoundSlot(slot);
    SoundStoreName(slot, archivePath);
    if (!OpenOggArchiveStream(slot, archivePath, offset, size)) {
        SleepMs(25);
        if (!OpenOggArchiveStream(slot, archivePath, offset, size)) {
            ShowMessageBox(kDecodeFailed, kCaptionStreamLoad);
            return 0;
        }
    }
    SoundSlots[slot].loaded = 1;
    SoundSlots[slot].isOgg = 1;
    ApplySoundParams(slot);
    return 1;
}

int PlayStreamSound(int32_t slot, int32_t loop) {
    if (!SoundSlotInRange(slot)) return 0;
    SoundSlot& s = SoundSlots[slot];
    if (!s.loaded || !s.soundBuffer || !s.events[2]) return 0;
    if (s.state == kSoundPlaying) AudioBufferStop(s.soundBuffer);
    AudioBufferSetCurrentPosition(s.soundBuffer, 0);
    StreamJoinRefillThread(slot);
    // Notifications left over from the last run must not reach the new thread.
    for (AudioEvent e : s.events) AudioEventReset(e);
    s.loop = loop;
    s.state = kSoundPlaying;

    StreamRec& rec = g_streams[slot];
    rec.slot = slot;
    rec.loop = loop;
    rec.notifications.store(0);
    rec.refills.store(0);
    rec.lateHalves.store(0);
    // The thread starts knowing whether this first fill already met the end.
    rec.firstEnded = BlockDataCopy(slot, 0);
    if (pthread_create(&rec.thread, nullptr, StreamThreadProc, &rec) != 0) {
        ShowMessageBox(kThreadFailed, kCaptionCreate);
        return 0;
    }
    s.hasRefillThread = 1;
    s.refillThreadId = static_cast<uint32_t>(slot) + 1;
    AudioBufferPlay(s.soundBuffer, 1);
    return 1;
}

void StreamJoinRefillThread(int32_t slot) {
    if (!SoundSlotInRange(slot)) return;
    SoundSlot& s = SoundSlots[slot];
    if (!s.hasRefillThread) return;
    // The stop notification ends the thread; set it here as well so a join
    // can never wait on a thread that did not hear the stop.
    AudioEventSet(s.events[2]);
    pthread_join(g_streams[slot].thread, nullptr);
    s.hasRefillThread = 0;
    s.refillThreadId = 0;
}

void StreamCloseDecoder(int32_t slot) {
    if (!SoundSlotInRange(slot)) return;
    StreamRec& rec = g_streams[slot];
    if (rec.decoderOpen) {
        ov_clear(&rec.decoder);
        rec.decoderOpen = false;
    }
    // A file an earlier failed open left behind, owned by no decoder.
    if (rec.source.file) OggClose(&rec.source);
}

SoundStreamStats GetSoundStreamStats(int32_t slot) {
    if (!SoundSlotInRange(slot)) return SoundStreamStats{0, 0, 0};
    const StreamRec& rec = g_streams[slot];
    return SoundStreamStats{rec.notifications.load(std::memory_order_acquire), rec.refills.load(),
                            rec.lateHalves.load()};
}
