/*
 * Exercises the platform layer's file opening, its atomic write and its replaceable clock, the
 * first two against a real scratch directory. The file tests build a TempDir, write with
 * PlatformWriteFileAtomic and judge the outcome from disk: by content through Slurp, and by the
 * number of directory entries. The write fault and the time source stay set after the call that
 * installs them, so the tests put both back to nullptr.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

#include "platform/platform.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/qv_fileio_XXXXXX";
        // mkdtemp fills in the trailing X characters in place, so the template has to be a
        // writable array, not a pointer to a literal.
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf " + path).c_str()); }
    std::string operator/(const char* name) const { return path + "/" + name; }
    int Entries() const {
        int n = 0;
        DIR* d = opendir(path.c_str());
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
        closedir(d);
        return n;
    }
};

std::string Slurp(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A marker rather than an empty string, so a file that vanished is told apart from one that
    // was cut to nothing.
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
        // Starts as Ok, so the failing cases pass only if the call really stores its reason.
        OpenResult why = OpenResult::Ok;
        std::FILE* f = PlatformOpenRegularFile(c.path.c_str(), &why);
        EXPECT_EQ(why, c.want) << c.path;
        EXPECT_EQ(f != nullptr, c.want == OpenResult::Ok) << c.path;
        if (f) {
            char got[4] = {};
            // Asks for one byte more than the file holds; the fourth stays zero and ends the
            // string.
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

    // Static, so the lambda below can read it without a capture.
    static const char* failAt;
    for (const char* step : {"open", "write", "sync", "rename"}) {
        failAt = step;
        PlatformSetWriteFault([](const char* s) { return std::strcmp(s, failAt) == 0 ? 1 : 0; });
        EXPECT_EQ(PlatformWriteFileAtomic(file.c_str(), "new", 3), 0) << step;
        PlatformSetWriteFault(nullptr);
        EXPECT_EQ(Slurp(file), "old content") << step;
        EXPECT_EQ(dir.Entries(), 1) << "no temporary file left after a failed " << step;
    }
    EXPECT_EQ(PlatformWriteFileAtomic(file.c_str(), "new", 3), 1);
    EXPECT_EQ(Slurp(file), "new");
    EXPECT_EQ(dir.Entries(), 1);
    // A folder that does not exist is a failure, not a success.
    EXPECT_EQ(PlatformWriteFileAtomic((dir / "nope/x").c_str(), "x", 1), 0);
}

TEST(LocalTime, TestSourceIsUsedAndCanBeRemoved) {
    PlatformSetLocalTimeSource([](PlatformDateTime* t) { *t = {2026, 12, 19, 5, 59, 30}; });
    PlatformDateTime t{};
    PlatformGetLocalTime(&t);
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.hour, 5);
    EXPECT_EQ(t.second, 30);
    PlatformSetLocalTimeSource(nullptr);
    PlatformGetLocalTime(&t);
    // The real clock has no fixed answer, so only plausible ranges are checked.
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
}

}  // namespace
