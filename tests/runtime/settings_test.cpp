/*
 * Checks how the 7552-byte settings block is loaded from and saved to real files under SAVE. A
 * test puts a file, folder, FIFO or link at kSystemDataPath, or leaves it empty, and calls
 * LoadSystemData, which fills the global SettingsBlock and returns the number of bytes read.
 * WriteSystemData then returns 7552, or 0 when nothing was written. The load has to come first,
 * because its finding decides the write: a missing file may be created later, while something
 * present but unreadable must stay untouched. The block, the write fault and the folder lock
 * outlive a single call, so tests reload the block and the fixture resets the other two.
 */
#include "runtime/settings.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "tests/support/bounded_child.h"
#include "tests/support/headless_env.h"

namespace {

// Byte i of a block with a distinct value in every field and every unused
// byte, the ranged fields set to values inside their range.
std::string PatternBlock() {
    std::string b(sizeof(SettingsBlockRecord), 0);
    // 7 is odd, so any 256 neighbouring bytes all differ and a shifted or swapped byte shows up in
    // a comparison.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    auto put32 = [&](size_t off, uint32_t v) { std::memcpy(&b[off], &v, 4); };
    // The raw pattern would put these fields out of range, and the load would replace them with
    // defaults, so the file could not come back byte for byte.
    b[0x138] = 4;  // navigator
    put32(0x148, 9);
    put32(0x14C, 2);
    put32(0x150, 6);
    put32(0x154, 1);
    put32(0x158, 0);
    put32(0x930, 50);
    put32(0x934, 51);
    return b;
}

size_t SaveEntries() {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator("SAVE")) (void)e, ++n;
    return n;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory("SAVE"); }
    void TearDown() override {
        // This runs even when a failed ASSERT leaves the test body early, so a fault or lock
        // cannot leak into the next test.
        PlatformSetWriteFault(nullptr);
        PlatformUnlockFolder();
    }
    ScratchDir dir;
};

TEST_F(SettingsTest, AFileLoadsWholeAndOnlyChangedBytesAreWrittenBack) {
    const std::string image = PatternBlock();
    WriteBytes(kSystemDataPath, image);
    ASSERT_EQ(LoadSystemData(), 7552);
    EXPECT_EQ(SettingsBlock.navigator, 4);
    EXPECT_EQ(SettingsBlock.autoSaveCounter, 51u);
    SettingsBlock.textSpeed = 3;               // 0x148
    // The last bit of the block: word 599 fills bytes 0x1D7C to 0x1D7F, and in little-endian order
    // bit 31 is 0x80 of byte 0x1D7F, which is 7551.
    SettingsBlock.readFlags[599] |= 1u << 31;  // 0x1D7F
    // A 16-bit entry that changes both of its bytes: 0x1FF is stored as FF at 0xABE and 01 at
    // 0xABF.
    SettingsBlock.cgSeen[195] = 0x1FF;         // 0xABE
    ASSERT_EQ(WriteSystemData(), 7552);
    const std::string out = ReadBytes(kSystemDataPath);
    ASSERT_EQ(out.size(), image.size());
    std::string expected = image;
    uint32_t three = 3;
    std::memcpy(&expected[0x148], &three, 4);
    expected[0x1D7F] = static_cast<char>(expected[0x1D7F] | 0x80);
    expected[0xABE] = static_cast<char>(0xFF);
    expected[0xABF] = 0x01;
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << "byte " << i;
}

TEST_F(SettingsTest, NoFileGivesZeroAndTheFileIsWrittenLater) {
    EXPECT_EQ(LoadSystemData(), 0);
    SetDefaultSettings();
    EXPECT_EQ(SettingsBlock.voiceVolume, 6u);
    EXPECT_EQ(WriteSystemData(), 7552);
    EXPECT_EQ(ReadBytes(kSystemDataPath).size(), 7552u);
}

struct SizeCase {
    size_t size;
    int read;
};

