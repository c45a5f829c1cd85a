/*
 * Checks glyph metrics, bitmaps and text extents from two sources: FreeType with the installed
 * IPAGothic face, and Fake, whose results are known exactly. A bitmap takes two calls to
 * GlyphOutline, one without a buffer for the byte count and one with a buffer of that size. The
 * source, the face family and the fonts are shared between tests, so those that select Fake go
 * back to FreeType at their end, and the FreeType tests release their fonts.
 */
#include "platform/glyph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sjis.h"

namespace {

// Bytes in one bitmap row, the width rounded up to a multiple of 4: 10 becomes 13 & ~3 = 12, and
// 12 stays 12.
uint32_t Padded(int32_t width) { return (static_cast<uint32_t>(width) + 3u) & ~3u; }

// Every one- and two-byte Shift-JIS code that names a character.
std::vector<uint32_t> AllCharacterCodes() {
    std::vector<uint32_t> codes;
    // Lead bytes are skipped here because they only begin a pair; control codes, DEL included, are
    // left out.
    for (uint32_t b = 0x20; b < 0x100; ++b)
        if (!SjisIsLeadByte(static_cast<uint8_t>(b)) && b != 0x7F && SjisCodeToUnicode(b)) codes.push_back(b);
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (!SjisIsLeadByte(static_cast<uint8_t>(lead))) continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            // The lead byte goes in the high half: 0x82 and 0xA0 give 0x82A0, the form
            // GlyphOutline takes.
            uint32_t code = lead << 8 | trail;
            if (trail != 0x7F && SjisCodeToUnicode(code)) codes.push_back(code);
        }
    }
    return codes;
}

class FreeTypeGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        GlyphSetSource(GlyphSource::FreeType);
        big = GlyphCreateFont(24);
        small = GlyphCreateFont(12);
        ASSERT_NE(big, 0) << "the IPAGothic face is installed";
        ASSERT_NE(small, 0);
    }
    void TearDown() override { GlyphReleaseAll(); }
    GlyphFont big = 0, small = 0;
};

TEST_F(FreeTypeGlyphs, FullAndHalfWidthAdvancesAndExtentHeight) {
    struct Case {
        // A hex escape swallows all the hex digits after it, so the mixed text is split into
        // adjacent literals; joined, \xA0 and the A would be read as one escape.
        const char* text;
        int32_t width24, width12;
    } cases[] = {
        {"\x82\xA0", 24, 12},                          // あ
        {"A", 12, 6},
        {"\x8A\xBF\x8E\x9A", 48, 24},                  // 漢字
        {"\x81\x40", 24, 12},                          // ideographic space
        {"\xB1", 12, 6},                               // half-width katakana
        {"\x82\xA0" "A\x82\xA2" "b", 72, 36},          // あAいb
    };
    for (const Case& c : cases) {
        // Values no extent can have, so an output left unwritten shows up.
        int32_t w = -1, h = -1;
        ASSERT_EQ(GlyphTextExtent(big, c.text, static_cast<int32_t>(strlen(c.text)), &w, &h), 1);
        EXPECT_EQ(w, c.width24) << c.text;
        EXPECT_EQ(h, 24);
        ASSERT_EQ(GlyphTextExtent(small, c.text, static_cast<int32_t>(strlen(c.text)), &w, &h), 1);
        EXPECT_EQ(w, c.width12) << c.text;
        EXPECT_EQ(h, 12);
    }
    EXPECT_EQ(GlyphFontAscent(big), 21);
    EXPECT_EQ(GlyphFontAscent(small), 10);
}

// Every character of the code page, at both sizes: the bitmap lies inside
// the line (rows 0 to size - 1 once placed at the ascent), its levels are
// 0 to 16 and its rows are padded to 4 bytes.
TEST_F(FreeTypeGlyphs, EveryGlyphSitsInsideItsLine) {
    std::vector<uint32_t> codes = AllCharacterCodes();
    // Without this floor, an empty list would let the loops below pass with nothing checked.
    ASSERT_GT(codes.size(), 7000u);
    std::vector<uint8_t> buffer;
    for (GlyphFont font : {big, small}) {
        int32_t size = font == big ? 24 : 12;
        int32_t ascent = GlyphFontAscent(font);
        int inked = 0;
        for (uint32_t code : codes) {
            GlyphMetrics m;
            uint32_t bytes = GlyphOutline(font, code, &m, nullptr, 0);
            ASSERT_NE(bytes, kGlyphError) << std::hex << code;
            // Two-byte codes advance by the full size and one-byte codes by half of it, so 24 and
            // 12 in the big font, 12 and 6 in the small one.
            EXPECT_EQ(m.cellIncX, code > 0xFF ? size : size / 2) << std::hex << code;
            // Zero bytes means a character without ink, such as a space. It is a valid answer,
            // distinct from kGlyphError, and its advance has already been checked.
            if (bytes == 0) continue;
            ++inked;
            ASSERT_EQ(bytes, Padded(m.blackBoxX) * static_cast<uint32_t>(m.blackBoxY)) << std::hex << code;
            // originY counts up from the baseline to the bitmap's top row. With an ascent of 21
            // and an originY of 20 the bitmap starts at row 1, and may then be at most 23 rows
            // high in a line of 24.
            int32_t top = ascent - m.originY;
            EXPECT_GE(top, 0) << std::hex << code << " at " << size;
            EXPECT_LE(top + m.blackBoxY, size) << std::hex << code << " at " << size;
            // 0xEE is far above 16, so a pixel the copy missed fails the level check. The padding
            // bytes are not looked at.
            buffer.assign(bytes, 0xEE);
            ASSERT_EQ(GlyphOutline(font, code, &m, buffer.data(), bytes), bytes);
            for (int32_t y = 0; y < m.blackBoxY; ++y)
                for (int32_t x = 0; x < m.blackBoxX; ++x)
                    ASSERT_LE(buffer[y * Padded(m.blackBoxX) + x], 16) << std::hex << code;
        }
        EXPECT_GT(inked, 7000);
    }
}

