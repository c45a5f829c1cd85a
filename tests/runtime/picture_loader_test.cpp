// The picture loaders: what each copies into a small slot, what each records,
// their refusals, the restore list's start-over, and the replay.
#include "runtime/picture_loader.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/headless.h"
#include "runtime/archive.h"
#include "runtime/texture.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tools/kit/bmp_write.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The alpha here is 17, while the copy and mask cases expect copied alphas of 0, 20, 90, 128, 200
// or 255, so an untouched texel cannot pass for a copied one.
constexpr uint32_t kFill = 0x11223344;  // texels a load must leave alone
constexpr int kSlot = 7;

// Gives a test a headless platform, no message boxes left over and slot 7 as an 8 x 4 texture
// filled with kFill. The loaders return 1 or 0 and keep their results in the global slot tables,
// so the tests look there and at the texels.
class PictureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        HeadlessClearMessageBoxes();
        PrepareSlot(kSlot, 8, 4, kFill);
    }
    void TearDown() override {
        // Covers the whole table rather than kSlot, because some tests also use slots 3 and 9. The
        // slots go before PlatformShutdown, while the device that made their textures still runs.
        for (int s = 0; s < kTextureSlotCount; ++s) DropSlot(s);
        PlatformShutdown();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the
    // platform and the slots of its test.
    ScratchDir dir;
};

// A failed ASSERT returns from this helper only. The test is marked as failed but runs on, so a
// later mismatch may just follow from a file that was not written.
void Put(const std::string& path, const Bytes& b) { ASSERT_TRUE(KitWriteFile(path, b)); }

// Overwrites bytes in place and leaves the length alone. The caller must keep at plus the byte
// count within the file, since nothing checks it. The vector comes by value, so one base picture
// can serve many cases: Patched(b24, 28, {32}) changes the low byte of the BMP bit count in a
// copy.
Bytes Patched(Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t v : bytes) b[at++] = v;
    return b;
}

