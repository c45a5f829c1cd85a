#include "runtime/picture_loader.h"

void ReplayTextureSlot(int32_t) {}
