// The demo data set: built into a scratch directory, read back through the
// game's own unpacker, loaders and boot frame.
#include "tools/kit/demo_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "game/game_main.h"
#include "platform/audio.h"
#include "runtime/archive.h"
#include "runtime/huffman.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/wave_image.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/screen_helpers.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_setup.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/script_asm.h"
#include "tools/kit/vrk_write.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// One set for the whole program: building it is the slow part.
struct Built {
    SoundTempDir dir;
    DemoSet set;
    std::string error;
    int32_t ok = 0;
};
// Builds the set on the first call and hands out the same one afterwards. A failed build is kept
// too, so it is not tried again and each fixture test reports the same error. The tests share the
// folder: one that left a file in it would upset the checks that SAVE is empty and that a second
// build holds the same files.
Built& TheSet() {
    static std::unique_ptr<Built> b;
    if (!b) {
        b = std::make_unique<Built>();
        b->ok = WriteDemoSet(std::string(QV_SOURCE_DIR) + "/demo", b->dir.path, &b->set, &b->error);
    }
    return *b;
}

// The path is the archive's path relative to the set's root. The pointer leads into the set's own
// vector, so it is good only while the set lives and its archives are not changed. An archive the
// set lacks gives null.
const DemoArchive* Find(const DemoSet& set, const char* path) {
    for (const DemoArchive& a : set.archives)
        if (std::strcmp(a.path, path) == 0) return &a;
    return nullptr;
}

Bytes Member(const std::string& archive, uint32_t offset, uint32_t size) {
    Bytes b(size);
    uint32_t got = 0;
    // A short read counts as a failure as well. Both leave an empty result, which callers notice
    // through the size or through a picture of width 0.
    if (!ReadFileRange(archive.c_str(), b.data(), offset, size, &got) || got != size) b.clear();
    return b;
}

Bytes Member(const std::string& root, const DemoArchive& a, const ArchiveIndexEntry& row) {
    return Member(root + "/" + a.path, row.offset, row.size);
}

// A width of 0 means the member did not unpack to a BMP. The image keeps the whole file, headers
// included, so header offsets can be used on it directly.
struct Bmp {
    int32_t width = 0, height = 0, bits = 0;
    Bytes image;
};

// Unpacks a picture member with the game's decoder and reads its header.
Bmp Unpack(const Bytes& packed) {
    Bmp out;
    // The first call has no output buffer and serves to learn the unpacked size. The second call
    // decodes into a buffer of exactly that size and must report the same number.
    int32_t size = HuffmanDecode(packed.data(), static_cast<int32_t>(packed.size()), nullptr, 0);
    if (size <= 0) return out;
    out.image.resize(static_cast<size_t>(size));
    if (HuffmanDecode(packed.data(), static_cast<int32_t>(packed.size()), out.image.data(), size) != size) return {};
    // Data that is no BMP keeps its bytes but leaves the width at 0, and the header fields below
    // are not read from a buffer too short to hold them.
    if (size < 54 || out.image[0] != 'B' || out.image[1] != 'M') return out;
    out.width = static_cast<int32_t>(ReadLe32(&out.image[18]));
    out.height = static_cast<int32_t>(ReadLe32(&out.image[22]));
    out.bits = ReadLe16(&out.image[28]);
    return out;
}

// Every table the loaders read, pointed at the set's rows for one test.
struct InstalledSet {
    // These initialisers run before the constructor's body, so they save the global tables before
    // the body replaces them.
    ArchiveIndex sheet = SheetIndex, title = TitleIndex, se = SeIndex, bgm = BgmIndex, script = ScriptIndex;
    VoiceIndex voice = VoiceTable;
    explicit InstalledSet(const DemoSet& set) {
        // The view points at the set's own rows without copying them, so the set must outlive this
        // object and its vectors must not grow meanwhile. An archive the set lacks becomes an
        // empty view.
        auto view = [&set](const char* path) {
            const DemoArchive* a = Find(set, path);
            return a ? ArchiveIndex{a->rows.data(), static_cast<int32_t>(a->rows.size())} : ArchiveIndex{};
        };
        SheetIndex = view(kSheetArchive);
        TitleIndex = view(kTitleArchive);
        SeIndex = view(kSeArchive);
        BgmIndex = view(kBgmArchive);
        ScriptIndex = view(kScriptArchive);
        VoiceTable = {set.voices.data(), static_cast<int32_t>(set.voices.size())};
    }
    // Restoring in the destructor also covers a test that a fatal assertion ends early, so later
    // tests do not see this set's rows.
    ~InstalledSet() {
        SheetIndex = sheet, TitleIndex = title, SeIndex = se, BgmIndex = bgm, ScriptIndex = script;
        VoiceTable = voice;
    }
};

// Runs with the set's folder as the current directory, as the game does.
struct InFolder {
    // Saved before the constructor changes folder, and put back by the destructor however the test
    // ends. Relative archive paths lead into the set while this object lives.
    fs::path previous = fs::current_path();
    explicit InFolder(const std::string& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(previous); }
};

uint32_t SlotBytes(int32_t slot) {
    AudioFormat f{};
    uint32_t bytes = 0;
    // A slot with no buffer, or whose format cannot be read, counts as 0 bytes and so fails the
    // minimum lengths the tests ask for.
    if (!SoundSlots[slot].soundBuffer || !AudioBufferGetFormat(SoundSlots[slot].soundBuffer, &f, &bytes)) return 0;
    return bytes;
}

