/*
 * Lets vorbisfile read one archive member as though it were a file of its own, and turns that
 * member into 16-bit PCM for a sound slot. A slot load decodes to a WAVE image on the heap, makes
 * the slot's buffer from it, then frees the image. The callbacks share one OggSource and keep no
 * position of their own: they work it out from the FILE's position and the member's base.
 */
#include "runtime/ogg_source.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "runtime/sound_internal.h"
#include "runtime/wave_image.h"

int OggSourceOpen(OggSource* source, const char* archivePath, uint32_t offset, uint32_t size) {
    // A size of 2 GiB or more turns negative here, and the callbacks cast it back: 3,000,000,000
    // is stored as -1,294,967,296 and read as 3,000,000,000 again.
    source->length = static_cast<int32_t>(size);
    source->base = offset;
    source->file = PlatformOpenRegularFile(archivePath);
    if (!source->file) return 0;
    if (std::fseek(source->file, static_cast<long>(offset), SEEK_SET) != 0) {
        std::fclose(source->file);
        source->file = nullptr;
        return 0;
    }
    return 1;
}

size_t OggRead(void* ptr, size_t size, size_t count, void* datasource) {
    OggSource* src = static_cast<OggSource*>(datasource);
    if (!src->file || size == 0 || count == 0) return 0;
    long at = std::ftell(src->file);
    if (at < 0) return 0;
    int64_t pos = at - static_cast<int64_t>(static_cast<uint32_t>(src->base));
    int64_t left = static_cast<int64_t>(static_cast<uint32_t>(src->length)) - pos;
    if (pos < 0 || left <= 0) return 0;
    // Whole items only: with 10 bytes left and size 4, fit is 2 and the last 2 bytes stay unread.
    size_t fit = static_cast<size_t>(left) / size;
    if (count > fit) count = fit;
    if (count == 0) return 0;
    return std::fread(ptr, size, count, src->file);
}

int OggSeek(void* datasource, int64_t offset, int whence) {
    OggSource* src = static_cast<OggSource*>(datasource);
    if (!src->file) return -1;
    // Archive offsets and member sizes are 32-bit.
    int64_t base = static_cast<uint32_t>(src->base);
    // Only the low 32 bits count, taken as signed, so 0xFFFFFFFF means one byte back.
    int64_t off = static_cast<int32_t>(static_cast<uint32_t>(offset));
    int64_t target;
    switch (whence) {
        case SEEK_SET: target = base + off; break;
        case SEEK_CUR: {
            long at = std::ftell(src->file);
            if (at < 0) return -1;
            target = at + off;
            break;
        }
        case SEEK_END: target = base + static_cast<uint32_t>(src->length) + off; break;
        default: return -1;
    }
    // Never before the member: that would be the neighbour's bytes.
    if (target < base) return -1;
    // A target past the member's end is let through; OggRead then finds nothing left and returns
    // 0.
    return std::fseek(src->file, static_cast<long>(target), SEEK_SET);
}

long OggTell(void* datasource) {
    OggSource* src = static_cast<OggSource*>(datasource);
    if (!src->file) return -1;
    long at = std::ftell(src->file);
    if (at < 0) return -1;
    return at - static_cast<long>(static_cast<uint32_t>(src->base));
}

int OggClose(void* datasource) {
    OggSource* src = static_cast<OggSource*>(datasource);
    if (!src->file) return 0;
    int r = std::fclose(src->file);
    src->file = nullptr;
    return r;
}

uint8_t* DecodeOggToWaveImage(const char* archivePath, uint32_t offset, uint32_t size, uint32_t* imageBytes) {
    *imageBytes = 0;
    OggSource source{};
    if (!OggSourceOpen(&source, archivePath, offset, size)) return nullptr;
    OggVorbis_File vf;
    const ov_callbacks callbacks{OggRead, OggSeek, OggClose, OggTell};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
        // A failed open leaves the file to the caller, so it is closed here; after a successful
        // open, ov_clear closes it.
        OggClose(&source);
        return nullptr;
    }
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t samples = ov_pcm_total(&vf, -1);
    if (!info || info->channels <= 0 || samples <= 0) {
        ov_clear(&vf);
        return nullptr;
    }
    // The exact PCM size, from the stream's sample count.
    uint64_t capacity = static_cast<uint64_t>(samples) * static_cast<uint64_t>(info->channels) * 2;
    // Tested before the malloc and before the size is narrowed to 32 bits for the loop.
    if (capacity > kAudioMaxBufferBytes) {
        ov_clear(&vf);
        return nullptr;
    }
    uint8_t* image = static_cast<uint8_t*>(std::malloc(kWaveHeaderBytes + capacity));
    if (!image) {
        ov_clear(&vf);
        return nullptr;
    }
    uint32_t decoded = 0;
    const uint32_t total = static_cast<uint32_t>(capacity);
    while (decoded < total) {
        uint32_t want = total - decoded;
        if (want > (1u << 20)) want = 1u << 20;
        int bitstream = 0;
        // One call may return far less than asked, hence the loop. The arguments 0, 2, 1 mean
        // little-endian, 16-bit, signed: the two bytes per sample that capacity counts.
        long n = ov_read(&vf, reinterpret_cast<char*>(image + kWaveHeaderBytes + decoded), static_cast<int>(want), 0,
                         2, 1, &bitstream);
        if (n <= 0) break;  // the end, or an error: keep what came
        decoded += static_cast<uint32_t>(n);
    }
    // Passes decoded, not capacity, so a stream that stops early is described by what came. Must
    // precede ov_clear, which frees what info points to.
    WriteWaveHeader(image, static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), decoded);
    ov_clear(&vf);  // closes the file through OggClose
    *imageBytes = kWaveHeaderBytes + decoded;
    return image;
}

int DecodeOggArchiveMember(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size) {
    uint32_t bytes = 0;
    uint8_t* image = DecodeOggToWaveImage(archivePath, offset, size, &bytes);
    if (!image) return 0;
    int made = CreateSecondryBuffer(slot, image, bytes);
    // Freed whether or not the buffer was made, so nothing may keep a pointer into image.
    std::free(image);
    return made;
}

int LoadOggFileFromArchive(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size) {
    if (!SoundSlotInRange(slot)) {
        ShowMessageBox(sound_text::kIndexOver, sound_text::kCaptionLoad);
        return 0;
    }
    // Release and renaming come before the decode, so a failed load returns with the new name
    // stored and loaded not set here.
    ReleaseSoundSlot(slot);
    SoundStoreName(slot, archivePath);
    // Loaded only when the buffer was made.
    if (!DecodeOggArchiveMember(slot, archivePath, offset, size)) return 0;
    SoundSlots[slot].loaded = 1;
    SoundSlots[slot].isOgg = 1;
    ApplySoundParams(slot);
    return 1;
}
