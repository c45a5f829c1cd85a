// Small BMP writers for fixtures and demo data: 8-bit paletted, 24-bit, and
// grey masks.  Pixels are given top row first; the files store rows bottom-up
// (top-down when asked), each padded to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KitRgb {
    uint8_t r, g, b;
};

// palette: 256 entries; indices: width x height.
std::vector<uint8_t> MakeBmp8(int32_t width, int32_t height, const KitRgb* palette, const uint8_t* indices,
                              bool topDown = false);
// pixels: width x height.
std::vector<uint8_t> MakeBmp24(int32_t width, int32_t height, const KitRgb* pixels, bool topDown = false);
// An 8-bit picture whose palette is the grey ramp (index i is grey i), so a
// level is the alpha it gives.
std::vector<uint8_t> MakeGreyMask(int32_t width, int32_t height, const uint8_t* levels);

// Writes bytes to a file, making its parent directories; 1 or 0.
int32_t KitWriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole file; 1 or 0.
int32_t KitReadFile(const std::string& path, std::vector<uint8_t>* bytes);
