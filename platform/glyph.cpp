// Glyphs from FreeType (the face found through fontconfig) or from the fake
// source, cached per font: a text layer asks for the same few hundred
// characters every frame.
#include "platform/glyph.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sjis.h"

namespace {

constexpr int kMaxFonts = 8;
constexpr uint32_t kCodeCount = 0x10000;  // every one- and two-byte code

struct CachedGlyph {
    GlyphMetrics metrics;
    uint32_t offset;  // into the font's pool
    uint32_t size;    // padded bitmap bytes
};

struct FontRecord {
    bool live = false;
    int32_t pixelSize = 0;
    int32_t ascent = 0;
    FT_Face face = nullptr;          // FreeType source only
    // code -> entry in glyphs, -1 not cached yet: a page of 256 codes for each
    // lead byte, made when one of its codes is first looked up (a game's texts
    // use a few lead bytes, and a whole table would be 256 KiB a font).
    std::array<std::vector<int32_t>, 256> index;
    std::vector<CachedGlyph> glyphs;
    std::vector<uint8_t> pool;
};

struct FakeGlyph {
    int32_t pixelSize;
    uint32_t code;
    GlyphMetrics metrics;
    std::vector<uint8_t> levels;
};

GlyphSource g_source = GlyphSource::FreeType;
std::string g_family = "IPAGothic";
std::string g_facePath;  // found once per family
bool g_faceSearched = false;
FT_Library g_library = nullptr;
std::array<FontRecord, kMaxFonts> g_fonts;
std::vector<FakeGlyph> g_fakeGlyphs;

int32_t& IndexOf(FontRecord& f, uint32_t code) {
    std::vector<int32_t>& page = f.index[(code >> 8) & 255];
    if (page.empty()) page.assign(256, -1);
    return page[code & 255];
}

FontRecord* FindFont(GlyphFont font) {
    if (font < 1 || font > kMaxFonts) return nullptr;
    FontRecord* f = &g_fonts[static_cast<size_t>(font - 1)];
    return f->live ? f : nullptr;
}

uint32_t g_shapesVersion = 1;

void DropCaches() {
    ++g_shapesVersion;
    for (FontRecord& f : g_fonts) {
        if (!f.live) continue;
        for (std::vector<int32_t>& page : f.index) page.clear();
        f.glyphs.clear();
        f.pool.clear();
    }
}

// fontconfig always answers with its best match; only a face of the family
// asked for counts.
std::string FindFacePath(const std::string& family) {
    // A configuration of our own, destroyed after the one look-up, so
    // fontconfig keeps nothing alive for the rest of the run.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            bool familyMatches = false;
            FcChar8* name = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                if (family == reinterpret_cast<const char*>(name)) familyMatches = true;
            FcChar8* file = nullptr;
            if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

// Coverage 0-255 to the 17 grey levels, rounded.
constexpr std::array<uint8_t, 256> MakeLevelTable() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>((c * 16 + 127) / 255);
    return t;
}
constexpr std::array<uint8_t, 256> kCoverageLevel = MakeLevelTable();

uint32_t PaddedRow(int32_t width) { return (static_cast<uint32_t>(width) + 3u) & ~3u; }

// Appends a glyph to the font's cache; `levels` gives the level at (x, y).
template <typename LevelAt>
int32_t StoreGlyph(FontRecord& f, uint32_t code, const GlyphMetrics& m, LevelAt levelAt) {
    CachedGlyph g{m, static_cast<uint32_t>(f.pool.size()), 0};
    if (m.blackBoxX > 0 && m.blackBoxY > 0) {
        uint32_t row = PaddedRow(m.blackBoxX);
        g.size = row * static_cast<uint32_t>(m.blackBoxY);
        f.pool.resize(f.pool.size() + g.size, 0);
        uint8_t* out = f.pool.data() + g.offset;
        for (int32_t y = 0; y < m.blackBoxY; ++y)
            for (int32_t x = 0; x < m.blackBoxX; ++x) out[static_cast<uint32_t>(y) * row + static_cast<uint32_t>(x)] = levelAt(x, y);
    } else {
        g.metrics.blackBoxX = 0;
        g.metrics.blackBoxY = 0;
    }
    f.glyphs.push_back(g);
    int32_t entry = static_cast<int32_t>(f.glyphs.size() - 1);
    IndexOf(f, code) = entry;
    return entry;
}

int32_t LoadFakeGlyph(FontRecord& f, uint32_t code) {
    for (const FakeGlyph& d : g_fakeGlyphs) {
        if (d.pixelSize != f.pixelSize || d.code != code) continue;
        return StoreGlyph(f, code, d.metrics, [&](int32_t x, int32_t y) {
            uint8_t v = d.levels[static_cast<size_t>(y) * static_cast<size_t>(d.metrics.blackBoxX) + static_cast<size_t>(x)];
            return v > 16 ? uint8_t{16} : v;
        });
    }
    GlyphMetrics m{};
    m.cellIncX = code >= 0x100 ? f.pixelSize : f.pixelSize / 2;
    if (code != 0x20 && code != 0x8140) {
        m.originX = 1;
        m.originY = f.ascent - 1;
        m.blackBoxX = m.cellIncX - 2;
        m.blackBoxY = f.pixelSize - 2;
    }
    return StoreGlyph(f, code, m, [](int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) % 17); });
}

