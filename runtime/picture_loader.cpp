#include "runtime/picture_loader.h"

#include <cstring>

#include "platform/device.h"
#include "platform/platform.h"
#include "runtime/archive.h"
#include "runtime/texture.h"

uint8_t RawReadBuffer[kPictureBufferSize];
uint8_t DecodeBuffer[kPictureBufferSize];
uint8_t StagingBuffer[kPictureBufferSize];

namespace {

constexpr int32_t kBmpHeaderSize = 54;
constexpr int32_t kPaletteOffset = 54;
constexpr int32_t kPaletteBytes = 4 * 256;
constexpr int32_t kRestoreLimit = kRestoreEntries - 1;  // a full list starts over at 99

const char kLockFailed[] = "\x83\x8D\x83" "b\x83N\x8E\xB8\x94s";  // ロック失敗
const char kLockCaption[] = "BmpSetPalet";

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kTextureSlotCount; }

// The header fields the copies use, and whether the palette and the rows the
// header describes lie inside the bytes that were read.
struct BmpView {
    int32_t depth = 0;
    int32_t width = 0, height = 0;
    int32_t stride = 0;
    uint32_t pixelOffset = 0;
    bool inside = false;
};

// 0 unless the image is long enough for its header and begins with "BM".
int ReadBmpView(const uint8_t* image, int32_t length, BmpView* v) {
    if (!image || length < kBmpHeaderSize || image[0] != 'B' || image[1] != 'M') return 0;
    v->depth = image[28];
    v->width = static_cast<int16_t>(ReadLe16(image + 18));
    v->height = static_cast<int16_t>(ReadLe16(image + 22));
    v->pixelOffset = ReadLe32(image + 10);
    v->inside = false;
    if (v->depth != 8 && v->depth != 24) return 1;
    int32_t rowBytes = v->depth == 8 ? v->width : 3 * v->width;
    v->stride = (rowBytes + 3) & ~3;
    if (v->width <= 0 || v->height <= 0) return 1;
    if (v->depth == 8 && kPaletteOffset + kPaletteBytes > length) return 1;
    int64_t last = static_cast<int64_t>(v->pixelOffset) + static_cast<int64_t>(v->height - 1) * v->stride + rowBytes;
    v->inside = last <= length;
    return 1;
}

// Start of the stored row that is row r from the top of the picture.
inline const uint8_t* RowFromTop(const uint8_t* image, const BmpView& v, int32_t r) {
    return image + v.pixelOffset + static_cast<size_t>(v.height - 1 - r) * static_cast<size_t>(v.stride);
}

inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Locks the whole slot; on failure says so and returns null.
uint8_t* LockSlot(int32_t slot, int32_t* pitch) {
    const TextureSlotRecord& t = TextureSlots[slot];
    TextureRect rect{0, 0, t.width, t.height};
    uint8_t* texels = DeviceLockTexture(Textures[slot], &rect, pitch);
    if (!texels) ShowMessageBox(kLockFailed, kLockCaption);
    return texels;
}

