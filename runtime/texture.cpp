#include "runtime/texture.h"

#include <cstring>

TextureHandle Textures[kTextureSlotCount];
TextureSlotRecord TextureSlots[kTextureSlotCount];
CellRecord Cells[kCellCount];

void CreateTextureSlot(int32_t, int32_t, int32_t) {}
void ReleaseTexture(int32_t) {}
void ReleaseAllTextures() {}
void SetCell(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void SetCellPivot(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void ClearCell(int32_t) {}
void ClearAllCells() {}
void ClearTextureSlotNames() {}