int32_t LoadFreeTypeGlyph(FontRecord& f, uint32_t code) {
    GlyphMetrics m{};
    // A code without a character renders the face's missing-glyph shape.
    FT_UInt index = FT_Get_Char_Index(f.face, SjisCodeToUnicode(code));
    if (FT_Load_Glyph(f.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return -1;
    FT_GlyphSlot slot = f.face->glyph;
    m.cellIncX = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return StoreGlyph(f, code, m, [](int32_t, int32_t) { return uint8_t{0}; });
    const FT_Bitmap& bm = slot->bitmap;
    m.blackBoxX = static_cast<int32_t>(bm.width);
    m.blackBoxY = static_cast<int32_t>(bm.rows);
    m.originX = slot->bitmap_left;
    m.originY = slot->bitmap_top;
    bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    return StoreGlyph(f, code, m, [&](int32_t x, int32_t y) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        if (mono) return static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7)) & 1) ? 16 : 0);
        return kCoverageLevel[row[x]];
    });
}

const CachedGlyph* LookUp(FontRecord& f, uint32_t code) {
    if (code >= kCodeCount) return nullptr;
    int32_t entry = IndexOf(f, code);
    if (entry < 0) entry = g_source == GlyphSource::Fake ? LoadFakeGlyph(f, code) : LoadFreeTypeGlyph(f, code);
    return entry < 0 ? nullptr : &f.glyphs[static_cast<size_t>(entry)];
}

}  // namespace

// The leak checker of sanitised builds is told to look past two libraries'
// own losses: fontconfig loses a pattern or two while it parses its
// configuration files, and vorbisfile a few bytes of serial-number lists when
// a chained stream's later link fails to open, which no caller can free.
// (Kept here because every program that links the platform layer takes this
// file in.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libvorbisfile.so\n"; }

void GlyphSetSource(GlyphSource source) {
    GlyphReleaseAll();
    g_fakeGlyphs.clear();
    g_source = source;
}

GlyphSource GlyphGetSource() { return g_source; }

void GlyphSetFaceFamily(const char* family) {
    GlyphReleaseAll();
    g_family = family ? family : "";
    g_faceSearched = false;
    g_facePath.clear();
}