void CopyName(char* dst, const char* src) {
    size_t n = src ? std::strlen(src) : 0;
    if (n > 255) n = 255;
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

// One restore entry, copied out of (or into) the slot record.
struct RestoreEntry {
    uint8_t loader = RestoreNone;
    int32_t x = 0, y = 0;
    char name[256] = {};
    char maskName[256] = {};
    uint32_t offset = 0, size = 0, maskOffset = 0, maskSize = 0;
};

RestoreEntry EntryAt(const TextureSlotRecord& t, int32_t k) {
    RestoreEntry e;
    e.loader = t.restoreLoader[k];
    e.x = t.restoreX[k];
    e.y = t.restoreY[k];
    std::memcpy(e.name, t.restoreName[k], sizeof e.name);
    std::memcpy(e.maskName, t.restoreMaskName[k], sizeof e.maskName);
    e.name[255] = e.maskName[255] = '\0';
    e.offset = t.restoreOffset[k];
    e.size = t.restoreSize[k];
    e.maskOffset = t.restoreMaskOffset[k];
    e.maskSize = t.restoreMaskSize[k];
    return e;
}

void CopyEntry(TextureSlotRecord& t, int32_t from, int32_t to) {
    t.restoreLoader[to] = t.restoreLoader[from];
    t.restoreX[to] = t.restoreX[from];
    t.restoreY[to] = t.restoreY[from];
    std::memcpy(t.restoreName[to], t.restoreName[from], sizeof t.restoreName[to]);
    std::memcpy(t.restoreMaskName[to], t.restoreMaskName[from], sizeof t.restoreMaskName[to]);
    t.restoreOffset[to] = t.restoreOffset[from];
    t.restoreSize[to] = t.restoreSize[from];
    t.restoreMaskOffset[to] = t.restoreMaskOffset[from];
    t.restoreMaskSize[to] = t.restoreMaskSize[from];
}

// Appends the fields a loader records; a full list starts over with its
// newest entry so that it never holds more than 99.
void AppendEntry(int32_t slot, const RestoreEntry& e) {
    TextureSlotRecord& t = TextureSlots[slot];
    if (t.restoreCount < 0) t.restoreCount = 0;
    if (t.restoreCount >= kRestoreLimit) {
        CopyEntry(t, kRestoreLimit - 1, 0);
        t.restoreCount = 1;
    }
    int32_t k = t.restoreCount;
    t.restoreLoader[k] = e.loader;
    t.restoreX[k] = e.x;
    t.restoreY[k] = e.y;
    CopyName(t.restoreName[k], e.name);
    switch (e.loader) {
        case RestoreFileMasked:
            CopyName(t.restoreMaskName[k], e.maskName);
            break;
        case RestoreArchiveAt:
            t.restoreOffset[k] = e.offset;
            t.restoreSize[k] = e.size;
            break;
        case RestoreArchiveMasked:
            CopyName(t.restoreMaskName[k], e.maskName);
            t.restoreOffset[k] = e.offset;
            t.restoreSize[k] = e.size;
            t.restoreMaskOffset[k] = e.maskOffset;
            t.restoreMaskSize[k] = e.maskSize;
            break;
        default:
            break;
    }
    t.restoreCount = k + 1;
}

// Pictures placed on a slot that shows a whole picture: the list starts over
// with that picture as its first entry, so that the replay paints it again
// under them.  What the list held before lies under the whole picture; kept,
// it would be replayed over it.
void StartListWithWholePicture(int32_t slot) {
    TextureSlotRecord& t = TextureSlots[slot];
    if (t.kind != 0 || t.name[0] == '\0') return;
    t.restoreLoader[0] = t.nameLoader == RestoreFile ? RestoreFile : RestoreArchive;
    t.restoreX[0] = 0;
    t.restoreY[0] = 0;
    CopyName(t.restoreName[0], t.name);
    // restoreOffset[0] and restoreSize[0] already name an archive picture's member.
    t.restoreCount = 1;
}

// Reads a packed member into `packed` and unpacks it into `out`; returns the
// unpacked length, 0 when the archive cannot be read or the member is refused.
int32_t ReadPackedMember(const char* archivePath, uint32_t offset, uint32_t size, uint8_t* packed, uint8_t* out) {
    if (size > static_cast<uint32_t>(kPictureBufferSize)) return 0;
    uint32_t got = 0;
    if (!ReadFileRange(archivePath, packed, offset, size, &got)) return 0;
    return HuffmanDecode(packed, static_cast<int32_t>(got), out, kPictureBufferSize);
}

}  // namespace

