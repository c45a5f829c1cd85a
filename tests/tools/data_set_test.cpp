// A whole data set from one manifest: archives, their ".idx", the voice
// table and the tables source; the manifest's refusals; scripts from a folder.
#include "tools/kit/data_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/headless_env.h"
#include "tests/support/kit_set_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/script_asm.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A fatal assertion returns from this helper alone: the calling test is marked failed but goes on.
// That macro also needs a function returning void.
void Put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(KitWriteFile(path, Bytes(text.begin(), text.end()))) << path;
}

const char kScript[] = "ScriptNo number=1009\nMessage no=0 voice=\"NO\" line1=\"a\"\nGameEnd\n";

void PutBytes(const std::string& path, const Bytes& bytes) { ASSERT_TRUE(KitWriteFile(path, bytes)) << path; }

// Three voices of different lengths, so each member has its own size.
Bytes Voice(int k) { return EncodeOggSeconds(0.1 * k, 22050, 1); }

// Sources an author might have: two scripts, a note beside them, a track,
// an effect, a slide and three voices in two archives; and the members every
// set holds.
void WriteSources() {
    // The paths are relative, so callers make their ScratchDir before calling this.
    WriteRequiredSources("src");
    Put("src/scripts/sc1009.txt", kScript);
    Put("src/scripts/sc0100.txt", "ScriptNo number=100\nGameEnd\n");
    Put("src/scripts/notes.txt", "not a script");
    PutBytes("src/music/a.ogg", EncodeOggSeconds(0.3, 22050, 2));
    PutBytes("src/se/ping.wav", MakeWavImage(1, 22050, 16, ConstantPcm16(100, 1, 1000)));
    // One grey level for the whole 800 x 600 picture. The slide goes in as a loose file and is
    // later compared byte for byte with this source.
    std::vector<uint8_t> grey(800 * 600, 200);
    PutBytes("src/slides/one.bmp", MakeGreyMask(800, 600, grey.data()));
    PutBytes("src/voice/a.ogg", Voice(1));
    PutBytes("src/voice/b.ogg", Voice(2));
    PutBytes("src/voice/c.ogg", Voice(3));
}

// The author's archives, then the ones every set has (their lines after).
std::string Manifest() {
    // The text also exercises the parser: a comment, a blank line, two spaces between name and
    // source, and a row ending in CR LF. Voice 30 comes before 7, and archive 2 before 1, so
    // neither ids nor archive numbers are in ascending order here. The last call names the
    // archives already written above, which must not be given a second time.
    return std::string("# my game\n"
                       "archive BgmIndex\n"
                       "SOUND/BGM/bgm001.ogg music/a.ogg\n") +
           RequiredRows("BgmIndex") +
           "\n"
           "archive SeIndex\n"
           "SOUND/SE/se100.wav  se/ping.wav\r\n" +
           RequiredRows("SeIndex") +
           "archive ScriptIndex\n"
           "scripts scripts\n"
           "archive voice 2\n"
           "voice 30 voice/c.ogg\n"
           "voice 7 voice/b.ogg\n"
           "archive voice 1\n"
           "voice 12 voice/a.ogg\n"
           "archive files\n"
           "PICTURE/OPENING/1.bmp slides/one.bmp\n" +
           RequiredArchives("BgmIndex SeIndex ScriptIndex");
}

std::vector<ArchiveIndexEntry> Idx(const std::string& path) {
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    // Non-fatal, because a fatal assertion cannot be used in a function that returns a value.
    // After a failure the rows may be missing, so callers assert the count before they index.
    EXPECT_TRUE(ReadIndexFile(path, &rows, &error)) << error;
    return rows;
}