// A fatal failure in SetUp keeps the test's body from running, so the tests can use the set and
// its root without checking the build again.
class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TheSet().ok, 1) << TheSet().error;
        root = TheSet().dir.path;
    }
    const DemoSet& set() { return TheSet().set; }
    std::string root;
};

TEST_F(DemoDataTest, ArchivesHoldTheFixedRowsLaidOneByteApart) {
    const char* const sheets[] = {"gamea", "game",   "bac",     "titlea", "title",   "setupa",  "setup",
                                  "savea", "save",   "popupa",  "popup",  "omake2a", "omake2", "omake1a",
                                  "omake1", "namea", "name",    "generala", "general"};
    const char* const titles[] = {"logo", "008001", "000001", "obi"};
    const DemoArchive* sheet = Find(set(), kSheetArchive);
    const DemoArchive* title = Find(set(), kTitleArchive);
    ASSERT_TRUE(sheet && title);
    // A minimum and not an exact count, because the event thumbnails are in this archive too. The
    // first nineteen rows have fixed places, with each mask directly before its picture.
    ASSERT_GE(sheet->rows.size(), 19u);
    for (size_t i = 0; i < 19; ++i)
        EXPECT_EQ(std::string(sheet->rows[i].name), std::string("PICTURE/SEET/") + sheets[i] + ".bmp") << i;
    ASSERT_EQ(title->rows.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(title->rows[i].name), std::string("PICTURE/TITLE/") + titles[i] + ".bmp") << i;

    const std::map<std::string, std::string> directory = {
        {kSheetArchive, "PICTURE/SEET/"}, {kTitleArchive, "PICTURE/TITLE/"}, {kSeArchive, "SOUND/SE/"},
        {kBgmArchive, "SOUND/BGM/"},      {kScriptArchive, "SCRIPT/"},        {kCharArchive, "PICTURE/CHAR/"},
        {kBg1Archive, "PICTURE/BG/"},     {kEvent1Archive, "PICTURE/EVENT/"}, {kEvent3Archive, "PICTURE/EVENT/"},
    };
    ASSERT_EQ(set().archives.size(), directory.size());
    for (const DemoArchive& a : set().archives) {
        ASSERT_TRUE(directory.count(a.path)) << a.path;
        std::set<std::string> names;
        // The check works on a copy sorted by offset, so it does not matter whether the rows are
        // listed in the order their bytes are laid out.
        std::vector<ArchiveIndexEntry> byOffset = a.rows;
        for (const ArchiveIndexEntry& r : a.rows) {
            EXPECT_EQ(std::string(r.name).rfind(directory.at(a.path), 0), 0u) << r.name;
            EXPECT_TRUE(names.insert(r.name).second) << r.name;
        }
        std::sort(byOffset.begin(), byOffset.end(),
                  [](const ArchiveIndexEntry& x, const ArchiveIndexEntry& y) { return x.offset < y.offset; });
        // Follows the layout from the start of the file. Members of 10 and 20 bytes must sit at 0
        // and 11; next ends at 32, and the file is 31 bytes long because no gap byte follows the
        // last member. The sum is kept in 64 bits so it cannot wrap.
        uint64_t next = 0;
        for (const ArchiveIndexEntry& r : byOffset) {
            EXPECT_EQ(r.offset, next) << r.name;
            next = uint64_t{r.offset} + r.size + 1;
        }
        EXPECT_EQ(fs::file_size(root + "/" + a.path), next - 1) << a.path;
        // The ".idx" beside it holds the same rows.
        std::vector<ArchiveIndexEntry> idx;
        std::string why;
        ASSERT_EQ(ReadIndexFile(IndexPathFor(root + "/" + a.path), &idx, &why), 1) << why;
        ASSERT_EQ(idx.size(), a.rows.size());
        // Compares the rows as raw memory, so any bytes that pad a name have to agree as well as
        // its text.
        EXPECT_EQ(std::memcmp(idx.data(), a.rows.data(), idx.size() * sizeof idx[0]), 0) << a.path;
    }
    EXPECT_TRUE(fs::is_directory(root + "/SAVE"));
    EXPECT_TRUE(fs::is_empty(root + "/SAVE"));
}

