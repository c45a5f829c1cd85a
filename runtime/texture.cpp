#include "runtime/texture.h"

void ReleaseAllTextures() {}
void ClearAllCells() {}
void ClearTextureSlotNames() {}
