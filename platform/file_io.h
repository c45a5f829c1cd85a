// Files the game reads and writes.  Every read opens without blocking and
// goes on only for a regular file, so a FIFO, a device or a directory in a
// data or save path never stalls the start-up.  Every write goes to a
// temporary file beside the file it replaces, is flushed and synced, and then
// renamed over the old file, so a kill, a crash or a full disk leaves either
// the old or the new content, never a part of it.  A path that is a link is
// written through: the file it finally names is replaced, the link stays.
#pragma once

#include <cstddef>
#include <cstdio>

enum class OpenResult { Ok, Missing, NotRegular, Unreadable };

// Opens path for binary reading if it is a regular file; null otherwise.  The
// reason goes to *why when why is not null.
std::FILE* PlatformOpenRegularFile(const char* path, OpenResult* why = nullptr);

// One file of a group of writes.
struct PlatformFileWrite {
    const char* path;
    const void* data;
    size_t size;
};

// Replaces every file of the group with its bytes, as one change: all the
// temporary files are written and synced before the first rename, and the
// renames run in the order given, so the last file is the one whose arrival
// completes the group.  Returns 1 when every file is in place, 0 when anything
// failed; then every file holds its old content again (a file that was not
// there is not there; a file system without hard links cannot give back a
// file already renamed over), and no temporary file is left.  Only a kill
// between two renames can leave the group half replaced.
//
// A new file has mode 0644 less the umask; a file replaced keeps its mode when
// its owner may read and write it, and otherwise gets the new file's mode.  A
// path naming something other than a regular file (through its links too) is
// not written.
int PlatformWriteFilesAtomic(const PlatformFileWrite* files, size_t count);
// The same for one file.
int PlatformWriteFileAtomic(const char* path, const void* data, size_t size);

// Removes what writes cut off before their rename (a kill, a crash, a power
// cut) left in folder: regular files named "<name>.tmp" plus six letters or
// digits, as the writer makes them, for a name isTarget accepts; and, for
// such a name that is a link in folder, the same files beside the file the
// link names.  Anything else, and any link, folder or FIFO, stays.  Returns
// how many were removed.  Only for a time when no write of ours can be under
// way: with the folder's lock held (PlatformLockFolder).
int PlatformRemoveWriteLeftovers(const char* folder, bool (*isTarget)(const char* name));

// The advisory lock one copy of the game holds on its save folder for its
// whole run (flock on the file ".lock" in it), so that two copies never write
// one folder.  A process holds at most one folder's lock: locking another
// folder lets the first go; locking the same one again is Held at once.
enum class FolderLock {
    Held,      // this process holds the lock
    NoFolder,  // there is no such folder: nothing to lock
    Busy,      // another process holds it
    Failed,    // the lock file cannot be made or locked (read-only folder, no locks)
};
FolderLock PlatformLockFolder(const char* folder);
void PlatformUnlockFolder();
// 1 when this process holds the lock of that folder.
int PlatformHoldsFolderLock(const char* folder);
inline constexpr const char kFolderLockName[] = ".lock";

// Test seam for failure injection: when set, called before each step of a
// write ("open", "write", "sync", "rename") with the path the caller gave; a
// non-zero result fails that step.
void PlatformSetWriteFault(int (*fault)(const char* step, const char* path));
