/*
 * Exercises the file functions of the platform layer on a real file system, then the local clock
 * that a test can replace. Each file test works in a scratch folder of its own and compares
 * contents and entry counts after a call, so a leftover temporary file shows as a count that is
 * too high. Failures come from a write-fault callback, which gets a step name and a path and makes
 * that step fail by returning nonzero. The callback outlives the call that installed it, so a test
 * that sets it must clear it with a null pointer before ending, or writes in later tests would
 * still reach it.
 */
#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace {

struct TempDir {
    std::string path;
    // mkdtemp writes the chosen name over the X's in place, so the template must be a writable
    // array and not a string literal.
    TempDir() {
        char tmpl[] = "/tmp/qv_fileio_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf " + path).c_str()); }
    std::string operator/(const char* name) const { return path + "/" + name; }
    // Counts direct entries, hidden names included; the contents of a subfolder do not add to the
    // number.
    int Entries() const {
        int n = 0;
        DIR* d = opendir(path.c_str());
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
        closedir(d);
        return n;
    }
};

// A file that cannot be opened gives a marker text, so a missing file and an empty one compare
// differently. fopen follows links, which the link test relies on.
std::string Slurp(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

TEST(FileIo, OpensOnlyRegularFiles) {
    TempDir dir;
    std::string file = dir / "a.bin", fifo = dir / "pipe", sub = dir / "sub";
    ASSERT_EQ(PlatformWriteFileAtomic(file.c_str(), "abc", 3), 1);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);

    struct Case {
        std::string path;
        OpenResult want;
    } cases[] = {
        {file, OpenResult::Ok},
        {dir / "none", OpenResult::Missing},
        {fifo, OpenResult::NotRegular},  // must not block waiting for a writer
        {sub, OpenResult::NotRegular},
    };
    for (const Case& c : cases) {
        // Starts as Ok, so the refused cases pass only if the call really stores its reason.
        OpenResult why = OpenResult::Ok;
        std::FILE* f = PlatformOpenRegularFile(c.path.c_str(), &why);
        EXPECT_EQ(why, c.want) << c.path;
        EXPECT_EQ(f != nullptr, c.want == OpenResult::Ok) << c.path;
        if (f) {
            // Asks for one byte more than the file holds: a count of 3 shows the file ends there,
            // and the fourth byte stays zero to end the string for the comparison.
            char got[4] = {};
            EXPECT_EQ(std::fread(got, 1, 4, f), 3u);  // reads block normally after the check
            EXPECT_STREQ(got, "abc");
            std::fclose(f);
        }
    }
}

TEST(FileIo, AtomicWriteReplacesWholeOrLeavesTheOld) {
    TempDir dir;
    std::string file = dir / "sys.dat";
    ASSERT_EQ(PlatformWriteFileAtomic(file.c_str(), "old content", 11), 1);

    // Static, because the fault callback is a lambda without captures and could not reach an
    // ordinary local.
    static const char* failAt;
    for (const char* step : {"open", "write", "sync", "rename"}) {
        failAt = step;
        PlatformSetWriteFault([](const char* s, const char*) { return std::strcmp(s, failAt) == 0 ? 1 : 0; });
        EXPECT_EQ(PlatformWriteFileAtomic(file.c_str(), "new", 3), 0) << step;
        PlatformSetWriteFault(nullptr);
        EXPECT_EQ(Slurp(file), "old content") << step;
        EXPECT_EQ(dir.Entries(), 1) << "no temporary file left after a failed " << step;
    }
    // The new content is shorter than the old, 3 bytes against 11, so overwriting in place without
    // truncating would read back as "new content" and fail here.
    EXPECT_EQ(PlatformWriteFileAtomic(file.c_str(), "new", 3), 1);
    EXPECT_EQ(Slurp(file), "new");
    EXPECT_EQ(dir.Entries(), 1);
    // A folder that does not exist is a failure, not a success.
    EXPECT_EQ(PlatformWriteFileAtomic((dir / "nope/x").c_str(), "x", 1), 0);
}