void BmpSetPalet(int32_t slot, int32_t x, int32_t y, const uint8_t* image, int32_t imageLength,
                 const uint8_t* palette) {
    if (!ValidSlot(slot) || !TextureSlots[slot].inUse) return;
    BmpView v;
    if (!ReadBmpView(image, imageLength, &v)) return;
    if (v.depth == 1 || v.depth == 4 || v.depth == 16) return;
    bool copy = v.depth == 8 || v.depth == 24;
    if (copy && v.width > 0 && v.height > 0 && !v.inside) return;
    int32_t pitch = 0;
    uint8_t* texels = LockSlot(slot, &pitch);
    if (!texels) return;
    const TextureSlotRecord& t = TextureSlots[slot];
    int32_t rows = copy && v.width > 0 && v.height > 0 ? Min(v.height, t.height - y) : 0;
    int32_t cols = Min(v.width, t.width - x);
    if (x < 0 || y < 0) rows = 0;  // positions are never negative; copy nothing rather than stray
    // 8-bit: the palette as finished texels, pure black transparent.
    uint32_t texelOf[256];
    if (rows > 0 && v.depth == 8) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = palette + 4 * i;
            uint32_t alpha = (p[0] | p[1] | p[2]) ? 0xFF000000u : 0;
            texelOf[i] = p[0] | (p[1] << 8) | (p[2] << 16) | alpha;
        }
    }
    for (int32_t r = 0; r < rows && cols > 0; ++r) {
        const uint8_t* src = RowFromTop(image, v, r);
        uint8_t* dst = texels + static_cast<size_t>(y + r) * pitch + static_cast<size_t>(x) * 4;
        if (v.depth == 8) {
            for (int32_t c = 0; c < cols; ++c) std::memcpy(dst + 4 * c, &texelOf[src[c]], 4);
        } else {
            // Four bytes at a time, the fourth (the next pixel's blue) replaced
            // by alpha; the row's last pixel bytewise, as the byte after it
            // may lie past the image.
            int32_t c = 0;
            for (; c + 1 < cols; ++c) {
                uint32_t texel;
                std::memcpy(&texel, src + 3 * c, 4);
                texel = (texel & 0x00FFFFFFu) | 0xFF000000u;  // B, G, R, A in memory
                std::memcpy(dst + 4 * c, &texel, 4);
            }
            uint32_t texel = src[3 * c] | (src[3 * c + 1] << 8) | (src[3 * c + 2] << 16) | 0xFF000000u;
            std::memcpy(dst + 4 * c, &texel, 4);
        }
    }
    DeviceUnlockTexture(Textures[slot]);
}

void BmpSetPaletMasked(int32_t slot, int32_t x, int32_t y, const uint8_t* picture, int32_t pictureLength,
                       const uint8_t* mask, int32_t maskLength, const uint8_t* picturePalette,
                       const uint8_t* maskPalette) {
    if (!ValidSlot(slot) || !TextureSlots[slot].inUse) return;
    BmpView pv, mv;
    if (!ReadBmpView(picture, pictureLength, &pv) || !ReadBmpView(mask, maskLength, &mv)) return;
    if ((pv.depth != 8 && pv.depth != 24) || (mv.depth != 8 && mv.depth != 24)) return;
    bool copy = pv.width > 0 && pv.height > 0;
    bool maskPixels = mv.width > 0 && mv.height > 0;  // an empty mask gives alpha 0 throughout
    if (copy && !pv.inside) return;
    if (maskPixels && !mv.inside) return;
    int32_t pitch = 0;
    uint8_t* texels = LockSlot(slot, &pitch);
    if (!texels) return;
    const TextureSlotRecord& t = TextureSlots[slot];
    int32_t rows = copy ? Min(pv.height, t.height - y) : 0;
    int32_t cols = Min(pv.width, t.width - x);
    if (x < 0 || y < 0) rows = 0;
    for (int32_t r = 0; r < rows && cols > 0; ++r) {
        const uint8_t* src = RowFromTop(picture, pv, r);
        const uint8_t* msrc = maskPixels && r < mv.height ? RowFromTop(mask, mv, r) : nullptr;
        int32_t maskCols = msrc ? mv.width : 0;
        uint8_t* dst = texels + static_cast<size_t>(y + r) * pitch + static_cast<size_t>(x) * 4;
        for (int32_t c = 0; c < cols; ++c, dst += 4) {
            const uint8_t* p = pv.depth == 8 ? picturePalette + 4 * src[c] : src + 3 * c;
            dst[0] = p[0];
            dst[1] = p[1];
            dst[2] = p[2];
            uint8_t alpha = 0;
            if (c < maskCols) {
                const uint8_t* m = mv.depth == 8 ? maskPalette + 4 * msrc[c] : msrc + 3 * c;
                alpha = static_cast<uint8_t>((m[0] + m[1] + m[2]) / 3);
            }
            dst[3] = alpha;
        }
    }
    DeviceUnlockTexture(Textures[slot]);
}

