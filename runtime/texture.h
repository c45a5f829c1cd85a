// Texture slots and cells.
#pragma once

void ReleaseAllTextures();
void ClearAllCells();
// Clears every slot's picture names and restore list names.
void ClearTextureSlotNames();
