// vrkpack: an archive and its index from a manifest, listed and extracted
// back through the game's readers, its refusals, and the compiled-in table.
#include "tools/kit/vrkpack_cli.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/archive.h"
#include "runtime/huffman.h"
#include "tests/support/bounded_child.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/huffman_pack.h"
#include "tools/kit/vrk_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the packer's entry point in-process through Vrkpack and checks its exit status, its
// captured text and the files it leaves behind. The archive tests write sources and a manifest
// into a scratch directory under relative names, build, and compare bytes or read the index back.
// The statuses keep one meaning throughout: 0 for done, 1 for refused or failed work, 2 for a
// wrong command line. Tests that need a memory limit run the same call in a child and pass its
// text back through files, while the generated tables and the program itself go through the shell.
struct Result {
    int status;
    std::string out, err;
};

// Takes ownership of the stream and closes it. The flush and rewind must come before the first
// read, because the stream was just written and stands at its end. Appending by count keeps any
// zero bytes in the text.
std::string Drain(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// The arguments come by value so the program name can be put in front as argv[0]. The pointers in
// argv point into those strings, so they are collected after the insert, and args must not change
// until the call returns. The braced result evaluates its parts left to right, so out is drained
// before err.
Result Vrkpack(std::vector<std::string> args) {
    args.insert(args.begin(), "vrkpack");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status = VrkpackMain(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, Drain(out), Drain(err)};
}

// Uses EXPECT because a function that returns a value cannot contain ASSERT; a failed read is
// recorded and the caller carries on with whatever is in b.
Bytes FileBytes(const std::string& path) {
    Bytes b;
    EXPECT_TRUE(KitReadFile(path, &b)) << path;
    return b;
}

// A failed ASSERT here returns from Put only, so the calling test goes on after it.
void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(KitWriteFile(path, Bytes(text.begin(), text.end()))); }

struct Source {
    std::string name, file;
    Bytes bytes;
};

// The order is part of the tests: the picture is row 0, whose packed bytes get damaged later, and
// the 40-byte script comes last, where cutting the archive's tail hits it. The two bitmaps cover
// packed members, the other three cover members stored as they are.
std::vector<Source> Sources() {
    return {
        {"PICTURE/BG/pic.bmp", "src/pic.bmp", PatternBmp24(13, 7, 3)},
        {"PICTURE/BG/mask.bmp", "src/mask.bmp", MakeGreyMask(5, 3, Bytes(15, 128).data())},
        {"SOUND/SE/se001.wav", "src/se001.wav", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"SOUND/BGM/bgm001.ogg", "src/b.ogg", Bytes{'O', 'g', 'g', 'S', 0, 2}},
        {"SCRIPT/sc1009.bin", "src/sc.bin", Bytes(40, 0x5A)},
    };
}

// Mixes a comment line, a blank line, double spaces between the fields and CRLF line ends, so each
// build from it also checks that the manifest reader accepts them.
void WriteSourcesAndManifest(const std::string& manifest) {
    std::string text = "# demo\n\n";
    for (const Source& s : Sources()) {
        ASSERT_TRUE(KitWriteFile(s.file, s.bytes));
        text += s.name + "  " + s.file + "\r\n";
    }
    Put(manifest, text);
}