TEST(DataSet, BuildsEveryArchiveTheVoiceTableAndTheTables) {
    ScratchDir dir;
    WriteSources();
    Put("src/set.manifest", Manifest());
    KitSet set;
    std::string error;
    ASSERT_EQ(BuildSetFromManifest("src/set.manifest", "out", &set, &error), 1) << error;

    // Three archives come from the manifest's own lines, in that order, which puts the scripts at
    // index 2. The two voice archives and the loose files are not counted here.
    ASSERT_EQ(set.archives.size(), 5u);  // with the sheets and title pictures every set has
    EXPECT_STREQ(set.archives[2].path, "SCRIPT/scr.vrk");
    EXPECT_STREQ(set.archives[2].view, "ScriptIndex");
    // Scripts in name order; the note is not a script.
    std::vector<ArchiveIndexEntry> scripts = Idx("out/SCRIPT/scr.idx");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_STREQ(scripts[0].name, "SCRIPT/sc0100.bin");
    EXPECT_STREQ(scripts[1].name, "SCRIPT/sc1009.bin");
    // One byte separates neighbouring members, and none follows the last. With scripts of 40 and
    // 60 bytes, the second starts at 41 and the archive is 101 bytes long.
    EXPECT_EQ(scripts[1].offset, scripts[0].size + 1);
    Bytes scr;
    ASSERT_TRUE(KitReadFile("out/SCRIPT/scr.vrk", &scr));
    EXPECT_EQ(scr.size(), scripts[0].size + 1 + scripts[1].size);
    EXPECT_EQ(Idx("out/SOUND/SE/se.idx").size(), 8u);  // the effect and the seven system sounds

    // Voices: ids ascending across both archives, each row at its member.
    ASSERT_EQ(set.voices.size(), 3u);
    // The manifest gives 30, 7, 12 and the table must give 7, 12, 30. Offsets still follow the
    // order inside each archive: 30 is first in archive 2, so it sits at 0 and 7 comes after it.
    EXPECT_EQ(set.voices[0].id, 7);
    EXPECT_EQ(set.voices[0].archive, 2);
    EXPECT_EQ(set.voices[1].id, 12);
    EXPECT_EQ(set.voices[1].archive, 1);
    EXPECT_EQ(set.voices[1].offset, 0u);
    EXPECT_EQ(set.voices[2].id, 30);
    EXPECT_EQ(set.voices[2].offset, 0u);
    // The voice is encoded again to learn its size, so this relies on the encoder giving the same
    // length for the same input.
    EXPECT_EQ(set.voices[0].offset, Voice(3).size() + 1);  // second in vo2.vrk
    Bytes vo2;
    ASSERT_TRUE(KitReadFile("out/SOUND/VOICE/vo2.vrk", &vo2));
    // Reading to the end of the file is enough because voice 7 is the last member of this archive.
    EXPECT_EQ(Bytes(vo2.begin() + set.voices[0].offset, vo2.end()), Voice(2));
    std::vector<ArchiveIndexEntry> vo2Rows = Idx("out/SOUND/VOICE/vo2.idx");
    ASSERT_EQ(vo2Rows.size(), 2u);
    // The index keeps the manifest's order, unlike the voice table, and the id is padded to six
    // digits in the member name.
    EXPECT_STREQ(vo2Rows[0].name, "SOUND/VOICE/v000030.ogg");
    EXPECT_TRUE(fs::is_directory("out/SAVE"));
    EXPECT_EQ(ReadBytes("out/PICTURE/OPENING/1.bmp"), ReadBytes("src/slides/one.bmp"));  // a loose file, as it is

    std::string s = KitSetTablesSource(set, "test");
    EXPECT_NE(s.find("ScriptIndex = {kScriptIndexRows, 2};"), std::string::npos) << s;
    EXPECT_NE(s.find("BgmIndex = {kBgmIndexRows, 2};"), std::string::npos);
    // A view that got no archive is still assigned, as an empty one.
    EXPECT_NE(s.find("Event1Index = {nullptr, 0};"), std::string::npos);
    // Builds the exact text of one table row, such as "{12, 1, 0u, 900u}," for a 900-byte voice at
    // the start of archive 1. The three rows are joined into one string below, so they must be
    // adjacent and in id order to be found.
    auto row = [](int id, int archive, size_t offset, size_t size) {
        return "    {" + std::to_string(id) + ", " + std::to_string(archive) + ", " + std::to_string(offset) + "u, " +
               std::to_string(size) + "u},\n";
    };
    EXPECT_NE(s.find(row(7, 2, Voice(3).size() + 1, Voice(2).size()) + row(12, 1, 0, Voice(1).size()) +
                     row(30, 2, 0, Voice(3).size())),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("VoiceTable = {kVoiceRows, 3};"), std::string::npos);
}