TEST_F(DemoDataTest, PicturesUnpackToBmpsOfTheSizesTheirSlotsNeed) {
    // Where the minimum and maximum are equal the size is exact. Otherwise a range is allowed: the
    // popup sheet may be anything from 186 x 108 to 256 x 256.
    struct Want {
        const char* name;
        int32_t minW, minH, maxW, maxH;
    };
    const Want wants[] = {
        {"PICTURE/SEET/general.bmp", 512, 512, 512, 512},   {"PICTURE/SEET/popup.bmp", 186, 108, 256, 256},
        {"PICTURE/SEET/game.bmp", 594, 968, 1024, 1024},    {"PICTURE/SEET/bac.bmp", 800, 600, 800, 600},
        {"PICTURE/TITLE/logo.bmp", 800, 600, 800, 600},     {"PICTURE/TITLE/008001.bmp", 800, 600, 800, 600},
        {"PICTURE/TITLE/000001.bmp", 572, 600, 572, 600},   {"PICTURE/TITLE/obi.bmp", 840, 44, 840, 44},
    };
    std::map<std::string, Bmp> pictures;
    for (const char* path : {kSheetArchive, kTitleArchive}) {
        const DemoArchive* a = Find(set(), path);
        ASSERT_TRUE(a);
        for (const ArchiveIndexEntry& r : a->rows) {
            Bmp b = Unpack(Member(root, *a, r));
            ASSERT_GT(b.width, 0) << r.name << " does not unpack to a BMP";
            // The file size stored in the BMP header must equal the number of bytes unpacked,
            // which catches a picture cut short or padded before it was packed.
            EXPECT_EQ(ReadLe32(&b.image[2]), b.image.size()) << r.name;
            // Every picture fits the 1024 x 1024 slots; the sheets' masks are grey.
            EXPECT_LE(b.width, 1024) << r.name;
            EXPECT_LE(b.height, 1024) << r.name;
            pictures[r.name] = std::move(b);
        }
    }
    for (const Want& w : wants) {
        ASSERT_TRUE(pictures.count(w.name)) << w.name;
        const Bmp& b = pictures[w.name];
        EXPECT_GE(b.width, w.minW) << w.name;
        EXPECT_GE(b.height, w.minH) << w.name;
        EXPECT_LE(b.width, w.maxW) << w.name;
        EXPECT_LE(b.height, w.maxH) << w.name;
        EXPECT_EQ(b.bits, 24) << w.name;
    }
    // Each mask matches its sheet: same size, 8 bits of grey levels.
    const DemoArchive* sheet = Find(set(), kSheetArchive);
    // These are the masks' places in the fixed row order, and each picture is at the next index.
    // Row 2, "bac", has no mask, which is why the pairs start again at 3.
    for (size_t i : {0, 3, 5, 7, 9, 11, 13, 15, 17}) {
        const Bmp& mask = pictures[sheet->rows[i].name];
        const Bmp& pic = pictures[sheet->rows[i + 1].name];
        EXPECT_EQ(mask.bits, 8) << sheet->rows[i].name;
        EXPECT_EQ(mask.width, pic.width) << sheet->rows[i].name;
        EXPECT_EQ(mask.height, pic.height) << sheet->rows[i].name;
        for (int k = 0; k < 256; ++k) {
            // The palette begins right after the 54 header bytes, four bytes to an entry. Entry k
            // must be the grey k, so a pixel's index is also its level; MaskLevel depends on this
            // when it returns the index unconverted.
            const uint8_t* entry = &mask.image[54 + 4 * k];
            ASSERT_TRUE(entry[0] == k && entry[1] == k && entry[2] == k) << sheet->rows[i].name << " entry " << k;
        }
    }
}

// A grey mask's level at a pixel of its picture (rows stored bottom up).
uint8_t MaskLevel(const Bmp& mask, int32_t x, int32_t y) {
    const uint32_t offset = ReadLe32(&mask.image[10]);
    // Rows of 8-bit pixels are padded to a multiple of four bytes: a width of 186 gives 189 / 4 =
    // 47, and 47 * 4 = 188.
    const size_t stride = (static_cast<size_t>(mask.width) + 3) / 4 * 4;
    const size_t at = offset + static_cast<size_t>(mask.height - 1 - y) * stride + static_cast<size_t>(x);
    // A position past the data counts as level 0, that is unpainted, instead of being read.
    return at < mask.image.size() ? mask.image[at] : 0;
}

// Every cell a screen cuts from an interface sheet shows something: each
// slider handle, option face, badge and highlight has visible pixels under
// its mask.
TEST_F(DemoDataTest, EveryCellTheScreensCutFromASheetIsPaintedUnderItsMask) {
    const DemoArchive* sheets = Find(set(), kSheetArchive);
    ASSERT_TRUE(sheets);
    std::map<std::string, Bmp> masks;
    for (const ArchiveIndexEntry& r : sheets->rows) masks[r.name] = Unpack(Member(root, *sheets, r));
    // Ties a mask to the texture slot its sheet is used in. One cell table can serve several
    // sheets, as the permanent cells do for slots 4, 5 and 6, so the slot decides which cells
    // belong to this mask.
    struct Sheet {
        const char* mask;
        int16_t slot;
        const SheetCell* cells;
        size_t count;
    };
    const Sheet tables[] = {
        {"PICTURE/SEET/gamea.bmp", 4, PermanentCells.data(), PermanentCells.size()},
        {"PICTURE/SEET/generala.bmp", 5, PermanentCells.data(), PermanentCells.size()},
        {"PICTURE/SEET/popupa.bmp", 6, PermanentCells.data(), PermanentCells.size()},
        {"PICTURE/SEET/titlea.bmp", 1, kTitleCells.data(), kTitleCells.size()},
        {"PICTURE/SEET/savea.bmp", 1, kSaveLoadCells.data(), kSaveLoadCells.size()},
        {"PICTURE/SEET/setupa.bmp", 1, kConfigCells.data(), kConfigCells.size()},
        {"PICTURE/SEET/namea.bmp", 1, kNameEntryCells.data(), kNameEntryCells.size()},
        {"PICTURE/SEET/omake1a.bmp", 0, kExtrasCells.data(), kExtrasCells.size()},
        {"PICTURE/SEET/omake2a.bmp", 1, kExtrasCells.data(), kExtrasCells.size()},
    };
    int32_t checked = 0;
    for (const Sheet& t : tables) {
        ASSERT_TRUE(masks.count(t.mask)) << t.mask;
        const Bmp& mask = masks[t.mask];
        ASSERT_EQ(mask.bits, 8) << t.mask;
        for (size_t i = 0; i < t.count; ++i) {
            const SheetCell& c = t.cells[i];
            if (c.slot != t.slot) continue;
            // Checked before the pixels are counted, because a cell reaching past the right edge
            // would otherwise count pixels of the neighbouring row.
            ASSERT_LE(c.x + c.w, mask.width) << t.mask << " cell " << c.cell;
            ASSERT_LE(c.y + c.h, mask.height) << t.mask << " cell " << c.cell;
            int32_t visible = 0;
            for (int32_t y = c.y; y < c.y + c.h; ++y)
                for (int32_t x = c.x; x < c.x + c.w; ++x) visible += MaskLevel(mask, x, y) >= 48;
            // A twentieth of a small cell; a hundred pixels of a large one
            // (a label or a digit on a clear ground).
            EXPECT_GE(visible, std::min(c.w * c.h / 20, 100)) << t.mask << ": cell " << c.cell << " is hardly painted";
            ++checked;
        }
    }
    // Without a lower bound, a slot number that matched no cells would let the loops pass having
    // checked nothing.
    EXPECT_GE(checked, 180);
}

