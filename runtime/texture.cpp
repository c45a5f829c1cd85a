// Texture slots and cells.
#include "runtime/texture.h"

#include <cstring>

#include "platform/platform.h"

// Keeps three tables joined by index: a texture handle and its record share a slot number, and a
// cell names the slot its rectangle is cut from. Creating a slot fills the handle and the record
// together, while the release before a device reset drops only the handles. Cells store numbers
// without looking at the slot, so they can be set before its texture exists and outlive its
// release.
TextureHandle Textures[kTextureSlotCount];
TextureSlotRecord TextureSlots[kTextureSlotCount];
CellRecord Cells[kCellCount];

namespace {

constexpr const char kCaptionCreate[] = "\x83T\x81[\x83t\x83" "F\x83X\x8D\xEC\x90\xAC";  // サーフェス作成
constexpr const char kTooMany[] = "\x91\x8D\x90\x94\x83I\x81[\x83o\x81[";                // 総数オーバー
constexpr const char kInUse[] = "\x8Eg\x97p\x92\x86";                                  // 使用中
constexpr const char kCreateFailed[] =
    "\x83T\x81[\x83t\x83" "F\x83X\x8D\xEC\x90\xAC\x8E\xB8\x94s";  // サーフェス作成失敗

}  // namespace

void CreateTextureSlot(int32_t slot, int32_t width, int32_t height) {
    if (slot < 0 || slot >= kTextureSlotCount) {
        ShowMessageBox(kTooMany, kCaptionCreate);
        return;
    }
    TextureSlotRecord& s = TextureSlots[slot];
    // The record decides, not the handle: after ReleaseSlotTextures inUse is still 1 with a handle
    // of 0, and the slot is refused until that flag is cleared.
    if (s.inUse == 1) {
        ShowMessageBox(kInUse, kCaptionCreate);
        return;
    }
    TextureHandle t = DeviceCreateTexture(width, height, TextureFormat::A8R8G8B8);
    // The new texture is made before the old one is released, so a failure here leaves the slot as
    // it was.
    if (!t) {
        ShowMessageBox(kCreateFailed, kCaptionCreate);
        return;
    }
    // A texture left by an earlier owner of the slot (inUse cleared by a
    // restore) is replaced, not leaked.
    if (Textures[slot]) DeviceReleaseTexture(Textures[slot]);
    Textures[slot] = t;
    s.inUse = 1;
    s.width = width;
    s.height = height;
}

void CreateGameTextureSlots() {
    for (int32_t slot = 0; slot <= 4; ++slot) CreateTextureSlot(slot, 1024, 1024);
    CreateTextureSlot(5, 512, 512);
    CreateTextureSlot(6, 256, 256);
}

void ReleaseTexture(int32_t slot) {
    if (slot < 0 || slot >= kTextureSlotCount) return;
    if (Textures[slot]) {
        DeviceReleaseTexture(Textures[slot]);
        Textures[slot] = 0;
    }
    // Cleared even when there was no texture. Size, names and restore list stay in the record.
    TextureSlots[slot].inUse = 0;
}

void ReleaseAllTextures() {
    for (int32_t i = 0; i < kTextureSlotCount; ++i) ReleaseTexture(i);
}

void ReleaseSlotTextures() {
    // Taken by reference, so that the 0 lands in the table itself.
    for (TextureHandle& t : Textures) {
        if (t) DeviceReleaseTexture(t);
        t = 0;
    }
}

void SetCellPivot(int32_t cell, int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t pivotX,
                  int32_t pivotY) {
    // Every value is taken as 16 bits, the index too.
    int16_t index = static_cast<int16_t>(cell);
    // The test comes after the cut to 16 bits: 65541 becomes 5 and is accepted, 40000 becomes
    // -25536 and is refused.
    if (index < 0 || index >= kCellCount) return;
    CellRecord& c = Cells[index];
    c.used = 1;
    c.textureSlot = static_cast<int16_t>(slot);
    c.x = static_cast<int16_t>(x);
    c.y = static_cast<int16_t>(y);
    c.width = static_cast<int16_t>(width);
    c.height = static_cast<int16_t>(height);
    c.pivotX = static_cast<int16_t>(pivotX);
    c.pivotY = static_cast<int16_t>(pivotY);
}

void SetCell(int32_t cell, int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height) {
    SetCellPivot(cell, slot, x, y, width, height, 0, 0);
}

void ClearCell(int32_t cell) {
    int16_t index = static_cast<int16_t>(cell);
    if (index < 0 || index >= kCellCount) return;
    Cells[index] = CellRecord{};
}

void ClearAllCells() {
    for (int32_t i = 0; i < kCellCount; ++i) ClearCell(i);
}

void ClearTextureSlotNames() {
    // 1.6 MiB of names that start out zero: their pages are given back rather
    // than written, so names no load fills cost no memory.
    for (TextureSlotRecord& s : TextureSlots) {
        // Only names are wiped here; restoreCount and the other restore fields keep their values.
        std::memset(s.name, 0, sizeof s.name);
        PlatformZeroReleasing(s.restoreName, sizeof s.restoreName);
        PlatformZeroReleasing(s.restoreMaskName, sizeof s.restoreMaskName);
    }
}
