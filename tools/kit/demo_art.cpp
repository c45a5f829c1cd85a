/*
 * Paints a bitmap for each entry of two picture tables and returns them as named members in table
 * order. Sheets take their name and size from the table: a screen painter gets the first try, and
 * a labelled grid is drawn when it declines. A sheet and its grey mask are cut from one canvas, so
 * they cannot drift apart. The title pictures are instead tied to their table by fixed position.
 */
#include "tools/kit/demo_art.h"

#include <cstdio>
#include <string>

#include "tools/kit/canvas.h"
#include "tools/kit/demo_art_screens.h"
#include "tools/kit/kit_text.h"

namespace {

constexpr KitRgb kCream{250, 243, 226};
constexpr KitRgb kBrown{120, 84, 52};
constexpr KitRgb kGold{236, 190, 92};
constexpr KitRgb kWhite{255, 255, 255};
constexpr KitRgb kOutline{16, 16, 24};

// Text with a one-pixel outline all round, centred in the rectangle.
void OutlinedText(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t scale, const char* text,
                  KitRgb colour, KitRgb outline) {
    // Eight copies shifted by one pixel go down first and the real text last, which leaves just
    // their rim showing. The rim stays one pixel wide at any scale.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (dx || dy) CanvasTextCentred(c, x + dx, y + dy, w, h, scale, text, outline);
    CanvasTextCentred(c, x, y, w, h, scale, text, colour);
}

// A placeholder: a quiet ground with a grid every 64 pixels, the member's
// name and size in the middle.  Opaque everywhere.
KitCanvas Placeholder(const DemoPictureSize& s, KitRgb ground, const DemoWords& words) {
    KitCanvas painted;
    if (DemoScreenSheet(s.name, &painted, words)) return painted;  // the screens' own art
    KitCanvas c = MakeCanvas(s.width, s.height, ground, 255);
    // Halving and adding 64 keeps each channel within 64 to 191, so the cast cannot wrap; a ground
    // channel of 52 gives a line of 90.
    KitRgb line{static_cast<uint8_t>(ground.r / 2 + 64), static_cast<uint8_t>(ground.g / 2 + 64),
                static_cast<uint8_t>(ground.b / 2 + 64)};
    for (int32_t x = 0; x < s.width; x += 64) CanvasFillRect(c, x, 0, 1, s.height, line);
    for (int32_t y = 0; y < s.height; y += 64) CanvasFillRect(c, 0, y, s.width, 1, line);
    CanvasFrameRect(c, 0, 0, s.width, s.height, 2, line);
    std::string name = s.name;
    // Without a slash, rfind gives npos, and adding 1 wraps it to 0, so the whole name is kept.
    name = name.substr(name.rfind('/') + 1);
    char size[32];
    std::snprintf(size, sizeof size, "%d X %d", s.width, s.height);
    // A 200 x 150 sheet gets scale 2: its name starts at y 55, 16 pixels tall, and its size at y
    // 79 in half-scale letters.
    int32_t scale = s.height >= 200 ? 4 : (s.height >= 40 ? 2 : 1);
    int32_t mid = s.height / 2;
    OutlinedText(c, 0, mid - 8 * scale - 4, s.width, 8 * scale, scale, name.c_str(), kWhite, kOutline);
    OutlinedText(c, 0, mid + 4, s.width, 8 * scale, scale > 1 ? scale / 2 : 1, size, kWhite, kOutline);
    return c;
}

// The logo: the program's name on a dark ground.
KitCanvas LogoPicture(const DemoWords& words) {
    KitCanvas c = MakeCanvas(800, 600, KitRgb{12, 14, 24}, 255);
    OutlinedText(c, 0, 240, 800, 80, 10, "QUENVALE", kCream, kBrown);
    CanvasFillRect(c, 200, 340, 400, 3, kGold);
    CanvasTextCentred(c, 0, 360, 800, 40, 3, words.logoLine, KitRgb{170, 170, 190});
    return c;
}

// The title picture: a dusk sky over two rows of hills and a lit window.
KitCanvas TitlePicture() {
    KitCanvas c = MakeCanvas(800, 600, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 800, 600, KitRgb{34, 40, 92}, KitRgb{236, 150, 110});
    for (int32_t x = 0; x < 800; ++x) {
        // Hills as sums of slow bumps, integer arithmetic only.
        int32_t t = x % 400;
        // Both bumps fall to zero at t = 0, 200 and 400, so neighbouring hills meet without a
        // step. They peak at 25 (t = 100) and 14 (t = 300).
        int32_t bump = t < 200 ? t * (200 - t) / 400 : (t - 200) * (400 - t) / 700;
        int32_t far = 390 - bump;
        // The near ridge stays between 452 and 470, below the far one at 365 to 390, so the far
        // hills always show above it. Painted second, it covers their lower part.
        int32_t near = 470 - (x % 260) * (260 - x % 260) / 900;
        CanvasFillRect(c, x, far, 1, 600 - far, KitRgb{70, 60, 96});
        CanvasFillRect(c, x, near, 1, 600 - near, KitRgb{36, 34, 52});
    }
    // The block ends at y 456, just under the ridge here (452 to 454), so no sky shows beneath it.
    CanvasFillRect(c, 600, 420, 28, 36, KitRgb{36, 34, 52});
    CanvasFillRect(c, 609, 430, 10, 10, KitRgb{255, 214, 120});
    OutlinedText(c, 0, 110, 800, 70, 9, "QUENVALE", kCream, KitRgb{60, 40, 70});
    return c;
}

std::vector<uint8_t> Picture(const KitCanvas& c) { return CanvasBmp24(c); }
std::vector<uint8_t> Mask(const KitCanvas& c) { return CanvasMaskBmp(c); }

KitRgb GroundFor(int32_t index) {
    static const KitRgb grounds[] = {
        {52, 70, 98}, {78, 58, 94}, {54, 88, 74}, {96, 70, 50}, {60, 60, 60}, {88, 52, 62}, {44, 80, 96},
    };
    return grounds[index % 7];
}

// Positions 0 and 3, 5, ..., 17 hold the masks of the sheets that follow them.
bool IsMaskPosition(int32_t i) { return i == 0 || (i >= 3 && i <= 17 && i % 2 == 1); }

}  // namespace