// The scene pictures: characters with the mask their name leads to, the
// loose cut-in, backgrounds and events at the screen's size, a thumbnail for every
// event, and the slideshow's loose pictures.
TEST_F(DemoDataTest, ScenePicturesHaveTheirSizesMasksAndThumbnails) {
    std::map<std::string, Bmp> pictures;
    // Everything is unpacked before any check, because a picture's mask or thumbnail may come
    // later in the order, or lie in another archive.
    for (const char* path : {kSheetArchive, kCharArchive, kBg1Archive, kEvent1Archive, kEvent3Archive}) {
        const DemoArchive* a = Find(set(), path);
        ASSERT_TRUE(a) << path;
        for (const ArchiveIndexEntry& r : a->rows) pictures[r.name] = Unpack(Member(root, *a, r));
    }
    int32_t characters = 0, events = 0, backgrounds = 0;
    std::set<std::string> people;
    for (const auto& [name, b] : pictures) {
        SCOPED_TRACE(name);
        std::string file = name.substr(name.rfind('/') + 1);
        // Selects pictures with a stem of seven characters and leaves out the masks, whose names
        // are one shorter. For example "ch01203.bmp" has 11 characters, its mask is "ch012a.bmp"
        // with 10, and its person is "ch01".
        if (name.rfind("PICTURE/CHAR/ch", 0) == 0 && file.size() == 11 && file[7] == '.') {
            EXPECT_EQ(b.width, 400);
            EXPECT_EQ(b.height, 600);
            // The mask is the first five characters of the name and "a.bmp".
            std::string mask = "PICTURE/CHAR/" + file.substr(0, 5) + "a.bmp";
            // Asserted first because operator[] on the map would add an empty picture under a
            // missing name.
            ASSERT_TRUE(pictures.count(mask)) << mask;
            EXPECT_EQ(pictures[mask].bits, 8);
            EXPECT_EQ(pictures[mask].width, 400);
            people.insert(file.substr(0, 4));
            ++characters;
        }
        if (name.rfind("PICTURE/BG/", 0) == 0) {
            EXPECT_EQ(b.width, 800);
            EXPECT_EQ(b.height, 600);
            ++backgrounds;
        }
        if (name.rfind("PICTURE/EVENT/ev", 0) == 0) {
            EXPECT_EQ(b.width, 800);
            EXPECT_EQ(b.height, 600);
            // A thumbnail has the same file name as its event picture but is stored with the
            // interface sheets.
            const std::string thumb = "PICTURE/SEET/" + file;
            ASSERT_TRUE(pictures.count(thumb)) << thumb;
            EXPECT_EQ(pictures[thumb].width, 116);
            EXPECT_EQ(pictures[thumb].height, 85);
            ++events;
        }
    }
    EXPECT_EQ(people.size(), 2u);
    EXPECT_GE(characters, 6);
    EXPECT_GE(backgrounds, 4);
    EXPECT_GE(events, 6);
    // The face cut-in and its mask are loose files, where the cut-in opcode reads them.
    EXPECT_FALSE(pictures.count("PICTURE/CHAR/ct0001.bmp"));
    Bytes cut, cutMask;
    // These are read straight from disk and their headers checked without Unpack, since loose
    // files are stored as plain BMPs.
    ASSERT_TRUE(KitReadFile(root + "/PICTURE/CHAR/ct0001.bmp", &cut));
    ASSERT_TRUE(KitReadFile(root + "/PICTURE/CHAR/ct0001a.bmp", &cutMask));
    ASSERT_GE(cut.size(), 54u);
    ASSERT_GE(cutMask.size(), 54u);
    EXPECT_EQ(ReadLe32(&cut[18]), 200u);
    EXPECT_EQ(ReadLe32(&cut[22]), 300u);
    EXPECT_EQ(cutMask[28], 8);
    // A mask that is missing from the archives is added by operator[] with 0 bits, so it fails the
    // same comparison as one with the wrong depth.
    for (const char* mask : {"trans_circle_close", "trans_circle_open", "trans_down", "trans_left", "trans_right",
                             "trans_up"})
        EXPECT_EQ(pictures[std::string("PICTURE/EVENT/") + mask + ".bmp"].bits, 8) << mask;
    for (int k = 1; k <= 4; ++k) {
        Bytes b;
        ASSERT_TRUE(KitReadFile(root + "/PICTURE/OPENING/" + std::to_string(k) + ".bmp", &b)) << k;
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(ReadLe32(&b[18]), 800u);
        EXPECT_EQ(ReadLe32(&b[22]), 600u);
    }
}

