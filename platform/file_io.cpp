#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {
int (*g_fault)(const char*, const char*) = nullptr;
bool Fault(const char* step, const char* path) { return g_fault && g_fault(step, path) != 0; }

constexpr char kTempMark[] = ".tmp";
constexpr size_t kTempMarkLength = sizeof kTempMark - 1, kTempRandomLength = 6;
// As the system gives up on a chain of links.
constexpr int kMaxLinks = 40;

bool WriteAll(int fd, const unsigned char* p, size_t size, const char* path) {
    while (size > 0) {
        if (Fault("write", path)) return false;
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

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The process's umask, read without changing it (the other threads may
// create files meanwhile); the change-and-restore only where /proc is missing.
mode_t CurrentUmask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The mode a replacement gets: the old file's while its owner may read and
// write it (a mode the player chose), else that of a new file, so that a file
// the game could not read is never copied into one it cannot read either.
mode_t ModeFor(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0600) == 0600)
        return st.st_mode & 07777;
    return 0644 & ~CurrentUmask();
}

// The file a write of path replaces: path itself, or the file its chain of
// links finally names (a relative link counts from its own folder).  Empty
// when the chain does not end, or ends at something that is no regular file.
std::string ReplacedFile(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT ? p : std::string();
        if (S_ISREG(st.st_mode)) return p;
        if (!S_ISLNK(st.st_mode)) return std::string();
        std::vector<char> to(PATH_MAX + 1);
        ssize_t n = ::readlink(p.c_str(), to.data(), to.size() - 1);
        if (n <= 0) return std::string();
        std::string link(to.data(), static_cast<size_t>(n));
        p = link[0] == '/' ? link : FolderOf(p) + "/" + link;
    }
    return std::string();
}

bool IsTempSuffix(const std::string& name, size_t mark) {
    if (name.compare(mark, kTempMarkLength, kTempMark) != 0) return false;
    for (size_t i = mark + kTempMarkLength; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// A second name for the old file during a group's renames, in the writer's
// temporary pattern so that a kill leaves nothing the start-up keeps.  Empty
// when there is no old file or the file system has no hard links.
std::string LinkAside(const std::string& target) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = target + kTempMark + "XXXXXX";
        int fd = ::mkostemp(name.data(), O_CLOEXEC);  // a fresh name
        if (fd < 0) return std::string();
        ::close(fd);
        ::unlink(name.c_str());
        if (::link(target.c_str(), name.c_str()) == 0) return name;
        if (errno != EEXIST) return std::string();
    }
    return std::string();
}

struct PendingFile {
    std::string target, temp, aside;
    bool hadOld = false;
};

void RemoveTemporaries(std::vector<PendingFile>& pending) {
    for (PendingFile& p : pending) {
        if (!p.temp.empty()) ::unlink(p.temp.c_str());
        if (!p.aside.empty()) ::unlink(p.aside.c_str());
        p.temp.clear();
        p.aside.clear();
    }
}

// Writes one file's temporary beside its target and syncs it.
bool WriteTemporary(const PlatformFileWrite& file, PendingFile* p) {
    p->target = ReplacedFile(file.path);
    if (p->target.empty()) return false;
    if (Fault("open", file.path)) return false;
    std::string temp = p->target + kTempMark + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    p->temp = temp;
    ::fchmod(fd, ModeFor(p->target));
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(file.data), file.size, file.path);
    ok = ok && !Fault("sync", file.path) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok;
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

