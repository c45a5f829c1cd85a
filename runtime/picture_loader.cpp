#include "runtime/picture_loader.h"

#include <cstring>

#include "platform/device.h"
#include "platform/platform.h"
#include "runtime/archive.h"
#include "runtime/huffman.h"
#include "runtime/texture.h"

alignas(4096) uint8_t RawReadBuffer[kPictureBufferSize];
alignas(4096) uint8_t DecodeBuffer[kPictureBufferSize];
alignas(4096) uint8_t StagingBuffer[kPictureBufferSize];

void ReleasePictureBuffers() {
    for (uint8_t* b : {RawReadBuffer, DecodeBuffer, StagingBuffer}) PlatformZeroReleasing(b, kPictureBufferSize);
}

namespace {

constexpr int32_t kBmpHeaderSize = 54;
constexpr int32_t kPaletteOffset = 54;
constexpr int32_t kPaletteBytes = 4 * 256;
constexpr int32_t kRestoreLimit = kRestoreEntries - 1;  // a full list starts over at 99

const char kLockFailed[] = "\x83\x8D\x83" "b\x83N\x8E\xB8\x94s";  // ロック失敗
const char kLockCaption[] = "BmpSetPalet";

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kTextureSlotCount; }

// A load gives the working buffers' pages back when it ends, however it
// ends: between loads they cost no resident memory and read as zero.
struct BuffersGivenBack {
    BuffersGivenBack() = default;
    BuffersGivenBack(const BuffersGivenBack&) = delete;
    BuffersGivenBack& operator=(const BuffersGivenBack&) = delete;
    ~BuffersGivenBack() { ReleasePictureBuffers(); }
};

// Zeroes a working buffer and gives its pages back, so that a load's next
// member does not sit in memory beside pages the last one left.
void ClearWorkBuffer(uint8_t* buffer) { PlatformZeroReleasing(buffer, kPictureBufferSize); }

// The area the latest copy wrote, from its x, y: every texel of it, the
// transparent ones too.  0 x 0 when the copy wrote nothing.
int32_t g_copiedWidth = 0, g_copiedHeight = 0;
void NoteCopied(int32_t cols, int32_t rows) {
    bool any = cols > 0 && rows > 0;
    g_copiedWidth = any ? cols : 0;
    g_copiedHeight = any ? rows : 0;
}

// Set while a replay reloads a list: its loads re-record the entries as they
// stand, without starting the list over or dropping any.
bool g_replaying = false;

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

// A row of texels is built here and written to the slot only if the slot
// does not already hold it: rows a picture leaves empty over empty texels
// (most of a sparse sheet) are never written, and their pages never become
// resident.  No slot is wider than a texture can be.
uint8_t g_row[kMaxTextureSide * 4];

void StoreRow(uint8_t* dst, int32_t cols) {
    const size_t bytes = static_cast<size_t>(cols) * 4;
    if (std::memcmp(dst, g_row, bytes) != 0) std::memcpy(dst, g_row, bytes);
}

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
    int32_t width = 0, height = 0;  // the area its copy wrote
    char name[256] = {};
    char maskName[256] = {};
    uint32_t offset = 0, size = 0, maskOffset = 0, maskSize = 0;
};

RestoreEntry EntryAt(const TextureSlotRecord& t, int32_t k) {
    RestoreEntry e;
    e.loader = t.restoreLoader[k];
    e.x = t.restoreX[k];
    e.y = t.restoreY[k];
    e.width = t.restoreWidth[k];
    e.height = t.restoreHeight[k];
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
    t.restoreWidth[to] = t.restoreWidth[from];
    t.restoreHeight[to] = t.restoreHeight[from];
    std::memcpy(t.restoreName[to], t.restoreName[from], sizeof t.restoreName[to]);
    std::memcpy(t.restoreMaskName[to], t.restoreMaskName[from], sizeof t.restoreMaskName[to]);
    t.restoreOffset[to] = t.restoreOffset[from];
    t.restoreSize[to] = t.restoreSize[from];
    t.restoreMaskOffset[to] = t.restoreMaskOffset[from];
    t.restoreMaskSize[to] = t.restoreMaskSize[from];
}

// Whether the area at (x, y) of w x h holds all of the area at (ix, iy) of
// iw x ih; an empty area lies in any.
bool Covers(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ix, int32_t iy, int32_t iw, int32_t ih) {
    if (iw <= 0 || ih <= 0) return true;
    if (w <= 0 || h <= 0) return false;
    return int64_t{x} <= ix && int64_t{y} <= iy && int64_t{x} + w >= int64_t{ix} + iw &&
           int64_t{y} + h >= int64_t{iy} + ih;
}

