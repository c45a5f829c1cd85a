// Screen capture into a bottom-up 24-bit BMP image, with a box filter.
#include "runtime/capture.h"

#include <cstring>

#include "platform/device.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/draw_thread.h"
#include "runtime/window.h"

uint8_t ThumbnailBuffer[kThumbnailBufferBytes];
// Byte length of the BMP in ThumbnailBuffer; 0 until the first capture, and left alone by a
// capture that stops early.
int32_t ThumbnailSize = 0;

namespace {

// The literals are split because a hex escape takes in every hex digit after it, so an unsplit b
// or C would join the escape before it.
constexpr const char kLockFailed[] = "\x83\x8D\x83" "b\x83N\x8E\xB8\x94s";  // ロック失敗
constexpr const char kScaleFailed[] =
    "\x83T\x83\x80\x83l\x83" "C\x83\x8B\x8D\xEC\x90\xAC\x8E\xB8\x94s";  // サムネイル作成失敗

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// Least significant byte first, as BMP requires whatever the machine: 54 is stored as 36 00 00 00.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Source pixel families: 3 or 4 bytes B, G, R (a fourth ignored), or 16 bits.
enum class Source { Rgb24, Rgb32, R565, R555 };

inline void ReadPixel(Source kind, const uint8_t* p, uint32_t* b, uint32_t* g, uint32_t* r) {
    switch (kind) {
        case Source::Rgb24:
        case Source::Rgb32:
            *b = p[0];
            *g = p[1];
            *r = p[2];
            return;
        // Each field is moved to the top of a byte with its low bits left 0, so 0xFFFF gives blue
        // 248, green 252 and red 248.
        case Source::R565: {
            uint32_t v = static_cast<uint32_t>(p[0] | p[1] << 8);
            *b = (v & 0x1F) * 8;
            *g = (v & 0x7E0) / 8;
            *r = (v & 0xF800) / 256;
            return;
        }
        // Bit 15 is masked out, so formats with and without alpha share this case; green has five
        // bits here and peaks at 248.
        case Source::R555: {
            uint32_t v = static_cast<uint32_t>(p[0] | p[1] << 8);
            *b = (v & 0x1F) * 8;
            *g = (v & 0x3E0) / 4;
            *r = (v & 0x7C00) / 128;
            return;
        }
    }
}

int BoxScale(uint8_t* dst, int32_t dw, int32_t dh, int32_t dpitch, const uint8_t* src, int32_t sw, int32_t sh,
             int32_t spitch, Source kind, uint32_t flags) {
    int32_t bytesIn = kind == Source::Rgb24 ? 3 : kind == Source::Rgb32 ? 4 : 2;
    if (!dst || !src || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return -1;
    // A row must hold sw pixels, or reads at its end would run into the next; 64 bits because sw *
    // bytesIn can overflow.
    if (static_cast<int64_t>(spitch) < static_cast<int64_t>(sw) * bytesIn) return -1;
    // Shrinking only: with dw <= sw and dh <= sh, every box below spans at least one pixel each
    // way, so n is never 0.
    if (dw > sw || dh > sh) return -1;
    int32_t bytesOut = (flags & kScaleFourBytes) ? 4 : 3;
    // Rows pad to 4 bytes, as in BMP: 101 pixels of 3 bytes take 303, rounded up to 304.
    if (dpitch <= 0) dpitch = (dw * bytesOut + 3) & ~3;
    for (int32_t i = 0; i < dh; ++i) {
        int32_t y0 = static_cast<int32_t>(static_cast<int64_t>(i) * sh / dh);
        int32_t y1 = static_cast<int32_t>(static_cast<int64_t>(i + 1) * sh / dh);
        int32_t row = (flags & kScaleBottomUp) ? dh - 1 - i : i;
        uint8_t* out = dst + static_cast<size_t>(row) * static_cast<size_t>(dpitch);
        for (int32_t j = 0; j < dw; ++j) {
            // Boxes share their edges, so they cover each source pixel exactly once: 8 columns
            // into 3 gives [0, 2), [2, 5) and [5, 8).
            int32_t x0 = static_cast<int32_t>(static_cast<int64_t>(j) * sw / dw);
            int32_t x1 = static_cast<int32_t>(static_cast<int64_t>(j + 1) * sw / dw);
            uint64_t sb = 0, sg = 0, sr = 0;
            for (int32_t y = y0; y < y1; ++y) {
                const uint8_t* p = src + static_cast<size_t>(y) * static_cast<size_t>(spitch) +
                                   static_cast<size_t>(x0) * static_cast<size_t>(bytesIn);
                for (int32_t x = x0; x < x1; ++x, p += bytesIn) {
                    uint32_t b, g, r;
                    ReadPixel(kind, p, &b, &g, &r);
                    sb += b;
                    sg += g;
                    sr += r;
                }
            }
            uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            uint8_t* o = out + static_cast<size_t>(j) * static_cast<size_t>(bytesOut);
            o[0] = static_cast<uint8_t>(sb / n);
            o[1] = static_cast<uint8_t>(sg / n);
            o[2] = static_cast<uint8_t>(sr / n);
            if (bytesOut == 4) o[3] = 255;
        }
    }
    return 0;
}

}  // namespace

// Every filter value gets the box average: it is the only one asked for.
int ScaleImageRGB(uint8_t* dst, int32_t dw, int32_t dh, int32_t dpitch, const uint8_t* src, int32_t sw, int32_t sh,
                  int32_t spitch, int32_t bitsPerPixel, uint32_t flags) {
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return -1;
    return BoxScale(dst, dw, dh, dpitch, src, sw, sh, spitch, bitsPerPixel == 24 ? Source::Rgb24 : Source::Rgb32,
                    flags);
}

int ScaleImage16Bit(uint8_t* dst, int32_t dw, int32_t dh, int32_t dpitch, const uint8_t* src, int32_t sw, int32_t sh,
                    int32_t spitch, int32_t layout, uint32_t flags) {
    if (layout != 565 && layout != 555) return -1;
    return BoxScale(dst, dw, dh, dpitch, src, sw, sh, spitch, layout == 565 ? Source::R565 : Source::R555, flags);
}

int ScaleImageFormat(uint8_t* dst, int32_t dw, int32_t dh, int32_t dpitch, const uint8_t* src, int32_t sw, int32_t sh,
                     int32_t spitch, int32_t format, uint32_t flags) {
    switch (format) {
        case FormatR8G8B8: return ScaleImageRGB(dst, dw, dh, dpitch, src, sw, sh, spitch, 24, flags);
        case FormatA8R8G8B8:
        case FormatX8R8G8B8: return ScaleImageRGB(dst, dw, dh, dpitch, src, sw, sh, spitch, 32, flags);
        case FormatR5G6B5: return ScaleImage16Bit(dst, dw, dh, dpitch, src, sw, sh, spitch, 565, flags);
        case FormatX1R5G5B5:
        case FormatA1R5G5B5: return ScaleImage16Bit(dst, dw, dh, dpitch, src, sw, sh, spitch, 555, flags);
        default: return -1;
    }
}

void GetScreenShot(const char*, int32_t, int32_t, int32_t width, int32_t height) {
    TakeFrameLock();
    // The lock is let go during each sleep so others can take it; the loop exits with it held, and
    // it stays held while the pixels are read.
    while (DrawBusy.load()) {
        ReleaseFrameLock();
        SleepMs(1);
        TakeFrameLock();
    }
    TextureRect all{0, 0, kScreenW, kScreenH};
    int32_t pitch = 0;
    // ReleaseDeviceResources zeroes BackBufferSurface, so there may be nothing to lock; that case
    // and a failed lock both end with null pixels.
    const uint8_t* pixels = BackBufferSurface ? DeviceLockSurface(BackBufferSurface, &all, &pitch) : nullptr;
    if (!pixels) {
        ShowMessageBox(kLockFailed, "GetScreenShot");
        ReleaseFrameLock();
        return;
    }
    // The sizes are checked before anything is written: the image must fit
    // the buffer, headers and tail included.
    int64_t row = width > 0 ? (static_cast<int64_t>(width) * 3 + 3) / 4 * 4 : 0;
    // For 160 x 120 the rows are 480 bytes and the image is 57600 + 54 = 57654.
    int64_t image = row * (height > 0 ? height : 0) + 54;
    if (width <= 0 || height <= 0 || image + 4 > kThumbnailBufferBytes) {
        ShowMessageBox(kScaleFailed, "GetScreenShot");
        DeviceUnlockSurface(BackBufferSurface);
        ReleaseFrameLock();
        return;
    }
    // Clearing also supplies the header fields not set below, such as compression 0 (none), and
    // the padding of each row.
    std::memset(ThumbnailBuffer, 0, static_cast<size_t>(image + 4));
    // Rows are multiples of 4, so the 54 header bytes leave 2 over: 57654 becomes 57656, inside
    // the 4 bytes of tail.
    uint32_t fileSize = static_cast<uint32_t>((image + 3) / 4 * 4);
    uint8_t* h = ThumbnailBuffer;
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, fileSize);
    Put32(h + 10, 54);
    Put32(h + 14, 40);
    Put32(h + 18, static_cast<uint32_t>(width));
    // A positive height means that the bottom row comes first, which kScaleBottomUp in the scaler
    // call matches.
    Put32(h + 22, static_cast<uint32_t>(height));
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    // This must be the format of the mode in force, since it decides how many bytes each pixel is
    // read as.
    DeviceFormat format = Windowed ? WindowedPresentParams.backBufferFormat : FullScreenFormat;
    // 0x82 is kScaleBottomUp plus the box filter; without kScaleFourBytes pixels are 3 bytes, and
    // pitch 0 gives the same padded row as computed above.
    if (ScaleImageFormat(ThumbnailBuffer + 54, width, height, 0, pixels, kScreenW, kScreenH, pitch, format, 0x82) ==
        -1)
        ShowMessageBox(kScaleFailed, "GetScreenShot");
    ThumbnailSize = static_cast<int32_t>(fileSize);
    DeviceUnlockSurface(BackBufferSurface);
    ReleaseFrameLock();
}