void BmpToTexture(int32_t slot, int32_t x, int32_t y, const uint8_t* image, int32_t imageLength) {
    BmpSetPalet(slot, x, y, image, imageLength, image + kPaletteOffset);
}

void BmpMaskToTexture(int32_t slot, int32_t x, int32_t y, const uint8_t* picture, int32_t pictureLength,
                      const uint8_t* mask, int32_t maskLength) {
    BmpSetPaletMasked(slot, x, y, picture, pictureLength, mask, maskLength, picture + kPaletteOffset,
                      mask + kPaletteOffset);
}

int32_t LoadBmpFile(int32_t slot, const char* path) {
    if (!ValidSlot(slot) || !path) return 0;
    char name[256];
    CopyName(name, path);
    int32_t n = ReadFileData(name, RawReadBuffer, kPictureBufferSize);
    if (n <= 0) return 0;
    TextureSlotRecord& t = TextureSlots[slot];
    t.kind = 0;
    CopyName(t.name, name);
    t.nameLoader = RestoreFile;
    BmpToTexture(slot, 0, 0, RawReadBuffer, n);
    return 1;
}

int32_t LoadBmpArchive(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size) {
    if (!ValidSlot(slot) || !archivePath) return 0;
    char name[256];
    CopyName(name, archivePath);
    int32_t n = ReadPackedMember(name, offset, size, RawReadBuffer, DecodeBuffer);
    if (n <= 0) return 0;
    TextureSlotRecord& t = TextureSlots[slot];
    t.kind = 0;
    CopyName(t.name, name);
    t.restoreOffset[0] = offset;
    t.restoreSize[0] = size;
    t.nameLoader = RestoreArchive;
    BmpToTexture(slot, 0, 0, DecodeBuffer, n);
    return 1;
}

int32_t LoadBmpFileAt(int32_t slot, const char* path, int32_t x, int32_t y) {
    if (!ValidSlot(slot) || !path) return 0;
    RestoreEntry e;
    e.loader = RestoreFileAt;
    e.x = x;
    e.y = y;
    CopyName(e.name, path);
    int32_t n = ReadFileData(e.name, RawReadBuffer, kPictureBufferSize);
    if (n <= 0) return 0;
    StartListWithWholePicture(slot);
    TextureSlots[slot].kind = 1;
    BmpToTexture(slot, x, y, RawReadBuffer, n);
    AppendEntry(slot, e);
    return 1;
}

int32_t LoadBmpArchiveAt(int32_t slot, const char* archivePath, int32_t x, int32_t y, uint32_t offset,
                         uint32_t size) {
    if (!ValidSlot(slot) || !archivePath) return 0;
    RestoreEntry e;
    e.loader = RestoreArchiveAt;
    e.x = x;
    e.y = y;
    e.offset = offset;
    e.size = size;
    CopyName(e.name, archivePath);
    int32_t n = ReadPackedMember(e.name, offset, size, RawReadBuffer, DecodeBuffer);
    if (n <= 0) return 0;
    StartListWithWholePicture(slot);
    TextureSlots[slot].kind = 1;
    BmpToTexture(slot, x, y, DecodeBuffer, n);
    AppendEntry(slot, e);
    return 1;
}

int32_t LoadBmpFileMasked(int32_t slot, const char* path, const char* maskPath, int32_t x, int32_t y) {
    if (!ValidSlot(slot) || !path || !maskPath) return 0;
    RestoreEntry e;
    e.loader = RestoreFileMasked;
    e.x = x;
    e.y = y;
    CopyName(e.name, path);
    CopyName(e.maskName, maskPath);
    std::memset(RawReadBuffer, 0, sizeof RawReadBuffer);
    std::memset(DecodeBuffer, 0, sizeof DecodeBuffer);
    int32_t n = ReadFileData(e.name, RawReadBuffer, kPictureBufferSize);
    if (n <= 0) return 0;
    int32_t m = ReadFileData(e.maskName, DecodeBuffer, kPictureBufferSize);
    if (m <= 0) return 0;
    StartListWithWholePicture(slot);
    TextureSlots[slot].kind = 3;
    BmpMaskToTexture(slot, x, y, RawReadBuffer, n, DecodeBuffer, m);
    AppendEntry(slot, e);
    return 1;
}

