/*
 * Builds BMP pictures in memory and moves whole files between disk and byte vectors. Both picture
 * makers first call Header, which sizes one zeroed buffer for the complete file, then ask RowAt
 * where each row goes and store colours in blue, green, red order. The grey mask is an 8-bit
 * picture with a generated palette. Dimensions must not be negative and must match the caller's
 * array.
 */
#include "tools/kit/bmp_write.h"

#include <cstdio>
#include <filesystem>

namespace {

// BMP fields are little-endian, so bytes are placed one by one, whatever the host's own order;
// bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// File header, information header and room for the palette and rows.
std::vector<uint8_t> Header(int32_t width, int32_t height, int bits, bool topDown, size_t paletteBytes,
                            size_t* stride) {
    // Depth must be a multiple of 8. Five pixels at 24 bits take 15 bytes, which the rounding
    // below turns into a stride of 16.
    size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bits / 8);
    *stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    size_t pixelOffset = 54 + paletteBytes;
    size_t total = pixelOffset + *stride * static_cast<size_t>(height);
    // Zero filling also settles what is never written later: row padding, reserved fields and the
    // compression field, where 0 means uncompressed.
    std::vector<uint8_t> b(total, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(total));
    Put32(b, 10, static_cast<uint32_t>(pixelOffset));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    // A negative height is how BMP marks rows stored top first.
    Put32(b, 22, static_cast<uint32_t>(topDown ? -height : height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint32_t>(bits));
    Put32(b, 34, static_cast<uint32_t>(*stride * static_cast<size_t>(height)));
    Put32(b, 38, 2835);
    Put32(b, 42, 2835);
    if (paletteBytes) Put32(b, 46, 256);
    return b;
}

// Offset of the stored row holding picture row r (from the top).
size_t RowAt(int32_t height, bool topDown, size_t pixelOffset, size_t stride, int32_t r) {
    // With height 4 stored bottom-up, picture row 0 lands in stored row 3.
    int32_t stored = topDown ? r : height - 1 - r;
    return pixelOffset + stride * static_cast<size_t>(stored);
}

}  // namespace

std::vector<uint8_t> MakeBmp8(int32_t width, int32_t height, const KitRgb* palette, const uint8_t* indices,
                              bool topDown) {
    size_t stride = 0;
    std::vector<uint8_t> b = Header(width, height, 8, topDown, 1024, &stride);
    for (int i = 0; i < 256; ++i) {
        // Palette entries are four bytes apart; the fourth is reserved and stays zero.
        b[54 + 4 * i] = palette[i].b;
        b[54 + 4 * i + 1] = palette[i].g;
        b[54 + 4 * i + 2] = palette[i].r;
    }
    for (int32_t r = 0; r < height; ++r) {
        // This offset must agree with the one Header computed from its paletteBytes.
        size_t at = RowAt(height, topDown, 54 + 1024, stride, r);
        for (int32_t c = 0; c < width; ++c) b[at + c] = indices[static_cast<size_t>(r) * width + c];
    }
    return b;
}

std::vector<uint8_t> MakeBmp24(int32_t width, int32_t height, const KitRgb* pixels, bool topDown) {
    size_t stride = 0;
    std::vector<uint8_t> b = Header(width, height, 24, topDown, 0, &stride);
    for (int32_t r = 0; r < height; ++r) {
        size_t at = RowAt(height, topDown, 54, stride, r);
        for (int32_t c = 0; c < width; ++c) {
            const KitRgb& p = pixels[static_cast<size_t>(r) * width + c];
            b[at + 3 * c] = p.b;
            b[at + 3 * c + 1] = p.g;
            b[at + 3 * c + 2] = p.r;
        }
    }
    return b;
}

std::vector<uint8_t> MakeGreyMask(int32_t width, int32_t height, const uint8_t* levels) {
    KitRgb grey[256];
    for (int i = 0; i < 256; ++i) grey[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    return MakeBmp8(width, height, grey, levels);
}

int32_t KitWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code goes unread because a missing directory makes the open below fail.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    int closed = std::fclose(f);
    // Closing flushes buffered bytes, so a full disk may show only there. An empty vector counts
    // as success and leaves an empty file.
    return n == bytes.size() && closed == 0 ? 1 : 0;
}

int32_t KitReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    // Cleared only after the open succeeds, so a failed open leaves the caller's bytes alone.
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    std::fclose(f);
    return 1;
}
