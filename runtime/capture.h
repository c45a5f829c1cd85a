// Screen capture: a small 24-bit BMP image of the frame last drawn, and the
// pixel converter and box-filter scaler it uses.
#pragma once

#include <cstdint>

constexpr int32_t kThumbnailBufferBytes = 1 << 20;
extern uint8_t ThumbnailBuffer[kThumbnailBufferBytes];
extern int32_t ThumbnailSize;

// Flags of the scalers: bits 0-3 the filter (2 box average), 0x40 four
// bytes a pixel (B, G, R, 255), 0x80 rows written bottom-up.
constexpr uint32_t kScaleFilterMask = 0x0F;
constexpr uint32_t kScaleFourBytes = 0x40;
constexpr uint32_t kScaleBottomUp = 0x80;

// Builds the BMP image of the frame last drawn, width x height, in
// ThumbnailBuffer and sets ThumbnailSize.  The file name and the two values
// are the caller's and not used here.
void GetScreenShot(const char* fileName, int32_t unused1, int32_t unused2, int32_t width, int32_t height);
// 0, or -1 for another format, a size of 0 or less, a short source pitch or
// a destination larger than the source.  A destination pitch of 0 or less is
// computed (pixel size x width rounded up to 4).
int ScaleImageFormat(uint8_t* dst, int32_t dw, int32_t dh, int32_t dpitch, const uint8_t* src, int32_t sw, int32_t sh,
                     int32_t spitch, int32_t format, uint32_t flags);
int ScaleImageRGB(uint8_t* dst, int32_t dw, int32_t dh, int32_t dpitch, const uint8_t* src, int32_t sw, int32_t sh,
                  int32_t spitch, int32_t bitsPerPixel, uint32_t flags);
int ScaleImage16Bit(uint8_t* dst, int32_t dw, int32_t dh, int32_t dpitch, const uint8_t* src, int32_t sw, int32_t sh,
                    int32_t spitch, int32_t layout, uint32_t flags);
