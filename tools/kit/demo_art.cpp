#include "tools/kit/demo_art.h"

#include <cstdio>
#include <string>

#include "tools/kit/canvas.h"
#include "tools/kit/demo_art_screens.h"
#include "tools/kit/kit_text.h"

namespace {

constexpr KitRgb kInk{40, 28, 20};         // text on light ground
constexpr KitRgb kCream{250, 243, 226};    // panels and balloons
constexpr KitRgb kBrown{120, 84, 52};      // panel borders
constexpr KitRgb kGold{236, 190, 92};      // highlights
constexpr KitRgb kDeepBlue{28, 40, 72};    // buttons
constexpr KitRgb kWhite{255, 255, 255};
constexpr KitRgb kOutline{16, 16, 24};

// The mouse pointer: K outline, W fill, blank clear.  The tip is the top-left
// pixel, the cell's pivot, so the sprite's position is the hot spot.
const char* const kArrow[] = {
    "K             ",
    "KK            ",
    "KWK           ",
    "KWWK          ",
    "KWWWK         ",
    "KWWWWK        ",
    "KWWWWWK       ",
    "KWWWWWWK      ",
    "KWWWWWWWK     ",
    "KWWWWWWWWK    ",
    "KWWWWWWWWWK   ",
    "KWWWWWWWWWWK  ",
    "KWWWWWWWWWWWK ",
    "KWWWWWWKKKKKKK",
    "KWWWKWWK      ",
    "KWWKKWWK      ",
    "KWK  KWWK     ",
    "KK   KWWK     ",
    "K     KWWK    ",
    "      KWWK    ",
    "       KWWK   ",
    "       KWWK   ",
    "        KK    ",
};

void DrawArrow(KitCanvas& c, int32_t x, int32_t y, KitRgb fill) {
    int32_t r = 0;
    for (const char* row : kArrow) {
        for (int32_t k = 0; row[k]; ++k) {
            if (row[k] == 'K') CanvasPlot(c, x + k, y + r, kOutline);
            if (row[k] == 'W') CanvasPlot(c, x + k, y + r, fill);
        }
        ++r;
    }
}

// Text with a one-pixel outline all round, centred in the rectangle.
void OutlinedText(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t scale, const char* text,
                  KitRgb colour, KitRgb outline) {
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (dx || dy) CanvasTextCentred(c, x + dx, y + dy, w, h, scale, text, outline);
    CanvasTextCentred(c, x, y, w, h, scale, text, colour);
}

// Text at the left of its rectangle, vertically centred.
[[maybe_unused]] void LineText(KitCanvas& c, int32_t x, int32_t y, int32_t h, int32_t scale, const char* text,
                               KitRgb colour) {
    CanvasText(c, x + 4, y + (h - 7 * scale) / 2, scale, text, colour);
}

// The common interface sheet (texture slot 5), each permanent cell painted
// at its rectangle; everything between the cells stays clear.
KitCanvas GeneralSheet() {
    KitCanvas c = MakeCanvas(512, 512, KitRgb{0, 0, 0}, 0);
    // 247: the yes/no dialog panel.
    CanvasRoundRect(c, 0, 0, 432, 216, 18, 4, kCream, kBrown);
    CanvasFillRect(c, 24, 36, 384, 2, kGold);
    // Its Yes and No labels, under the places the highlights cover (the
    // highlights sit at (105, 130) and (257, 130) of the panel).
    CanvasRoundRect(c, 105, 130, 72, 28, 8, 2, KitRgb{250, 244, 228}, kBrown);
    CanvasJTextCentred(c, 105, 130, 72, 28, 20, "はい", kInk);
    CanvasRoundRect(c, 257, 130, 72, 28, 8, 2, KitRgb{250, 244, 228}, kBrown);
    CanvasJTextCentred(c, 257, 130, 72, 28, 20, "いいえ", kInk);
    // The dialog's questions, one a cell: 249 and 248 (22 high), 229, 228, 227 (26 high).
    struct Line {
        int32_t y, w, h;
        const char* text;
    };
    const Line lines[] = {
        {224, 260, 22, "ここにセーブしますか？"},
        {248, 259, 22, "このデータをロードしますか？"},
        {272, 290, 26, "タイトルに戻りますか？"},
        {304, 246, 26, "ゲームを終了しますか？"},
        {336, 302, 26, "この名前ではじめますか？"},
    };
    for (const Line& l : lines) {
        int32_t size = l.h - 2;  // smaller where the cell is too narrow for the whole question
        while (size > 9 && KitTextWidth(size, l.text) > l.w - 4) --size;
        CanvasJText(c, 4, l.y + 1 + (l.h - 2 - size) / 2, size, l.text, kInk);
    }
    // 185, 181, 186, 187: the pointer plain, over an active item, and two spares.
    DrawArrow(c, 480, 0, KitRgb{255, 250, 235});
    DrawArrow(c, 440, 0, KitRgb{255, 210, 90});
    DrawArrow(c, 440, 40, KitRgb{180, 220, 255});
    DrawArrow(c, 480, 40, KitRgb{200, 200, 200});
    // 175, 190: the dialog's yes and no highlights.
    CanvasRoundRect(c, 440, 80, 72, 28, 8, 2, KitRgb{255, 236, 180}, kGold, 200);
    CanvasJTextCentred(c, 440, 80, 72, 28, 20, "はい", kInk);
    CanvasRoundRect(c, 440, 112, 72, 28, 8, 2, KitRgb{255, 236, 180}, kGold, 200);
    CanvasJTextCentred(c, 440, 112, 72, 28, 20, "いいえ", kInk);
    // 263: the highlight of an entry under the pointer.
    CanvasRoundRect(c, 304, 224, 208, 48, 12, 3, KitRgb{255, 228, 150}, kGold, 150);
    // 126 marks the entry whose page is shown, over its label: a frame and a
    // star, clear inside so the label stays readable.
    CanvasRoundRect(c, 304, 280, 208, 48, 12, 3, KitRgb{255, 240, 200}, kGold, 40);
    CanvasFrameRect(c, 306, 282, 204, 44, 2, kGold);
    CanvasJTextCentred(c, 304 + 172, 280, 32, 48, 20, "★", kGold);
    // 120: the frame of an empty thumbnail.
    CanvasFillRect(c, 312, 336, 116, 85, KitRgb{48, 52, 64}, 200);
    CanvasFrameRect(c, 312, 336, 116, 85, 3, kBrown);
    OutlinedText(c, 312, 336, 116, 85, 2, "NO DATA", KitRgb{200, 200, 210}, kOutline);
    // 91 to 100: the digits 0 to 9.
    for (int32_t d = 0; d < 10; ++d) {
        char digit[2] = {static_cast<char>('0' + d), 0};
        OutlinedText(c, 32 * d, 464, 32, 32, 3, digit, kWhite, kOutline);
    }
    return c;
}

// The popup sheet (texture slot 6): 395 is the balloon the help text is
// written on, its tail pointing down at the item.
KitCanvas PopupSheet() {
    KitCanvas c = MakeCanvas(256, 256, KitRgb{0, 0, 0}, 0);
    CanvasRoundRect(c, 0, 0, 186, 92, 16, 3, kCream, kBrown);
    for (int32_t r = 0; r < 17; ++r) {  // the tail, below the body at the left
        int32_t left = 24 + r / 2, right = 48 - r;
        if (right <= left) break;
        CanvasFillRect(c, left, 89 + r, right - left, 1, kCream);
        CanvasPlot(c, left - 1, 89 + r, kBrown);
        CanvasPlot(c, left - 2, 89 + r, kBrown);
        CanvasPlot(c, right, 89 + r, kBrown);
        CanvasPlot(c, right + 1, 89 + r, kBrown);
    }
    return c;
}

// A placeholder: a quiet ground with a grid every 64 pixels, the member's
// name and size in the middle.  Opaque everywhere.
KitCanvas Placeholder(const DemoPictureSize& s, KitRgb ground) {
    KitCanvas painted;
    if (DemoScreenSheet(s.name, &painted)) return painted;  // the screens' own art
    KitCanvas c = MakeCanvas(s.width, s.height, ground, 255);
    KitRgb line{static_cast<uint8_t>(ground.r / 2 + 64), static_cast<uint8_t>(ground.g / 2 + 64),
                static_cast<uint8_t>(ground.b / 2 + 64)};
    for (int32_t x = 0; x < s.width; x += 64) CanvasFillRect(c, x, 0, 1, s.height, line);
    for (int32_t y = 0; y < s.height; y += 64) CanvasFillRect(c, 0, y, s.width, 1, line);
    CanvasFrameRect(c, 0, 0, s.width, s.height, 2, line);
    std::string name = s.name;
    name = name.substr(name.rfind('/') + 1);
    char size[32];
    std::snprintf(size, sizeof size, "%d X %d", s.width, s.height);
    int32_t scale = s.height >= 200 ? 4 : (s.height >= 40 ? 2 : 1);
    int32_t mid = s.height / 2;
    OutlinedText(c, 0, mid - 8 * scale - 4, s.width, 8 * scale, scale, name.c_str(), kWhite, kOutline);
    OutlinedText(c, 0, mid + 4, s.width, 8 * scale, scale > 1 ? scale / 2 : 1, size, kWhite, kOutline);
    return c;
}

// The logo: the program's name on a dark ground.
KitCanvas LogoPicture() {
    KitCanvas c = MakeCanvas(800, 600, KitRgb{12, 14, 24}, 255);
    OutlinedText(c, 0, 240, 800, 80, 10, "QUENVALE", kCream, kBrown);
    CanvasFillRect(c, 200, 340, 400, 3, kGold);
    CanvasTextCentred(c, 0, 360, 800, 40, 3, "A DEMO DATA SET", KitRgb{170, 170, 190});
    return c;
}

// The title picture: a dusk sky over two rows of hills and a lit window.
KitCanvas TitlePicture() {
    KitCanvas c = MakeCanvas(800, 600, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 800, 600, KitRgb{34, 40, 92}, KitRgb{236, 150, 110});
    for (int32_t x = 0; x < 800; ++x) {
        // Hills as sums of slow bumps, integer arithmetic only.
        int32_t t = x % 400;
        int32_t bump = t < 200 ? t * (200 - t) / 400 : (t - 200) * (400 - t) / 700;
        int32_t far = 390 - bump;
        int32_t near = 470 - (x % 260) * (260 - x % 260) / 900;
        CanvasFillRect(c, x, far, 1, 600 - far, KitRgb{70, 60, 96});
        CanvasFillRect(c, x, near, 1, 600 - near, KitRgb{36, 34, 52});
    }
    CanvasFillRect(c, 600, 420, 28, 36, KitRgb{36, 34, 52});
    CanvasFillRect(c, 609, 430, 10, 10, KitRgb{255, 214, 120});
    OutlinedText(c, 0, 110, 800, 70, 9, "QUENVALE", kCream, KitRgb{60, 40, 70});
    // The five buttons; the title sheet's highlights fall on them.
    const char* const labels[] = {"NEW GAME", "LOAD", "SETTINGS", "EXTRAS", "QUIT"};
    const int32_t ys[] = {230, 286, 343, 401, 459};
    for (int32_t k = 0; k < 5; ++k) {
        CanvasRoundRect(c, 508, ys[k] + 4, 216, 40, 10, 2, kDeepBlue, kBrown);
        OutlinedText(c, 508, ys[k] + 4, 216, 40, 3, labels[k], kCream, kOutline);
    }
    return c;
}

// The title sheet: the highlights of the five buttons, one under the other
// (cells 176 to 180); the rest clear.
KitCanvas TitleSheet() {
    KitCanvas c = MakeCanvas(1024, 1024, KitRgb{0, 0, 0}, 0);
    for (int32_t k = 0; k < 5; ++k) {
        CanvasRoundRect(c, 0, 48 * k, 224, 48, 12, 3, kGold, kGold, 90);
        CanvasFrameRect(c, 2, 48 * k + 2, 220, 44, 2, kGold);
    }
    return c;
}

// The name-entry sheet: the panel behind the fields (85), the heading (80),
// the reset and start buttons plain (81, 83) and lit (82, 84).
KitCanvas NameSheet() {
    KitCanvas c = MakeCanvas(1024, 1024, KitRgb{0, 0, 0}, 0);
    CanvasRoundRect(c, 0, 0, 560, 232, 18, 4, kCream, kBrown);
    CanvasTextCentred(c, 0, 24, 560, 40, 3, "ENTER YOUR NAME", kInk);
    LineText(c, 30, 104, 28, 2, "FAMILY NAME", kInk);
    LineText(c, 318, 104, 28, 2, "GIVEN NAME", kInk);
    // Wells inside the frames the screen draws: the names are white, the
    // caret black.
    CanvasFillRect(c, 34, 138, 204, 26, KitRgb{104, 112, 150});
    CanvasFillRect(c, 322, 138, 205, 26, KitRgb{104, 112, 150});
    CanvasRoundRect(c, 568, 168, 207, 80, 14, 3, kDeepBlue, kGold);
    OutlinedText(c, 568, 168, 207, 80, 4, "NAME", kCream, kOutline);
    const char* const labels[] = {"RESET", "START"};
    for (int32_t b = 0; b < 2; ++b) {
        int32_t y = 80 * b;
        CanvasRoundRect(c, 568, y, 240, 40, 10, 2, kDeepBlue, kBrown);
        OutlinedText(c, 568, y, 240, 40, 3, labels[b], kCream, kOutline);
        CanvasRoundRect(c, 568, y + 40, 240, 40, 10, 2, KitRgb{255, 228, 150}, kGold);
        OutlinedText(c, 568, y + 40, 240, 40, 3, labels[b], kInk, kGold);
    }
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

std::vector<KitMember> DemoSheetMembers() {
    std::vector<KitMember> out;
    for (int32_t i = 0; i < kDemoSheetCount; ++i) {
        if (IsMaskPosition(i)) continue;  // written with its sheet
        const DemoPictureSize& s = kDemoSheetSizes[i];
        std::string name = s.name;
        KitCanvas c;
        if (name == "PICTURE/SEET/general.bmp") c = GeneralSheet();
        else if (name == "PICTURE/SEET/popup.bmp") c = PopupSheet();
        else if (name == "PICTURE/SEET/title.bmp") c = TitleSheet();
        else if (name == "PICTURE/SEET/name.bmp") c = NameSheet();
        else c = Placeholder(s, GroundFor(i));
        if (i > 0 && IsMaskPosition(i - 1)) out.push_back({kDemoSheetSizes[i - 1].name, Mask(c)});
        out.push_back({name, Picture(c)});
    }
    return out;
}

std::vector<KitMember> DemoTitleMembers() {
    std::vector<KitMember> out;
    out.push_back({kDemoTitleSizes[0].name, Picture(LogoPicture())});
    KitCanvas title = TitlePicture();
    DemoPaintTitleButtons(title);
    out.push_back({kDemoTitleSizes[1].name, Picture(title)});
    out.push_back({kDemoTitleSizes[2].name, Picture(DemoNameEntryPicture())});
    out.push_back({kDemoTitleSizes[3].name, Picture(DemoStaffStrip())});
    return out;
}