// Adds a running game to the shared set. A fatal failure in the base SetUp returns from that
// function only, so GameSetUp is still called, but the test's body is skipped. TearDown runs in
// either case.
class DemoBootTest : public DemoDataTest {
protected:
    void SetUp() override {
        DemoDataTest::SetUp();
        ASSERT_EQ(GameSetUp(), 1);
    }
    void TearDown() override { GameTearDown(); }
};

// The boot frame loads the two permanent sheets and the system sounds from
// the set: every permanent cell on them is painted, the pointer is opaque on
// its arrow and clear around it, and the balloon is a balloon.
TEST_F(DemoBootTest, BootFrameFindsItsSheetsAndSoundsInTheSet) {
    // The tables and the current folder must both be in place before GameMain, which loads its
    // sheets and sounds through them.
    InstalledSet installed(set());
    InFolder in(root);
    GameMain();
    ASSERT_EQ(GameState, StateLogo);
    for (const PermanentCell& c : PermanentCells) {
        if (c.slot != 5 && c.slot != 6) continue;  // slot 4's sheet comes with the game screen
        // Counts texels whose alpha byte is not zero. More than a twentieth of the cell must be
        // painted, so a 32 x 32 cell needs at least 52.
        int32_t opaque = 0;
        for (int32_t y = c.y; y < c.y + c.h; ++y)
            for (int32_t x = c.x; x < c.x + c.w; ++x) opaque += (Texel(c.slot, x, y) >> 24) != 0;
        EXPECT_GT(opaque, c.w * c.h / 20) << "cell " << c.cell << " is hardly painted";
    }
    // The points below are taken relative to the cell's own corner, so the cursor can move on the
    // sheet without changing this test.
    const CellRecord& cursor = Cells[kCursorCell];
    // Outline at the tip (the hot spot), fill inside the arrow, clear at the far corner.
    EXPECT_EQ(Texel(5, cursor.x, cursor.y) >> 24, 255u);
    EXPECT_EQ(Texel(5, cursor.x + 2, cursor.y + 6), Argb(255, 255, 250, 235));
    EXPECT_EQ(Texel(5, cursor.x + 28, cursor.y + 4) >> 24, 0u);
    EXPECT_EQ(Texel(5, cursor.x + 4, cursor.y + 28) >> 24, 0u);
    const CellRecord& balloon = Cells[kPopupCell];
    EXPECT_EQ(Texel(6, balloon.x + balloon.width / 2, balloon.y + 40), Argb(255, 250, 243, 226));
    // Two pixels in from the bottom right corner must be clear, which a plain filled rectangle
    // would fail.
    EXPECT_EQ(Texel(6, balloon.x + balloon.width - 2, balloon.y + balloon.height - 2) >> 24, 0u);
    EXPECT_EQ(Texel(6, 220, 200) >> 24, 0u);  // the rest of the popup sheet is clear
    // Seven slots, one for each system sound. They must be loaded from WAV members, not Ogg ones.
    for (int slot = 5; slot <= 11; ++slot) {
        EXPECT_EQ(SoundSlots[slot].loaded, 1) << slot;
        EXPECT_EQ(SoundSlots[slot].isOgg, 0) << slot;
    }
}