// Order matters: IsMaskPosition works by index, so an entry inserted or moved must keep each mask
// directly before its sheet.
const DemoPictureSize kDemoSheetSizes[] = {
    {"PICTURE/SEET/gamea.bmp", 1024, 1024},   {"PICTURE/SEET/game.bmp", 1024, 1024},
    {"PICTURE/SEET/bac.bmp", 800, 600},       {"PICTURE/SEET/titlea.bmp", 1024, 1024},
    {"PICTURE/SEET/title.bmp", 1024, 1024},   {"PICTURE/SEET/setupa.bmp", 1024, 1024},
    {"PICTURE/SEET/setup.bmp", 1024, 1024},   {"PICTURE/SEET/savea.bmp", 1024, 1024},
    {"PICTURE/SEET/save.bmp", 1024, 1024},    {"PICTURE/SEET/popupa.bmp", 256, 256},
    {"PICTURE/SEET/popup.bmp", 256, 256},     {"PICTURE/SEET/omake2a.bmp", 1024, 512},
    {"PICTURE/SEET/omake2.bmp", 1024, 512},   {"PICTURE/SEET/omake1a.bmp", 1024, 1024},
    {"PICTURE/SEET/omake1.bmp", 1024, 1024},  {"PICTURE/SEET/namea.bmp", 1024, 1024},
    {"PICTURE/SEET/name.bmp", 1024, 1024},    {"PICTURE/SEET/generala.bmp", 512, 512},
    {"PICTURE/SEET/general.bmp", 512, 512},   {"PICTURE/SEET/op02.bmp", 200, 150},
    {"PICTURE/SEET/op01.bmp", 200, 150},
};
const int32_t kDemoSheetCount = sizeof kDemoSheetSizes / sizeof kDemoSheetSizes[0];

const DemoPictureSize kDemoTitleSizes[] = {
    {"PICTURE/TITLE/logo.bmp", 800, 600},
    {"PICTURE/TITLE/008001.bmp", 800, 600},
    {"PICTURE/TITLE/000001.bmp", 572, 600},
    {"PICTURE/TITLE/obi.bmp", 840, 44},
};
const int32_t kDemoTitleCount = sizeof kDemoTitleSizes / sizeof kDemoTitleSizes[0];

std::vector<KitMember> DemoSheetMembers(const DemoWords& words) {
    std::vector<KitMember> out;
    for (int32_t i = 0; i < kDemoSheetCount; ++i) {
        if (IsMaskPosition(i)) continue;  // written with its sheet
        const DemoPictureSize& s = kDemoSheetSizes[i];
        std::string name = s.name;
        KitCanvas c = Placeholder(s, GroundFor(i), words);
        // The mask goes out before its sheet to keep table order. At i = 4 the mask is named by
        // entry 3; at i = 2 entry 1 is no mask, so just the picture is added.
        if (i > 0 && IsMaskPosition(i - 1)) out.push_back({kDemoSheetSizes[i - 1].name, Mask(c)});
        out.push_back({name, Picture(c)});
    }
    return out;
}

std::vector<KitMember> DemoTitleMembers(const DemoWords& words) {
    std::vector<KitMember> out;
    out.push_back({kDemoTitleSizes[0].name, Picture(LogoPicture(words))});
    KitCanvas title = TitlePicture();
    // The buttons must be painted before the canvas is turned into bytes below.
    DemoPaintTitleButtons(title);
    out.push_back({kDemoTitleSizes[1].name, Picture(title)});
    out.push_back({kDemoTitleSizes[2].name, Picture(DemoNameEntryPicture(words))});
    out.push_back({kDemoTitleSizes[3].name, Picture(DemoStaffStrip(words))});
    return out;
}
