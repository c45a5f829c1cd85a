/*
 * Checks that a game's state survives the trip to a save file and back, and that a damaged or
 * foreign file is refused. BuildSaveRecord packs the scenario state and the player's names into a
 * record, and SaveGameData chooses the file by kind and writes the record, its thumbnail if it has
 * one, and the settings. LoadGameData checks a file and answers 2 for the current version, 1 for
 * the old one and 0 for a refusal; ApplyLoadRecord then turns the global LoadRecord into live
 * state and sprites. All of this goes through globals, so the fixture resets them and works with a
 * fixed clock and an archive of one script.
 */
#include "screens/save_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/platform.h"
#include "runtime/capture.h"
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "screens/name_entry.h"
#include "tests/support/bounded_child.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/script_fixture.h"
#include "tests/support/video_setup.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The one script in the fixture's archive; a record that names another is refused.
constexpr const char kScript[] = "SCRIPT/sc1009.bin";
// Bounds the positions a record may hold: 1999 loads and 2000 does not.
constexpr size_t kScriptSize = 2000;

// The six values all differ, so two swapped time fields would show in the byte comparison.
void FixedTime(PlatformDateTime* t) { *t = {2026, 12, 19, 6, 30, 45}; }

// T sets how many bytes are written, so callers name it where the field's width matters. The bytes
// must fit inside the image; nothing here checks that.
template <typename T>
void Put(std::string& image, size_t offset, T value) {
    std::memcpy(&image[offset], &value, sizeof value);
}
// Writes no terminator; the zeros the image starts with supply it.
void PutText(std::string& image, size_t offset, const std::string& text) {
    std::memcpy(&image[offset], text.data(), text.size());
}

// A script of kScriptSize bytes: a 32-byte header and filler (byte 1) that is
// no opcode the resync looks for.
Bytes FillerScript() {
    Bytes s(kScriptSize, 1);
    for (int i = 0; i < 32; ++i) s[i] = 0;
    return s;
}
// A message opcode at p whose first line (15 bytes behind it) is text.
void PutMessage(Bytes& s, size_t p, const std::string& text) {
    // The fourteen bytes between the opcode and the text keep what they held. The text and its
    // terminator must end inside the script.
    s[p] = OpMessage;
    std::memcpy(&s[p + 15], text.data(), text.size());
    s[p + 15 + text.size()] = 0;
}

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoSetUp();
        std::filesystem::create_directory("SAVE");
        PlatformSetLocalTimeSource(FixedTime);
        std::memset(&ScenarioState, 0, sizeof ScenarioState);
        std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
        LoadSystemData();  // no file: writes allowed
        // The names live outside ScenarioState, so clearing that does not reach them.
        FamilyName[0] = GivenName[0] = 0;
        InstallScript(FillerScript());
    }
    // Runs after a failed ASSERT too, so no clock or write fault stays set for the next test. The
    // indexes go back because they may point into rows_ or into a test's local array, and both are
    // gone by then.
    void TearDown() override {
        PlatformSetLocalTimeSource(nullptr);
        PlatformSetWriteFault(nullptr);
        ScriptIndex = savedScript_;
        CharIndex = savedChar_;
        VideoTearDown();
    }
    // The index only points into rows_, so it has to be set again whenever the rows are replaced.
    // A test may call this repeatedly to change the script.
    void InstallScript(const Bytes& script) {
        std::filesystem::create_directory("SCRIPT");
        rows_ = MakeArchive(kScriptArchive, {kScript}, {script});
        ScriptIndex = {rows_.data(), static_cast<int32_t>(rows_.size())};
    }
    // A sound current record of the script at the position.
    SaveRecord Record(uint32_t position, const char* version = kSaveVersion) {
        SaveRecord r{};
        std::strcpy(r.version, version);
        // The old version stores its offset with a bias. Adding it here lets both versions mean
        // the same script position, so Record(1000) loads at 1000 either way.
        r.opOffset = std::strcmp(version, kSaveVersionOld) == 0 ? position + kOldOffsetBias : position;
        std::strcpy(r.scriptName, kScript);
        return r;
    }
    // Writes the raw bytes of the struct, which is also the file format: 4252 bytes with nothing
    // around them.
    void WriteRecord(const char* path, const SaveRecord& r) {
        WriteBytes(path, std::string(reinterpret_cast<const char*>(&r), sizeof r));
    }
    ScratchDir dir_;
    std::vector<ArchiveIndexEntry> rows_;
    // These initialisers run when the fixture is built, before SetUp installs its own script
    // index, so they hold the earlier values.
    ArchiveIndex savedScript_ = ScriptIndex, savedChar_ = CharIndex;
};

