/*
 * Checks pictures and sounds for a set before they are packed into it. Each check returns 1, or 0
 * with a sentence in *why for the author, and stops at the first problem. KitCheckBmp must succeed
 * first for a picture, since the black and mask checks index the file through the KitBmpInfo it
 * fills, without testing bounds again. The sound checks stand alone; the Ogg one decodes the whole
 * stream from memory.
 */
#include "tools/kit/member_check.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

#include "runtime/archive.h"
#include "runtime/picture_loader.h"
#include "runtime/wave_image.h"

namespace {

constexpr size_t kBufferBytes = static_cast<size_t>(kPictureBufferSize);
constexpr int32_t kMaxSide = 1024;  // a texture slot's side
constexpr uint32_t kMinRate = 100, kMaxRate = 192000;

// Calls f(index) for every pixel of an 8-bit picture.
template <typename F>
void ForEachIndex(const std::vector<uint8_t>& bmp, const KitBmpInfo& info, F f) {
    // Visits only the width of each row, never the padding up to the stride, so stray values there
    // cannot affect a check.
    for (int32_t r = 0; r < info.height; ++r) {
        const uint8_t* row = bmp.data() + info.pixelOffset + static_cast<size_t>(r) * info.stride;
        for (int32_t c = 0; c < info.width; ++c) f(row[c]);
    }
}

// The palette follows the 14-byte file header and the 40-byte info header, four bytes an entry
// with blue first. Index 255 ends at byte 1077, within the 54 + 1024 bytes that KitCheckBmp
// demands.
const uint8_t* PaletteEntry(const std::vector<uint8_t>& bmp, uint8_t index) { return bmp.data() + 54 + 4 * index; }

std::string Rate(uint32_t rate) { return std::to_string(rate) + " samples a second"; }
std::string Channels(uint32_t n) { return n == 1 ? "mono" : n == 2 ? "stereo" : std::to_string(n) + " channels"; }

// vorbisfile's reads over bytes in memory.
struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};
// Works like fread and hands out whole items only: with 10 bytes left and items of 4 it returns 2.
// The subtraction cannot wrap because MemorySeek keeps at within the size.
size_t MemoryRead(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    if (size == 0) return 0;
    size_t n = (m->bytes->size() - m->at) / size;
    if (n > count) n = count;
    std::memcpy(ptr, m->bytes->data() + m->at, n * size);
    m->at += n * size;
    return n;
}
int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(m->at)
                                        : static_cast<int64_t>(m->bytes->size());
    int64_t to = base + offset;
    // The position just behind the last byte is allowed, as seeking to the end is how the stream's
    // length is found. A refused seek leaves the position unchanged.
    if (whence < SEEK_SET || whence > SEEK_END || to < 0 || to > static_cast<int64_t>(m->bytes->size())) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
}
long MemoryTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->at); }

}  // namespace

// *info counts only when the result is 1: it is already filled when the last test, for missing
// rows, fails.
int32_t KitCheckBmp(const std::vector<uint8_t>& bmp, KitBmpInfo* info, std::string* why) {
    const uint8_t* b = bmp.data();
    // The size is tested first, so the header reads below stay inside the file.
    if (bmp.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        *why = "not a BMP picture";
        return 0;
    }
    if (bmp.size() > kBufferBytes) {
        *why = "a file of " + std::to_string(bmp.size()) + " bytes, larger than the game's 5 MB picture buffer";
        return 0;
    }
    uint32_t header = ReadLe32(b + 14), compression = ReadLe32(b + 30);
    int32_t width = static_cast<int32_t>(ReadLe32(b + 18)), height = static_cast<int32_t>(ReadLe32(b + 22));
    int32_t depth = static_cast<int32_t>(ReadLe16(b + 28));
    if (header < 40) {
        *why = "an old OS/2 BMP header; save it as a Windows BMP";
        return 0;
    }
    if (depth != 8 && depth != 24) {
        *why = std::to_string(depth) + " bits a pixel; the game shows 24-bit pictures and 8-bit ones with a palette";
        return 0;
    }
    if (compression != 0) {
        *why = "a compressed BMP; save it uncompressed";
        return 0;
    }
    if (height < 0) {
        *why = "rows stored top-down; the game shows only bottom-up BMPs (the usual kind)";
        return 0;
    }
    // Width was read as signed, so a huge stored value turns negative and is caught here as well.
    // These limits also keep the row arithmetic below from overflowing.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        *why = std::to_string(width) + " x " + std::to_string(height) + " pixels; a picture is 1 to 1024 each way";
        return 0;
    }
    if (depth == 8 && header != 40) {
        *why = "an 8-bit BMP with a " + std::to_string(header) +
               "-byte header; the game reads the palette right after a 40-byte one (save it without colour-space "
               "information)";
        return 0;
    }
    info->width = width;
    info->height = height;
    info->depth = depth;
    info->pixelOffset = ReadLe32(b + 10);
    int32_t rowBytes = depth == 8 ? width : 3 * width;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and a stride
    // of 16.
    info->stride = (rowBytes + 3) & ~3;
    // The last row counts without its padding, so a file that omits it passes: offset 54 with two
    // such rows needs 54 + 16 + 15 = 85 bytes. The sum is 64-bit so that a huge offset cannot wrap
    // round.
    uint64_t end = uint64_t{info->pixelOffset} + static_cast<uint64_t>(height - 1) * info->stride + rowBytes;
    if ((depth == 8 && bmp.size() < 54 + 1024) || end > bmp.size()) {
        *why = "the file ends before its last row";
        return 0;
    }
    return 1;
}