TEST(Vrkpack, BuildsListsAndExtractsBackByteForByte) {
    ScratchDir dir;
    WriteSourcesAndManifest("demo.manifest");
    Result b = Vrkpack({"build", "demo.manifest", "out/DATA/demo.vrk", "--cpp", "DemoIndex", "out/demo_index.cpp"});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(std::filesystem::exists("out/demo_index.cpp"));

    std::vector<Source> src = Sources();
    Bytes idx = FileBytes("out/DATA/demo.idx");
    // A row is 72 bytes: a 64-byte name field, then the offset at 64 and the size at 68, both
    // little-endian. Five sources make 360 bytes.
    ASSERT_EQ(idx.size(), src.size() * 72);
    Bytes archive = FileBytes("out/DATA/demo.vrk");
    uint32_t expectOffset = 0;
    for (size_t k = 0; k < src.size(); ++k) {
        SCOPED_TRACE(src[k].name);
        const uint8_t* row = &idx[k * 72];
        EXPECT_STREQ(reinterpret_cast<const char*>(row), src[k].name.c_str());
        uint32_t offset = ReadLe32(row + 64), size = ReadLe32(row + 68);
        EXPECT_EQ(offset, expectOffset);
        Bytes member(archive.begin() + offset, archive.begin() + offset + size);
        // The index holds the stored size, so for a bitmap it is the length of the packed bytes,
        // not of the picture.
        EXPECT_EQ(member, src[k].name.ends_with(".bmp") ? HuffmanPack(src[k].bytes) : src[k].bytes);
        if (k + 1 < src.size()) {
            EXPECT_EQ(archive[offset + size], 0);  // the separator
        }
        // One separator byte follows each member but the last. The 12-byte wave file at offset n
        // therefore puts the next member at n + 13.
        expectOffset = offset + size + 1;
    }
    // The loop also counted a separator after the last member, which the archive does not have, so
    // one is taken off.
    EXPECT_EQ(archive.size(), expectOffset - 1);

    Result l = Vrkpack({"list", "out/DATA/demo.vrk"});
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.out.find("0\t0\t"), std::string::npos);
    // A packed member's line carries its unpacked size after the name; a member stored as it is
    // ends its line right after the name, as the script's line shows.
    EXPECT_NE(l.out.find("PICTURE/BG/pic.bmp\tunpacked " + std::to_string(src[0].bytes.size()) + "\n"),
              std::string::npos);
    EXPECT_NE(l.out.find("SCRIPT/sc1009.bin\n"), std::string::npos);

    for (const Source& s : src) {
        SCOPED_TRACE(s.name);
        Result e = Vrkpack({"extract", "out/DATA/demo.vrk", s.name, "got"});
        ASSERT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(FileBytes("got"), s.bytes);
    }
}

TEST(Vrkpack, ExtractAndListReportBrokenArchives) {
    ScratchDir dir;
    WriteSourcesAndManifest("m");
    ASSERT_EQ(Vrkpack({"build", "m", "a.vrk"}).status, 0);
    EXPECT_EQ(Vrkpack({"extract", "a.vrk", "PICTURE/BG/none.bmp", "got"}).status, 1);
    EXPECT_EQ(Vrkpack({"list", "none.vrk"}).status, 1);  // no index beside it
    Bytes a = FileBytes("a.vrk");
    // The index still claims 40 bytes for the script, but only 30 are left.
    a.resize(a.size() - 10);  // the last member runs past the end
    ASSERT_TRUE(KitWriteFile("a.vrk", a));
    Result l = Vrkpack({"list", "a.vrk"});
    EXPECT_EQ(l.status, 1);
    EXPECT_NE(l.out.find("unreadable"), std::string::npos);
    EXPECT_EQ(Vrkpack({"extract", "a.vrk", "SCRIPT/sc1009.bin", "got"}).status, 1);
    // A packed member whose code was damaged does not unpack.
    Bytes b = FileBytes("a.vrk");
    // The rows come from the index, which the cut did not touch, so they still give the true start
    // of the picture.
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    ASSERT_TRUE(ReadIndexFile("a.idx", &rows, &error));
    std::memset(&b[rows[0].offset], 0x7F, 4);  // an unpacked size far beyond the code
    ASSERT_TRUE(KitWriteFile("a.vrk", b));
    // Row 0 still lies wholly inside the shortened archive, so this failure comes from unpacking
    // and not from the check of the row's range.
    EXPECT_EQ(Vrkpack({"extract", "a.vrk", "PICTURE/BG/pic.bmp", "got"}).status, 1);
    EXPECT_EQ(Vrkpack({"frobnicate"}).status, 2);
    EXPECT_EQ(Vrkpack({"build", "m"}).status, 2);
}