GlyphFont GlyphCreateFont(int32_t pixelSize) {
    ++g_shapesVersion;
    if (pixelSize <= 0 || pixelSize > 256) return 0;
    int slotIndex = 0;
    while (slotIndex < kMaxFonts && g_fonts[static_cast<size_t>(slotIndex)].live) ++slotIndex;
    if (slotIndex == kMaxFonts) return 0;
    FontRecord& f = g_fonts[static_cast<size_t>(slotIndex)];
    FT_Face face = nullptr;
    if (g_source == GlyphSource::FreeType) {
        if (!g_faceSearched) {
            g_facePath = FindFacePath(g_family);
            g_faceSearched = true;
        }
        if (g_facePath.empty()) return 0;
        if (!g_library && FT_Init_FreeType(&g_library) != 0) {
            g_library = nullptr;
            return 0;
        }
        if (FT_New_Face(g_library, g_facePath.c_str(), 0, &face) != 0) return 0;
        // The pixel size is the em across: full-width characters advance
        // exactly pixelSize, half-width ones pixelSize / 2.  At 12 pixels
        // the face's voiced kana and some symbols reach a 13th row, so the
        // small font is drawn one pixel shorter to keep every glyph inside
        // its 12-pixel line.
        FT_UInt tall = static_cast<FT_UInt>(pixelSize == 12 ? 11 : pixelSize);
        if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize), tall) != 0) {
            FT_Done_Face(face);
            return 0;
        }
    }
    f.live = true;
    f.pixelSize = pixelSize;
    // The face's glyphs fit 21 rows above the baseline and 3 below at 24
    // pixels, 10 and 2 at 12 (drawn 11 tall): 7/8 of the size above.  The fake source uses a different split on purpose.
    f.ascent = g_source == GlyphSource::Fake ? pixelSize * 3 / 4 : pixelSize * 7 / 8;
    f.face = face;
    for (std::vector<int32_t>& page : f.index) page.clear();
    f.glyphs.clear();
    f.pool.clear();
    return static_cast<GlyphFont>(slotIndex + 1);
}

void GlyphReleaseFont(GlyphFont font) {
    ++g_shapesVersion;
    FontRecord* f = FindFont(font);
    if (!f) return;
    if (f->face) FT_Done_Face(f->face);
    *f = FontRecord{};
}

void GlyphReleaseAll() {
    for (int i = 1; i <= kMaxFonts; ++i) GlyphReleaseFont(i);
    if (g_library) {
        FT_Done_FreeType(g_library);
        g_library = nullptr;
    }
}

int32_t GlyphFontAscent(GlyphFont font) {
    FontRecord* f = FindFont(font);
    return f ? f->ascent : 0;
}

int GlyphTextExtent(GlyphFont font, const char* text, int32_t length, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    FontRecord* f = FindFont(font);
    if (!f) return 0;
    int32_t w = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    for (int32_t i = 0; text && i < length && s[i] != 0;) {
        uint32_t code = s[i];
        if (SjisIsLeadByte(s[i])) {
            if (i + 1 >= length || s[i + 1] == 0) break;
            code = code << 8 | s[i + 1];
            i += 2;
        } else {
            i += 1;
        }
        if (const CachedGlyph* g = LookUp(*f, code)) w += g->metrics.cellIncX;
    }
    *width = w;
    *height = w > 0 ? f->pixelSize : 0;
    return 1;
}

uint32_t GlyphOutline(GlyphFont font, uint32_t code, GlyphMetrics* metrics, uint8_t* buffer, uint32_t bufferSize) {
    *metrics = GlyphMetrics{};
    FontRecord* f = FindFont(font);
    if (!f) return kGlyphError;
    const CachedGlyph* g = LookUp(*f, code);
    if (!g) return kGlyphError;
    *metrics = g->metrics;
    if (buffer && g->size > 0 && bufferSize >= g->size) std::memcpy(buffer, f->pool.data() + g->offset, g->size);
    return g->size;
}

void GlyphFakeDefine(int32_t pixelSize, uint32_t code, const GlyphMetrics& metrics, const uint8_t* levels) {
    FakeGlyph d{pixelSize, code, metrics, {}};
    if (metrics.blackBoxX > 0 && metrics.blackBoxY > 0 && levels) {
        d.levels.assign(levels, levels + static_cast<size_t>(metrics.blackBoxX) * static_cast<size_t>(metrics.blackBoxY));
    } else {
        d.metrics.blackBoxX = 0;
        d.metrics.blackBoxY = 0;
    }
    for (FakeGlyph& old : g_fakeGlyphs) {
        if (old.pixelSize == pixelSize && old.code == code) {
            old = std::move(d);
            DropCaches();
            return;
        }
    }
    g_fakeGlyphs.push_back(std::move(d));
    DropCaches();
}

uint32_t GlyphShapesVersion() { return g_shapesVersion; }

void GlyphFakeClear() {
    g_fakeGlyphs.clear();
    DropCaches();
}