TEST_F(DemoBootTest, SoundsParseAndDecode) {
    InstalledSet installed(set());
    InFolder in(root);
    const DemoArchive* se = Find(set(), kSeArchive);
    ASSERT_TRUE(se);
    // Holds the sample data without the headers, so two effects with the same sound are caught
    // even if their headers differ.
    std::set<Bytes> effects;
    int32_t wavs = 0, oggs = 0;
    for (const ArchiveIndexEntry& r : se->rows) {
        Bytes b = Member(root, *se, r);
        std::string name = r.name;
        if (name.find(".wav") != std::string::npos) {
            WaveFormat f{};
            const uint8_t* data = nullptr;
            uint32_t dataSize = 0;
            ASSERT_GT(ParseRiffWave(b.data(), static_cast<uint32_t>(b.size()), &f, &data, &dataSize), 0u) << name;
            EXPECT_EQ(f.formatTag, 1) << name;
            EXPECT_EQ(f.bits, 16) << name;
            // The rate divided by 50 is the number of sample frames in 20 ms. At 22050 Hz that is
            // 441, or 882 bytes for 16-bit mono.
            EXPECT_GT(dataSize, f.rate / 50 * f.blockAlign) << name << " is shorter than 20 ms";
            EXPECT_TRUE(effects.insert(Bytes(data, data + dataSize)).second) << name << " sounds like another";
            ++wavs;
        } else {
            ASSERT_EQ(name.rfind("SOUND/SE/sv00", 0), 0u) << name;
            // The length is asserted before a single character is examined. The prefix
            // "SOUND/SE/sv00" takes 13 characters, so index 13 is the narrator's digit, and the
            // three after it are the line number.
            ASSERT_EQ(name.size(), std::strlen("SOUND/SE/sv001044.ogg")) << name;
            EXPECT_TRUE(name[13] >= '1' && name[13] <= '5') << name;
            // The slot is emptied first, so that the checks below describe this member and not the
            // one loaded before it.
            ReleaseSoundSlot(12);
            EXPECT_GE(LoadSe(12, r.name), 0) << name;
            EXPECT_EQ(SoundSlots[12].isOgg, 1) << name;
            // 22050 bytes are half a second of 16-bit mono at 22050 Hz.
            EXPECT_GT(SlotBytes(12), 22050u) << name << " is shorter than half a second";
            ++oggs;
        }
    }
    for (const char* system : kSystemSoundNames) EXPECT_GE(SearchIndex(SeIndex, 0, system), 0) << system;
    EXPECT_EQ(wavs, 7);
    EXPECT_GE(oggs, 1);

    // The music: a stream that opens, and a few seconds when decoded whole.
    EXPECT_GE(LoadBgm("SOUND/BGM/bgm020.ogg"), 0);
    EXPECT_EQ(SoundSlots[0].isOgg, 1);
    ReleaseSoundSlot(0);
    const ArchiveIndexEntry& music = BgmIndex.entries[SearchIndex(BgmIndex, 0, "SOUND/BGM/bgm020.ogg")];
    ASSERT_EQ(LoadOggFileFromArchive(4, kBgmArchive, music.offset, music.size), 1);
    // A second of 16-bit stereo at 44100 Hz takes 176400 bytes. The division rounds down, so
    // 1,000,000 bytes count as 5 seconds.
    uint32_t seconds = SlotBytes(4) / (44100 * 2 * 2);
    EXPECT_GE(seconds, 3u);
    EXPECT_LE(seconds, 20u);
}

// Music for the sound room: tracks besides the title's, each its own loop;
// and every narrator speaks every line the screens ask for, each its own.
TEST_F(DemoBootTest, MusicTracksAndNarratorLinesAreDistinct) {
    InstalledSet installed(set());
    InFolder in(root);
    const DemoArchive* bgm = Find(set(), kBgmArchive);
    ASSERT_TRUE(bgm);
    std::set<Bytes> tracks;
    int32_t others = 0;
    for (const ArchiveIndexEntry& r : bgm->rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(LoadOggFileFromArchive(4, kBgmArchive, r.offset, r.size), 1);
        // Four seconds at 176400 bytes each, so 705600 bytes of decoded sound.
        EXPECT_GE(SlotBytes(4), 4u * 44100 * 2 * 2) << "shorter than four seconds";
        // Distinctness is judged by the stored bytes of the member, not by the decoded sound.
        EXPECT_TRUE(tracks.insert(Member(root, *bgm, r)).second);
        // Adds one for each track other than the title's.
        others += std::string(r.name) != "SOUND/BGM/bgm020.ogg";
        ReleaseSoundSlot(4);
    }
    EXPECT_GE(others, 4);
    const DemoArchive* se = Find(set(), kSeArchive);
    ASSERT_TRUE(se);
    std::set<Bytes> lines;
    for (int n = 1; n <= 5; ++n)
        for (int line = 1; line <= 60; ++line) {
            char name[32];
            std::snprintf(name, sizeof name, "SOUND/SE/sv00%d%03d.ogg", n, line);
            int32_t k = SearchIndex(SeIndex, 0, name);
            ASSERT_GE(k, 0) << name;
            // The position found in SeIndex can be used on the set's rows because InstalledSet
            // made the index a view of that same vector.
            EXPECT_TRUE(lines.insert(Member(root, *se, se->rows[static_cast<size_t>(k)])).second) << name;
        }
}

TEST_F(DemoBootTest, VoiceRowsPointAtRealMembersInIdOrder) {
    InstalledSet installed(set());
    InFolder in(root);
    ASSERT_FALSE(set().voices.empty());
    for (size_t i = 0; i < set().voices.size(); ++i) {
        const VoiceTableRow& v = set().voices[i];
        // Equal neighbours are accepted, so one id may have more than one row, but the ids must
        // not go down.
        if (i > 0) {
            EXPECT_LE(set().voices[i - 1].id, v.id);
        }
        ASSERT_TRUE(v.archive >= 1 && v.archive <= 6) << v.id;
        std::string archive = "SOUND/VOICE/vo" + std::to_string(v.archive) + ".vrk";
        Bytes b = Member(archive, v.offset, v.size);
        // Member returns nothing when the read fails, so the size is asserted before the first
        // four bytes are taken.
        ASSERT_EQ(b.size(), v.size) << v.id;
        // "OggS" opens each Ogg page, so finding it at the row's offset shows that the row points
        // at the start of a stream.
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "OggS") << v.id;
        ReleaseSoundSlot(3);
        EXPECT_EQ(LoadVoice(3, v.id, 1), 1) << v.id;
        EXPECT_EQ(SoundSlots[3].isOgg, 1) << v.id;
        EXPECT_GT(SlotBytes(3), 0u) << v.id;
    }
}