// The expected file is laid out by hand at fixed offsets, so a moved, resized or padded field in
// the struct shows up even when saving and loading still agree with each other.
TEST_F(SaveDataTest, ARecordIsTheHandMadeImageOfTheState) {
    ScenarioStateRecord& s = ScenarioState;
    std::strcpy(s.scriptName, kScript);
    s.opPc = 0x1234;
    s.pc = 0x1240;
    // With a wait active the record must hold opPc, 0x1234, and not pc, 0x1240.
    s.waitActive = 1;
    // The first and the last of the 32 flag bytes, which pin both ends of the field at 0x010 and
    // 0x02F.
    s.flags[0] = 0x81;
    s.flags[31] = 0x40;
    std::strcpy(s.bgName, "PICTURE/BG/bg01.bmp");
    std::strcpy(s.charImage[0], "PICTURE/CHAR/a1.bmp");
    std::strcpy(s.charImage[1], "PICTURE/CHAR/b1.bmp");
    std::strcpy(s.charMask[0], "PICTURE/CHAR/a1m.bmp");
    std::strcpy(s.charMask[1], "PICTURE/CHAR/b1m.bmp");
    std::strcpy(s.eventName, "PICTURE/EVENT/ev01.bmp");
    std::strcpy(s.bgmName, "SOUND/BGM/bgm01.ogg");
    std::strcpy(s.speakerName, "ABCDEFGHIJKLMNO");  // 15 bytes, the field's most
    // Line 1: "A" then two-byte characters, so byte 30 cuts one in half.
    std::string line1 = "A";
    for (int i = 0; i < 20; ++i) line1 += "\x82\xA0";
    std::strcpy(s.lines[0], line1.c_str());
    std::strcpy(s.lines[3], "last");
    s.fadeActive = 1;
    // The first and the last of 256 variables. The last sits at 0xC90 + 1020 = 0x108C, just before
    // the character positions at 0x1090.
    s.vars[0] = -5;
    s.vars[255] = 0x7FFFFFFF;
    s.charPos[0] = 2;
    s.charPos[1] = 1;
    s.tintKind = 5;
    // Ten two-byte characters: 15 bytes would split the eighth.
    std::string family;
    for (int i = 0; i < 10; ++i) family += "\x88\x9F";
    std::strcpy(FamilyName, family.c_str());
    // One-byte characters can be cut anywhere, so here the full 15 bytes are kept.
    std::strcpy(GivenName, "0123456789abcdefXYZ");  // 19 bytes

    SaveRecord r;
    // A byte that BuildSaveRecord leaves unset would stay 0xAA and fail against the zeros of the
    // image.
    std::memset(&r, 0xAA, sizeof r);
    BuildSaveRecord(r, SaveKindManual);

    std::string image(4252, '\0');
    PutText(image, 0x000, "ver1.03");
    Put<uint32_t>(image, 0x00C, 0x1234);
    image[0x010] = '\x81';
    image[0x02F] = '\x40';
    PutText(image, 0x030, kScript);
    PutText(image, 0x130, "PICTURE/BG/bg01.bmp");
    PutText(image, 0x230, "PICTURE/CHAR/a1.bmp");
    PutText(image, 0x330, "PICTURE/CHAR/b1.bmp");
    PutText(image, 0x430, "PICTURE/CHAR/a1m.bmp");
    PutText(image, 0x530, "PICTURE/CHAR/b1m.bmp");
    PutText(image, 0x630, "PICTURE/EVENT/ev01.bmp");
    PutText(image, 0x730, "SOUND/BGM/bgm01.ogg");
    // Seven whole characters make 14 bytes. The fifteenth stays zero, because half a character
    // must not be stored.
    PutText(image, 0x830, family.substr(0, 14));
    PutText(image, 0x840, "0123456789abcde");
    PutText(image, 0x850, "ABCDEFGHIJKLMNO");
    // Unlike the names, this copy of the first line is cut at 30 bytes without regard to
    // characters: one byte for the A, fourteen pairs and half of the next.
    PutText(image, 0x860, line1.substr(0, 30));
    EXPECT_EQ(static_cast<unsigned char>(line1[29]), 0x82);  // the cut is inside a character
    PutText(image, 0x880, line1);
    // Lines are 256 bytes apart, so the fourth starts at 0xB80.
    PutText(image, 0x880 + 3 * 256, "last");
    Put<uint32_t>(image, 0xC80, 1);
    const uint16_t time[6] = {2026, 12, 19, 6, 30, 45};
    for (int i = 0; i < 6; ++i) Put<uint16_t>(image, 0xC84 + 2 * i, time[i]);
    Put<int32_t>(image, 0xC90, -5);
    Put<int32_t>(image, 0xC90 + 4 * 255, 0x7FFFFFFF);
    Put<uint32_t>(image, 0x1090, 2);
    Put<uint32_t>(image, 0x1094, 1);
    // The last field: 0x1098 plus four bytes is 0x109C, or 4252, the size of the whole record.
    Put<uint32_t>(image, 0x1098, 5);

    const std::string built(reinterpret_cast<const char*>(&r), sizeof r);
    ASSERT_EQ(built.size(), image.size());
    // Stops at the first byte that differs and names its offset, which leads straight to the
    // field.
    for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(built[i], image[i]) << "byte 0x" << std::hex << i;
}

