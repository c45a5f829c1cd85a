/*
 * Opens regular files for reading, replaces files whole, and clears up temporary files left by
 * interrupted replacements. A replacement goes through mkstemp, WriteAll, fsync, close and rename
 * in that order; after a failure the later steps are skipped, except the close, and the temporary
 * file is unlinked. The clean-up recognises names by the same pattern, so the writer's template
 * and the cleaner's constants must change together. g_fault is a plain global shared by the write
 * steps, to be set while no write is running.
 */
#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {
int (*g_fault)(const char*) = nullptr;
bool Fault(const char* step) { return g_fault && g_fault(step) != 0; }

// A write may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is retried, and a result of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const unsigned char* p, size_t size) {
    while (size > 0) {
        if (Fault("write")) return false;
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Syncing the folder makes the rename itself last through a power cut. "saves/a.dat" gives
// "saves", "/a.dat" gives "/" and "a.dat" gives ".".
void SyncFolderOf(const std::string& path) {
    std::string dir = ".";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

std::FILE* PlatformOpenRegularFile(const char* path, OpenResult* why) {
    auto fail = [why](OpenResult r) -> std::FILE* {
        if (why) *why = r;
        return nullptr;
    };
    if (!path || !*path) return fail(OpenResult::Missing);
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? OpenResult::Missing : OpenResult::Unreadable);
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very file that will be read,
    // even if the path changes meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(OpenResult::NotRegular);
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return fail(OpenResult::Unreadable);
    }
    if (why) *why = OpenResult::Ok;
    return f;
}

int PlatformWriteFileAtomic(const char* path, const void* data, size_t size) {
    if (!path || !*path || (size > 0 && !data)) return 0;
    std::string target = path;
    std::string temp = target + ".tmpXXXXXX";
    if (Fault("open")) return 0;
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return 0;
    // An existing file keeps its permissions; a new one gets the usual mode.
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    ::fchmod(fd, mode);
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && !Fault("sync") && ::fsync(fd) == 0;
    // The close stands first so that it runs even after a failed step; the other way round, &&
    // would skip it and leak the descriptor.
    ok = (::close(fd) == 0) && ok;
    ok = ok && !Fault("rename") && ::rename(temp.c_str(), path) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return 0;
    }
    SyncFolderOf(target);
    return 1;
}

int PlatformRemoveWriteLeftovers(const char* folder, bool (*isTarget)(const char* name)) {
    if (!folder || !*folder || !isTarget) return 0;
    static constexpr char kMark[] = ".tmp";
    constexpr size_t kMarkLength = sizeof kMark - 1, kRandomLength = 6;
    int dirFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    // The names first: the folder is not changed while it is being read.
    std::vector<std::string> leftovers;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Keeps the subtraction below from wrapping and demands at least one character before the
        // mark.
        if (name.size() <= kMarkLength + kRandomLength) continue;
        // "save.dat.tmpAb12Cd" has 18 characters, so the mark is at 18 - 6 - 4 = 8 and the target
        // name is "save.dat".
        const size_t mark = name.size() - kRandomLength - kMarkLength;
        if (name.compare(mark, kMarkLength, kMark) != 0) continue;
        bool random = true;
        for (size_t i = mark + kMarkLength; i < name.size(); ++i) {
            char c = name[i];
            random = random && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        if (random && isTarget(name.substr(0, mark).c_str())) leftovers.push_back(name);
    }
    int removed = 0;
    for (const std::string& name : leftovers) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);  // closes dirFd too
    // The added "/." makes SyncFolderOf cut back to the folder itself and not to its parent.
    if (removed > 0) SyncFolderOf(std::string(folder) + "/.");
    return removed;
}

void PlatformSetWriteFault(int (*fault)(const char* step)) { g_fault = fault; }