// The instructions of a conditional block whose total-length field is at
// `at`: each clause is a 32-byte condition, a byte, its length and its body.
bool WalkBlock(int32_t at, std::set<int32_t>* used) {
    // Each length is measured from its own field. With the field at 100 holding 90, the block ends
    // at 190 and the first clause starts at 104. That clause's length is then at 137; if it holds
    // 53, the body runs from 141 to 190.
    int32_t end = at + static_cast<int32_t>(GetLong(at));
    if (end > ScriptLength) return false;
    for (int32_t clause = at + 4; clause < end;) {
        int32_t lengthAt = clause + 33;
        int32_t bodyEnd = lengthAt + static_cast<int32_t>(GetLong(lengthAt));
        // A clause may not reach past its block. The outer end was checked against the script's
        // length, so this keeps nested clauses within the script too.
        if (bodyEnd > end) return false;
        for (int32_t pc = lengthAt + 4; pc < bodyEnd;) {
            int32_t op = GetOpcode(pc);
            // The opcode is checked before it is used to look up its operand count.
            if (op < 1 || op > 45) return false;
            used->insert(op);
            if (op == OpIf) {
                if (!WalkBlock(pc + 1, used)) return false;
                // Skips the opcode byte and the whole nested block, whose clauses the recursive
                // call has just walked.
                pc += 1 + static_cast<int32_t>(GetLong(pc + 1));
            } else {
                pc += 1 + OpcodeStreamBytes(op);
            }
        }
        clause = bodyEnd;
    }
    return true;
}

// Every script of the set loads, names only voices the set has, and the
// interpreter's own operand counts walk it opcode by opcode to its last byte
// (a conditional block by its total length, a script load by its text).  The
// story's scripts together use every opcode, and each script ends in a way
// out of the story: a script load, the end of the game, the extras, or a rest
// that waits for the player.
TEST_F(DemoBootTest, EveryScriptLoadsAndWalksToItsEnd) {
    InstalledSet installed(set());
    InFolder in(root);
    const DemoArchive* scripts = Find(set(), kScriptArchive);
    ASSERT_TRUE(scripts);
    EXPECT_STREQ(scripts->rows[0].name, "SCRIPT/sc1009.bin");  // sorted by name; sc1009 comes first
    std::set<int32_t> used;
    for (const char* name : {"SCRIPT/sc1009.bin", "SCRIPT/sc7100.bin", "SCRIPT/sc7101.bin", "SCRIPT/sc7102.bin",
                             "SCRIPT/sc3680.bin", "SCRIPT/sc3650.bin"})
        EXPECT_GE(SearchScriptIndex(name), 0) << name << " (the first script, or one the extras start)";
    for (const ArchiveIndexEntry& row : scripts->rows) {
        SCOPED_TRACE(row.name);
        // Each script starts from a fresh scenario state, so nothing carried over from the one
        // before can affect its loading.
        ScenarioInit();
        ASSERT_EQ(LoadScript(row.name), 1);
        std::string text, why;
        ASSERT_TRUE(DisassembleScript(ScriptBuffer, static_cast<size_t>(ScriptLength), &text, &why)) << why;
        size_t at = 0;
        while ((at = text.find("voice=\"", at)) != std::string::npos) {
            // Moves past the seven characters of the search text, to the first one of the voice
            // id.
            at += 7;
            std::string v = text.substr(at, text.find('"', at) - at);
            // "NO" marks a line without a voice; anything else must be a number.
            if (v == "NO") continue;
            EXPECT_EQ(LoadVoice(3, std::stoi(v), 0), 1) << "voice " << v << " is not in the set";
        }
        std::vector<int32_t> ops;
        // Starts where LoadScript left the program counter, so the walk begins at the
        // interpreter's own first instruction.
        int32_t pc = ScenarioState.pc;
        while (pc < ScriptLength) {
            int32_t op = GetOpcode(pc);
            ASSERT_TRUE(op >= 1 && op <= 45) << "opcode " << op << " at " << pc;
            ops.push_back(op);
            if (op == OpIf) {
                // Opcodes inside a block go straight into the set of used ones and not into ops.
                // The last entry of ops is therefore a top-level instruction, which the ending
                // check needs.
                ASSERT_TRUE(WalkBlock(pc + 1, &used));
                pc = pc + 1 + static_cast<int32_t>(GetLong(pc + 1));
            } else {
                pc += 1 + OpcodeStreamBytes(op);
            }
        }
        // An operand count that is off can carry the walk past the end, so the position must match
        // the length exactly.
        EXPECT_EQ(pc, ScriptLength);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front(), OpScriptNo);
        const int32_t last = ops.back();
        EXPECT_TRUE(last == OpLoadScript || last == OpGameEnd || last == OpGoOmake || last == OpHalt) << last;
        used.insert(ops.begin(), ops.end());
    }
    // Checked after the loop, because the scripts have to cover the opcodes together, not each one
    // alone.
    for (int32_t op = 1; op <= 45; ++op) EXPECT_TRUE(used.count(op)) << "no script uses opcode " << op;
}