// When nothing is waiting, the opcode at opPc has already run, and storing it would run it again
// after a load. Messages and choices are the exception, as the player has to see them again.
TEST_F(SaveDataTest, APlayersSaveBetweenInstructionsNamesTheNextOne) {
    struct Case {
        int32_t kind, waitActive, opcode;
        uint32_t stored;
    } cases[] = {
        {SaveKindQuick, 0, OpVarExpr, 60},   // already ran: the next one
        {SaveKindManual, 0, OpLoadScript, 60},
        {SaveKindQuick, 0, OpMessage, 50},   // a message is shown again
        {SaveKindManual, 0, OpSelect, 50},   // a choice is asked again
        {SaveKindQuick, 1, OpWait, 50},      // still running
        {SaveKindAuto, 0, OpAutoSave, 50},   // the automatic save re-runs its opcode
        {SaveKindAuto, 1, OpSelect, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        // The current opcode starts at 50 and the one behind it at 60, so the stored number tells
        // which of them was chosen.
        ScenarioState.opPc = 50;
        ScenarioState.pc = 60;
        ScenarioState.waitActive = c.waitActive;
        ScenarioState.opcode = c.opcode;
        SaveRecord r;
        BuildSaveRecord(r, c.kind);
        EXPECT_EQ(r.opOffset, c.stored);
    }
}

// The counter names the file to write and is raised afterwards. It may rest at 51 after file 50;
// the next save then takes file 1 and leaves 2. A counter of 0 also counts as file 1.
TEST_F(SaveDataTest, TheAutomaticRingAndTheQuickSave) {
    std::strcpy(ScenarioState.scriptName, kScript);
    struct Step {
        uint32_t before;
        const char* file;
        uint32_t after;
    } steps[] = {{0, "SAVE/a_save1", 2}, {2, "SAVE/a_save2", 3}, {50, "SAVE/a_save50", 51}, {51, "SAVE/a_save1", 2}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.file);
        // The last step writes a_save1 again, so the files are removed first to prove that this
        // step made them.
        std::filesystem::remove(std::string(st.file) + ".sav");
        std::filesystem::remove(std::string(st.file) + ".bmp");
        SettingsBlock.autoSaveCounter = st.before;
        EXPECT_EQ(SaveGameData(1, SaveKindAuto, 0, nullptr), 1);
        EXPECT_EQ(ReadBytes(std::string(st.file) + ".sav").size(), 4252u);
        EXPECT_EQ(ReadBytes(std::string(st.file) + ".bmp").size(), 29636u);
        EXPECT_EQ(SettingsBlock.autoSaveCounter, st.after);
        // The settings were written after the save, with the new counter.
        SettingsBlockRecord onDisk{};
        std::memcpy(&onDisk, ReadBytes(kSystemDataPath).data(), sizeof onDisk);
        EXPECT_EQ(onDisk.autoSaveCounter, st.after);
    }
    SettingsBlock.autoSaveCounter = 7;
    SettingsBlock.lastSaveSlot = 4;
    // Kind 9 is no known kind and ends up in the quick save. Neither call writes a picture, uses
    // the slot 3 it is given, or touches the counter and the last slot.
    for (int32_t kind : {int32_t{SaveKindQuick}, int32_t{9}}) {
        std::filesystem::remove("SAVE/q_save.sav");
        EXPECT_EQ(SaveGameData(1, kind, 3, nullptr), 1);
        EXPECT_EQ(ReadBytes("SAVE/q_save.sav").size(), 4252u);
        EXPECT_FALSE(std::filesystem::exists("SAVE/q_save.bmp"));
        EXPECT_EQ(SettingsBlock.autoSaveCounter, 7u);
        EXPECT_EQ(SettingsBlock.lastSaveSlot, 4u);
    }
}

