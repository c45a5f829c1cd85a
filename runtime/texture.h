// Texture slots and cells: every picture lives in one of 32 slots, and sprites
// show rectangles (cells) cut from them.
#pragma once

#include <cstdint>

#include "platform/device.h"

constexpr int kTextureSlotCount = 32;
constexpr int kRestoreEntries = 100;  // a list holds at most 99 (it starts over when full)
constexpr int kCellCount = 1024;

// How a restore entry was loaded, so a replay runs exactly that load again.
enum RestoreLoader : uint8_t {
    RestoreNone = 0,
    RestoreArchive,        // whole picture from an archive member
    RestoreArchiveAt,      // archive member placed at x, y
    RestoreArchiveMasked,  // archive member and mask member at x, y
    RestoreFile,           // whole picture from a loose file
    RestoreFileAt,         // loose file at x, y
    RestoreFileMasked,     // loose picture and loose mask at x, y
};

struct TextureSlotRecord {
    uint8_t inUse;
    int32_t kind;  // 0 one picture from 0, 0; 1 pictures at positions; 3 with masks
    int32_t width;
    int32_t height;
    char name[256];
    int32_t restoreX[kRestoreEntries];
    int32_t restoreY[kRestoreEntries];
    int32_t restoreCount;
    char restoreName[kRestoreEntries][256];
    char restoreMaskName[kRestoreEntries][256];
    uint32_t restoreOffset[kRestoreEntries];
    uint32_t restoreMaskOffset[kRestoreEntries];
    uint32_t restoreSize[kRestoreEntries];
    uint32_t restoreMaskSize[kRestoreEntries];
    uint8_t restoreLoader[kRestoreEntries];  // the list's entries
    uint8_t nameLoader;                      // the kind-0 picture in name
    // The area each entry's copy wrote, from its x, y (clipped to the slot;
    // 0 x 0 when it wrote nothing), so that a list can drop the entries later
    // ones cover wholly and still replay to the same texels.
    int32_t restoreWidth[kRestoreEntries];
    int32_t restoreHeight[kRestoreEntries];
    int32_t nameWidth, nameHeight;  // the same for the kind-0 picture
    // Entry 0's member while the kind-0 picture's offset and size stand in its place.
    uint32_t listOffset0, listSize0;
};

struct CellRecord {
    uint8_t used;
    int16_t textureSlot;
    int16_t x, y, width, height;
    int16_t pivotX, pivotY;
};

extern TextureHandle Textures[kTextureSlotCount];
extern TextureSlotRecord TextureSlots[kTextureSlotCount];
extern CellRecord Cells[kCellCount];

void CreateTextureSlot(int32_t slot, int32_t width, int32_t height);
// The game's seven slots at their fixed sizes: five full pictures, the
// common sheet, the popup sheet.  At start-up and after a device reset.
void CreateGameTextureSlots();
void ReleaseTexture(int32_t slot);
void ReleaseAllTextures();
// Before a device reset: every slot's texture goes, its record and its
// restore list stay for the replay.
void ReleaseSlotTextures();
void SetCell(int32_t cell, int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height);
void SetCellPivot(int32_t cell, int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t pivotX,
                  int32_t pivotY);
void ClearCell(int32_t cell);
void ClearAllCells();
// Clears every slot's picture names and restore list names.
void ClearTextureSlotNames();