// Palette: 0 black, 1 (0, 0, 1), 2 (200, 100, 50), the rest grey i.
Bytes Small8(int w, int h, const std::vector<uint8_t>& indices, bool topDown = false) {
    // Entry 1 is one step away from black, so a loader that took nearly black for transparent
    // would fail the first copy case.
    KitRgb pal[256];
    for (int i = 0; i < 256; ++i) pal[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    pal[0] = {0, 0, 0};
    pal[1] = {0, 0, 1};
    pal[2] = {200, 100, 50};
    return MakeBmp8(w, h, pal, indices.data(), topDown);
}

// Pixels are listed with the top row first, as the expectations read them, and px must hold w * h
// of them.
Bytes Small24(int w, int h, const std::vector<KitRgb>& px, bool topDown = false) {
    return MakeBmp24(w, h, px.data(), topDown);
}

// The texel that pixel (x, y) of PatternBmp24 with the same seed must give. Pattern(3, 1, 9) is
// Argb(255, 49, 18, 9). Red and green wrap at 8 bits, so the colours repeat after 16 columns or 16
// rows; the pictures compared through it are smaller than that.
uint32_t Pattern(int x, int y, uint8_t seed) {
    return Argb(255, static_cast<uint8_t>(x * 16 + 1), static_cast<uint8_t>(y * 16 + 2), seed);
}

// One picture file, where it goes in the slot, and what must be there afterwards. The function is
// asked about all 32 texels, so it also has to answer kFill for those the picture does not reach.
struct CopyCase {
    const char* what;
    Bytes file;
    // Position of the picture's top left corner in the slot. A case at 0, 0 goes through the
    // whole-picture loaders, any other through the placed ones.
    int x, y;
    std::function<uint32_t(int, int)> expect;  // the texel at (x, y) of the 8 x 4 slot
};

std::vector<CopyCase> CopyCases() {
    auto untouched = [](int, int) { return kFill; };
    // A row is 6 pixel bytes and 2 of padding, so the file is 54 + 2 * 8 = 70 bytes. The cases
    // that cut its end rely on this layout.
    Bytes b24 = Small24(2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    Bytes cut8 = Small8(2, 1, {1, 2});
    // An 8-bit picture whose pixel row fits in the file but whose palette
    // does not: the row sits right after the header, the file ends there.
    Bytes paletteOutside(cut8.begin(), cut8.begin() + 62);
    // Moves the pixel data offset in the header to 54. The 2-pixel row, padded to 4 bytes, then
    // takes bytes 54 to 57 of the 62, while a full palette of 256 * 4 bytes would run to byte
    // 1078. The refusal must therefore come from the palette and not from the row.
    paletteOutside = Patched(paletteOutside, 10, {54, 0, 0, 0});
    paletteOutside[54] = 1;
    paletteOutside[55] = 2;
    return {
        {"8-bit: palette black is transparent, colours from the palette", Small8(3, 2, {0, 1, 2, 2, 1, 0}), 0, 0,
         [](int x, int y) -> uint32_t {
             // The second row lists the same three indices backwards, so it is read as top[2 - x].
             // Index 0 gives alpha 0 as well as black, the other two are opaque.
             const uint32_t top[3] = {Argb(0, 0, 0, 0), Argb(255, 0, 0, 1), Argb(255, 200, 100, 50)};
             if (y == 0 && x < 3) return top[x];
             if (y == 1 && x < 3) return top[2 - x];
             return kFill;
         }},
        {"24-bit: black is opaque, 3-pixel rows padded to 12 bytes, bottom-up",
         Small24(3, 2, {{0, 0, 0}, {1, 2, 3}, {250, 251, 252}, {9, 8, 7}, {0, 0, 0}, {4, 5, 6}}), 0, 0,
         [](int x, int y) -> uint32_t {
             // Both rows contain a black pixel, at (0, 0) and (1, 1), and both must come out with
             // alpha 255, unlike palette black.
             const uint32_t rows[2][3] = {{Argb(255, 0, 0, 0), Argb(255, 1, 2, 3), Argb(255, 250, 251, 252)},
                                          {Argb(255, 9, 8, 7), Argb(255, 0, 0, 0), Argb(255, 4, 5, 6)}};
             return y < 2 && x < 3 ? rows[y][x] : kFill;
         }},
        {"8-bit: 5-pixel rows padded to 8 bytes, placed at 1, 1",
         Small8(5, 3, {10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34}), 1, 1,
         [](int x, int y) -> uint32_t {
             // Five columns from x = 1 end at x = 5, and three rows from y = 1 end at the slot's
             // last row. Texel (3, 2) comes from index 10 * 2 + 2 = 22, a grey. A loader that
             // ignored the padding would slide sideways from the second stored row on.
             if (x < 1 || x > 5 || y < 1) return kFill;
             uint8_t g = static_cast<uint8_t>(10 * y + (x - 1));
             return Argb(255, g, g, g);
         }},
        {"clipped at the slot's right and bottom edges", PatternBmp24(6, 3, 9), 4, 2,
         [](int x, int y) { return x >= 4 && y >= 2 ? Pattern(x - 4, y - 2, 9) : kFill; }},
        {"top-down rows copy nothing", Small24(2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, true), 0, 0,
         untouched},
        {"16 bits per pixel", Patched(b24, 28, {16}), 0, 0, untouched},
        {"32 bits per pixel", Patched(b24, 28, {32}), 0, 0, untouched},
        {"1 bit per pixel", Patched(b24, 28, {1}), 0, 0, untouched},
        {"4 bits per pixel", Patched(b24, 28, {4}), 0, 0, untouched},
        {"not a BMP", Patched(b24, 0, {'B', 'N'}), 0, 0, untouched},
        {"negative width", Patched(b24, 18, {0xFD, 0xFF}), 0, 0, untouched},
        // The last stored row's padding may be missing; one of its pixel bytes may not.
        {"last row without its padding", Bytes(b24.begin(), b24.end() - 2), 0, 0,
         [](int x, int y) -> uint32_t {
             // Rows are stored bottom-up, so the shortened row is the picture's top one. Two bytes
             // less leaves 68, which still holds its six pixel bytes at 62 to 67. With three bytes
             // less the last pixel loses a byte, and then nothing is copied, not even the complete
             // bottom row.
             const uint32_t rows[2][2] = {{Argb(255, 1, 2, 3), Argb(255, 4, 5, 6)},
                                          {Argb(255, 7, 8, 9), Argb(255, 10, 11, 12)}};
             return y < 2 && x < 2 ? rows[y][x] : kFill;
         }},
        {"rows past the end of the file", Bytes(b24.begin(), b24.end() - 3), 0, 0, untouched},
        {"palette past the end of the file", paletteOutside, 0, 0, untouched},
        {"shorter than a header", Bytes(b24.begin(), b24.begin() + 40), 0, 0, untouched},
    };
}

// Runs each case twice, as a loose file and as an archive member, so both ways in are held to the
// same texels.
TEST_F(PictureLoaderTest, CopiesEachFormAsItShould) {
    for (const CopyCase& c : CopyCases()) {
        SCOPED_TRACE(c.what);
        PrepareSlot(kSlot, 8, 4, kFill);
        Put("pic.bmp", c.file);
        // The result must be 1 even for the cases that copy nothing: it says that the file was
        // read, not that its picture could be used.
        int32_t ok = c.x == 0 && c.y == 0 ? LoadBmpFile(kSlot, "pic.bmp") : LoadBmpFileAt(kSlot, "pic.bmp", c.x, c.y);
        EXPECT_EQ(ok, 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(Texel(kSlot, x, y), c.expect(x, y)) << "texel " << x << "," << y;
        // The same picture as an archive member copies the same texels.
        std::vector<uint32_t> fromFile = SlotTexels(kSlot);
        // The fill is put back so that the archive load cannot pass on texels the file load left
        // behind.
        PrepareSlot(kSlot, 8, 4, kFill);
        // A 3-byte member goes in front, so the picture's offset differs from that of the first
        // member and a loader that ignored the offset would be caught.
        auto rows = MakeArchive("a.vrk", {"x.bin", "pic.bmp"}, {Bytes(3, 7), c.file});
        ok = c.x == 0 && c.y == 0 ? LoadBmpArchive(kSlot, "a.vrk", rows[1].offset, rows[1].size)
                                  : LoadBmpArchiveAt(kSlot, "a.vrk", c.x, c.y, rows[1].offset, rows[1].size);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(SlotTexels(kSlot), fromFile);
    }
    // An unusable picture is passed over silently; a message box is expected for a failed lock,
    // which has its own test below.
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

TEST_F(PictureLoaderTest, WidePictureIsClippedToTheSlot) {
    // Replaces the 8 x 4 slot from SetUp with one as wide as the picture, so that placing it at x
    // = 100 has to cut columns off.
    PrepareSlot(kSlot, 1024, 4, kFill);
    std::vector<KitRgb> px(1024 * 2);
    // Red holds the low byte of the column and green the high bits, so columns 256 apart can be
    // told from each other. Column 923 is 3 * 256 + 155 and gives red 155, green 3.
    for (int x = 0; x < 1024; ++x) px[x] = px[1024 + x] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), 5};
    Put("wide.bmp", MakeBmp24(1024, 2, px.data()));
    // Row 3 is the slot's last, so one of the two rows fits, and of that row the columns 0 to 1024
    // - 100 - 1 = 923.
    ASSERT_EQ(LoadBmpFileAt(kSlot, "wide.bmp", 100, 3), 1);
    EXPECT_EQ(Texel(kSlot, 99, 3), kFill);
    EXPECT_EQ(Texel(kSlot, 100, 3), Argb(255, 0, 0, 5));
    EXPECT_EQ(Texel(kSlot, 1023, 3), Argb(255, 923 & 255, 923 >> 8, 5));  // column 923 is the last that fits
    EXPECT_EQ(Texel(kSlot, 1023, 2), kFill);                                // the second row is below the slot
}

// Masks: alpha = (r + g + b) / 3 of the mask pixel in step with the picture.
struct MaskCase {
    const char* what;
    Bytes picture, mask;
    std::function<uint32_t(int, int)> expect;
};

std::vector<MaskCase> MaskCases() {
    // The entries not set below stay black, which as a mask means alpha 0.
    KitRgb pal[256] = {};
    // The sum is 61, and 61 / 3 drops its remainder. The next entry sums to 2 and so falls to 0,
    // which shows that the division does not round up.
    pal[1] = {10, 20, 31};     // alpha 20
    pal[2] = {1, 1, 0};        // alpha 0
    pal[3] = {255, 255, 255};  // alpha 255
    pal[4] = {128, 128, 128};
    Bytes mask8 = MakeBmp8(4, 2, pal, std::vector<uint8_t>{1, 2, 3, 4, 3, 3, 1, 2}.data());
    // The mask's alphas by row and column, worked out from the indices above: 1, 2, 3, 4 become
    // 20, 0, 255, 128. The lambdas capture this table by value because they are called after this
    // function has returned.
    const uint8_t alphas[2][4] = {{20, 0, 255, 128}, {255, 255, 20, 0}};
    Bytes picture = PatternBmp24(4, 2, 77);
    // Replaces the alpha byte alone. A texel whose mask gives 0 must still carry the picture's
    // colour and not be cleared to 0.
    auto withAlpha = [](uint32_t argb, uint8_t a) { return (argb & 0x00FFFFFF) | (static_cast<uint32_t>(a) << 24); };
    return {
        {"8-bit mask over a 24-bit picture", picture, mask8,
         [=](int x, int y) { return x < 4 && y < 2 ? withAlpha(Pattern(x, y, 77), alphas[y][x]) : kFill; }},
        {"24-bit mask", picture,
         Small24(4, 2, {{10, 20, 31}, {1, 1, 0}, {255, 255, 255}, {128, 128, 128},
                        {255, 255, 255}, {255, 255, 255}, {10, 20, 31}, {1, 1, 0}}),
         [=](int x, int y) { return x < 4 && y < 2 ? withAlpha(Pattern(x, y, 77), alphas[y][x]) : kFill; }},
        {"an 8-bit picture's black stays opaque under a white mask", Small8(2, 1, {0, 2}),
         MakeGreyMask(2, 1, std::vector<uint8_t>{255, 255}.data()),
         [](int x, int y) -> uint32_t {
             // Without a mask this pixel, palette entry 0, would get alpha 0. With one the alpha
             // comes from the mask alone, so white keeps it at 255.
             if (y == 0 && x == 0) return Argb(255, 0, 0, 0);
             if (y == 0 && x == 1) return Argb(255, 200, 100, 50);
             return kFill;
         }},
        {"a mask smaller than the picture gives alpha 0 outside it", picture,
         MakeGreyMask(2, 1, std::vector<uint8_t>{200, 90}.data()),
         [=](int x, int y) {
             // The 2 x 1 mask reaches texels (0, 0) and (1, 0). The other six picture texels are
             // still written, with their colour and alpha 0, rather than left at kFill.
             if (x >= 4 || y >= 2) return kFill;
             return withAlpha(Pattern(x, y, 77), y == 0 && x == 0 ? 200 : y == 0 && x == 1 ? 90 : 0);
         }},
        {"a mask of another depth copies nothing", picture, Patched(mask8, 28, {32}),
         [](int, int) { return kFill; }},
    };
}

// Same plan as the plain copies: check the file load texel by texel, then require the archive load
// to give an identical slot.
TEST_F(PictureLoaderTest, MaskedCopies) {
    for (const MaskCase& c : MaskCases()) {
        SCOPED_TRACE(c.what);
        PrepareSlot(kSlot, 8, 4, kFill);
        Put("p.bmp", c.picture);
        Put("m.bmp", c.mask);
        ASSERT_EQ(LoadBmpFileMasked(kSlot, "p.bmp", "m.bmp", 0, 0), 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(Texel(kSlot, x, y), c.expect(x, y)) << "texel " << x << "," << y;
        std::vector<uint32_t> fromFile = SlotTexels(kSlot);

        PrepareSlot(kSlot, 8, 4, kFill);
        // Picture and mask lie in two archives, and the picture is the second member of its own.
        // Each offset belongs to its own archive, so mixing up the names or the offsets would
        // change the result or fail the load.
        auto pics = MakeArchive("p.vrk", {"a.bmp", "p.bmp"}, {PatternBmp24(3, 3, 1), c.picture});
        auto masks = MakeArchive("m.vrk", {"m.bmp"}, {c.mask});
        ASSERT_EQ(LoadBmpArchiveMasked(kSlot, "p.vrk", "m.vrk", 0, 0, pics[1].offset, pics[1].size, masks[0].offset,
                                       masks[0].size),
                  1);
        EXPECT_EQ(SlotTexels(kSlot), fromFile);
    }
}

// Loads into one slot over and over without resetting it, so the list grows by an entry for each
// placed or masked load. The checks on an index depend on the order of the calls above them.
TEST_F(PictureLoaderTest, EachLoaderRecordsItsLoad) {
    TextureSlotRecord& t = TextureSlots[kSlot];
    Put("pic.bmp", PatternBmp24(2, 2, 1));
    Put("mask.bmp", MakeGreyMask(2, 2, Bytes{1, 2, 3, 4}.data()));
    auto rows = MakeArchive("a.vrk", {"a.bmp", "b.bmp"}, {PatternBmp24(2, 2, 2), PatternBmp24(2, 2, 3)});

    ASSERT_EQ(LoadBmpFileAt(kSlot, "pic.bmp", 1, 2), 1);
    // Placed loads set kind 1 and leave name empty, because their source is kept in the list entry
    // instead.
    EXPECT_EQ(t.kind, 1);
    EXPECT_STREQ(t.name, "");
    ASSERT_EQ(t.restoreCount, 1);
    EXPECT_EQ(t.restoreX[0], 1);
    EXPECT_EQ(t.restoreY[0], 2);
    EXPECT_STREQ(t.restoreName[0], "pic.bmp");
    EXPECT_EQ(t.restoreLoader[0], RestoreFileAt);

    ASSERT_EQ(LoadBmpArchiveAt(kSlot, "a.vrk", 3, 0, rows[1].offset, rows[1].size), 1);
    ASSERT_EQ(t.restoreCount, 2);
    EXPECT_STREQ(t.restoreName[1], "a.vrk");
    EXPECT_EQ(t.restoreOffset[1], rows[1].offset);
    EXPECT_EQ(t.restoreSize[1], rows[1].size);
    EXPECT_EQ(t.restoreLoader[1], RestoreArchiveAt);

    ASSERT_EQ(LoadBmpFileMasked(kSlot, "pic.bmp", "mask.bmp", 4, 1), 1);
    // The kind belongs to the slot and follows the latest load, while the loader tag is kept per
    // entry. That is how one list can mix masked and plain pictures.
    EXPECT_EQ(t.kind, 3);
    ASSERT_EQ(t.restoreCount, 3);
    EXPECT_STREQ(t.restoreMaskName[2], "mask.bmp");
    EXPECT_EQ(t.restoreLoader[2], RestoreFileMasked);

    // Picture and mask come from the same archive but from different members, so an exchange of
    // the two offsets or sizes would show in the entry.
    ASSERT_EQ(LoadBmpArchiveMasked(kSlot, "a.vrk", "a.vrk", 5, 2, rows[1].offset, rows[1].size, rows[0].offset,
                                   rows[0].size),
              1);
    ASSERT_EQ(t.restoreCount, 4);
    EXPECT_EQ(t.restoreX[3], 5);
    EXPECT_EQ(t.restoreY[3], 2);
    EXPECT_EQ(t.restoreMaskOffset[3], rows[0].offset);
    EXPECT_EQ(t.restoreMaskSize[3], rows[0].size);
    EXPECT_STREQ(t.restoreMaskName[3], "a.vrk");
    EXPECT_EQ(t.restoreLoader[3], RestoreArchiveMasked);

    // A whole picture from an archive: kind 0, its name, and entry 0's offset
    // and size; the list's count, names and positions stay.
    ASSERT_EQ(LoadBmpArchive(kSlot, "a.vrk", rows[0].offset, rows[0].size), 1);
    EXPECT_EQ(t.kind, 0);
    EXPECT_STREQ(t.name, "a.vrk");
    // For a whole archive picture the slot's name gives the archive, and these two fields of entry
    // 0 give the member. Entry 0 still describes the placed pic.bmp in its other fields, so its
    // offset and size must not be read as belonging to that picture.
    EXPECT_EQ(t.restoreOffset[0], rows[0].offset);
    EXPECT_EQ(t.restoreSize[0], rows[0].size);
    EXPECT_EQ(t.restoreCount, 4);
    EXPECT_STREQ(t.restoreName[0], "pic.bmp");
    EXPECT_EQ(t.restoreX[0], 1);

    ASSERT_EQ(LoadBmpFile(kSlot, "pic.bmp"), 1);
    EXPECT_EQ(t.kind, 0);
    EXPECT_STREQ(t.name, "pic.bmp");
    EXPECT_EQ(t.restoreCount, 4);
}

// A file that can be read but not used counts as a success and gets its entry. Compare
// FailedReadsChangeNothing, where the bytes cannot be obtained and the record must not change.
TEST_F(PictureLoaderTest, UncopyablePicturesAreStillRecorded) {
    Put("text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
    Put("pic.bmp", PatternBmp24(2, 2, 1));
    EXPECT_EQ(LoadBmpFileAt(kSlot, "text.bmp", 1, 1), 1);
    EXPECT_EQ(TextureSlots[kSlot].restoreCount, 1);
    // A slot marked as not in use takes no texels, yet the load returns 1 and is recorded. The
    // flag is set again before the texels are read.
    TextureSlots[kSlot].inUse = 0;
    EXPECT_EQ(LoadBmpFileAt(kSlot, "pic.bmp", 0, 0), 1);
    EXPECT_EQ(TextureSlots[kSlot].restoreCount, 2);
    TextureSlots[kSlot].inUse = 1;
    EXPECT_EQ(SlotTexels(kSlot), std::vector<uint32_t>(32, kFill));
}

TEST_F(PictureLoaderTest, FailedReadsChangeNothing) {
    Put("pic.bmp", PatternBmp24(2, 2, 1));
    Put("empty.bmp", {});
    auto rows = MakeArchive("a.vrk", {"good.bmp", "s.bin"}, {PatternBmp24(3, 2, 4), Bytes(2000, 9)});
    const ArchiveIndexEntry good = rows[0], text = rows[1];
    // The offset stays right and the size is 5 bytes short, so the failure comes while unpacking,
    // after part of the member may have been decoded.
    uint32_t cut = good.size - 5;  // the member's code bits run out
    struct Case {
        const char* what;
        std::function<int32_t()> load;
    } cases[] = {
        {"missing file", [] { return LoadBmpFile(kSlot, "none.bmp"); }},
        {"empty file", [] { return LoadBmpFileAt(kSlot, "empty.bmp", 0, 0); }},
        {"missing archive", [=] { return LoadBmpArchive(kSlot, "none.vrk", good.offset, good.size); }},
        {"member cut short", [=] { return LoadBmpArchive(kSlot, "a.vrk", good.offset, cut); }},
        {"member past the archive's end", [=] { return LoadBmpArchiveAt(kSlot, "a.vrk", 0, 0, text.offset, 9000); }},
        {"not a packed member", [=] { return LoadBmpArchiveAt(kSlot, "a.vrk", 0, 0, text.offset, text.size); }},
        {"member larger than the buffers",
         [=] { return LoadBmpArchive(kSlot, "a.vrk", good.offset, kPictureBufferSize + 1u); }},
        {"missing mask file", [] { return LoadBmpFileMasked(kSlot, "pic.bmp", "none.bmp", 0, 0); }},
        {"missing picture, mask there", [] { return LoadBmpFileMasked(kSlot, "none.bmp", "pic.bmp", 0, 0); }},
        {"mask member refused",
         [=] {
             return LoadBmpArchiveMasked(kSlot, "a.vrk", "a.vrk", 0, 0, good.offset, good.size, good.offset, cut);
         }},
        {"mask archive missing",
         [=] {
             return LoadBmpArchiveMasked(kSlot, "a.vrk", "none.vrk", 0, 0, good.offset, good.size, good.offset,
                                         good.size);
         }},
    };
    // Failures of the mask are in the same table as failures of the picture: if either cannot be
    // read, the whole masked load must return 0 and leave texels and record alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good picture goes through the buffers first: a refused load must
        // not copy what it left there.
        PrepareSlot(3, 8, 4, 0);
        // Uses slot 3 so that the shared buffers are filled while kSlot's own record and texels
        // stay out of it.
        ASSERT_EQ(LoadBmpArchive(3, "a.vrk", good.offset, good.size), 1);
        PrepareSlot(kSlot, 8, 4, kFill);
        // Values other than those of a fresh slot, so that a load which reset the record before
        // failing would be noticed.
        TextureSlots[kSlot].kind = 1;
        TextureSlots[kSlot].restoreCount = 1;
        std::strcpy(TextureSlots[kSlot].name, "before");
        auto before = std::make_unique<TextureSlotRecord>(TextureSlots[kSlot]);
        EXPECT_EQ(c.load(), 0);
        // Compares the whole record, so a change to a list entry or to any field not named here is
        // caught too.
        EXPECT_EQ(std::memcmp(before.get(), &TextureSlots[kSlot], sizeof(TextureSlotRecord)), 0);
        EXPECT_EQ(SlotTexels(kSlot), std::vector<uint32_t>(32, kFill));
    }
}

// Declared early because the test of covered entries uses it ahead of its definition.
void LoseTexture(int slot);

// 99 pictures that all still show, each on a texel of its own: nothing can
// be dropped, and the list starts over with its newest entry.
TEST_F(PictureLoaderTest, AFullListStartsOverWithItsNewestEntry) {
    PrepareSlot(kSlot, 16, 8, kFill);
    TextureSlotRecord& t = TextureSlots[kSlot];
    Put("p.bmp", PatternBmp24(1, 1, 1));
    Put("q.bmp", PatternBmp24(1, 1, 2));
    auto rows = MakeArchive("a.vrk", {"a.bmp", "m.bmp"}, {PatternBmp24(1, 1, 3), MakeGreyMask(1, 1, Bytes{9}.data())});
    // Load k goes to column k % 16 of row k / 16, so the 98 dots end at (1, 6). The masked dot at
    // (6, 7) and the last one at (7, 7) lie on free texels as well, which leaves no entry covered
    // by a later one.
    for (int k = 0; k < 98; ++k) ASSERT_EQ(LoadBmpFileAt(kSlot, k % 2 ? "q.bmp" : "p.bmp", k % 16, k / 16), 1);
    // The 99th load, entry 98, writes every field.
    ASSERT_EQ(LoadBmpArchiveMasked(kSlot, "a.vrk", "a.vrk", 6, 7, rows[0].offset, rows[0].size, rows[1].offset,
                                   rows[1].size),
              1);
    EXPECT_EQ(t.restoreCount, 99);
    ASSERT_EQ(LoadBmpFileAt(kSlot, "q.bmp", 7, 7), 1);
    // With 99 entries and none to drop, the newest moves to index 0 and the incoming load becomes
    // entry 1. The checks below go through the fields one by one, because any field left behind
    // would make the replay load something else.
    EXPECT_EQ(t.restoreCount, 2);
    EXPECT_EQ(t.restoreLoader[0], RestoreArchiveMasked);
    EXPECT_EQ(t.restoreX[0], 6);
    EXPECT_EQ(t.restoreY[0], 7);
    EXPECT_STREQ(t.restoreName[0], "a.vrk");
    EXPECT_STREQ(t.restoreMaskName[0], "a.vrk");
    EXPECT_EQ(t.restoreOffset[0], rows[0].offset);
    EXPECT_EQ(t.restoreSize[0], rows[0].size);
    EXPECT_EQ(t.restoreMaskOffset[0], rows[1].offset);
    EXPECT_EQ(t.restoreMaskSize[0], rows[1].size);
    EXPECT_EQ(t.restoreLoader[1], RestoreFileAt);
    EXPECT_EQ(t.restoreX[1], 7);
    EXPECT_EQ(t.restoreY[1], 7);
    EXPECT_STREQ(t.restoreName[1], "q.bmp");
}

// A full list drops the entries that later pictures write over wholly, and
// only those; the rest keep their order, and the replay gives the same texels.
TEST_F(PictureLoaderTest, AFullListDropsOnlyWhatLaterPicturesCover) {
    PrepareSlot(kSlot, 16, 8, 0);  // as blank as the texture a loss gives back
    TextureSlotRecord& t = TextureSlots[kSlot];
    Put("big.bmp", PatternBmp24(4, 2, 1));
    Put("dot.bmp", PatternBmp24(1, 1, 2));
    Put("bar.bmp", PatternBmp24(3, 1, 3));
    // Entry 0: a 4 x 2 picture at (0, 0); then 1 x 1 dots over its left half
    // and on (8, 0) by turns, and a 3 x 1 bar at (1, 1) half over the big
    // picture's lower row.
    ASSERT_EQ(LoadBmpFileAt(kSlot, "big.bmp", 0, 0), 1);
    ASSERT_EQ(LoadBmpFileAt(kSlot, "bar.bmp", 1, 1), 1);
    // Odd k goes to (8, 0), even k to (0, 0) or (2, 0) by k % 4. These 97 dots and the two
    // pictures before them make exactly 99 entries, so nothing has been dropped yet.
    for (int k = 2; k < 99; ++k) ASSERT_EQ(LoadBmpFileAt(kSlot, "dot.bmp", k % 2 ? 8 : k % 4, 0), 1);
    ASSERT_EQ(t.restoreCount, 99);
    std::vector<uint32_t> before = SlotTexels(kSlot);
    // The 100th: a dot on (1, 0).  Kept: big.bmp and the bar, which still
    // show somewhere, the last dot on each of (0, 0), (8, 0) and (2, 0)
    // (entries 96, 97 and 98), then the new dot; every other dot is covered.
    ASSERT_EQ(LoadBmpFileAt(kSlot, "dot.bmp", 1, 0), 1);
    ASSERT_EQ(t.restoreCount, 6);
    // The expected survivors from oldest to newest. The order matters as much as the choice:
    // big.bmp has to be replayed before the bar and the dots that lie on it.
    const int32_t xs[6] = {0, 1, 0, 8, 2, 1}, ys[6] = {0, 1, 0, 0, 0, 0};
    const char* names[6] = {"big.bmp", "bar.bmp", "dot.bmp", "dot.bmp", "dot.bmp", "dot.bmp"};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t.restoreX[k], xs[k]);
        EXPECT_EQ(t.restoreY[k], ys[k]);
        EXPECT_STREQ(t.restoreName[k], names[k]);
    }
    std::vector<uint32_t> texels = SlotTexels(kSlot);
    // The new dot covers a texel where big.bmp was showing, so the slot must differ from before.
    // Otherwise the comparison after the replay could pass without the last load having been
    // drawn.
    EXPECT_NE(texels, before);
    auto record = std::make_unique<TextureSlotRecord>(t);
    LoseTexture(kSlot);
    ReplayTextureSlot(kSlot);
    EXPECT_EQ(SlotTexels(kSlot), texels);
    // The replay must neither append entries nor change their order, or the list would alter with
    // each device loss.
    EXPECT_EQ(std::memcmp(record.get(), &TextureSlots[kSlot], sizeof(TextureSlotRecord)), 0);
}

// Device loss: the texture goes, the record stays, a new blank texture comes.
void LoseTexture(int slot) {
    DeviceReleaseTexture(Textures[slot]);
    Textures[slot] = DeviceCreateTexture(TextureSlots[slot].width, TextureSlots[slot].height, TextureFormat::A8R8G8B8);
}

TEST_F(PictureLoaderTest, ReplayRebuildsAMixedList) {
    // Starts from 0, because texels no picture reaches are 0 in the new texture too; with kFill
    // they would differ after the replay.
    PrepareSlot(kSlot, 16, 8, 0);
    Put("b.bmp", PatternBmp24(3, 3, 20));
    Put("d.bmp", Small8(4, 2, {0, 1, 2, 3, 4, 5, 6, 7}));
    Put("dm.bmp", MakeGreyMask(4, 2, Bytes{255, 128, 0, 30, 60, 90, 120, 250}.data()));
    auto rows = MakeArchive("a.vrk", {"a.bmp", "c.bmp", "cm.bmp", "e.bmp"},
                            {PatternBmp24(5, 4, 10), Small8(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                             MakeGreyMask(3, 3, Bytes{10, 20, 30, 40, 50, 60, 70, 80, 90}.data()),
                             PatternBmp24(6, 2, 30)});
    // Five loads through all four placed and masked loaders. The first four overlap, for example
    // at texel (4, 3) for the 5 x 4, the 3 x 3 at (2, 1) and the 4 x 2 picture, so a replay in
    // another order would give other texels.
    ASSERT_EQ(LoadBmpArchiveAt(kSlot, "a.vrk", 0, 0, rows[0].offset, rows[0].size), 1);
    ASSERT_EQ(LoadBmpFileAt(kSlot, "b.bmp", 2, 1), 1);
    ASSERT_EQ(LoadBmpArchiveMasked(kSlot, "a.vrk", "a.vrk", 1, 2, rows[1].offset, rows[1].size, rows[2].offset,
                                   rows[2].size),
              1);
    ASSERT_EQ(LoadBmpFileMasked(kSlot, "d.bmp", "dm.bmp", 4, 3), 1);
    ASSERT_EQ(LoadBmpArchiveAt(kSlot, "a.vrk", 3, 5, rows[3].offset, rows[3].size), 1);
    std::vector<uint32_t> texels = SlotTexels(kSlot);
    auto record = std::make_unique<TextureSlotRecord>(TextureSlots[kSlot]);

    LoseTexture(kSlot);
    // Shows that the texture really is blank, so whatever matches afterwards was drawn by the
    // replay.
    ASSERT_EQ(SlotTexels(kSlot), std::vector<uint32_t>(16 * 8, 0));
    ReplayTextureSlot(kSlot);
    EXPECT_EQ(SlotTexels(kSlot), texels);
    EXPECT_EQ(std::memcmp(record.get(), &TextureSlots[kSlot], sizeof(TextureSlotRecord)), 0);

    // A second loss replays the same again.
    LoseTexture(kSlot);
    ReplayTextureSlot(kSlot);
    EXPECT_EQ(SlotTexels(kSlot), texels);
    // Still the five original loads after two replays.
    EXPECT_EQ(TextureSlots[kSlot].restoreCount, 5);
}

TEST_F(PictureLoaderTest, ReplayOfWholePictures) {
    // Eight by four fills the slot completely, so the kFill background does not matter once the
    // texture has been lost.
    Put("w.bmp", PatternBmp24(8, 4, 40));
    auto rows = MakeArchive("a.vrk", {"x.bin", "w.bmp"}, {Bytes(10, 1), PatternBmp24(8, 4, 50)});
    struct Case {
        const char* what;
        std::function<int32_t()> load;
    } cases[] = {
        {"loose file", [] { return LoadBmpFile(kSlot, "w.bmp"); }},
        {"archive member", [=] { return LoadBmpArchive(kSlot, "a.vrk", rows[1].offset, rows[1].size); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareSlot(kSlot, 8, 4, kFill);
        // A list from earlier screens stays in the record but is not replayed.
        Put("old.bmp", PatternBmp24(2, 2, 60));
        // The old picture lies in the corner (6, 2) to (7, 3). If the replay drew it after the
        // whole picture, the texel comparison would fail there.
        ASSERT_EQ(LoadBmpFileAt(kSlot, "old.bmp", 6, 2), 1);
        ASSERT_EQ(c.load(), 1);
        std::vector<uint32_t> texels = SlotTexels(kSlot);
        LoseTexture(kSlot);
        ReplayTextureSlot(kSlot);
        EXPECT_EQ(SlotTexels(kSlot), texels);
        EXPECT_EQ(TextureSlots[kSlot].kind, 0);
        EXPECT_EQ(TextureSlots[kSlot].restoreCount, 1);
    }
}

TEST_F(PictureLoaderTest, ReplayOfAnUntaggedListEntryReadsAnArchiveMember) {
    auto rows = MakeArchive("a.vrk", {"x.bin", "w.bmp"}, {Bytes(10, 1), PatternBmp24(2, 2, 70)});
    TextureSlotRecord& t = TextureSlots[kSlot];
    // The record is written by hand, since the loaders above tag the entries they make.
    // RestoreNone stands for an entry without a tag, and the replay must take its name, offset and
    // size as an archive member placed at (3, 1).
    t.kind = 1;
    t.restoreCount = 1;
    t.restoreLoader[0] = RestoreNone;
    std::strcpy(t.restoreName[0], "a.vrk");
    t.restoreX[0] = 3;
    t.restoreY[0] = 1;
    t.restoreOffset[0] = rows[1].offset;
    t.restoreSize[0] = rows[1].size;
    ReplayTextureSlot(kSlot);
    EXPECT_EQ(Texel(kSlot, 3, 1), Pattern(0, 0, 70));
    EXPECT_EQ(Texel(kSlot, 4, 2), Pattern(1, 1, 70));
    EXPECT_EQ(t.restoreCount, 1);
    // The replay fills in the missing tag, so this is a case where it does change the record,
    // though the number of entries stays at 1.
    EXPECT_EQ(t.restoreLoader[0], RestoreArchiveAt);
}

TEST_F(PictureLoaderTest, ReplayLeavesASlotNotInUseAlone) {
    Put("p.bmp", PatternBmp24(2, 2, 1));
    ASSERT_EQ(LoadBmpFileAt(kSlot, "p.bmp", 0, 0), 1);
    LoseTexture(kSlot);
    // The list still holds a valid entry, so the flag alone has to stop the replay. Texel (0, 0)
    // then keeps the 0 of the blank texture.
    TextureSlots[kSlot].inUse = 0;
    ReplayTextureSlot(kSlot);
    EXPECT_EQ(TextureSlots[kSlot].restoreCount, 1);
    EXPECT_EQ(Texel(kSlot, 0, 0), 0u);
}

TEST_F(PictureLoaderTest, AFailedLockIsReportedAndTheLoadStillCounts) {
    Bytes b24 = PatternBmp24(2, 2, 1);
    Put("p24.bmp", b24);
    // A 32-bit picture gets as far as the lock although the copy cases show that it copies
    // nothing, so it raises a box here. The 16-bit one is turned away sooner and raises none.
    Put("p32.bmp", Patched(b24, 28, {32}));
    Put("p16.bmp", Patched(b24, 28, {16}));
    DeviceReleaseTexture(Textures[kSlot]);
    Textures[kSlot] = 0;  // in use, but no texture to lock
    EXPECT_EQ(LoadBmpFileAt(kSlot, "p16.bmp", 0, 0), 1);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());  // refused before the lock
    EXPECT_EQ(LoadBmpFileAt(kSlot, "p32.bmp", 0, 0), 1);
    EXPECT_EQ(LoadBmpFileAt(kSlot, "p24.bmp", 0, 0), 1);
    // One box for the 32-bit picture and one for the 24-bit picture.
    ASSERT_EQ(HeadlessMessageBoxes().size(), 2u);
    // The literal is split before the b because a hex escape takes in all the hex digits that
    // follow it, and b would be read as one of them.
    EXPECT_EQ(HeadlessMessageBoxes()[0].text, "\x83\x8D\x83" "b\x83N\x8E\xB8\x94s");  // ロック失敗
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "BmpSetPalet");
    EXPECT_EQ(TextureSlots[kSlot].restoreCount, 3);
}

}  // namespace

namespace {

// A picture placed over a whole picture: the list starts over with the whole
// picture, so that the replay shows what was shown, not the list's older
// entries (a loose file here, whose entry 0 the whole archive picture's
// offset and size would otherwise have displaced).
TEST_F(PictureLoaderTest, PlacedPictureOverAWholePictureStartsTheListWithIt) {
    Put("p.bmp", PatternBmp24(2, 2, 41));
    Put("w.bmp", PatternBmp24(8, 4, 44));
    auto rows = MakeArchive("a.vrk", {"x.bmp", "w.bmp"}, {PatternBmp24(8, 4, 42), PatternBmp24(2, 2, 43)});
    // The loader and name are what entry 0 must hold once something is placed on the whole
    // picture. The seed tells the pictures apart in the texels.
    struct Case {
        const char* what;
        std::function<int32_t()> whole;
        uint8_t loader;
        const char* name;
        uint8_t seed;
    } cases[] = {
        {"archive member", [=] { return LoadBmpArchive(kSlot, "a.vrk", rows[0].offset, rows[0].size); },
         RestoreArchive, "a.vrk", 42},
        {"loose file", [] { return LoadBmpFile(kSlot, "w.bmp"); }, RestoreFile, "w.bmp", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareSlot(kSlot, 8, 4, kFill);
        ASSERT_EQ(LoadBmpFileAt(kSlot, "p.bmp", 0, 0), 1);
        // Two old entries, so the count is 2 both before and after the list starts over. The count
        // alone would prove nothing, which is why the tags and names are checked as well.
        ASSERT_EQ(LoadBmpFileAt(kSlot, "p.bmp", 6, 2), 1);
        ASSERT_EQ(c.whole(), 1);
        EXPECT_EQ(TextureSlots[kSlot].restoreCount, 2);  // untouched until something is placed on it
        ASSERT_EQ(LoadBmpArchiveAt(kSlot, "a.vrk", 4, 0, rows[1].offset, rows[1].size), 1);
        TextureSlotRecord& t = TextureSlots[kSlot];
        ASSERT_EQ(t.kind, 1);
        ASSERT_EQ(t.restoreCount, 2);
        EXPECT_EQ(t.restoreLoader[0], c.loader);
        EXPECT_STREQ(t.restoreName[0], c.name);
        EXPECT_EQ(t.restoreX[0], 0);
        EXPECT_EQ(t.restoreY[0], 0);
        EXPECT_EQ(t.restoreLoader[1], RestoreArchiveAt);
        std::vector<uint32_t> texels = SlotTexels(kSlot);
        auto record = std::make_unique<TextureSlotRecord>(t);
        // Both texels lie outside the 2 x 2 picture placed at (4, 0), and both were covered by the
        // older p.bmp with seed 41. Seeing c.seed there shows that the whole picture is on top of
        // those.
        EXPECT_EQ(Texel(kSlot, 0, 0), Pattern(0, 0, c.seed));
        EXPECT_EQ(Texel(kSlot, 7, 3), Pattern(7, 3, c.seed));
        LoseTexture(kSlot);
        ReplayTextureSlot(kSlot);
        EXPECT_EQ(SlotTexels(kSlot), texels);
        EXPECT_EQ(std::memcmp(record.get(), &TextureSlots[kSlot], sizeof(TextureSlotRecord)), 0);
    }
}

}  // namespace

// A masked load starts from zeroed buffers: bytes an earlier load left
// anywhere in them, a page's first or last byte or the buffers' very end,
// are gone even when the load then fails.
TEST_F(PictureLoaderTest, MaskedLoadsStartFromZeroedBuffers) {
    const size_t spots[] = {0, 4095, 4096, 8191, 1440053, static_cast<size_t>(kPictureBufferSize) - 1};
    uint8_t* buffers[] = {RawReadBuffer, DecodeBuffer, StagingBuffer};
    auto dirty = [&] {
        for (uint8_t* b : buffers)
            for (size_t at : spots) b[at] = 0x5A;
    };
    // Looks at the entire buffer and not just at the marked spots, so a stray byte anywhere
    // counts.
    auto allZero = [](const uint8_t* b) {
        for (size_t i = 0; i < static_cast<size_t>(kPictureBufferSize); ++i)
            if (b[i] != 0) return false;
        return true;
    };
    dirty();
    // Neither file exists, so the load has nothing to copy and any zeros found must come from the
    // clearing at its start.
    EXPECT_EQ(LoadBmpFileMasked(kSlot, "none.bmp", "none.bmp", 0, 0), 0);
    EXPECT_TRUE(allZero(RawReadBuffer));
    EXPECT_TRUE(allZero(DecodeBuffer));
    dirty();
    // The buffers are made dirty again first, so this checks the archive loader by itself, and for
    // all three buffers.
    EXPECT_EQ(LoadBmpArchiveMasked(kSlot, "none.vrk", "none.vrk", 0, 0, 0, 16, 0, 16), 0);
    for (uint8_t* b : buffers) EXPECT_TRUE(allZero(b));
}

// Pages of the working buffers that hold no byte of a load stay out of
// memory: every load, whatever it read, ends with none of them resident.
TEST_F(PictureLoaderTest, LoadsLeaveNoWorkingBufferPageResident) {
    auto resident = [](const uint8_t* b) {
        // The size is asked of the system, as it need not be 4096. mincore wants an address on a
        // page boundary, so the buffers have to start on one. The extra element in the vector
        // makes room for a partly used last page.
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> in(static_cast<size_t>(kPictureBufferSize) / page + 1);
        auto* at = const_cast<uint8_t*>(b);
        EXPECT_EQ(mincore(at, kPictureBufferSize, in.data()), 0);
        size_t n = 0;
        // The lowest bit of each entry says whether the page is in memory; the other bits are
        // masked off.
        for (size_t i = 0; i < static_cast<size_t>(kPictureBufferSize) / page; ++i) n += in[i] & 1;
        return n;
    };
    // The pixels take 640 * 480 * 3 = 921600 bytes, so hundreds of 4 KiB pages are touched and a
    // loader that kept some of them would show up in the count.
    Bytes big = PatternBmp24(640, 480, 7);  // 900 KiB in every buffer it passes through
    Put("big.bmp", big);
    Put("mask.bmp", big);
    auto rows = MakeArchive("big.vrk", {"big.bmp"}, {big});
    PrepareSlot(kSlot, 1024, 512, kFill);
    const struct {
        const char* what;
        std::function<int32_t()> load;
    } cases[] = {
        {"file", [] { return LoadBmpFile(kSlot, "big.bmp"); }},
        {"member", [=] { return LoadBmpArchive(kSlot, "big.vrk", rows[0].offset, rows[0].size); }},
        {"masked member",
         [=] { return LoadBmpArchiveMasked(kSlot, "big.vrk", "big.vrk", 0, 0, rows[0].offset, rows[0].size,
                                           rows[0].offset, rows[0].size); }},
        {"masked file", [] { return LoadBmpFileMasked(kSlot, "big.bmp", "mask.bmp", 0, 0); }},
        {"missing file", [] { return LoadBmpFile(kSlot, "none.bmp") + 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Dirties the first MiB before each load, so StagingBuffer has resident pages to give back
        // even if the load does not use that buffer.
        std::memset(StagingBuffer, 1, 1 << 20);  // left by a sound load, say
        // The missing file returns 0, and its case adds 1, so failed and successful loads share
        // this check.
        ASSERT_EQ(c.load(), 1);
        EXPECT_EQ(resident(RawReadBuffer), 0u);
        EXPECT_EQ(resident(DecodeBuffer), 0u);
        EXPECT_EQ(resident(StagingBuffer), 0u);
        // Byte 12345 was set to 1 above and must read as 0 again. It is read after the counts,
        // because touching the page can bring it back into memory.
        EXPECT_EQ(StagingBuffer[12345], 0);
    }
}

#if !defined(__SANITIZE_ADDRESS__)  // textures live in mapped pages outside that build
// Resident KiB of the mapping that holds `p`, as the system counts it (pages
// only read, which map the shared zero page, do not count).
long ResidentKiBAround(const void* p) {
    // Returns -1 if the list cannot be opened or no mapping holds the address, which the caller
    // tells apart from a true count of 0.
    std::FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    char line[512];
    bool inside = false;
    long rss = -1;
    const auto at = reinterpret_cast<uintptr_t>(p);
    while (std::fgets(line, sizeof line, f)) {
        unsigned long lo, hi;
        // Both numbers must be read for a line to count as a mapping's first. Detail lines such as
        // the Rss one lack the two hex numbers joined by a dash and fall through to the check
        // below.
        if (std::sscanf(line, "%lx-%lx ", &lo, &hi) == 2) {  // a mapping's first line
            // The end address is exclusive, so an address on the border belongs to the next
            // mapping.
            inside = at >= lo && at < hi;
            continue;
        }
        long kib;
        if (inside && std::sscanf(line, "Rss: %ld kB", &kib) == 1) {
            rss = kib;
            break;
        }
    }
    std::fclose(f);
    return rss;
}

// Rows a picture leaves empty, copied over texels that are empty already,
// are not written: their pages stay out of memory and read as before.
TEST_F(PictureLoaderTest, EmptyRowsOverAnEmptySlotAreNotWritten) {
    // A row is 1024 * 4 = 4096 bytes. kBandRows must agree with band below: rows 0 to 15 and 48 to
    // 63 make 32.
    constexpr int kW = 1024, kH = 64, kSparse = 9, kBandRows = 32;
    auto band = [](int y) { return y < 16 || y >= 48; };  // rows with something in them
    std::vector<uint8_t> indices(static_cast<size_t>(kW) * kH, 0);
    std::vector<KitRgb> rgb(static_cast<size_t>(kW) * kH, KitRgb{0, 0, 0});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; x += 5)
            if (band(y)) indices[static_cast<size_t>(y) * kW + x] = 2, rgb[static_cast<size_t>(y) * kW + x] = {200, 100, 50};
    Put("sparse8.bmp", Small8(kW, kH, indices));
    Put("sparse24.bmp", Small24(kW, kH, rgb));
    // The mask has ink where the picture has it and black elsewhere. An empty texel then has
    // colour 0 and alpha 0, the same as the blank slot. Ink gets alpha 350 / 3 = 116.
    Put("mask.bmp", Small8(kW, kH, indices));
    const struct {
        const char* what;
        std::function<int32_t()> load;
        uint32_t ink;
    } cases[] = {
        {"palette", [] { return LoadBmpFile(kSparse, "sparse8.bmp"); }, Argb(255, 200, 100, 50)},
        {"masked", [] { return LoadBmpFileMasked(kSparse, "sparse24.bmp", "mask.bmp", 0, 0); },
         Argb((200 + 100 + 50) / 3, 200, 100, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A newly created texture for each case, as pages written by the case before would already
        // be resident and hide the growth measured here.
        DropSlot(kSparse);
        CreateTextureSlot(kSparse, kW, kH);
        int32_t pitch = 0;
        // The lock is taken to learn the address and the pitch. After the unlock the pointer
        // serves just to find the mapping and is not read through.
        const uint8_t* texels = DeviceLockTexture(Textures[kSparse], nullptr, &pitch);
        DeviceUnlockTexture(Textures[kSparse]);
        ASSERT_NE(texels, nullptr);
        ASSERT_EQ(pitch, kW * 4);  // one row a page
        long before = ResidentKiBAround(texels);
        ASSERT_GE(before, 0);
        ASSERT_EQ(c.load(), 1);
        // The growth must be exactly the 32 rows with ink: 32 * 4096 / 1024 = 128 KiB. One empty
        // row written would add 4. The texels are looked at after this measurement.
        EXPECT_EQ(ResidentKiBAround(texels) - before, kBandRows * pitch / 1024);
        EXPECT_EQ(Texel(kSparse, 0, 3), c.ink);
        // Column 1 of an inked row is blank and row 20 lies in the empty band. Both must read as
        // 0, whether the row was written or skipped.
        EXPECT_EQ(Texel(kSparse, 1, 3), 0u);
        EXPECT_EQ(Texel(kSparse, 0, 20), 0u);
        EXPECT_EQ(Texel(kSparse, 5, 60), c.ink);
    }
}
#endif