TEST_F(SaveDataTest, AManualSaveWritesItsThumbnailAndTheSettingsWithTheOldSlot) {
    std::strcpy(ScenarioState.scriptName, kScript);
    // A manual save writes the picture already waiting in ThumbnailBuffer, while an automatic one
    // captures the scene itself.
    ThumbnailSize = 5;
    std::memcpy(ThumbnailBuffer, "BMxyz", 5);
    SettingsBlock.lastSaveSlot = 3;
    // The record is built in the buffer passed in, so the caller's list entry and the file end up
    // with the same bytes.
    EXPECT_EQ(SaveGameData(1, SaveKindManual, 12, &SlotRecords[2]), 1);
    EXPECT_EQ(ReadBytes("SAVE/save12.bmp"), "BMxyz");
    EXPECT_EQ(std::memcmp(ReadBytes("SAVE/save12.sav").data(), &SlotRecords[2], sizeof(SaveRecord)), 0);
    SettingsBlockRecord onDisk{};
    std::memcpy(&onDisk, ReadBytes(kSystemDataPath).data(), sizeof onDisk);
    // The settings that go out with this save still name slot 3, not 12.
    EXPECT_EQ(onDisk.lastSaveSlot, 3u);
    EXPECT_EQ(SaveGameData(1, SaveKindManual, 51, nullptr), 0);  // no list shows slot 51
    EXPECT_FALSE(std::filesystem::exists("SAVE/save51.sav"));
}

TEST_F(SaveDataTest, AFailedWriteKeepsTheOldSaveAndIsReported) {
    std::strcpy(ScenarioState.scriptName, kScript);
    WriteBytes("SAVE/q_save.sav", "old");
    // Fails the sync step for every path, so the save and the settings are both hit.
    PlatformSetWriteFault([](const char* step, const char*) { return std::strcmp(step, "sync") == 0 ? 1 : 0; });
    EXPECT_EQ(SaveGameData(0, SaveKindQuick, 0, nullptr), 0);
    PlatformSetWriteFault(nullptr);
    EXPECT_EQ(ReadBytes("SAVE/q_save.sav"), "old");
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator("SAVE")) (void)e, ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file, and sys.dat failed too
}