// Index rows are checked against the archive's real size before anything is
// read or allocated: each bad row is reported, every good one still listed.
TEST(Vrkpack, ListAndExtractCheckRowsAgainstTheArchivesSize) {
    ScratchDir dir;
    ASSERT_TRUE(KitWriteFile("a.vrk", Bytes{'0', '1', '2', '3', '4'}));
    struct Row {
        const char* name;
        uint32_t offset, size;
        // Whether offset + size, added without wrapping, stays within the archive's 5 bytes.
        bool fits;
    } rows[] = {
        {"huge.bin", 0, 0xFFFFFFF0u, false},  // once allocated 4.2 GB
        {"head.bin", 0, 3, true},
        {"wraps.bin", 0xFFFFFFFFu, 2, false},  // offset + size wraps to 1 in 32 bits
        {"tail.bin", 2, 3, true},              // ends exactly at the end
        {"empty.bin", 5, 0, true},
        {"over.bin", 3, 3, false},  // one byte past the end
    };
    Bytes idx;
    for (const Row& r : rows) {
        ArchiveIndexEntry e{};
        // The entry starts zeroed and the copy stops one byte short of the field, so the name
        // always ends in a zero.
        std::strncpy(e.name, r.name, sizeof e.name - 1);
        e.offset = r.offset;
        e.size = r.size;
        // The struct's own memory is written out as the row, so its layout has to match the index
        // file's format.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
        idx.insert(idx.end(), p, p + sizeof e);
    }
    ASSERT_TRUE(KitWriteFile("a.idx", idx));
    // In a child with a memory limit (where the sanitizers allow one), so a
    // reader that trusts the row dies instead of taking the machine's memory.
    int status = RunInBoundedChild([] {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        rlimit limit{1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        Result l = Vrkpack({"list", "a.vrk"});
        // The listing goes through a file because the child's variables are not seen by the
        // parent; only the status comes back directly.
        WriteBytes("listed.txt", l.out);
        return l.status;
    });
    // One bad row is enough for status 1, although the listing still runs through to the last row.
    EXPECT_EQ(status, 1);
    std::string listed = ReadBytes("listed.txt");
    EXPECT_EQ(listed,
              "0\t0\t4294967280\thuge.bin\tunreadable: ends at byte 4294967280, past the archive's end (5 bytes)\n"
              "1\t0\t3\thead.bin\n"
              "2\t4294967295\t2\twraps.bin\tunreadable: ends at byte 4294967297, past the archive's end (5 bytes)\n"
              "3\t2\t3\ttail.bin\n"
              "4\t5\t0\tempty.bin\n"
              "5\t3\t3\tover.bin\tunreadable: ends at byte 6, past the archive's end (5 bytes)\n");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Removes the previous row's output, so a stale file cannot pass for this row's result.
        std::filesystem::remove("got");
        int extracted = RunInBoundedChild([&] {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            rlimit limit{1u << 30, 1u << 30};
            setrlimit(RLIMIT_AS, &limit);
#endif
            Result e = Vrkpack({"extract", "a.vrk", r.name, "got"});
            WriteBytes("err.txt", e.err);
            return e.status;
        });
        EXPECT_EQ(extracted, r.fits ? 0 : 1) << ReadBytes("err.txt");
        if (r.fits) {
            // The expected bytes are cut from the same five characters: tail.bin at 2 with size 3
            // gives "234". For empty.bin the offset 5 equals the string's length, which substr
            // still accepts, giving an empty string.
            EXPECT_EQ(ReadBytes("got"), std::string("01234").substr(r.offset, r.size));
        } else {
            EXPECT_NE(ReadBytes("err.txt").find("past the archive's end (5 bytes)"), std::string::npos)
                << ReadBytes("err.txt");
        }
    }
}

// A packed member that claims more bytes than its code bits can hold is
// refused before its size is allocated.
TEST(Vrkpack, ExtractRefusesAnUnpackedSizeBeyondTheCode) {
    ScratchDir dir;
    Bytes packed = HuffmanPack(PatternBmp24(4, 4, 1));
    Put("m", "PICTURE/BG/p.bmp p.bmp\n");
    ASSERT_TRUE(KitWriteFile("p.bmp", PatternBmp24(4, 4, 1)));
    ASSERT_EQ(Vrkpack({"build", "m", "a.vrk"}).status, 0);
    Bytes a = FileBytes("a.vrk");
    // With a single member at offset 0 and no separator, the archive is exactly the packed
    // picture, so its first bytes can be patched directly below.
    ASSERT_EQ(a, packed);
    // Counts the bits after the first 1032 bytes. Every unpacked byte takes at least one bit, so
    // this is the largest size that could be true: 100 bytes of code allow 800, and 801 is the
    // first claim to be refused.
    int32_t bits = static_cast<int32_t>(a.size() - 1032) * 8;
    for (int32_t claim : {bits + 1, 1 << 29}) {
        SCOPED_TRACE(claim);
        // Overwrites the unpacked size, low byte first: 1 << 29 becomes 0, 0, 0, 0x20. The code
        // behind it stays intact, so the size alone causes the refusal.
        for (int i = 0; i < 4; ++i) a[i] = static_cast<uint8_t>(claim >> (8 * i));
        ASSERT_TRUE(KitWriteFile("a.vrk", a));
        Result e = Vrkpack({"extract", "a.vrk", "PICTURE/BG/p.bmp", "got"});
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(e.err.find("bad unpacked size " + std::to_string(claim)), std::string::npos) << e.err;
    }
}

