// The game's side of the persistent block: the names and the progress folded
// into it before it is written.  The block itself lives in runtime/settings.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/settings.h"

// Folds the player names and the scenario's progress into the block and
// writes the file; returns the bytes written, 0 when nothing was written.
int SaveSystemData();
// Copies the stored names of the block into FamilyName and GivenName (the
// start-up after a successful read).
void RestoreStoredNames();

// Copies a Shift-JIS text of at most sourceSize bytes (ending earlier at its
// terminator) into a field of fieldSize bytes: at most fieldSize - 1 bytes,
// never half of a two-byte character, the rest of the field zero.  Returns the
// bytes copied.
size_t CopyTextField(char* field, size_t fieldSize, const char* source, size_t sourceSize);