int32_t LoadBmpArchiveMasked(int32_t slot, const char* archivePath, const char* maskArchivePath, int32_t x, int32_t y,
                             uint32_t offset, uint32_t size, uint32_t maskOffset, uint32_t maskSize) {
    if (!ValidSlot(slot) || !archivePath || !maskArchivePath) return 0;
    RestoreEntry e;
    e.loader = RestoreArchiveMasked;
    e.x = x;
    e.y = y;
    e.offset = offset;
    e.size = size;
    e.maskOffset = maskOffset;
    e.maskSize = maskSize;
    CopyName(e.name, archivePath);
    CopyName(e.maskName, maskArchivePath);
    std::memset(RawReadBuffer, 0, sizeof RawReadBuffer);
    std::memset(DecodeBuffer, 0, sizeof DecodeBuffer);
    std::memset(StagingBuffer, 0, sizeof StagingBuffer);
    int32_t n = ReadPackedMember(e.name, offset, size, StagingBuffer, RawReadBuffer);
    if (n <= 0) return 0;
    std::memset(StagingBuffer, 0, sizeof StagingBuffer);
    int32_t m = ReadPackedMember(e.maskName, maskOffset, maskSize, StagingBuffer, DecodeBuffer);
    if (m <= 0) return 0;
    StartListWithWholePicture(slot);
    TextureSlots[slot].kind = 3;
    BmpMaskToTexture(slot, x, y, RawReadBuffer, n, DecodeBuffer, m);
    AppendEntry(slot, e);
    return 1;
}

void ReplayTextureSlot(int32_t slot) {
    if (!ValidSlot(slot) || !TextureSlots[slot].inUse) return;
    TextureSlotRecord& t = TextureSlots[slot];
    if (t.kind == 0) {
        if (t.name[0] == '\0') return;
        char name[256];
        CopyName(name, t.name);
        if (t.nameLoader == RestoreFile)
            LoadBmpFile(slot, name);
        else
            LoadBmpArchive(slot, name, t.restoreOffset[0], t.restoreSize[0]);
        return;
    }
    if (t.kind != 1 && t.kind != 3) return;
    int32_t n = t.restoreCount;
    if (n < 0) n = 0;
    if (n > kRestoreLimit) n = kRestoreLimit;
    t.restoreCount = 0;
    int32_t listKind = t.kind;
    for (int32_t k = 0; k < n; ++k) {
        // Each load appends at restoreCount <= k, so the entry is copied first.
        RestoreEntry e = EntryAt(t, k);
        switch (e.loader) {
            case RestoreFileAt:
                LoadBmpFileAt(slot, e.name, e.x, e.y);
                break;
            case RestoreFileMasked:
                LoadBmpFileMasked(slot, e.name, e.maskName, e.x, e.y);
                break;
            case RestoreArchiveAt:
                LoadBmpArchiveAt(slot, e.name, e.x, e.y, e.offset, e.size);
                break;
            case RestoreArchiveMasked:
                LoadBmpArchiveMasked(slot, e.name, e.maskName, e.x, e.y, e.offset, e.size, e.maskOffset,
                                     e.maskSize);
                break;
            case RestoreFile:
                // The whole picture the list started with; the next entry's
                // load puts it back as entry 0.
                LoadBmpFile(slot, e.name);
                break;
            case RestoreArchive:
                LoadBmpArchive(slot, e.name, e.offset, e.size);
                break;
            default:
                // No list loader recorded (entry 0 retagged by a whole-picture
                // load, or a record filled elsewhere): an archive member of the
                // list's kind, as every list entry once was.
                if (listKind == 3)
                    LoadBmpArchiveMasked(slot, e.name, e.maskName, e.x, e.y, e.offset, e.size, e.maskOffset,
                                         e.maskSize);
                else
                    LoadBmpArchiveAt(slot, e.name, e.x, e.y, e.offset, e.size);
                break;
        }
    }
}
