// File helpers, archive member offsets and the little-endian readers.
#include "runtime/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/bounded_child.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A return of 0 covers a missing file, an empty one and a buffer that is too small, so the count
// alone cannot tell them apart. The '#' fill shows whether a refused call touched the buffer.
TEST(FileHelpers, ReadFileData) {
    ScratchDir dir;
    WriteBytes("ten", "0123456789");
    WriteBytes("empty", "");
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(ReadFileData("missing", buf, sizeof buf), 0);
    EXPECT_EQ(ReadFileData("empty", buf, sizeof buf), 0);
    EXPECT_EQ(ReadFileData("ten", nullptr, 0), 10);  // size only
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(ReadFileData("ten", buf, 9), 0);  // larger than the buffer: refused, nothing read
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(ReadFileData("ten", buf, 10), 10);
    // The eleventh byte is still '#': exactly ten bytes are stored and no terminator is added.
    EXPECT_EQ(std::string(buf, 11), "0123456789#");
}

TEST(FileHelpers, ReadFileRange) {
    ScratchDir dir;
    WriteBytes("ten", "0123456789");
    char buf[8];
    // Starts at a value no call here yields, so the 0 after the missing file proves the count is
    // written on failure too.
    uint32_t got = 99;
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(ReadFileRange("missing", buf, 0, 4, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ReadFileRange("ten", buf, 3, 4, &got), 1);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buf, 5), "3456#");
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(ReadFileRange("ten", buf, 7, 8, &got), 1);  // runs past the end: still 1, the rest untouched
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(buf, 8), "789#####");
    // A start past the end also counts as success, so only the count tells a caller that nothing
    // came back.
    EXPECT_EQ(ReadFileRange("ten", buf, 50, 8, &got), 1);
    EXPECT_EQ(got, 0u);
}

// A FIFO (with or without a writer), a device or a folder where a data file
// should be: both readers return at once and read nothing.
TEST(FileHelpers, ReadersNeitherWaitOnNorReadFilesThatAreNotFiles) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo("lonely", 0600), 0);  // nobody ever writes
    ASSERT_EQ(::mkfifo("fed", 0600), 0);
    ASSERT_EQ(::mkdir("folder", 0700), 0);
    // Runs in a child because opening a FIFO nobody writes to can block for good, which would hang
    // the whole test program.
    int result = RunInBoundedChild([] {
        // A writer that has already written: a read would see these bytes.
        int writer = ::open("fed", O_RDWR | O_NONBLOCK);
        // 10 marks a failed setup; the flags below add up to at most 7, so the two cannot be
        // confused.
        if (writer < 0 || ::write(writer, "0123456789", 10) != 10) return 10;
        int bad = 0;
        for (const char* path : {"lonely", "fed", "folder", "/dev/zero"}) {
            char buf[16];
            std::memset(buf, '#', sizeof buf);
            uint32_t got = 99;
            if (ReadFileData(path, buf, sizeof buf) != 0 || ReadFileData(path, nullptr, 0) != 0) bad |= 1;
            if (ReadFileRange(path, buf, 0, 8, &got) != 0 || got != 0) bad |= 2;
            if (buf[0] != '#') bad |= 4;
        }
        return bad;
    });
    EXPECT_EQ(result, 0) << "-1: a reader blocked; 1: whole read, 2: range read, 4: bytes read";
}

// The result is the number of bytes written, and 0 when the file cannot be opened; missing folders
// are not created.
TEST(FileHelpers, WriteFileData) {
    ScratchDir dir;
    EXPECT_EQ(WriteFileData("out", "abcdef", 6), 6);
    EXPECT_EQ(WriteFileData("out", "xy", 2), 2);  // truncates
    EXPECT_EQ(ReadBytes("out"), "xy");
    EXPECT_EQ(WriteFileData("no/such/dir/out", "xy", 2), 0);
}

TEST(Archive, MembersLieOneByteApart) {
    ScratchDir dir;
    Bytes a = {1, 2, 3}, b = {4, 5}, c = {6};
    // Sizes 3, 2 and 1 give offsets 0, 4 and 7 and a file of 8 bytes: one byte separates
    // neighbours and none follows the last member.
    auto rows = MakeArchive("x.vrk", {"a.bin", "b.wav", "c.ogg"}, {a, b, c});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].offset, 0u);
    for (size_t k = 0; k + 1 < rows.size(); ++k) EXPECT_EQ(rows[k + 1].offset, rows[k].offset + rows[k].size + 1);
    std::string file = ReadBytes("x.vrk");
    EXPECT_EQ(file.size(), rows[2].offset + rows[2].size);
    const Bytes* sources[] = {&a, &b, &c};
    for (size_t k = 0; k < rows.size(); ++k) {
        Bytes got(rows[k].size);
        uint32_t n = 0;
        ASSERT_EQ(ReadFileRange("x.vrk", got.data(), rows[k].offset, rows[k].size, &n), 1);
        EXPECT_EQ(got, *sources[k]);
    }
}

// The two 32-bit reads start two bytes apart, so at least one is off a four-byte boundary wherever
// the array lies. From index 1 the bytes 34 12 FE FF make 0xFFFE1234.
TEST(LittleEndian, ReadsAtAnyAlignment) {
    const uint8_t bytes[] = {0xAA, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56};
    EXPECT_EQ(ReadLe16(bytes + 1), 0x1234);
    EXPECT_EQ(static_cast<int16_t>(ReadLe16(bytes + 3)), -2);
    EXPECT_EQ(ReadLe32(bytes + 1), 0xFFFE1234u);
    EXPECT_EQ(ReadLe32(bytes + 3), 0x5678FFFEu);
}

}  // namespace
