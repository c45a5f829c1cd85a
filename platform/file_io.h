// Files the game reads and writes.  Every read opens without blocking and
// goes on only for a regular file, so a FIFO, a device or a directory in a
// data or save path never stalls the start-up.  Every write goes to a
// temporary file beside the target, is flushed and synced, and then renamed
// over the old file, so a kill, a crash or a full disk leaves either the old
// or the new content, never a part of it.
#pragma once

#include <cstddef>
#include <cstdio>

enum class OpenResult { Ok, Missing, NotRegular, Unreadable };

// Opens path for binary reading if it is a regular file; null otherwise.  The
// reason goes to *why when why is not null.
std::FILE* PlatformOpenRegularFile(const char* path, OpenResult* why = nullptr);

// Replaces path with exactly size bytes of data.  Returns 1 when the new
// content is on disk under path, 0 when anything failed; then the old file is
// untouched and no temporary file is left.
int PlatformWriteFileAtomic(const char* path, const void* data, size_t size);

// Removes what writes cut off before their rename (a kill, a crash, a power
// cut) left in folder: regular files named "<name>.tmp" plus six letters or
// digits, as the writer makes them, for a name isTarget accepts.  Anything
// else, and any link, folder or FIFO, stays.  Returns how many were removed.
// Only for a time when no write of ours can be under way.
int PlatformRemoveWriteLeftovers(const char* folder, bool (*isTarget)(const char* name));

// Test seam for failure injection: when set, called before each step of a
// write ("open", "write", "sync", "rename"); a non-zero result fails that step.
void PlatformSetWriteFault(int (*fault)(const char* step));
