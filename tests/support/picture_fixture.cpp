/*
 * Gives tests direct access to texture slots and builds small pictures and archives for them.
 * PrepareSlot and DropSlot keep the Textures handle and the TextureSlots record in step, and the
 * readers depend on both. Pictures from PatternBmp24 can be packed by MakeArchive, whose returned
 * rows serve as an index table.
 */
#include "tests/support/picture_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/device.h"
#include "runtime/texture.h"
#include "tests/support/headless_env.h"
#include "tools/kit/vrk_write.h"

std::vector<ArchiveIndexEntry> ReadIndexFile(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    // The division drops an incomplete last row: 150 bytes give two 72-byte rows. An empty file
    // gives no rows.
    std::vector<ArchiveIndexEntry> rows(bytes.size() / sizeof(ArchiveIndexEntry));
    if (!rows.empty()) std::memcpy(rows.data(), bytes.data(), rows.size() * sizeof(ArchiveIndexEntry));
    return rows;
}

void PrepareSlot(int32_t slot, int32_t width, int32_t height, uint32_t fill) {
    // Releases the texture the slot held before its handle is overwritten.
    DropSlot(slot);
    Textures[slot] = DeviceCreateTexture(width, height, TextureFormat::A8R8G8B8);
    TextureSlots[slot].inUse = 1;
    TextureSlots[slot].width = width;
    TextureSlots[slot].height = height;
    int32_t pitch = 0;
    uint8_t* t = DeviceLockTexture(Textures[slot], nullptr, &pitch);
    // Rows are pitch bytes apart, which may be more than 4 * width. A fill of 0x11223344 is stored
    // as 44 33 22 11, lowest byte first.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k) t[y * pitch + 4 * x + k] = static_cast<uint8_t>(fill >> (8 * k));
    DeviceUnlockTexture(Textures[slot]);
}

void DropSlot(int32_t slot) {
    if (Textures[slot]) DeviceReleaseTexture(Textures[slot]);
    Textures[slot] = 0;
    TextureSlots[slot] = {};
}

uint32_t Texel(int32_t slot, int32_t x, int32_t y) {
    int32_t pitch = 0;
    uint8_t* t = DeviceLockTexture(Textures[slot], nullptr, &pitch);
    // A failed lock yields this marker, so a comparison fails visibly instead of reading through
    // null.
    if (!t) return 0xDEADBEEF;
    const uint8_t* p = t + y * pitch + 4 * x;
    uint32_t v = Argb(p[3], p[2], p[1], p[0]);
    DeviceUnlockTexture(Textures[slot]);
    return v;
}

std::vector<uint32_t> SlotTexels(int32_t slot) {
    std::vector<uint32_t> all;
    // The size comes from the slot's record, so a dropped slot gives an empty list.
    for (int32_t y = 0; y < TextureSlots[slot].height; ++y)
        for (int32_t x = 0; x < TextureSlots[slot].width; ++x) all.push_back(Texel(slot, x, y));
    return all;
}

std::vector<uint8_t> PatternBmp24(int32_t width, int32_t height, uint8_t seed) {
    std::vector<KitRgb> px(static_cast<size_t>(width) * height);
    // The byte casts wrap, so the pattern repeats every 16 pixels: x = 3 and x = 19 both give 49.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            px[static_cast<size_t>(y) * width + x] = {static_cast<uint8_t>(x * 16 + 1), static_cast<uint8_t>(y * 16 + 2),
                                                      seed};
    return MakeBmp24(width, height, px.data());
}

std::vector<ArchiveIndexEntry> MakeArchive(const std::string& path, const std::vector<std::string>& names,
                                           const std::vector<std::vector<uint8_t>>& sources) {
    std::vector<KitMember> members;
    // sources is indexed by the position in names, so it needs at least as many entries.
    for (size_t i = 0; i < names.size(); ++i) members.push_back({names[i], sources[i]});
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    EXPECT_TRUE(WriteArchive(path, members, &rows, &error)) << error;
    return rows;
}