// Two files written as one group: a failure at any step of either, the
// second's rename included, leaves both old files and nothing else.
TEST(FileIo, AGroupIsReplacedWholeOrNotAtAll) {
    TempDir dir;
    const std::string first = dir / "save3.bmp", last = dir / "save3.sav";
    static std::string failPath;
    static const char* failStep = "";
    // A step fails only when both its name and its path match. An empty failPath matches neither
    // file, which is how the fault is switched off while the callback stays installed.
    PlatformSetWriteFault([](const char* step, const char* path) {
        return std::strcmp(step, failStep) == 0 && failPath == path ? 1 : 0;
    });
    for (bool firstExisted : {true, false}) {
        for (const std::string& failing : {first, last}) {
            for (const char* step : {"open", "write", "sync", "rename"}) {
                SCOPED_TRACE(failing + " " + step + (firstExisted ? "" : ", no old first file"));
                ::unlink(first.c_str());
                // Disarms the fault left by the previous round; otherwise the writes that set up
                // the old files could fail themselves.
                failPath.clear();
                if (firstExisted) {
                    ASSERT_EQ(PlatformWriteFileAtomic(first.c_str(), "old picture", 11), 1);
                }
                ASSERT_EQ(PlatformWriteFileAtomic(last.c_str(), "old record", 10), 1);
                failPath = failing;
                failStep = step;
                const PlatformFileWrite group[] = {{first.c_str(), "new picture", 11}, {last.c_str(), "new record", 10}};
                EXPECT_EQ(PlatformWriteFilesAtomic(group, 2), 0);
                // Undoing the group has two forms: an old first file must be back with its
                // content, and where there was none the new one must be gone, not left behind or
                // empty.
                EXPECT_EQ(Slurp(first), firstExisted ? "old picture" : "<missing>");
                EXPECT_EQ(Slurp(last), "old record");
                EXPECT_EQ(dir.Entries(), firstExisted ? 2 : 1) << "a temporary file or a second name was left";
            }
        }
    }
    // The last round left no first file and an old second one, so this successful write creates
    // one member of the group and replaces the other.
    failPath.clear();
    const PlatformFileWrite group[] = {{first.c_str(), "new picture", 11}, {last.c_str(), "new record", 10}};
    EXPECT_EQ(PlatformWriteFilesAtomic(group, 2), 1);
    EXPECT_EQ(Slurp(first), "new picture");
    EXPECT_EQ(Slurp(last), "new record");
    EXPECT_EQ(dir.Entries(), 2);
    PlatformSetWriteFault(nullptr);
}

// Keeps the permission bits and drops the file type. If stat fails it returns 07777, which no case
// expects, so a missing file fails the comparison.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// A new file has the ordinary mode less the umask; one the owner cannot read
// is replaced by such a file, never by a copy of its mode.
TEST(FileIo, WrittenFilesTakeTheOrdinaryModeUnlessTheOldOneIsTheOwnersToReadAndWrite) {
    TempDir dir;
    // With this mask an ordinary 0666 becomes 0640. The umask belongs to the whole process, so the
    // old one is put back at the end.
    const mode_t previous = ::umask(027);
    // An old mode survives only if the owner has both read and write: 0200 and 0444 each lack one
    // and become 0640. A kept mode is not masked again, so 0664 stays 0664.
    struct Case {
        const char* what;
        int oldMode;  // -1: no old file
        mode_t want;
    } cases[] = {
        {"new file", -1, 0640},  {"write-only", 0200, 0640},  {"no access", 0000, 0640},
        {"read-only", 0444, 0640}, {"private", 0600, 0600}, {"shared", 0664, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir / "save1.sav";
        ::unlink(file.c_str());
        if (c.oldMode >= 0) {
            ASSERT_EQ(PlatformWriteFileAtomic(file.c_str(), "old", 3), 1);
            // chmod ignores the umask, so the old file gets exactly the mode of the case.
            ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.oldMode)), 0);
        }
        EXPECT_EQ(PlatformWriteFileAtomic(file.c_str(), "new", 3), 1);
        EXPECT_EQ(ModeOf(file), c.want);
    }
    ::umask(previous);
}

