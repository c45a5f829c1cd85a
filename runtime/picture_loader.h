// Picture loaders: BMP pictures from loose files or packed archive members,
// whole, at a position, or with a mask, into texture slots.  Every load that
// succeeds records itself in the slot (name, kind, restore list) so that the
// slot can be rebuilt after its texture is lost.
#pragma once

#include <cstdint>

// The three working buffers every picture load shares (the sound loaders read
// members into StagingBuffer too).  Loads never overlap.
constexpr int32_t kPictureBufferSize = 5242880;
extern uint8_t RawReadBuffer[kPictureBufferSize];
extern uint8_t DecodeBuffer[kPictureBufferSize];
extern uint8_t StagingBuffer[kPictureBufferSize];
// Zeroes the three and gives their pages back; every picture load ends with
// it, and so does every sound load that read through StagingBuffer.
void ReleasePictureBuffers();

// Each returns 1 when the picture (and mask) could be read and, for archive
// members, unpacked; 0 otherwise, with the slot record and texture unchanged.
// A picture that cannot be copied (not a BMP, an unsupported depth, a slot
// not in use) is still recorded and gives 1.
int32_t LoadBmpFile(int32_t slot, const char* path);
int32_t LoadBmpArchive(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size);
int32_t LoadBmpFileAt(int32_t slot, const char* path, int32_t x, int32_t y);
int32_t LoadBmpArchiveAt(int32_t slot, const char* archivePath, int32_t x, int32_t y, uint32_t offset, uint32_t size);
int32_t LoadBmpFileMasked(int32_t slot, const char* path, const char* maskPath, int32_t x, int32_t y);
int32_t LoadBmpArchiveMasked(int32_t slot, const char* archivePath, const char* maskArchivePath, int32_t x, int32_t y,
                             uint32_t offset, uint32_t size, uint32_t maskOffset, uint32_t maskSize);

// Copies a BMP image of imageLength bytes into the slot's texture with its
// top-left corner at x, y, clipped to the slot.  8-bit pictures take their
// colours from the palette (pure black becomes transparent), 24-bit ones are
// opaque.  Nothing is copied unless the palette and the pixel rows lie inside
// the image.
void BmpToTexture(int32_t slot, int32_t x, int32_t y, const uint8_t* image, int32_t imageLength);
void BmpSetPalet(int32_t slot, int32_t x, int32_t y, const uint8_t* image, int32_t imageLength, const uint8_t* palette);
// The same with alpha = (r + g + b) / 3 of the mask pixel in step with each
// picture pixel; mask pixels outside the mask's own size give alpha 0.
void BmpMaskToTexture(int32_t slot, int32_t x, int32_t y, const uint8_t* picture, int32_t pictureLength,
                      const uint8_t* mask, int32_t maskLength);
void BmpSetPaletMasked(int32_t slot, int32_t x, int32_t y, const uint8_t* picture, int32_t pictureLength,
                       const uint8_t* mask, int32_t maskLength, const uint8_t* picturePalette,
                       const uint8_t* maskPalette);

// Replays a slot's restore list after its texture was made again: every entry
// with the loader that made it, in load order.
void ReplayTextureSlot(int32_t slot);
// After a device reset: slots 0 to 6 made again at their fixed sizes, then
// every slot in use replayed, whole pictures first, then placed pictures,
// then masked ones.
void RestoreTextureSlots();