TEST_F(SettingsTest, FilesOfAnySizeReadAtMostTheBlockAndOutOfRangeValuesTakeDefaults) {
    // One byte, one short of the block, one over it, and well over it. The return value is the
    // smaller of the file size and 7552.
    for (SizeCase c : {SizeCase{1, 1}, SizeCase{7551, 7551}, SizeCase{7553, 7552}, SizeCase{8000, 7552}}) {
        SCOPED_TRACE(c.size);
        WriteBytes(kSystemDataPath, std::string(c.size, '\xFF'));
        ASSERT_EQ(LoadSystemData(), c.read);
        const SettingsBlockRecord& s = SettingsBlock;
        EXPECT_EQ(s.skipKind, c.size >= 4 ? 0xFFFFFFFFu : 0xFFu);  // the bytes read over zeros
        // This holds for the 1-byte file too: there the navigator byte is the zero fill, and zero
        // is replaced by 1 just as 0xFF is.
        EXPECT_EQ(s.navigator, 1);
        if (c.size > 0x15C) {
            EXPECT_EQ(s.textSpeed, 5u);
            EXPECT_EQ(s.autoWait, 5u);
            EXPECT_EQ(s.bgmVolume, 3u);
            EXPECT_EQ(s.seVolume, 3u);
            EXPECT_EQ(s.voiceVolume, 6u);
            EXPECT_EQ(s.autoSaveCounter, 0u);
            EXPECT_EQ(s.lastSaveSlot, 0u);
            // With 7551 bytes only the top byte of the last word is missing, so it keeps its zero:
            // 0x00FFFFFF.
            EXPECT_EQ(s.readFlags[599], c.size == 7551 ? 0x00FFFFFFu : 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(s.textSpeed, 0u);  // a short file: zero behind its bytes
            EXPECT_EQ(s.screenMode, 0u);
        }
        // Read, so written back: the unused bytes exactly as they were.
        ASSERT_EQ(WriteSystemData(), 7552);
        const std::string out = ReadBytes(kSystemDataPath);
        // The cast matters where char is signed: there the byte 0xFF would compare as -1, not 255.
        EXPECT_EQ(static_cast<unsigned char>(out[0x139]), c.size > 0x139 ? 0xFF : 0);
        EXPECT_EQ(static_cast<unsigned char>(out[0xAC0 + 100]), c.size > 0xAC0 ? 0xFF : 0);
    }
}

TEST_F(SettingsTest, SomethingThatIsNoRegularFileIsNeverWrittenOver) {
    std::filesystem::create_directory(kSystemDataPath);
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_EQ(SystemDataWritable(), 0);
    SetDefaultSettings();
    EXPECT_EQ(WriteSystemData(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(kSystemDataPath));
    std::filesystem::remove(kSystemDataPath);

    // A FIFO must neither block the start-up nor be replaced.
    ASSERT_EQ(mkfifo(kSystemDataPath, 0600), 0);
    // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so
    // such a load would hang.
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_EQ(WriteSystemData(), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(kSystemDataPath));
}

TEST_F(SettingsTest, AFileWithoutReadPermissionIsNeverWrittenOver) {
    const std::string image = PatternBlock();
    WriteBytes(kSystemDataPath, image);
    // Write-only for the owner. Replacing a file by rename needs write permission on the folder,
    // not on the file, so the mode alone would not stop the image from being lost.
    chmod(kSystemDataPath, 0200);
    // The player's own sys.dat that the player may write but not read, in
    // a save folder the player may write to.
    auto check = [] {
        int fd = ::open(kSystemDataPath, O_RDONLY);
        if (fd >= 0) {
            ::close(fd);
            return 10;  // readable after all: nothing to check here
        }
        if (LoadSystemData() != 0) return 1;
        if (WriteSystemData() != 0) return 2;
        return 0;
    };
    int result = RunAsOrdinaryUser(dir.path, {"SAVE", kSystemDataPath}, "SAVE", check);
    if (result == kUserOutOfReach)
        GTEST_SKIP() << "the temporary directory " << dir.path << " is not reachable by an ordinary user";
    EXPECT_EQ(result, 0) << "1: the settings were read, 2: the file was written, 10: the file was readable, "
                            "251: the user could not be changed";
    // Gives read permission back so that the comparison below can open the file.
    chmod(kSystemDataPath, 0600);
    EXPECT_TRUE(ReadBytes(kSystemDataPath) == image) << "sys.dat was replaced";
    EXPECT_EQ(SaveEntries(), 1u);
}

TEST_F(SettingsTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::string image = PatternBlock();
    for (const char* step : {"open", "write", "sync", "rename"}) {
        SCOPED_TRACE(step);
        WriteBytes(kSystemDataPath, image);
        ASSERT_EQ(LoadSystemData(), 7552);
        // The pattern byte here is not zero, so memory now differs from the file and a write that
        // got through would change the image.
        SettingsBlock.readFlags[0] = 0;
        // Static, because a lambda without captures can read a static local but not an ordinary
        // one.
        static const char* failing;
        failing = step;
        PlatformSetWriteFault([](const char* s, const char*) { return std::strcmp(s, failing) == 0 ? 1 : 0; });
        EXPECT_EQ(WriteSystemData(), 0);
        PlatformSetWriteFault(nullptr);
        EXPECT_EQ(ReadBytes(kSystemDataPath), image);
        EXPECT_EQ(SaveEntries(), 1u);
    }
}

TEST_F(SettingsTest, StartUpRemovesOnlyTheTemporaryFilesOfCutOffWrites) {
    const std::string image = PatternBlock();
    WriteBytes(kSystemDataPath, image);
    WriteBytes("outside.dat", "kept");
    // What a write killed before its rename leaves: a temporary file as
    // the writer names them, beside each kind of file the game keeps.
    const char* leftovers[] = {"SAVE/sys.dat.tmpAb12Cd", "SAVE/q_save.sav.tmp000000", "SAVE/save1.sav.tmpzzzzzz",
                               "SAVE/save50.bmp.tmpQ9q9Q9", "SAVE/a_save12.sav.tmpXyZ012", "SAVE/a_save7.bmp.tmpABCDEF"};
    for (const char* path : leftovers) WriteBytes(path, "half a write");
    // mkstemp fills in the X's in place, so this must be a writable array. It ties the cleanup to
    // names the library really makes, not just the handwritten ones.
    char made[] = "SAVE/save3.sav.tmpXXXXXX";
    int fd = mkstemp(made);
    ASSERT_GE(fd, 0);
    close(fd);
    // Everything else stays: other names, other patterns, no regular file.
    const char* others[] = {"SAVE/notes.txt.tmpAbCdEf", "SAVE/sys.dat.tmpAbCdE", "SAVE/sys.dat.tmpAbCdEfG",
                            "SAVE/sys.dat.tmpAb-dEf", "SAVE/sys.dat.tmpAbCdEf.bak", "SAVE/save51.sav.tmpAAAAAA",
                            "SAVE/save0.sav.tmpAAAAAA", "SAVE/save01.sav.tmpAAAAAA", "SAVE/save1.txt.tmpAAAAAA",
                            "SAVE/.tmpAAAAAA", "SAVE/sys.dat.TMPAbCdEf", "SAVE/b_save1.sav.tmpAAAAAA"};
    for (const char* path : others) WriteBytes(path, "not ours");
    // The names of this folder and the link below fit the pattern, so only their type can keep
    // them.
    ASSERT_TRUE(std::filesystem::create_directory("SAVE/save2.sav.tmpFolder"));
    std::filesystem::create_symlink("../outside.dat", "SAVE/save4.sav.tmpLinked");
    ASSERT_EQ(mkfifo("SAVE/save5.sav.tmpPiped", 0600), 0);

    // Without the folder's lock they may be another copy's: all stay.
    ASSERT_EQ(LoadSystemData(), 7552);
    for (const char* path : leftovers) EXPECT_TRUE(std::filesystem::exists(path)) << path;
    ASSERT_EQ(PlatformLockFolder(kSaveFolder), FolderLock::Held);
    ASSERT_EQ(LoadSystemData(), 7552);
    for (const char* path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_FALSE(std::filesystem::exists(made)) << made;
    for (const char* path : others) EXPECT_EQ(ReadBytes(path), "not ours") << path;
    EXPECT_TRUE(std::filesystem::is_directory("SAVE/save2.sav.tmpFolder"));
    EXPECT_TRUE(std::filesystem::is_symlink("SAVE/save4.sav.tmpLinked"));
    EXPECT_EQ(ReadBytes("outside.dat"), "kept");
    EXPECT_TRUE(std::filesystem::is_fifo("SAVE/save5.sav.tmpPiped"));
    EXPECT_TRUE(ReadBytes(kSystemDataPath) == image);
    // 2 + 12 + 3 = 17: the folder, the link and the FIFO are the last three.
    EXPECT_EQ(SaveEntries(), 2u + std::size(others) + 3u);  // sys.dat and the lock file
}

// A file the game keeps that is a link is written beside the link's target:
// what a cut-off write left there goes at the start too, and only that.
TEST_F(SettingsTest, StartUpRemovesTheTemporaryFilesBesideALinksTarget) {
    std::filesystem::create_directory("elsewhere");
    const std::string image = PatternBlock();
    WriteBytes("elsewhere/settings.bin", image);
    std::filesystem::create_symlink("../elsewhere/settings.bin", kSystemDataPath);
    // The link dangles, so the name to clean up beside must come from the link itself, not from an
    // existing target.
    std::filesystem::create_symlink("../elsewhere/picture.bmp", "SAVE/save2.bmp");  // nothing there yet
    WriteBytes("elsewhere/settings.bin.tmpAb12Cd", "half a write");
    WriteBytes("elsewhere/picture.bmp.tmpXyZ789", "half a write");
    const char* kept[] = {"elsewhere/other.bin.tmpAb12Cd", "elsewhere/settings.bin.tmpAb12C",
                          "elsewhere/settings.bin.bak"};
    for (const char* path : kept) WriteBytes(path, "not ours");
    ASSERT_EQ(PlatformLockFolder(kSaveFolder), FolderLock::Held);
    ASSERT_EQ(LoadSystemData(), 7552);
    EXPECT_FALSE(std::filesystem::exists("elsewhere/settings.bin.tmpAb12Cd"));
    EXPECT_FALSE(std::filesystem::exists("elsewhere/picture.bmp.tmpXyZ789"));
    for (const char* path : kept) EXPECT_EQ(ReadBytes(path), "not ours") << path;
    SettingsBlock.textSpeed = 2;
    ASSERT_EQ(WriteSystemData(), 7552);
    // Renaming onto the link's own path would have replaced it with a regular file; the new bytes
    // must land in the target.
    EXPECT_TRUE(std::filesystem::is_symlink(kSystemDataPath));
    EXPECT_EQ(ReadBytes("elsewhere/settings.bin").size(), 7552u);
    // The low byte of textSpeed, which was 9 in the image.
    EXPECT_EQ(static_cast<uint8_t>(ReadBytes("elsewhere/settings.bin")[0x148]), 2);
}

TEST_F(SettingsTest, WithoutTheSaveFolderNothingIsWritten) {
    // Succeeds because SetUp left the folder empty; the write must fail rather than create it
    // again.
    std::filesystem::remove("SAVE");
    EXPECT_EQ(LoadSystemData(), 0);
    SetDefaultSettings();
    EXPECT_EQ(WriteSystemData(), 0);
    EXPECT_FALSE(std::filesystem::exists("SAVE"));
}

}  // namespace