// Drops the entries of the list whose every texel a later entry, or the
// entry about to be added, writes again: the replay of what is left gives
// the same texels.  Keeps the order of the rest.
void DropCoveredEntries(TextureSlotRecord& t, const RestoreEntry& next) {
    int32_t n = t.restoreCount;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = t.restoreX[i], y = t.restoreY[i], w = t.restoreWidth[i], h = t.restoreHeight[i];
        bool covered = Covers(next.x, next.y, next.width, next.height, x, y, w, h);
        for (int32_t j = i + 1; j < n && !covered; ++j)
            covered = Covers(t.restoreX[j], t.restoreY[j], t.restoreWidth[j], t.restoreHeight[j], x, y, w, h);
        if (covered) continue;
        if (kept != i) CopyEntry(t, i, kept);
        ++kept;
    }
    t.restoreCount = kept;
}

// Appends the fields a loader records.  A full list first drops what later
// pictures cover; only when every entry still shows somewhere does it start
// over with its newest entry, so that it never holds more than 99.
void AppendEntry(int32_t slot, const RestoreEntry& e) {
    TextureSlotRecord& t = TextureSlots[slot];
    if (t.restoreCount < 0) t.restoreCount = 0;
    if (t.restoreCount > kRestoreLimit) t.restoreCount = kRestoreLimit;
    if (t.restoreCount >= kRestoreLimit) DropCoveredEntries(t, e);
    if (t.restoreCount >= kRestoreLimit) {
        CopyEntry(t, kRestoreLimit - 1, 0);
        t.restoreCount = 1;
    }
    int32_t k = t.restoreCount;
    t.restoreLoader[k] = e.loader;
    t.restoreX[k] = e.x;
    t.restoreY[k] = e.y;
    t.restoreWidth[k] = e.width;
    t.restoreHeight[k] = e.height;
    CopyName(t.restoreName[k], e.name);
    switch (e.loader) {
        case RestoreFileMasked:
            CopyName(t.restoreMaskName[k], e.maskName);
            break;
        case RestoreArchive:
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

// Pictures placed on a slot that shows a whole picture: the whole picture
// joins the list, so that the replay paints it again under them.  Of what the
// list held before, the entries the whole picture covers are dropped (kept,
// they would be replayed over it); the rest still show beside a picture
// smaller than its slot and stay, before it.
void StartListWithWholePicture(int32_t slot) {
    TextureSlotRecord& t = TextureSlots[slot];
    if (g_replaying || t.kind != 0 || t.name[0] == '\0') return;
    RestoreEntry whole;
    whole.loader = t.nameLoader == RestoreFile ? RestoreFile : RestoreArchive;
    whole.width = t.nameWidth;
    whole.height = t.nameHeight;
    CopyName(whole.name, t.name);
    whole.offset = t.restoreOffset[0];
    whole.size = t.restoreSize[0];
    int32_t n = t.restoreCount < 0 ? 0 : (t.restoreCount > kRestoreLimit ? kRestoreLimit : t.restoreCount);
    if (n > 0) {
        // Entry 0 gets back the member the whole picture's took the place of.
        t.restoreOffset[0] = t.listOffset0;
        t.restoreSize[0] = t.listSize0;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (Covers(0, 0, whole.width, whole.height, t.restoreX[i], t.restoreY[i], t.restoreWidth[i],
                   t.restoreHeight[i]))
            continue;
        if (kept != i) CopyEntry(t, i, kept);
        ++kept;
    }
    t.restoreCount = kept;
    AppendEntry(slot, whole);
}

// A whole picture's load changes entry 0's offset and size; while the slot
// still holds a list, they are kept aside first.
void KeepListEntryZero(TextureSlotRecord& t) {
    if (t.kind == 0) return;
    t.listOffset0 = t.restoreOffset[0];
    t.listSize0 = t.restoreSize[0];
}

// Reads a packed member into `packed` and unpacks it into `out`; returns the
// unpacked length, 0 when the archive cannot be read or the member is refused.
int32_t ReadPackedMember(const char* archivePath, uint32_t offset, uint32_t size, uint8_t* packed, uint8_t* out) {
    if (size > static_cast<uint32_t>(kPictureBufferSize)) return 0;
    uint32_t got = 0;
    if (!ReadFileRange(archivePath, packed, offset, size, &got)) return 0;
    int32_t n = HuffmanDecode(packed, static_cast<int32_t>(got), out, kPictureBufferSize);
    // The packed bytes are done with: their pages go before the picture's
    // texels are written, so the two never add up in memory.
    PlatformZeroReleasing(packed, got);
    return n;
}

}  // namespace

void BmpSetPalet(int32_t slot, int32_t x, int32_t y, const uint8_t* image, int32_t imageLength,
                 const uint8_t* palette) {
    NoteCopied(0, 0);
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
    NoteCopied(cols, rows);
    // 8-bit: the palette as finished texels, pure black transparent.
    uint32_t texelOf[256];
    if (rows > 0 && v.depth == 8) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = palette + 4 * i;
            uint32_t alpha = (p[0] | p[1] | p[2]) ? 0xFF000000u : 0;
            texelOf[i] = p[0] | (p[1] << 8) | (p[2] << 16) | alpha;
        }
    }
    cols = Min(cols, kMaxTextureSide);
    for (int32_t r = 0; r < rows && cols > 0; ++r) {
        const uint8_t* src = RowFromTop(image, v, r);
        uint8_t* const out = texels + static_cast<size_t>(y + r) * pitch + static_cast<size_t>(x) * 4;
        uint8_t* dst = g_row;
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
        StoreRow(out, cols);
    }
    DeviceUnlockTexture(Textures[slot]);
}

