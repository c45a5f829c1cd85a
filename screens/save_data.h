// Save files.
#pragma once

#include <cstdint>

enum SaveKind : int32_t { SaveKindManual = 0, SaveKindAuto = 1, SaveKindQuick = 2 };

// Writes a save of the given kind (thumbnail flag, slot for manual saves, the
// record to build into: null for the shared build record).  Returns 1 or 0.
int32_t SaveGameData(int32_t withThumbnail, int32_t kind, int32_t slot, void* record);