// An error starts with the manifest's name and a line number counted from one, comments included:
// the unknown index stands below a comment, so it is reported at "m:2:". Each case pairs its lines
// with the text its error must contain.
TEST(DataSet, RefusesBadManifestsBeforeWritingAnything) {
    struct Case {
        const char* what;
        std::string manifest;
        const char* expect;  // in the error
    } cases[] = {
        {"a row before any archive", "SOUND/SE/se054.wav se/ping.wav\n", "m:1:"},
        {"an unknown index", "# x\narchive FrobIndex\n", "m:2: unknown archive"},
        {"voice archive 7", "archive voice 7\n", "m:1: unknown archive"},
        {"an archive named twice", "archive SeIndex\narchive BgmIndex\narchive SeIndex\n", "m:3:"},
        {"a voice outside a voice archive", "archive SeIndex\nvoice 3 voice/a.ogg\n", "m:2:"},
        {"a plain row in a voice archive", "archive voice 1\nSOUND/VOICE/x.ogg voice/a.ogg\n", "m:2:"},
        {"a voice id that is no number", "archive voice 1\nvoice 3a voice/a.ogg\n", "m:2:"},
        {"a voice without a source", "archive voice 1\nvoice 3\n", "m:2:"},
        {"scripts in the sound archive", "archive SeIndex\nscripts scripts\n", "m:2:"},
        {"a scripts folder without scripts", "archive ScriptIndex\nscripts music\n", "m:2: no sc*.txt"},
        {"a row without a source", "archive SeIndex\nSOUND/SE/se054.wav\n", "m:2: expected NAME SOURCE"},
        {"a member outside its archive's folder", "archive SeIndex\nSOUND/BGM/x.ogg music/a.ogg\n", "SOUND/SE/"},
        {"a missing source", "archive SeIndex\nSOUND/SE/x.wav se/none.wav\n@SE", "m:2: cannot read src/se/none.wav"},
        {"a voice id given twice", "archive voice 1\nvoice 5 voice/a.ogg\narchive voice 2\nvoice 5 voice/b.ogg\n",
         "voice 5"},
        {"a script that does not assemble", "archive ScriptIndex\nSCRIPT/sc1009.bin bad.txt\n", "bad.txt: line 2"},
        {"the sheets out of their places", "archive SheetIndex\nPICTURE/SEET/game.bmp music/a.ogg\n", "row 0"},
        {"a loose file outside the set", "archive files\nPICTURE/../../x.bmp music/a.ogg\n", "leaves the set"},
        {"a loose file at an absolute path", "archive files\n/tmp/x.bmp music/a.ogg\n", "leaves the set"},
    };
    ScratchDir dir;
    WriteSources();
    Put("src/bad.txt", "ScriptNo number=1009\nFrob\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's lines first, then what every set holds in the archives it does not name.
        std::string manifest = c.manifest, skip;
        // "@SE" is a marker of this test, not manifest syntax. It is replaced by the required
        // sound rows, so that the missing source file is what the build has to complain about.
        size_t at = manifest.find("@SE");
        if (at != std::string::npos) manifest.replace(at, 3, RequiredRows("SeIndex"));
        // Collects the archives the case names itself. Adding them again would trigger the refusal
        // of an archive named twice and hide the fault under test.
        for (const char* view : {"SheetIndex", "TitleIndex", "SeIndex", "BgmIndex", "ScriptIndex"})
            if (manifest.find(std::string("archive ") + view + "\n") != std::string::npos)
                skip += std::string(view) + " ";
        // The required archives go after the case's own lines, so the expected line numbers stay
        // as written in the table.
        Put("src/m", manifest + RequiredArchives(skip));
        KitSet set;
        std::string error;
        EXPECT_EQ(BuildSetFromManifest("src/m", "out", &set, &error), 0);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        // The cases share one scratch folder, so if one of them creates "out", this check fails
        // for the later ones too.
        EXPECT_FALSE(fs::exists("out"));
    }
}

