// The gallery's compiled-in picture names, built from the four-digit codes of
// each page's tiles.
#include "screens/gallery.h"

namespace {

// Per page: the tiles separated by '|', a tile's variants by ' '.
constexpr const char* kPageCodes[kGalleryPages] = {
    "0010|0020 0021 0022 0023|0070|0080 0081|0140 0141|0190|0230|0270 0271|0310 0311|0370 0371|0470 0471|"
    "0510 0511|0580 0581|0630 0631|0770|0780",
    "0790 0791 0792|0800|0880 0881|0930|0950|0960|0970|0980|0990|1000 1001|1010|1020 1021",
    "0040|0100|0160|0210|0240|0280 0281|0340|0390|0450 0451|0490 0491|0550 0552|0600 0601|0650 0651|"
    "0660 0661|0670 0671|0680",
    "0850 0851|0900",
    "0050|0110 0111|0170|0220 0221|0250|0290 0291|0350|0400 0401|0430|0530|0560 0562|0610 0611|0690 0691|"
    "0700|0710 0711|0720",
    "0860 0861|0910",
    "0060|0130|0180|0260|0300 0301|0360|0410|0440 0441 0442|0460 0461|0500|0570 0572|0620|0730|0740 0741|"
    "0750 0751|0760",
    "0870 0871|0920",
    "0030|0090 0091|0150|0200|0320 0321|0380|0420 0421|0480|0520 0521|0590 0592|0640|0810 0811|"
    "0820 0821 0822|0830|0840|0890 0891",
    "0940",
    "0120 0121 0122 0123 0124 0125 0126 0127 0128|0330 0331|0540 0541|1030",
};

using CodeTable = std::array<std::array<int16_t, kGalleryVariants>, kGalleryPictures>;

// Walks each page string once and files the codes by position: the row is page * 16 + tile, the
// column counts the codes since the last '|'. "0790 0791 0792" at the head of page 1 thus fills
// t[16][0] to t[16][2] with 790, 791 and 792. Rows no string reaches, such as the later tiles of a
// short page, keep the -1 that means no such variant.
constexpr CodeTable BuildCodes() {
    CodeTable t{};
    for (auto& p : t)
        for (auto& v : p) v = -1;
    for (int page = 0; page < kGalleryPages; ++page) {
        int tile = 0, variant = 0, code = 0, digits = 0;
        for (const char* c = kPageCodes[page];; ++c) {
            if (*c >= '0' && *c <= '9') {
                code = code * 10 + (*c - '0');
                ++digits;
                continue;
            }
            // The digit count, not the value, tells whether a code was read. The terminating zero
            // also passes here before the break below, so the last code of a page is stored too.
            if (digits) t[page * 16 + tile][variant++] = static_cast<int16_t>(code);
            code = digits = 0;
            if (*c == '|') {
                ++tile;
                variant = 0;
            }
            if (*c == 0) break;
        }
    }
    return t;
}

constexpr CodeTable kCodes = BuildCodes();

// The zero-filled table leaves skipped entries as empty names and ends the written ones without an
// explicit terminator. The longer head has 16 characters, so a name takes 24 of the 64 bytes.
constexpr GalleryNameTable BuildNames(const char* head) {
    GalleryNameTable t{};
    for (int p = 0; p < kGalleryPictures; ++p) {
        for (int v = 0; v < kGalleryVariants; ++v) {
            int code = kCodes[p][v];
            if (code < 0) continue;
            std::array<char, 64>& e = t[p][v];
            int at = 0;
            for (int i = 0; head[i]; ++i) e[at++] = head[i];
            // Four digits are written whatever the value, which restores the leading zeros lost in
            // parsing: 30 becomes "0030".
            e[at++] = static_cast<char>('0' + code / 1000);
            e[at++] = static_cast<char>('0' + code / 100 % 10);
            e[at++] = static_cast<char>('0' + code / 10 % 10);
            e[at++] = static_cast<char>('0' + code % 10);
            for (char c : {'.', 'b', 'm', 'p'}) e[at++] = c;
        }
    }
    return t;
}

constexpr int CountNamed() {
    int n = 0;
    for (const auto& p : kCodes)
        for (int16_t v : p) n += v >= 0;
    return n;
}

// Variants are numbered from 0 without gaps.
constexpr bool VariantsPacked() {
    for (const auto& p : kCodes)
        for (int v = 1; v < kGalleryVariants; ++v)
            if (p[v] >= 0 && p[v - 1] < 0) return false;
    return true;
}

// The thumbnail cells 279 + 9t + v must stay clear of the screen's own cells
// 393 (tile frame), 394 (full-size view) and 395 (popup balloon).
constexpr bool ThumbCellsClear() {
    for (int p = 0; p < kGalleryPictures; ++p)
        for (int v = 0; v < kGalleryVariants; ++v) {
            // Only tile 12 can reach the reserved cells: it starts at 279 + 108 = 387, so its
            // variants 6 to 8 would land on 393 to 395.
            int cell = kThumbCellBase + 9 * (p % 16) + v;
            if (kCodes[p][v] >= 0 && cell >= 393 && cell <= 395) return false;
        }
    return true;
}

// Adding or removing a code in the page strings stops the build until kGalleryNamed is changed to
// match.
static_assert(CountNamed() == kGalleryNamed);
static_assert(VariantsPacked());
static_assert(ThumbCellsClear());

}  // namespace

const GalleryNameTable GalleryThumbNames = BuildNames("PICTURE/SEET/ev");
const GalleryNameTable GalleryPictureNames = BuildNames("PICTURE/EVENT/ev");