// Only the colours that pixels really use matter; a black palette entry that no pixel names is
// accepted. Pictures of 24 bits pass unread.
int32_t KitCheckOpaqueBlack(const std::vector<uint8_t>& bmp, const KitBmpInfo& info, std::string* why) {
    if (info.depth != 8) return 1;
    bool black = false;
    ForEachIndex(bmp, info, [&](uint8_t i) {
        const uint8_t* e = PaletteEntry(bmp, i);
        black = black || (e[0] == 0 && e[1] == 0 && e[2] == 0);
    });
    if (!black) return 1;
    *why =
        "an 8-bit picture with pure black (0, 0, 0) pixels, which the game shows transparent here; save it as "
        "24-bit, or make its black (1, 1, 1)";
    return 0;
}

int32_t KitCheckGreyMask(const std::vector<uint8_t>& bmp, const KitBmpInfo& info, std::string* why) {
    bool grey = true;
    if (info.depth == 8) {
        ForEachIndex(bmp, info, [&](uint8_t i) {
            const uint8_t* e = PaletteEntry(bmp, i);
            grey = grey && e[0] == e[1] && e[1] == e[2];
        });
    } else {
        // Stops at the first coloured pixel. Grey means three exactly equal channels, so an
        // off-grey such as 128, 128, 129 is refused.
        for (int32_t r = 0; r < info.height && grey; ++r) {
            const uint8_t* p = bmp.data() + info.pixelOffset + static_cast<size_t>(r) * info.stride;
            for (int32_t c = 0; c < info.width && grey; ++c, p += 3) grey = p[0] == p[1] && p[1] == p[2];
        }
    }
    if (grey) return 1;
    *why = "a mask with coloured pixels; a mask is grey (white opaque, black clear)";
    return 0;
}

int32_t KitCheckWaveEffect(const std::vector<uint8_t>& wav, std::string* why) {
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
        *why = "not a RIFF WAVE file (an effect is a .wav of 8- or 16-bit PCM)";
        return 0;
    }
    if (wav.size() > kBufferBytes) {
        *why = "a file of " + std::to_string(wav.size()) + " bytes, larger than the game's 5 MB sound buffer";
        return 0;
    }
    WaveFormat f{};
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    if (!ParseRiffWave(wav.data(), static_cast<uint32_t>(wav.size()), &f, &data, &bytes)) {
        *why = "a WAVE file without PCM samples (an effect is 8- or 16-bit PCM)";
        return 0;
    }
    if ((f.bits != 8 && f.bits != 16) || (f.channels != 1 && f.channels != 2) || f.rate < kMinRate ||
        f.rate > kMaxRate) {
        *why = std::to_string(f.bits) + "-bit " + Channels(f.channels) + " at " + Rate(f.rate) +
               "; an effect is 8- or 16-bit PCM, mono or stereo, 100 to 192,000 samples a second";
        return 0;
    }
    // Bytes for one sample of all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and at 22,050 a
    // second the header must then state 88,200 bytes a second.
    uint32_t align = f.channels * f.bits / 8u;
    if (f.blockAlign != align || f.avgBytesPerSec != f.rate * align) {
        *why = "its header gives " + std::to_string(f.avgBytesPerSec) + " bytes a second in blocks of " +
               std::to_string(f.blockAlign) + " where its format makes " + std::to_string(f.rate * align) +
               " in blocks of " + std::to_string(align);
        return 0;
    }
    return 1;
}

int32_t KitCheckOggVorbis(const std::vector<uint8_t>& ogg, std::string* why) {
    if (ogg.size() > kBufferBytes) {
        *why = "a stream of " + std::to_string(ogg.size()) + " bytes, larger than the game's 5 MB sound buffer";
        return 0;
    }
    MemorySource source{&ogg, 0};
    OggVorbis_File vf;
    // No close function, because the bytes belong to the caller. The source must outlive vf, which
    // reads through it until ov_clear.
    const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    // A failed open leaves nothing to clear, so this return may skip ov_clear; every later path
    // has to reach it.
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
        *why = "not an Ogg Vorbis stream (give an .ogg of Vorbis sound, or a .wav for the kit to encode)";
        return 0;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    int32_t ok = 1;
    if (!vi || (vi->channels != 1 && vi->channels != 2) || vi->rate < static_cast<long>(kMinRate) ||
        vi->rate > static_cast<long>(kMaxRate)) {
        *why = vi ? Channels(static_cast<uint32_t>(vi->channels)) + " at " + Rate(static_cast<uint32_t>(vi->rate)) +
                        "; the game plays mono or stereo at 100 to 192,000 samples a second"
                  : "an Ogg stream without Vorbis sound";
        ok = 0;
    }
    char pcm[4096];
    int section = 0;
    // Decodes to the end and throws the samples away, which finds damage that the headers don't
    // show. ov_read returns 0 at the end and a negative number for a gap or broken data; got
    // starts at 1 only to enter the loop, and a format already refused skips it.
    for (long got = 1; ok && got > 0;) {
        got = ov_read(&vf, pcm, sizeof pcm, 0, 2, 1, &section);
        if (got < 0) {
            *why = "an Ogg Vorbis stream that does not decode to its end";
            ok = 0;
        }
    }
    ov_clear(&vf);
    return ok;
}