TEST_F(FreeTypeGlyphs, BitmapIsOnlyCopiedIntoABufferThatHoldsIt) {
    GlyphMetrics m;
    uint32_t bytes = GlyphOutline(big, 0x82A0, &m, nullptr, 0);
    ASSERT_GT(bytes, 8u);
    std::vector<uint8_t> buffer(bytes, 0xEE);
    // One byte short: the call still returns the size needed, but must leave the buffer untouched,
    // not partly filled.
    EXPECT_EQ(GlyphOutline(big, 0x82A0, &m, buffer.data(), bytes - 1), bytes);
    for (uint8_t b : buffer) ASSERT_EQ(b, 0xEE);
    EXPECT_EQ(GlyphOutline(big, 0x82A0, &m, buffer.data(), bytes), bytes);
    int ink = 0;
    // The upper bound keeps leftover 0xEE filler from being counted as ink.
    for (uint8_t b : buffer) ink += b > 0 && b <= 16;
    EXPECT_GT(ink, 20);
}

TEST(GlyphFaceLookup, AFamilyThatIsNotInstalledGivesNoFont) {
    GlyphSetSource(GlyphSource::FreeType);
    GlyphSetFaceFamily("QvNoSuchFamilyAtAll");
    EXPECT_EQ(GlyphCreateFont(24), 0);
    // The family outlives this test, so it must be put back for the FreeType tests that follow.
    GlyphSetFaceFamily("IPAGothic");
    GlyphFont f = GlyphCreateFont(24);
    EXPECT_NE(f, 0);
    GlyphReleaseAll();
}

TEST(GlyphErrors, UnknownFontsAndCodesFail) {
    GlyphSetSource(GlyphSource::Fake);
    // Filled with nonzero values so that clearing can be seen; cellIncX starts at 5.
    GlyphMetrics m{1, 2, 3, 4, 5};
    EXPECT_EQ(GlyphOutline(0, 0x41, &m, nullptr, 0), kGlyphError);
    EXPECT_EQ(m.cellIncX, 0);  // cleared even on failure
    int32_t w = 9, h = 9;
    EXPECT_EQ(GlyphTextExtent(7, "A", 1, &w, &h), 0);
    EXPECT_EQ(w, 0);
    GlyphFont f = GlyphCreateFont(24);
    ASSERT_NE(f, 0);
    // One past 0xFFFF, the largest value two bytes can form.
    EXPECT_EQ(GlyphOutline(f, 0x10000, &m, nullptr, 0), kGlyphError);
    GlyphReleaseFont(f);
    EXPECT_EQ(GlyphOutline(f, 0x41, &m, nullptr, 0), kGlyphError);
    GlyphSetSource(GlyphSource::FreeType);
}

// The extent steps the text as the layers do and reads no further than the
// length it is given.
TEST(GlyphExtent, StepsByLeadBytesAndStopsAtTheLength) {
    GlyphSetSource(GlyphSource::Fake);
    GlyphFont f = GlyphCreateFont(24);
    ASSERT_NE(f, 0);
    struct Case {
        const char* text;
        // In bytes and written by hand, since strlen could neither cut a pair in half nor reach
        // past the NUL in the middle of a text.
        int32_t length;
        int32_t width;
    } cases[] = {
        {"AB", 2, 24},
        {"AB", 1, 12},
        {"\x82\xA0", 2, 24},
        {"\x82\xA0", 1, 0},     // a lead byte cut off by the length
        {"A\x82", 2, 12},       // a lone lead byte before the end
        {"\xE0\x40\x9F\x40", 4, 48},
        {"\x80\x40\xA0\xFD", 4, 48},  // none of these leads: four half-width
        {"A\0B", 3, 12},        // NUL ends it
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        ASSERT_EQ(GlyphTextExtent(f, c.text, c.length, &w, &h), 1);
        EXPECT_EQ(w, c.width) << "case with length " << c.length;
        // Text that yields no character has no height either, as with the cut-off lead byte and
        // the empty string.
        EXPECT_EQ(h, c.width ? 24 : 0);
    }
    GlyphSetSource(GlyphSource::FreeType);
}

TEST(GlyphFake, DefinedGlyphReplacesTheComputedOneUntilCleared) {
    GlyphSetSource(GlyphSource::Fake);
    GlyphFont f = GlyphCreateFont(24);
    GlyphMetrics m;
    // A width of 10 pads to 12, so 22 rows take 264 bytes. Asking first makes sure a later
    // definition also wins over a cached glyph.
    ASSERT_EQ(GlyphOutline(f, 0x41, &m, nullptr, 0), Padded(10) * 22);  // cached before the definition
    const uint8_t levels[6] = {1, 2, 3, 4, 5, 6};
    // The levels are given row after row without padding: two rows of three.
    GlyphFakeDefine(24, 0x41, GlyphMetrics{3, 2, -1, 7, 9}, levels);
    std::vector<uint8_t> buffer(8, 0xEE);
    ASSERT_EQ(GlyphOutline(f, 0x41, &m, buffer.data(), 8), 8u);
    EXPECT_EQ(m.blackBoxX, 3);
    EXPECT_EQ(m.originX, -1);
    EXPECT_EQ(m.cellIncX, 9);
    // Each row of three gains one zero byte, which also replaces the filler.
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
    GlyphFakeClear();
    EXPECT_EQ(GlyphOutline(f, 0x41, &m, nullptr, 0), Padded(10) * 22);
    GlyphSetSource(GlyphSource::FreeType);
}

}  // namespace