int PlatformWriteFilesAtomic(const PlatformFileWrite* files, size_t count) {
    if (!files || count == 0) return 0;
    for (size_t i = 0; i < count; ++i)
        if (!files[i].path || !*files[i].path || (files[i].size > 0 && !files[i].data)) return 0;
    std::vector<PendingFile> pending(count);
    for (size_t i = 0; i < count; ++i) {
        if (!WriteTemporary(files[i], &pending[i])) {
            RemoveTemporaries(pending);
            return 0;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        PendingFile& p = pending[i];
        struct stat st {};
        p.hadOld = ::lstat(p.target.c_str(), &st) == 0;
        // Every file but the last keeps its old content under a second name
        // until the group is complete, so that a later failure can put it back.
        if (p.hadOld && i + 1 < count) p.aside = LinkAside(p.target);
        if (Fault("rename", files[i].path) || ::rename(p.temp.c_str(), p.target.c_str()) != 0) {
            for (size_t j = i; j-- > 0;) {
                PendingFile& done = pending[j];
                if (!done.aside.empty() && ::rename(done.aside.c_str(), done.target.c_str()) == 0) done.aside.clear();
                else if (!done.hadOld) ::unlink(done.target.c_str());
            }
            RemoveTemporaries(pending);
            return 0;
        }
        p.temp.clear();
    }
    RemoveTemporaries(pending);  // the old contents' second names
    std::vector<std::string> synced;
    for (const PendingFile& p : pending) {
        std::string dir = FolderOf(p.target);
        bool seen = false;
        for (const std::string& s : synced) seen = seen || s == dir;
        if (!seen) {
            SyncFolder(dir);
            synced.push_back(dir);
        }
    }
    return 1;
}

int PlatformWriteFileAtomic(const char* path, const void* data, size_t size) {
    const PlatformFileWrite file{path, data, size};
    return PlatformWriteFilesAtomic(&file, 1);
}

namespace {
// Removes the regular files in folder named <name>.tmp plus six letters or
// digits for a name accepted; with links given, also collects the names
// accepted that are links.  Returns how many were removed.
template <typename Accepts>
int RemoveLeftoversIn(const std::string& folder, Accepts accepts, std::vector<std::string>* links) {
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        if (links && accepts(name)) {
            struct stat st {};
            if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                links->push_back(name);
        }
        if (name.size() <= kTempMarkLength + kTempRandomLength) continue;
        const size_t mark = name.size() - kTempRandomLength - kTempMarkLength;
        if (IsTempSuffix(name, mark) && accepts(name.substr(0, mark))) leftovers.push_back(name);
    }
    int removed = 0;
    for (const std::string& name : leftovers) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);  // closes dirFd too
    if (removed > 0) SyncFolder(folder);
    return removed;
}
}  // namespace

int PlatformRemoveWriteLeftovers(const char* folder, bool (*isTarget)(const char* name)) {
    if (!folder || !*folder || !isTarget) return 0;
    std::vector<std::string> links;
    int removed = RemoveLeftoversIn(
        folder, [isTarget](const std::string& name) { return isTarget(name.c_str()); }, &links);
    // A file written through a link has its temporary file beside the link's target.
    for (const std::string& link : links) {
        std::string target = ReplacedFile(std::string(folder) + "/" + link);
        if (target.empty()) continue;
        const std::string base = BaseOf(target);
        removed += RemoveLeftoversIn(
            FolderOf(target), [&base](const std::string& name) { return name == base; }, nullptr);
    }
    return removed;
}

// --- the save folder's lock ---------------------------------------------------
namespace {
int g_lockFd = -1;
dev_t g_lockDev = 0;
ino_t g_lockIno = 0;

bool SameFolder(const struct stat& st) { return g_lockFd >= 0 && st.st_dev == g_lockDev && st.st_ino == g_lockIno; }
}  // namespace

FolderLock PlatformLockFolder(const char* folder) {
    struct stat st {};
    if (!folder || !*folder || ::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
        PlatformUnlockFolder();
        return FolderLock::NoFolder;
    }
    if (SameFolder(st)) return FolderLock::Held;
    PlatformUnlockFolder();
    const std::string path = std::string(folder) + "/" + kFolderLockName;
    // The file stays after the run: removing it would let a third copy lock a
    // new file while a second still waits on the old one.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | flags);  // another user's lock file
    if (fd < 0) return FolderLock::Failed;
    struct stat own {};
    if (::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) {
        ::close(fd);
        return FolderLock::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? FolderLock::Busy : FolderLock::Failed;
    }
    g_lockFd = fd;
    g_lockDev = st.st_dev;
    g_lockIno = st.st_ino;
    return FolderLock::Held;
}

void PlatformUnlockFolder() {
    if (g_lockFd >= 0) ::close(g_lockFd);  // the close lets the lock go
    g_lockFd = -1;
}

int PlatformHoldsFolderLock(const char* folder) {
    struct stat st {};
    return folder && ::stat(folder, &st) == 0 && SameFolder(st) ? 1 : 0;
}

void PlatformSetWriteFault(int (*fault)(const char* step, const char* path)) { g_fault = fault; }