// Help that was asked for goes to the output with status 0 and leaves the error stream empty,
// while a call with no arguments counts as a wrong command line.
TEST(Vrkpack, HelpPrintsTheUsage) {
    for (const char* flag : {"-h", "--help"}) {
        Result r = Vrkpack({flag});
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.out.rfind("usage: vrkpack build", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(Vrkpack({}).status, 2);
}

// Every row names the same small source, since these cases are about names and their order and not
// about content.
std::string Rows(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + " s.bin\n";
    return text;
}

// The nineteen sheet names in the order the archive must keep. The order is irregular, with the
// omake2 pair ahead of the omake1 pair, so the list must not be sorted or regrouped.
std::vector<std::string> SheetRows() {
    const char* fixed[] = {"gamea",  "game",   "bac",     "titlea",  "title",   "setupa",  "setup",
                           "savea",  "save",   "popupa",  "popup",   "omake2a", "omake2",  "omake1a",
                           "omake1", "namea",  "name",    "generala", "general"};
    std::vector<std::string> names;
    for (const char* f : fixed) names.push_back(std::string("PICTURE/SEET/") + f + ".bmp");
    return names;
}

TEST(Vrkpack, RefusesBadManifests) {
    ScratchDir dir;
    ASSERT_TRUE(KitWriteFile("s.bin", Bytes(3, 1)));
    ASSERT_TRUE(KitWriteFile("s.bmp", PatternBmp24(2, 2, 1)));
    // With ".bin" added these make 63 and 64 bytes. The name field has 64 bytes including the
    // closing zero, so 63 is the longest name that fits.
    std::string n63(59, 'n'), n64(60, 'n');
    std::vector<std::string> sheet = SheetRows();
    std::vector<std::string> sheetSwapped = sheet;
    std::swap(sheetSwapped[3], sheetSwapped[4]);
    std::vector<std::string> sheetShort(sheet.begin(), sheet.begin() + 18);
    std::vector<std::string> sheetMore = sheet;
    // Further rows are allowed after the nineteen fixed ones, so this list must build, while the
    // swapped and the shortened ones must not.
    sheetMore.push_back("PICTURE/SEET/op02.bmp");
    const std::vector<std::string> title = {"PICTURE/TITLE/logo.bmp", "PICTURE/TITLE/008001.bmp",
                                            "PICTURE/TITLE/000001.bmp", "PICTURE/TITLE/obi.bmp"};
    // The fixed rows apply by the archive's path here, since these manifests name no index:
    // PICTURE/SEET/set.vrk is recognised with or without a folder in front, while other.vrk in the
    // title folder has no fixed rows.
    struct Case {
        const char* what;
        std::string manifest;
        std::string archive;
        int status;
    } cases[] = {
        {"a name of 63 bytes", Rows({n63 + ".bin"}), "a.vrk", 0},
        {"a name of 64 bytes", Rows({n64 + ".bin"}), "a.vrk", 1},
        {"a duplicate name", Rows({"a.bin", "b.bin", "a.bin"}), "a.vrk", 1},
        {"a member of no known kind", Rows({"a.txt"}), "a.vrk", 1},
        {"a missing source", "a.bin nothing.bin\n", "a.vrk", 1},
        {"a line without a source", "a.bin\n", "a.vrk", 1},
        {"the sheets in their places", Rows(sheetMore), "DATA/PICTURE/SEET/set.vrk", 0},
        {"two sheets swapped", Rows(sheetSwapped), "DATA/PICTURE/SEET/set.vrk", 1},
        {"a sheet left out", Rows(sheetShort), "PICTURE/SEET/set.vrk", 1},
        {"the title pictures in their places", Rows(title), "PICTURE/TITLE/tai.vrk", 0},
        {"a title picture left out", Rows({title[0], title[1], title[2]}), "PICTURE/TITLE/tai.vrk", 1},
        {"another archive has no fixed rows", Rows({title[1]}), "PICTURE/TITLE/other.vrk", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier archives are cleared away first, because the check below takes the mere presence
        // of the file as proof of a build.
        std::filesystem::remove_all("DATA");
        std::filesystem::remove_all("PICTURE");
        std::filesystem::remove("a.vrk");
        Put("m", c.manifest);
        Result r = Vrkpack({"build", "m", c.archive});
        EXPECT_EQ(r.status, c.status) << r.err;
        // A refused manifest must leave no archive behind, not even a partial one.
        EXPECT_EQ(std::filesystem::exists(c.archive), c.status == 0);
        if (c.status != 0) {
            EXPECT_FALSE(r.err.empty());
        }
    }
}

// The archive a manifest names is checked whatever the output is called:
// every name inside its folder, its fixed rows by its index.
TEST(Vrkpack, ChecksTheArchiveTheManifestNames) {
    ScratchDir dir;
    ASSERT_TRUE(KitWriteFile("s.bin", Bytes(3, 1)));
    std::vector<std::string> sheet = SheetRows();
    std::vector<std::string> sheetSwapped = sheet;
    std::swap(sheetSwapped[0], sheetSwapped[1]);
    // The archive line decides the checks, must stand before the rows and may appear only once;
    // without it the folder is taken from the output path. A voice archive takes its members as
    // "voice" rows with a number and refuses plain named rows.
    struct Case {
        const char* what;
        std::string manifest;
        std::string archive;
        int status;
    } cases[] = {
        {"the sheets under another name", "archive SheetIndex\n" + Rows(sheet), "sheets.vrk", 0},
        {"swapped sheets under another name", "archive SheetIndex\n" + Rows(sheetSwapped), "sheets.vrk", 1},
        {"the title pictures left out", "archive TitleIndex\n" + Rows({"PICTURE/TITLE/logo.bmp"}), "t.vrk", 1},
        {"a member of another folder", "archive BgmIndex\n" + Rows({"SOUND/BGM/a.ogg", "SOUND/SE/b.ogg"}),
         "music.vrk", 1},
        {"the folder alone is no name", "archive BgmIndex\n" + Rows({"SOUND/BGM/"}), "music.vrk", 1},
        {"members of their folder", "archive BgmIndex\n" + Rows({"SOUND/BGM/a.ogg", "SOUND/BGM/b.ogg"}),
         "music.vrk", 0},
        {"a folder found from the path", Rows({"SOUND/SE/a.ogg"}), "out/SOUND/BGM/bgm.vrk", 1},
        {"a voice archive", "archive voice 2\nvoice 5 s.bin\n", "v.vrk", 0},
        {"a plain row in a voice archive", "archive voice 2\n" + Rows({"SOUND/VOICE/v1.ogg"}), "v.vrk", 1},
        {"an unknown index", "archive Nowhere\n" + Rows({"a.bin"}), "a.vrk", 1},
        {"an index after the rows", Rows({"SOUND/BGM/a.ogg"}) + "archive BgmIndex\n", "a.vrk", 1},
        {"two archives", "archive BgmIndex\n" + Rows({"SOUND/BGM/a.ogg"}) + "archive SeIndex\n", "a.vrk", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("out");
        std::filesystem::remove(c.archive);
        Put("m", c.manifest);
        Result r = Vrkpack({"build", "m", c.archive});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(std::filesystem::exists(c.archive), c.status == 0);
    }
}

// A script source in a manifest is assembled on the way in.
TEST(Vrkpack, AssemblesScriptSources) {
    ScratchDir dir;
    Put("scripts/sc1009.txt", "ScriptNo number=1009\nGameEnd\n");
    // The scripts line names a folder, and the sources inside it are taken in without a row for
    // each.
    Put("m", "archive ScriptIndex\nscripts scripts\n");
    Result r = Vrkpack({"build", "m", "scr.vrk"});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes scr = FileBytes("scr.vrk");
    // Has to be an ASSERT, since the next check indexes byte 32.
    ASSERT_GT(scr.size(), 32u);
    EXPECT_EQ(scr[32], 1);  // the script's first opcode, after its header
    // Replaces the good source under the same name with an unknown command on its second line; the
    // error must point to both the file and that line.
    Put("scripts/sc1009.txt", "ScriptNo number=1009\nFrob\n");
    r = Vrkpack({"build", "m", "scr.vrk"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sc1009.txt: line 2"), std::string::npos) << r.err;
}

// Uses the compiler the build was configured with. The colon in the prefix matters: it keeps out
// longer keys such as CMAKE_CXX_COMPILER_AR. From a line like
// CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/c++ the part after the first equals sign is returned.
std::string CxxCompiler() {
    std::ifstream cache(std::string(QV_BINARY_DIR) + "/CMakeCache.txt");
    std::string line;
    while (std::getline(cache, line))
        if (line.rfind("CMAKE_CXX_COMPILER:", 0) == 0) return line.substr(line.find('=') + 1);
    return "c++";
}

// Compiles a generated table with a small program that prints its rows.
std::string CompileAndPrint(const std::string& tableCpp, const std::string& table) {
    // The table is reached through extern declarations alone, so the generated file must define
    // both the array and its Count with external linkage under the given name.
    std::string main = "#include <cstdio>\n#include \"runtime/archive.h\"\n"
                       "extern const ArchiveIndexEntry " + table + "[];\n"
                       "extern const int32_t " + table + "Count;\n"
                       "int main() {\n"
                       "  for (int i = 0; i < " + table + "Count; ++i)\n"
                       "    std::printf(\"%s %u %u\\n\", " + table + "[i].name, " + table + "[i].offset, " +
                       table + "[i].size);\n}\n";
    Put("main.cpp", main);
    // The program runs only if the compile succeeded, and the compiler's messages are kept in
    // compile.log for the failure text.
    std::string cmd = CxxCompiler() + " -std=c++20 -I" + QV_SOURCE_DIR + " main.cpp " + tableCpp +
                      " -o table_print 2> compile.log && ./table_print > printed.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadBytes("compile.log");
    return ReadBytes("printed.txt");
}

TEST(Vrkpack, GeneratesACompiledInTable) {
    ScratchDir dir;
    WriteSourcesAndManifest("m");
    ASSERT_EQ(Vrkpack({"build", "m", "a.vrk"}).status, 0);
    Result c = Vrkpack({"cpp", "DemoIndex", "a.idx", "gen/demo_index.cpp"});
    ASSERT_EQ(c.status, 0) << c.err;
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    ASSERT_TRUE(ReadIndexFile("a.idx", &rows, &error)) << error;
    // Built in the same "name offset size" form that the compiled program prints, so the two texts
    // can be compared whole.
    std::string expect;
    for (const ArchiveIndexEntry& r : rows)
        expect += std::string(r.name) + " " + std::to_string(r.offset) + " " + std::to_string(r.size) + "\n";
    EXPECT_EQ(CompileAndPrint("gen/demo_index.cpp", "DemoIndex"), expect);

    // A data set may leave a table empty; it still compiles, with count 0.
    ASSERT_TRUE(KitWriteFile("empty.idx", {}));
    ASSERT_EQ(Vrkpack({"cpp", "EmptyIndex", "empty.idx", "gen/empty.cpp"}).status, 0);
    EXPECT_EQ(CompileAndPrint("gen/empty.cpp", "EmptyIndex"), "");

    // The table name becomes a C++ identifier, so one with hyphens is refused.
    EXPECT_EQ(Vrkpack({"cpp", "not-a-name", "a.idx", "gen/x.cpp"}).status, 1);
    // One byte short of a whole row; the name T is valid, so the refusal comes from the file's
    // length.
    ASSERT_TRUE(KitWriteFile("bad.idx", Bytes(71, 0)));
    EXPECT_EQ(Vrkpack({"cpp", "T", "bad.idx", "gen/x.cpp"}).status, 1);
}

// Runs the built executable, covering the program's own main, which the calls to VrkpackMain
// bypass. The && makes a failed build fail the whole command.
TEST(Vrkpack, TheProgramRuns) {
    std::string exe = std::string(QV_BINARY_DIR) + "/vrkpack";
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe << " not built";
    ScratchDir dir;
    WriteSourcesAndManifest("m");
    EXPECT_EQ(std::system((exe + " build m a.vrk && " + exe + " list a.vrk > listed.txt").c_str()), 0);
    EXPECT_NE(ReadBytes("listed.txt").find("SOUND/SE/se001.wav"), std::string::npos);
}

}  // namespace