// A link is written through: the file it finally names gets the new bytes,
// the link stays a link; a link to something that is no file is refused.
TEST(FileIo, ALinkIsWrittenThroughAndStaysALink) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "SAVE").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir / "real/pipe").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        std::string target;                                      // "" = refused
    } cases[] = {
        {"relative", {{"SAVE/sys.dat", "../real/sys.dat"}}, "real/sys.dat"},
        {"absolute", {{"SAVE/sys.dat", dir / "real/sys.dat"}}, "real/sys.dat"},
        {"a chain", {{"SAVE/sys.dat", "sys2.dat"}, {"SAVE/sys2.dat", "../real/sys.dat"}}, "real/sys.dat"},
        {"to nothing yet", {{"SAVE/sys.dat", "../real/new.dat"}}, "real/new.dat"},
        {"to a FIFO", {{"SAVE/sys.dat", "../real/pipe"}}, ""},
        {"a loop", {{"SAVE/sys.dat", "sys2.dat"}, {"SAVE/sys2.dat", "sys.dat"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink((dir / "real/sys.dat").c_str());
        ::unlink((dir / "real/new.dat").c_str());
        ASSERT_EQ(PlatformWriteFileAtomic((dir / "real/sys.dat").c_str(), "old", 3), 1);
        for (const auto& [link, to] : c.links) {
            ::unlink((dir.path + "/" + link).c_str());
            // symlink stores the text unchecked, so links to nothing and loops can be made. A
            // relative text is resolved from the link's own folder: "../real/sys.dat" inside SAVE
            // leads to real/sys.dat.
            ASSERT_EQ(::symlink(to.c_str(), (dir.path + "/" + link).c_str()), 0);
        }
        const std::string path = dir / "SAVE/sys.dat";
        EXPECT_EQ(PlatformWriteFileAtomic(path.c_str(), "new", 3), c.target.empty() ? 0 : 1);
        struct stat st {};
        // lstat looks at the link itself; stat would follow it, and would fail on the loop.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
        if (!c.target.empty()) {
            EXPECT_EQ(Slurp(dir.path + "/" + c.target), "new");
            EXPECT_EQ(Slurp(path), "new");
        }
        // Where the link leads elsewhere or is refused, the unrelated sys.dat must keep its old
        // bytes.
        if (c.target != "real/sys.dat") {
            EXPECT_EQ(Slurp(dir / "real/sys.dat"), "old");
        }
        EXPECT_TRUE(S_ISFIFO(::stat((dir / "real/pipe").c_str(), &st) == 0 ? st.st_mode : 0));
        int entries = 0;  // real/: sys.dat, the FIFO and new.dat when it was made; no temporary file
        for (const char* name : {"sys.dat", "pipe", "new.dat"})
            entries += ::access((dir.path + "/real/" + name).c_str(), F_OK) == 0;
        DIR* d = opendir((dir / "real").c_str());
        int all = 0;
        while (dirent* e = readdir(d)) all += e->d_name[0] != '.';
        closedir(d);
        // Known names are counted one by one and compared with everything listed, so any extra
        // name without a leading dot fails: 2 entries normally, 3 once new.dat exists.
        EXPECT_EQ(all, entries);
        for (const auto& [link, to] : c.links) ::unlink((dir.path + "/" + link).c_str());
    }
}

// A temporary file is opened close-on-exec, so a program the game starts
// never holds a half-written save.
TEST(FileIo, TemporaryFilesAreClosedOnExec) {
    TempDir dir;
    static int seen, closeOnExec;
    // Set here and not by an initializer, which would run once and leave old counts if the test is
    // repeated in one process.
    seen = closeOnExec = 0;
    // The callback serves as a probe: at the sync step the temporary file is still open, and
    // returning 0 lets the write go on.
    PlatformSetWriteFault([](const char* step, const char*) {
        if (std::strcmp(step, "sync") != 0) return 0;
        DIR* fds = opendir("/proc/self/fd");
        while (dirent* e = readdir(fds)) {
            // readlink adds no terminator, so the buffer is zeroed and its last byte is kept out
            // of reach. Entries that are no links, such as "." and "..", fail here and are
            // skipped.
            char to[512] = {};
            std::string fd = std::string("/proc/self/fd/") + e->d_name;
            if (readlink(fd.c_str(), to, sizeof to - 1) <= 0 || !std::strstr(to, "sys.dat.tmp")) continue;
            ++seen;
            closeOnExec += (fcntl(std::atoi(e->d_name), F_GETFD) & FD_CLOEXEC) != 0;
        }
        closedir(fds);
        return 0;
    });
    EXPECT_EQ(PlatformWriteFileAtomic((dir / "sys.dat").c_str(), "abc", 3), 1);
    PlatformSetWriteFault(nullptr);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(closeOnExec, 1);
}

// One process at a time holds a folder's lock; the holder's end frees it.
TEST(FileIo, AFolderLockKeepsOtherProcessesOut) {
    TempDir dir;
    const std::string save = dir / "SAVE";
    EXPECT_EQ(PlatformLockFolder(save.c_str()), FolderLock::NoFolder);
    EXPECT_EQ(dir.Entries(), 0) << "no folder is made";
    ASSERT_EQ(::mkdir(save.c_str(), 0755), 0);

    // Two pipes order the processes: the child reports its result on one, then holds the lock
    // until the parent writes to the other.
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t child = fork();
    if (child == 0) {
        char c = PlatformLockFolder(save.c_str()) == FolderLock::Held ? '1' : '0';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);  // hold it until the parent has looked
        // _exit skips destructors, so the child does not delete the scratch folder the parent is
        // still using. Ending the process also releases its lock.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    // The call must return at once: if it waited for the lock, both processes would hang, as the
    // child is waiting for the parent.
    EXPECT_EQ(PlatformLockFolder(save.c_str()), FolderLock::Busy);
    EXPECT_EQ(PlatformHoldsFolderLock(save.c_str()), 0);
    (void)!write(toChild[1], "x", 1);
    // Waits for the child to end before locking again, as its lock may last until then.
    waitpid(child, nullptr, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);

    EXPECT_EQ(PlatformLockFolder(save.c_str()), FolderLock::Held);  // the holder ended: free again
    EXPECT_EQ(PlatformLockFolder(save.c_str()), FolderLock::Held);  // the same folder again: kept
    EXPECT_EQ(PlatformHoldsFolderLock(save.c_str()), 1);
    // Any other open of the lock file is another holder, in this process too.
    int fd = ::open((save + "/" + kFolderLockName).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock ties a lock to one open of the file, not to the process, so this second descriptor is
    // refused while the platform layer holds the lock.
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    PlatformUnlockFolder();
    EXPECT_EQ(PlatformHoldsFolderLock(save.c_str()), 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    // Now the roles are swapped: fd has the lock, and the platform layer is refused within the
    // same process.
    EXPECT_EQ(PlatformLockFolder(save.c_str()), FolderLock::Busy);
    close(fd);
}

TEST(LocalTime, TestSourceIsUsedAndCanBeRemoved) {
    // All six values differ, so a field stored in the wrong place would show: the hour is the
    // fourth, 5, and the second is the last, 30.
    PlatformSetLocalTimeSource([](PlatformDateTime* t) { *t = {2026, 12, 19, 5, 59, 30}; });
    PlatformDateTime t{};
    PlatformGetLocalTime(&t);
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.hour, 5);
    EXPECT_EQ(t.second, 30);
    PlatformSetLocalTimeSource(nullptr);
    PlatformGetLocalTime(&t);
    // The real date is unknown to the test, so from here only ranges are checked; the lower bound
    // needs a machine whose clock is set.
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
}

}  // namespace