// The files are created out of order, and each decoy misses one condition: the ending, the "sc"
// prefix, or being a regular file. The result must hold the two real scripts sorted by name.
TEST(DataSet, ScriptsComeFromTheFolderInNameOrder) {
    ScratchDir dir;
    Put("s/sc7100.txt", "ScriptNo number=7100\nGameEnd\n");
    Put("s/sc1009.txt", kScript);
    Put("s/sc1010.txt~", "left by an editor");
    Put("s/readme.txt", "not a script");
    fs::create_directories("s/sc9999.txt");  // a folder, not a script
    std::vector<KitMember> members;
    std::string error;
    ASSERT_EQ(ScriptFolderMembers("s", &members, &error), 1) << error;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, "SCRIPT/sc1009.bin");
    EXPECT_EQ(members[1].name, "SCRIPT/sc7100.bin");
    EXPECT_GT(members[1].bytes.size(), 32u);
    // A script whose number is not its file's is refused with the file's name.
    Put("s/sc7200.txt", "ScriptNo number=7100\nGameEnd\n");
    EXPECT_EQ(ScriptFolderMembers("s", &members, &error), 0);
    EXPECT_NE(error.find("sc7200.txt"), std::string::npos) << error;
    // A folder that does not exist is an error, not an empty list.
    EXPECT_EQ(ScriptFolderMembers("none", &members, &error), 0);
}

TEST(DataSet, TheProgramBuildsASetAndLeavesAnUnchangedTableAlone) {
    std::string exe = std::string(QV_BINARY_DIR) + "/vrkset";
    ASSERT_TRUE(fs::exists(exe)) << exe << " not built";
    ScratchDir dir;
    WriteSources();
    Put("src/set.manifest", Manifest());
    // Each run truncates err.txt, so the check at the end sees the last run's messages and no
    // earlier ones.
    std::string cmd = exe + " src/set.manifest out tables.cpp 2> err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadBytes("err.txt");
    EXPECT_TRUE(fs::exists("out/SOUND/VOICE/vo1.idx"));
    std::string tables = ReadBytes("tables.cpp");
    EXPECT_NE(tables.find("void InstallIndexTables() {"), std::string::npos);
    auto stamp = fs::last_write_time("tables.cpp");
    // Moved back an hour because two writes in quick succession can carry the same time. With the
    // old stamp, any rewrite by the second run shows.
    fs::last_write_time("tables.cpp", stamp - std::chrono::hours(1));
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(fs::last_write_time("tables.cpp"), stamp - std::chrono::hours(1));
    Put("src/set.manifest", "archive Nothing\n");
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(ReadBytes("err.txt").find("set.manifest:1:"), std::string::npos);
}

// The authoring guide's example of every statement is a script that assembles.
TEST(DataSet, TheGuidesStatementExamplesAssemble) {
    std::string guide = ReadBytes(std::string(QV_SOURCE_DIR) + "/docs/authoring.md");
    size_t from = guide.find("Every statement, with one example each:");
    size_t to = guide.find("Positions:", from);
    // Both markers are checked before substr, which throws when its start lies past the end of the
    // string.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string block = guide.substr(from, to - from), source;
    size_t at = block.find('\n') + 1;
    while (at < block.size()) {
        size_t nl = block.find('\n', at);
        std::string line = block.substr(at, nl - at);
        at = nl + 1;
        // Lines indented by four spaces are the guide's examples and lose that indent. The prose
        // between them is dropped, so what remains can be assembled as one script.
        if (line.rfind("    ", 0) == 0) source += line.substr(4) + "\n";
    }
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(AssembleScript(source, "sc1009.bin", &out, &error)) << error << "\n" << source;
    for (int op = 1; op <= 45; ++op) {
        const char* name = kOpcodeLayouts[op].mnemonic;
        // A plain search is also satisfied by a longer word that begins with the mnemonic. Opcode
        // 11 needs a space after its name, which rules that out.
        EXPECT_NE(source.find(std::string(name) + (op == 11 ? " " : "")), std::string::npos) << name;
    }
}

}  // namespace