TEST_F(DemoDataTest, TablesSourceInstallsTheSetsRowsAndLeavesTheOtherViewsEmpty) {
    std::string s = DemoTablesSource(set());
    EXPECT_NE(s.find("void InstallIndexTables() {"), std::string::npos);
    for (const DemoArchive& a : set().archives) {
        // For a view called ScriptIndex with 2 rows the text looked for is "ScriptIndex =
        // {kScriptIndexRows, 2};".
        EXPECT_NE(s.find(std::string(a.view) + " = {k" + a.view + "Rows, " + std::to_string(a.rows.size()) + "};"),
                  std::string::npos)
            << a.view;
        for (const ArchiveIndexEntry& r : a.rows) {
            EXPECT_NE(s.find("{\"" + std::string(r.name) + "\", " + std::to_string(r.offset) + "u, " +
                             std::to_string(r.size) + "u},"),
                      std::string::npos)
                << r.name;
        }
    }
    for (const char* empty : {"Bg2Index", "Event2Index"})
        EXPECT_NE(s.find(std::string(empty) + " = {nullptr, 0};"), std::string::npos) << empty;
    EXPECT_NE(s.find("VoiceTable = {kVoiceRows, " + std::to_string(set().voices.size()) + "};"), std::string::npos);
}

// Maps paths relative to the root to file contents, so two sets in different folders can be
// compared. A directory is entered with a trailing slash and no bytes, which makes an empty folder
// such as SAVE count as well.
std::map<std::string, Bytes> AllFiles(const std::string& root) {
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        Bytes b;
        if (e.is_regular_file()) KitReadFile(e.path().string(), &b);
        files[rel + (e.is_directory() ? "/" : "")] = b;
    }
    return files;
}

TEST_F(DemoDataTest, TwoRunsGiveTheSameBytes) {
    SoundTempDir again;
    DemoSet second;
    std::string error;
    ASSERT_EQ(WriteDemoSet(std::string(QV_SOURCE_DIR) + "/demo", again.path, &second, &error), 1) << error;
    std::map<std::string, Bytes> a = AllFiles(root), b = AllFiles(again.path);
    // Equal counts, together with each name of the first set being found in the second, mean that
    // neither has a file the other lacks.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        // Compared inside EXPECT_TRUE so that a difference prints the file's name and not the
        // contents of two archives.
        EXPECT_TRUE(bytes == b[name]) << name << " differs between runs";
    }
    EXPECT_EQ(DemoTablesSource(set()), DemoTablesSource(second));
}

// Every sc*.txt of the scripts folder goes in, whatever list the code has.
TEST(DemoDataSources, TheScriptsAreEveryScriptOfTheFolder) {
    SoundTempDir src, out;
    const std::string opening = "ScriptNo number=1009\nGameEnd\n";
    ASSERT_EQ(KitWriteFile(src.path + "/scripts/sc1009.txt", Bytes(opening.begin(), opening.end())), 1);
    const std::string replay = "ScriptNo number=7100\nGameEnd\n";
    ASSERT_EQ(KitWriteFile(src.path + "/scripts/sc7100.txt", Bytes(replay.begin(), replay.end())), 1);
    // A text file without the "sc" prefix, which must not become a third script.
    ASSERT_EQ(KitWriteFile(src.path + "/scripts/plan.txt", Bytes{'x'}), 1);
    DemoSet set;
    std::string error;
    ASSERT_EQ(WriteDemoSet(src.path, out.path, &set, &error), 1) << error;
    const DemoArchive* scripts = Find(set, kScriptArchive);
    ASSERT_TRUE(scripts);
    ASSERT_EQ(scripts->rows.size(), 2u);
    EXPECT_STREQ(scripts->rows[0].name, "SCRIPT/sc1009.bin");
    EXPECT_STREQ(scripts->rows[1].name, "SCRIPT/sc7100.bin");
}

TEST(DemoDataSources, ABrokenScriptStopsTheBuildBeforeAnythingIsWritten) {
    SoundTempDir src, out;
    ASSERT_EQ(KitWriteFile(src.path + "/scripts/sc1009.txt", Bytes{'F', 'r', 'o', 'b', '\n'}), 1);
    DemoSet set;
    std::string error;
    // The target is a folder that does not exist yet, inside the temporary one, so its absence
    // afterwards shows that nothing was written.
    EXPECT_EQ(WriteDemoSet(src.path, out.path + "/set", &set, &error), 0);
    EXPECT_NE(error.find("sc1009.txt"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(out.path + "/set"));
}

// The program's own output and exit status for the arguments.
std::string RunTool(const std::string& command, int* status) {
    std::string out;
    // The error stream is discarded, so the text returned is what the program wrote to its
    // standard output. If the command cannot be started, the caller's status keeps the value it
    // had.
    std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // Closing waits for the command and gives its wait status. An end by a signal has no exit code
    // and is reported as -1.
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

TEST(DemoDataProgram, HelpPrintsTheUsage) {
    std::string exe = std::string(QV_BINARY_DIR) + "/tools/demo-data";
    ASSERT_TRUE(fs::exists(exe)) << exe;
    for (const char* flag : {" -h", " --help"}) {
        int status = -1;
        std::string out = RunTool(exe + flag, &status);
        EXPECT_EQ(status, 0) << flag;
        EXPECT_EQ(out, "usage: demo-data SOURCE_DIR OUT_DIR TABLES_CPP\n") << flag;
    }
    // Without arguments the call is an error: standard output stays empty and the status is 2,
    // while asking for help gives 0.
    int status = -1;
    EXPECT_EQ(RunTool(exe, &status), "");  // the usage goes to stderr
    EXPECT_EQ(status, 2);
}

}  // namespace