// A save's record and its thumbnail are one save: a failure at any step of
// either file keeps both old files, leaves no temporary file and is reported;
// the automatic ring moves on all the same.
TEST_F(SaveDataTest, ARecordAndItsThumbnailAreReplacedTogetherOrNotAtAll) {
    // Each of the twelve rounds, two kinds by two files by three steps, lays down an old pair,
    // breaks one step of one file and expects the whole pair untouched.
    std::strcpy(ScenarioState.scriptName, kScript);
    // Makes the new record differ from the old one; with equal records a lost old file could not
    // be noticed.
    ScenarioState.vars[0] = 77;
    const std::string oldRecord = std::string(reinterpret_cast<const char*>(&SlotRecords[1]), sizeof(SaveRecord));
    // Static because the fault handler is a lambda without captures, which can still reach these.
    static std::string failing;
    static const char* failStep = "";
    PlatformSetWriteFault([](const char* step, const char* path) {
        return std::strcmp(step, failStep) == 0 && failing == path ? 1 : 0;
    });
    struct Kind {
        int32_t kind, slot;
        const char* stem;
    } kinds[] = {{SaveKindManual, 7, "SAVE/save7"}, {SaveKindAuto, 0, "SAVE/a_save4"}};
    for (const Kind& k : kinds) {
        for (const char* extension : {".bmp", ".sav"}) {
            for (const char* step : {"write", "sync", "rename"}) {
                SCOPED_TRACE(std::string(k.stem) + extension + " " + step);
                // No fault may be armed while the old files are laid down.
                failing.clear();
                const std::string record = std::string(k.stem) + ".sav", picture = std::string(k.stem) + ".bmp";
                WriteBytes(record, oldRecord);
                WriteBytes(picture, "old picture");
                ThumbnailSize = 5;
                std::memcpy(ThumbnailBuffer, "BMnew", 5);
                SettingsBlock.autoSaveCounter = 4;
                SettingsBlock.lastSaveSlot = 3;
                failing = std::string(k.stem) + extension;
                failStep = step;
                EXPECT_EQ(SaveGameData(1, k.kind, k.slot, &SlotRecords[1]), 0);
                EXPECT_TRUE(ReadBytes(record) == oldRecord) << "the old record is gone";
                EXPECT_EQ(ReadBytes(picture), "old picture");
                // A failed automatic save still moves on from 4 to 5, so a file that cannot be
                // written does not hold up the ring. A manual save leaves the counter alone.
                EXPECT_EQ(SettingsBlock.autoSaveCounter, k.kind == SaveKindAuto ? 5u : 4u);
                EXPECT_EQ(SettingsBlock.lastSaveSlot, 3u);
                size_t entries = 0;
                for (auto& e : std::filesystem::directory_iterator("SAVE"))
                    entries += e.path().filename().string().find(".tmp") != std::string::npos;
                EXPECT_EQ(entries, 0u) << "a temporary file was left";
            }
        }
    }
    // With the fault disarmed the same ring file succeeds. ThumbnailBuffer still holds five bytes,
    // so the full size shows a fresh capture.
    failing.clear();
    SettingsBlock.autoSaveCounter = 4;
    EXPECT_EQ(SaveGameData(1, SaveKindAuto, 0, nullptr), 1);
    EXPECT_EQ(ReadBytes("SAVE/a_save4.bmp").size(), 29636u);  // the scene captured now
    // With no buffer passed, the record that was written is found in SlotRecords[0].
    EXPECT_EQ(std::memcmp(ReadBytes("SAVE/a_save4.sav").data(), &SlotRecords[0], sizeof(SaveRecord)), 0);
}

// A save the game cannot read shows as an empty slot; saving there writes
// a file of the ordinary mode that the next run reads, never one that copies
// the unreadable mode.
TEST_F(SaveDataTest, AnUnreadableSaveIsReplacedByOneTheGameReads) {
    std::strcpy(ScenarioState.scriptName, kScript);
    // The new save has to load again, so it needs a position behind the 32-byte header; the zero
    // left by SetUp would be refused.
    ScenarioState.opPc = 40;
    ScenarioState.waitActive = 1;
    WriteRecord("SAVE/save5.sav", Record(40));
    WriteBytes("SAVE/save5.bmp", "old picture");
    // The record may be written but not read, and the picture neither. The directory still allows
    // both to be replaced.
    chmod("SAVE/save5.sav", 0200);
    chmod("SAVE/save5.bmp", 0000);
    ThumbnailSize = 5;
    std::memcpy(ThumbnailBuffer, "BMnew", 5);
    // The mask can only be read by setting it, so it is put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    // Runs as an ordinary user, since root can read a file whatever its mode. The verdict is a
    // number because an int is all that RunAsOrdinaryUser returns.
    auto check = [] {
        SaveRecord r{};
        if (LoadGameData(SaveKindManual, 5, &r) != 0) return 1;  // readable after all
        if (SaveGameData(1, SaveKindManual, 5, &SlotRecords[0]) != 1) return 2;
        std::memset(&r, 0, sizeof r);
        if (LoadGameData(SaveKindManual, 5, &r) != 2) return 3;
        std::string picture;
        if (std::FILE* f = std::fopen("SAVE/save5.bmp", "rb")) {
            char b[16] = {};
            picture.assign(b, std::fread(b, 1, sizeof b, f));
            std::fclose(f);
        }
        return picture == "BMnew" ? 0 : 4;
    };
    int result = RunAsOrdinaryUser(dir_.path, {"SAVE", "SAVE/save5.sav", "SAVE/save5.bmp"}, "SAVE", check);
    if (result == kUserOutOfReach) GTEST_SKIP() << dir_.path << " is not reachable by an ordinary user";
    EXPECT_EQ(result, 0) << "1: the old save was read, 2: the save failed, 3: the new save cannot be read, "
                            "4: the new thumbnail cannot be read, 251: the user could not be changed";
    struct stat st {};
    for (const char* path : {"SAVE/save5.sav", "SAVE/save5.bmp"}) {
        ASSERT_EQ(stat(path, &st), 0) << path;
        // New files get the ordinary mode less the user's mask: 0644 under a mask of 022, 0600
        // under 077.
        EXPECT_EQ(st.st_mode & 07777, 0644 & ~mask) << path;
    }
}

