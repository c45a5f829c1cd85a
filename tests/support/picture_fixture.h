// Test helpers for the picture loaders: slots with plain textures, texel
// reads, and small BMP and archive fixtures made with the data kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/archive.h"
#include "tools/kit/bmp_write.h"

// Makes slot `slot` a w x h texture in use, every texel `fill` (B,G,R,A
// bytes of the little-endian value).
void PrepareSlot(int32_t slot, int32_t width, int32_t height, uint32_t fill = 0);
// Frees the slot's texture and clears its record.
void DropSlot(int32_t slot);
// Texel (x, y) of the slot's texture as 0xAARRGGBB.
uint32_t Texel(int32_t slot, int32_t x, int32_t y);
// Every texel of the slot, row by row.
std::vector<uint32_t> SlotTexels(int32_t slot);

inline uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// A 24-bit picture whose pixel (x, y) is (x * 16 + 1, y * 16 + 2, seed).
std::vector<uint8_t> PatternBmp24(int32_t width, int32_t height, uint8_t seed);
// An index file of a data set: the 72-byte rows the compiled-in tables hold.
std::vector<ArchiveIndexEntry> ReadIndexFile(const std::string& path);
// Writes members into an archive at path (a ".idx" beside it) and returns
// the rows; fails the test on error.
std::vector<ArchiveIndexEntry> MakeArchive(const std::string& path, const std::vector<std::string>& names,
                                           const std::vector<std::vector<uint8_t>>& sources);
