// Picture loaders: BMP pictures from loose files or packed archive members,
// whole, at a position, or with a mask, into texture slots.
#pragma once

#include <cstdint>

// Replays a slot's restore list after its texture was made again: every entry
// with the loader that made it, in load order.
void ReplayTextureSlot(int32_t slot);