// A record is accepted only if its size is exact, its version and script are known, and its
// position lies in the script behind the header, here 32 to 1999.
TEST_F(SaveDataTest, OnlyExactRecordsOfAKnownVersionWithTheirScriptLoad) {
    struct Case {
        const char* what;
        std::string bytes;  // "" = no file
        int32_t result;
    };
    auto image = [](const SaveRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); };
    SaveRecord current = Record(40);
    SaveRecord old = Record(40, kSaveVersionOld);
    SaveRecord longer = Record(40);
    std::strcpy(longer.version, "ver1.03x");
    SaveRecord trailing = Record(40);
    trailing.version[8] = 'x';  // bytes after the terminator do not matter
    SaveRecord unknown = Record(40);
    std::strcpy(unknown.scriptName, "SCRIPT/sc9999.bin");
    SaveRecord unterminated = Record(40);
    // Fills the name to its last byte, so a reader that trusted the terminator would run on into
    // the next field.
    std::memset(unterminated.scriptName, 'A', sizeof unterminated.scriptName);
    Case cases[] = {
        {"current", image(current), 2},
        {"old", image(old), 1},
        {"longer version", image(longer), 0},
        {"after the terminator", image(trailing), 2},
        {"empty", std::string(), 0},
        {"4251 bytes", image(current).substr(0, 4251), 0},
        {"4253 bytes", image(current) + "x", 0},
        {"unknown script", image(unknown), 0},
        {"unterminated script name", image(unterminated), 0},
        {"position past the script", image(Record(kScriptSize)), 0},
        {"last byte of the script", image(Record(kScriptSize - 1)), 2},
        {"position in the header", image(Record(31)), 0},
        {"old position past the script", image(Record(kScriptSize, kSaveVersionOld)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("SAVE/save1.sav", c.bytes);
        SaveRecord buffer{};
        EXPECT_EQ(LoadGameData(SaveKindManual, 1, &buffer), c.result);
    }
    SaveRecord buffer{};
    std::filesystem::remove("SAVE/save1.sav");
    EXPECT_EQ(LoadGameData(SaveKindManual, 1, &buffer), 0);  // missing
    SaveRecord wrapped = Record(0, kSaveVersionOld);
    wrapped.opOffset = 10;  // the bias would wrap below zero
    WriteRecord("SAVE/a_save4.sav", wrapped);
    EXPECT_EQ(LoadGameData(SaveKindAuto, 4, &buffer), 0);
    // Opening a FIFO for reading normally waits for a writer, so a load that did so would hang
    // here instead of answering 0.
    ASSERT_EQ(mkfifo("SAVE/q_save.sav", 0600), 0);
    EXPECT_EQ(LoadGameData(SaveKindQuick, 0, &buffer), 0);  // never blocks
}

// An old offset may no longer fall on a message, so the load looks for one whose text begins like
// the record's snippet. It gives up after twenty other messages and falls back to the nearest name
// or choice opcode behind the position.
TEST_F(SaveDataTest, AnOldRecordFindsItsMessageAgain) {
    const std::string snippet = "Hello there, world";  // 10 bytes compared
    struct Case {
        const char* what;
        int misses;        // byte-11 opcodes with another text before the match
        bool matchAhead;   // the matching message lies ahead (else behind)
        int32_t expected;  // the position after the load
    };
    const int32_t pos = 1000;
    Case cases[] = {
        {"ahead", 0, true, 1500},
        {"ahead after 19 misses", 19, true, 1500},
        {"ahead after 20 misses: back to the name opcode", 20, true, 905},
        {"behind", 0, false, 500},
        {"behind after 19 misses", 19, false, 500},
        {"behind after 20 misses: back to the name opcode", 20, false, 905},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes s = FillerScript();
        // Two places to fall back to. The one at 905 is nearer to position 1000 than the one at
        // 705, so 905 is the answer expected.
        s[905] = OpName;
        s[705] = OpSelect;
        if (c.matchAhead) {
            // These stand 20 bytes apart but take 29 each (15, 13 of text and a terminator), so
            // each new one overwrites the tail of the one before. Writing upwards keeps every
            // opcode byte intact.
            for (int i = 0; i < c.misses; ++i) PutMessage(s, pos + 10 + 20 * i, "Goodbye, moon");
            PutMessage(s, 1500, "Hello therXXX");  // the first 10 bytes match
        } else {
            for (int i = 0; i < c.misses; ++i) PutMessage(s, 980 - 20 * i, "x");
            PutMessage(s, 500, snippet);
        }
        InstallScript(s);
        LoadRecord = Record(pos, kSaveVersionOld);
        std::strcpy(LoadRecord.snippet, snippet.c_str());
        LoadRecord.tintKind = 5;
        ScenarioInit();
        ASSERT_EQ(ApplyLoadRecord(), 1);
        EXPECT_EQ(ScenarioState.pc, c.expected);
        EXPECT_EQ(ScenarioState.tintKind, 0);  // old records have no tint
    }
    // A message opcode at the converted position stands, whatever its text.
    Bytes s = FillerScript();
    // The message at 1200 would match the snippet, but a message at the position itself ends the
    // search before it begins.
    PutMessage(s, pos, "something else");
    PutMessage(s, 1200, snippet);
    InstallScript(s);
    LoadRecord = Record(pos, kSaveVersionOld);
    std::strcpy(LoadRecord.snippet, snippet.c_str());
    ScenarioInit();
    ASSERT_EQ(ApplyLoadRecord(), 1);
    EXPECT_EQ(ScenarioState.pc, pos);
    // No name or choice opcode behind: the first opcode, never the header.
    InstallScript(FillerScript());
    // LoadRecord is still the old record from above; only the script has changed, and it now holds
    // nothing to find.
    ScenarioInit();
    ASSERT_EQ(ApplyLoadRecord(), 1);
    EXPECT_EQ(ScenarioState.pc, 32);
}

TEST_F(SaveDataTest, ALoadRestoresTheStateAndBoundsWhatTheFileHolds) {
    const ArchiveIndexEntry chars[] = {{"PICTURE/CHAR/a1.bmp", 0, 10}, {"PICTURE/CHAR/a1m.bmp", 0, 10}};
    // The index points at a local array, which is why TearDown has to put the old one back.
    CharIndex = {chars, 2};
    LoadRecord = Record(100);
    SaveRecord& r = LoadRecord;
    r.flags[3] = 0x5A;
    r.vars[7] = -9;
    std::strcpy(r.charImage[0], "PICTURE/CHAR/a1.bmp");
    std::strcpy(r.charMask[0], "PICTURE/CHAR/a1m.bmp");
    std::strcpy(r.charImage[1], "PICTURE/CHAR/zz.bmp");  // in no index: skipped
    std::strcpy(r.charMask[1], "PICTURE/CHAR/a1m.bmp");
    r.charPos[0] = 7;                                      // no such code: the centre
    r.tintKind = 9;                                        // no such tint: none
    std::memset(r.familyName, 'F', sizeof r.familyName);   // unterminated
    std::memset(r.speakerName, 'S', sizeof r.speakerName);
    std::memset(r.lines[2], 'L', sizeof r.lines[2]);
    // Longer than the new name, so that leftovers behind the new terminator can be seen at byte
    // 20.
    std::strcpy(FamilyName, "this old name is longer than the new one");
    ScenarioInit();
    ASSERT_EQ(ApplyLoadRecord(), 1);
    const ScenarioStateRecord& s = ScenarioState;
    EXPECT_EQ(s.pc, 100);
    EXPECT_STREQ(s.scriptName, kScript);
    EXPECT_EQ(s.flags[3], 0x5A);
    EXPECT_EQ(s.vars[7], -9);
    EXPECT_EQ(s.tintKind, 0);
    EXPECT_EQ(std::string(FamilyName), std::string(15, 'F'));
    EXPECT_EQ(FamilyName[20], 0);  // cleared whole
    EXPECT_EQ(std::string(s.speakerName), std::string(15, 'S'));
    // The field was filled to all of its 256 bytes; the last one is given up for the terminator.
    EXPECT_EQ(std::strlen(s.lines[2]), 255u);
    EXPECT_EQ(s.nameHidden, 0);
    EXPECT_EQ(Sprites[2].active, 1);
    EXPECT_EQ(Sprites[2].x, 400);
    // The move target equals the place where the character stands, so the restored sprite does not
    // start to slide.
    EXPECT_EQ(Sprites[2].moveTargetX, 400);
    EXPECT_EQ(Sprites[2].moveTargetY, 300);
    EXPECT_EQ(s.charPos[0], 0);
    EXPECT_STREQ(s.charImage[0], "PICTURE/CHAR/a1.bmp");
    // The second character has a known mask but an unknown image, and that is enough to leave it
    // out and clear its name.
    EXPECT_EQ(Sprites[3].active, 0);
    EXPECT_STREQ(s.charImage[1], "");

    // A refused record changes nothing.
    LoadRecord = Record(kScriptSize);
    // A marker value: the refusal must come before any state is written.
    ScenarioState.pc = 77;
    EXPECT_EQ(ApplyLoadRecord(), 0);
    EXPECT_EQ(ScenarioState.pc, 77);
}

TEST_F(SaveDataTest, SaveThenLoadGivesTheSameState) {
    ScenarioInit();
    ASSERT_EQ(LoadScript(kScript), 1);
    ScenarioStateRecord& s = ScenarioState;
    std::strcpy(s.scriptName, kScript);
    s.opPc = 300;
    // An instruction still in progress is stored by its own start, so the load is expected to
    // resume at 300.
    s.waitActive = 1;
    s.flags[10] = 3;
    s.vars[1] = 42;
    std::strcpy(s.speakerName, "Mio");
    std::strcpy(s.lines[0], "first line");
    std::strcpy(s.lines[1], "second");
    s.tintKind = 2;
    std::strcpy(FamilyName, "Aoi");
    std::strcpy(GivenName, "Sora");
    ASSERT_EQ(SaveGameData(0, SaveKindQuick, 0, nullptr), 1);
    // A copy, because s refers to the live state, which is wiped before the load.
    const ScenarioStateRecord before = s;
    ScenarioInit();
    FamilyName[0] = GivenName[0] = 0;
    std::memset(&LoadRecord, 0, sizeof LoadRecord);
    ASSERT_EQ(LoadGameData(SaveKindQuick, 0, &LoadRecord), 2);
    ASSERT_EQ(ApplyLoadRecord(), 1);
    EXPECT_EQ(s.pc, before.opPc);
    EXPECT_STREQ(s.scriptName, before.scriptName);
    EXPECT_EQ(std::memcmp(s.flags, before.flags, sizeof s.flags), 0);
    EXPECT_EQ(std::memcmp(s.vars, before.vars, sizeof s.vars), 0);
    EXPECT_EQ(std::memcmp(s.lines, before.lines, sizeof s.lines), 0);
    EXPECT_STREQ(s.speakerName, "Mio");
    EXPECT_EQ(s.tintKind, 2);
    EXPECT_STREQ(FamilyName, "Aoi");
    EXPECT_STREQ(GivenName, "Sora");
}

// The first addition has run and nothing is waiting, so the save must point at the second. Had it
// pointed at the first, V3 would be 4 after the load.
TEST_F(SaveDataTest, LoadingAQuickSaveMadeBetweenInstructionsRunsNothingTwice) {
    const std::vector<uint8_t> script = LoadTestScript("VarExpr text=\"V3+=2\"\nVarExpr text=\"V4+=1\"\n");
    InstallScript(Bytes(script.begin(), script.end()));
    ScenarioInit();
    ASSERT_EQ(LoadScript(kScript), 1);
    std::strcpy(ScenarioState.scriptName, kScript);
    // One call runs one instruction here, which leaves the state exactly between the two
    // additions.
    ScriptMain();
    ASSERT_EQ(ScenarioState.vars[3], 2);
    ASSERT_EQ(ScenarioState.waitActive, 0);
    ASSERT_EQ(SaveGameData(0, SaveKindQuick, 0, nullptr), 1);
    ScenarioInit();
    std::memset(&LoadRecord, 0, sizeof LoadRecord);
    ASSERT_EQ(LoadGameData(SaveKindQuick, 0, &LoadRecord), 2);
    ASSERT_EQ(ApplyLoadRecord(), 1);
    EXPECT_EQ(ScenarioState.vars[3], 2);
    // Runs the second addition, so V4 becomes 1 while V3 keeps its 2.
    ScriptMain();
    EXPECT_EQ(ScenarioState.vars[3], 2);  // not added a second time
    EXPECT_EQ(ScenarioState.vars[4], 1);
}

}  // namespace