void BmpSetPaletMasked(int32_t slot, int32_t x, int32_t y, const uint8_t* picture, int32_t pictureLength,
                       const uint8_t* mask, int32_t maskLength, const uint8_t* picturePalette,
                       const uint8_t* maskPalette) {
    NoteCopied(0, 0);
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
    NoteCopied(cols, rows);
    cols = Min(cols, kMaxTextureSide);
    for (int32_t r = 0; r < rows && cols > 0; ++r) {
        const uint8_t* src = RowFromTop(picture, pv, r);
        const uint8_t* msrc = maskPixels && r < mv.height ? RowFromTop(mask, mv, r) : nullptr;
        int32_t maskCols = msrc ? mv.width : 0;
        uint8_t* const out = texels + static_cast<size_t>(y + r) * pitch + static_cast<size_t>(x) * 4;
        uint8_t* dst = g_row;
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
        StoreRow(out, cols);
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
    BuffersGivenBack given;
    if (!ValidSlot(slot) || !path) return 0;
    char name[256];
    CopyName(name, path);
    int32_t n = ReadFileData(name, RawReadBuffer, kPictureBufferSize);
    if (n <= 0) return 0;
    TextureSlotRecord& t = TextureSlots[slot];
    KeepListEntryZero(t);
    t.kind = 0;
    CopyName(t.name, name);
    t.nameLoader = RestoreFile;
    BmpToTexture(slot, 0, 0, RawReadBuffer, n);
    t.nameWidth = g_copiedWidth;
    t.nameHeight = g_copiedHeight;
    return 1;
}

int32_t LoadBmpArchive(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size) {
    BuffersGivenBack given;
    if (!ValidSlot(slot) || !archivePath) return 0;
    char name[256];
    CopyName(name, archivePath);
    int32_t n = ReadPackedMember(name, offset, size, RawReadBuffer, DecodeBuffer);
    if (n <= 0) return 0;
    TextureSlotRecord& t = TextureSlots[slot];
    KeepListEntryZero(t);
    t.kind = 0;
    CopyName(t.name, name);
    t.restoreOffset[0] = offset;
    t.restoreSize[0] = size;
    t.nameLoader = RestoreArchive;
    BmpToTexture(slot, 0, 0, DecodeBuffer, n);
    t.nameWidth = g_copiedWidth;
    t.nameHeight = g_copiedHeight;
    return 1;
}

int32_t LoadBmpFileAt(int32_t slot, const char* path, int32_t x, int32_t y) {
    BuffersGivenBack given;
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
    e.width = g_copiedWidth;
    e.height = g_copiedHeight;
    AppendEntry(slot, e);
    return 1;
}

int32_t LoadBmpArchiveAt(int32_t slot, const char* archivePath, int32_t x, int32_t y, uint32_t offset,
                         uint32_t size) {
    BuffersGivenBack given;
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
    e.width = g_copiedWidth;
    e.height = g_copiedHeight;
    AppendEntry(slot, e);
    return 1;
}

int32_t LoadBmpFileMasked(int32_t slot, const char* path, const char* maskPath, int32_t x, int32_t y) {
    BuffersGivenBack given;
    if (!ValidSlot(slot) || !path || !maskPath) return 0;
    RestoreEntry e;
    e.loader = RestoreFileMasked;
    e.x = x;
    e.y = y;
    CopyName(e.name, path);
    CopyName(e.maskName, maskPath);
    ClearWorkBuffer(RawReadBuffer);
    ClearWorkBuffer(DecodeBuffer);
    int32_t n = ReadFileData(e.name, RawReadBuffer, kPictureBufferSize);
    if (n <= 0) return 0;
    int32_t m = ReadFileData(e.maskName, DecodeBuffer, kPictureBufferSize);
    if (m <= 0) return 0;
    StartListWithWholePicture(slot);
    TextureSlots[slot].kind = 3;
    BmpMaskToTexture(slot, x, y, RawReadBuffer, n, DecodeBuffer, m);
    e.width = g_copiedWidth;
    e.height = g_copiedHeight;
    AppendEntry(slot, e);
    return 1;
}

int32_t LoadBmpArchiveMasked(int32_t slot, const char* archivePath, const char* maskArchivePath, int32_t x, int32_t y,
                             uint32_t offset, uint32_t size, uint32_t maskOffset, uint32_t maskSize) {
    BuffersGivenBack given;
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
    ClearWorkBuffer(RawReadBuffer);
    ClearWorkBuffer(DecodeBuffer);
    ClearWorkBuffer(StagingBuffer);
    int32_t n = ReadPackedMember(e.name, offset, size, StagingBuffer, RawReadBuffer);
    if (n <= 0) return 0;
    ClearWorkBuffer(StagingBuffer);
    int32_t m = ReadPackedMember(e.maskName, maskOffset, maskSize, StagingBuffer, DecodeBuffer);
    if (m <= 0) return 0;
    StartListWithWholePicture(slot);
    TextureSlots[slot].kind = 3;
    BmpMaskToTexture(slot, x, y, RawReadBuffer, n, DecodeBuffer, m);
    e.width = g_copiedWidth;
    e.height = g_copiedHeight;
    AppendEntry(slot, e);
    return 1;
}

// A whole picture inside a list: copied at the origin and recorded as the
// entry it was, leaving the slot's own picture name and kind alone.
static void ReplayWholeEntry(int32_t slot, RestoreEntry e) {
    BuffersGivenBack given;
    int32_t n = e.loader == RestoreFile ? ReadFileData(e.name, RawReadBuffer, kPictureBufferSize)
                                        : ReadPackedMember(e.name, e.offset, e.size, RawReadBuffer, DecodeBuffer);
    if (n <= 0) return;
    BmpToTexture(slot, 0, 0, e.loader == RestoreFile ? RawReadBuffer : DecodeBuffer, n);
    e.x = e.y = 0;
    e.width = g_copiedWidth;
    e.height = g_copiedHeight;
    AppendEntry(slot, e);
}

// Loads one list entry again the way it was loaded, so that it is recorded anew.
static void ReplayEntry(int32_t slot, const RestoreEntry& e, int32_t listKind) {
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
            LoadBmpArchiveMasked(slot, e.name, e.maskName, e.x, e.y, e.offset, e.size, e.maskOffset, e.maskSize);
            break;
        case RestoreFile:
        case RestoreArchive:
            ReplayWholeEntry(slot, e);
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

// The list a whole picture smaller than its slot was loaded over still
// shows beside it: its entries outside the picture are copied again first,
// and the record is left as it was.
static void ReplayBesideWholePicture(int32_t slot) {
    TextureSlotRecord& t = TextureSlots[slot];
    int32_t n = t.restoreCount < 0 ? 0 : (t.restoreCount > kRestoreLimit ? kRestoreLimit : t.restoreCount);
    if (n == 0) return;
    static TextureSlotRecord kept;  // loads never overlap
    kept = t;
    t.restoreCount = 0;
    g_replaying = true;
    for (int32_t k = 0; k < n; ++k) {
        RestoreEntry e = EntryAt(kept, k);
        if (k == 0) {
            // The whole picture's member stands in entry 0's offset and size.
            e.offset = kept.listOffset0;
            e.size = kept.listSize0;
        }
        if (Covers(0, 0, kept.nameWidth, kept.nameHeight, e.x, e.y, e.width, e.height)) continue;
        ReplayEntry(slot, e, e.maskName[0] ? 3 : 1);
    }
    g_replaying = false;
    t = kept;
}

void ReplayTextureSlot(int32_t slot) {
    if (!ValidSlot(slot) || !TextureSlots[slot].inUse) return;
    TextureSlotRecord& t = TextureSlots[slot];
    if (t.kind == 0) {
        if (t.name[0] == '\0') return;
        ReplayBesideWholePicture(slot);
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
    g_replaying = true;
    // Each load appends at restoreCount <= k, so the entry is copied first.
    for (int32_t k = 0; k < n; ++k) ReplayEntry(slot, EntryAt(t, k), listKind);
    g_replaying = false;
}

void RestoreTextureSlots() {
    for (TextureSlotRecord& s : TextureSlots) s.inUse = 0;
    CreateGameTextureSlots();
    for (int32_t kind : {0, 1, 3})
        for (int32_t slot = 0; slot < kTextureSlotCount; ++slot) {
            const TextureSlotRecord& s = TextureSlots[slot];
            if (!s.inUse || s.kind != kind) continue;
            if (kind == 0 && s.name[0] == 0) continue;
            ReplayTextureSlot(slot);
        }
}
