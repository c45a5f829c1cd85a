#include "tools/kit/demo_art_screens.h"

#include <algorithm>
#include <cstdio>

#include "screens/sheet_cells.h"
#include "tools/kit/demo_paint.h"
#include "tools/kit/kit_text.h"

using namespace demo_paint;

namespace {

KitCanvas Clear(int32_t w, int32_t h) { return MakeCanvas(w, h, KitRgb{0, 0, 0}, 0); }

SheetBox Permanent(int32_t cell) { return CellBox(PermanentCells, cell); }

// The mouse pointer: K outline, W fill, blank clear.  The tip is the top-left
// pixel, the cell's pivot, so the sprite's position is the hot spot.
const char* const kPointer[] = {
    "K             ", "KK            ", "KWK           ", "KWWK          ", "KWWWK         ", "KWWWWK        ",
    "KWWWWWK       ", "KWWWWWWK      ", "KWWWWWWWK     ", "KWWWWWWWWK    ", "KWWWWWWWWWK   ", "KWWWWWWWWWWK  ",
    "KWWWWWWWWWWWK ", "KWWWWWWKKKKKKK", "KWWWKWWK      ", "KWWKKWWK      ", "KWK  KWWK     ", "KK   KWWK     ",
    "K     KWWK    ", "      KWWK    ", "       KWWK   ", "       KWWK   ", "        KK    ",
};

void Pointer(KitCanvas& c, SheetBox b, KitRgb fill) {
    int32_t r = 0;
    for (const char* row : kPointer) {
        for (int32_t k = 0; row[k]; ++k) {
            if (row[k] == 'K') CanvasPlot(c, b.x + k, b.y + r, kOutline);
            if (row[k] == 'W') CanvasPlot(c, b.x + k, b.y + r, fill);
        }
        ++r;
    }
}

// Text at the left of a cell, as large as its height allows and made smaller
// where the cell is too narrow for the whole of it.
void LeftText(KitCanvas& c, SheetBox b, const char* text, KitRgb colour) {
    int32_t size = b.h - 2;
    while (size > 9 && KitTextWidth(size, text) > b.w - 4) --size;
    CanvasJText(c, b.x + 4, b.y + 1 + (b.h - 2 - size) / 2, size, text, colour);
}

// A digit cell: a white figure with a dark outline.
void Digit(KitCanvas& c, SheetBox b, int32_t d, KitRgb colour) {
    char digit[2] = {static_cast<char>('0' + d), 0};
    LabelAt(c, b.x + b.w / 2, b.y + b.h / 2, std::min(b.h - 4, 28), digit, colour);
}

}  // namespace

KitCanvas DemoGeneralSheet() {
    KitCanvas c = Clear(512, 512);
    // 247: the yes/no dialog panel, with its Yes and No labels under the
    // places the highlights cover.
    const SheetBox panel = Permanent(247);
    CanvasRoundRect(c, panel.x, panel.y, panel.w, panel.h, 18, 4, kCream, kBrown);
    CanvasFillRect(c, panel.x + 24, panel.y + 36, panel.w - 48, 2, kGold);
    const SheetBox yes = Permanent(175), no = Permanent(190);
    const SheetBox yesPlace{static_cast<int16_t>(kDialogYes.x - kDialogPanel.x), static_cast<int16_t>(kDialogYes.y - kDialogPanel.y),
                            yes.w, yes.h};
    const SheetBox noPlace{static_cast<int16_t>(kDialogNo.x - kDialogPanel.x), static_cast<int16_t>(kDialogNo.y - kDialogPanel.y),
                           no.w, no.h};
    for (const auto& [place, word] : {std::pair{yesPlace, "はい"}, std::pair{noPlace, "いいえ"}}) {
        CanvasRoundRect(c, place.x, place.y, place.w, place.h, 8, 2, KitRgb{250, 244, 228}, kBrown);
        CanvasJTextCentred(c, place.x, place.y, place.w, place.h, 20, word, kInk);
    }
    // 175, 190: the highlights themselves.
    for (const auto& [box, word] : {std::pair{yes, "はい"}, std::pair{no, "いいえ"}}) {
        CanvasRoundRect(c, box.x, box.y, box.w, box.h, 8, 2, KitRgb{255, 226, 150}, kGold);
        CanvasJTextCentred(c, box.x, box.y, box.w, box.h, 20, word, kInk);
    }
    // The dialog's questions, one a cell.
    LeftText(c, Permanent(249), "ここにセーブしますか？", kInk);
    LeftText(c, Permanent(248), "このデータをロードしますか？", kInk);
    LeftText(c, Permanent(229), "タイトルに戻りますか？", kInk);
    LeftText(c, Permanent(228), "ゲームを終了しますか？", kInk);
    LeftText(c, Permanent(227), "この名前ではじめますか？", kInk);
    // 181, 185, 186, 187: the pointer plain, over an active item, and two spares.
    Pointer(c, Permanent(181), KitRgb{255, 250, 235});
    Pointer(c, Permanent(185), KitRgb{255, 210, 90});
    Pointer(c, Permanent(186), KitRgb{180, 220, 255});
    Pointer(c, Permanent(187), KitRgb{200, 200, 200});
    // 263: the highlight of an entry under the pointer; 126 marks the entry
    // whose page is shown, a star at its right end.  Both let the entry's
    // label read through.
    Glow(c, Permanent(263));
    const SheetBox mark = Permanent(126);
    CanvasRoundRect(c, mark.x, mark.y, mark.w, mark.h, 12, 2, kGold, kGold, 200);
    CanvasRoundRect(c, mark.x + 2, mark.y + 2, mark.w - 4, mark.h - 4, 10, 0, KitRgb{255, 240, 200}, kGold, 30);
    CanvasJTextCentred(c, mark.x + mark.w - 36, mark.y, 32, mark.h, 20, "★", kGold, &kOutline);
    // 120: the frame of an empty thumbnail.
    const SheetBox empty = Permanent(120);
    CanvasFillRect(c, empty.x, empty.y, empty.w, empty.h, KitRgb{48, 52, 64}, 200);
    CanvasFrameRect(c, empty.x, empty.y, empty.w, empty.h, 3, kBrown);
    CanvasJTextCentred(c, empty.x, empty.y, empty.w, empty.h, FitText(empty.w - 8, 24, "ＮＯ　ＤＡＴＡ"), "ＮＯ　ＤＡＴＡ",
                       KitRgb{200, 200, 210}, &kOutline);
    for (int32_t d = 0; d < 10; ++d) Digit(c, Permanent(kDigitCell + d), d, kWhite);
    return c;
}

KitCanvas DemoPopupSheet() {
    // 395: the balloon the help text is written on, four lines of the small
    // font from 13 pixels down, 24 apart, 10 in from either side.  It opens
    // towards any of the four corners of its item, so it has no tail.
    KitCanvas c = Clear(256, 256);
    const SheetBox b = Permanent(395);
    CanvasRoundRect(c, b.x, b.y, b.w, b.h, 14, 3, kCream, kBrown);
    CanvasRoundRect(c, b.x + 5, b.y + 5, b.w - 10, b.h - 10, 10, 1, kCream, KitRgb{230, 206, 160});
    return c;
}

namespace {

// A button of the message window's narrow row, plain, lit or with its mode
// on: a word wider than the button goes on two lines.
enum class Face { Plain, Lit, ModeOn };
void WindowButton(KitCanvas& c, SheetBox b, const char* top, const char* bottom, Face face, int32_t size) {
    const int32_t r = std::min({10, b.w / 4, b.h / 4});
    if (face == Face::Lit) CanvasRoundRect(c, b.x, b.y, b.w, b.h, r, 2, KitRgb{255, 222, 140}, kWhite, 255);
    else if (face == Face::ModeOn) CanvasRoundRect(c, b.x, b.y, b.w, b.h, r, 2, KitRgb{255, 150, 90}, kWhite, 255);
    else CanvasRoundRect(c, b.x, b.y, b.w, b.h, r, 2, kNavy, kGold, 235);
    const KitRgb ink = face == Face::Plain ? kCream : kInk;
    if (!bottom) {
        CanvasJTextCentred(c, b.x, b.y, b.w, b.h, size, top, ink);
        return;
    }
    CanvasJTextCentred(c, b.x, b.y + b.h / 2 - size - 1, b.w, size + 2, size, top, ink);
    CanvasJTextCentred(c, b.x, b.y + b.h / 2 + 1, b.w, size + 2, size, bottom, ink);
}

// A choice box's three parts cut from one box drawn across them (left end,
// middle tile, right end side by side).
void ChoiceBox(KitCanvas& c, SheetBox left, SheetBox right, KitRgb fill, KitRgb edge, uint8_t level) {
    CanvasRoundRect(c, left.x, left.y, right.x + right.w - left.x, left.h, 10, 2, fill, edge, level);
}

}  // namespace

KitCanvas DemoGameSheet() {
    KitCanvas c = Clear(1024, 1024);
    // 67, 68, 69: the window's left end, middle (tiled four times) and right
    // end; the middle is the same in every column so the tiles join.
    const SheetBox left = Permanent(67), right = Permanent(69);
    const int32_t w = right.x + right.w - left.x, h = left.h;
    CanvasFillRect(c, left.x, left.y, w, h, KitRgb{14, 20, 40}, 190);
    CanvasFillRect(c, left.x, left.y + 3, w, 2, kGold);
    CanvasFillRect(c, left.x, left.y + h - 5, w, 2, kGold);
    CanvasFillRect(c, left.x + 3, left.y + 3, 2, h - 6, kGold);
    CanvasFillRect(c, left.x + w - 5, left.y + 3, 2, h - 6, kGold);
    for (int32_t r = 0; r < 3; ++r) {  // cut the outer corners
        CanvasFillRect(c, left.x, left.y + r, 3 - r, 1, KitRgb{0, 0, 0}, 0);
        CanvasFillRect(c, left.x + w - 3 + r, left.y + r, 3 - r, 1, KitRgb{0, 0, 0}, 0);
    }
    // 192: the system-menu panel with its six items where the highlights
    // 193-198 fall over it.
    const char* items[] = {"セーブ", "ロード", "設定", "ゲームに戻る", "タイトルへ", "ゲーム終了"};
    const SheetBox menu = Permanent(192);
    Panel(c, menu.x, menu.y, menu.w, menu.h);
    Label(c, menu.x, menu.y + 12, menu.w, 40, "システムメニュー", kGold);
    for (int32_t k = 0; k < 6; ++k) {
        const SheetBox lit = Permanent(193 + k);
        const int32_t x = menu.x + kSystemMenuItemX - kSystemMenuPanel.x;
        const int32_t y = menu.y + kSystemMenuItemY0 + kSystemMenuItemStep * k - kSystemMenuPanel.y;
        CanvasJTextCentred(c, x, y, lit.w, lit.h, 22, items[k], kCream);
        Button(c, lit, items[k], true);
    }
    // The message-window buttons: 272-277 normal, 52-54 and 57-59 hovered,
    // 55 and 56 auto and skip while their mode is on.
    struct Row {
        int32_t plain, lit, modeOn;
        const char *top, *bottom;
        int32_t size;
    };
    const Row narrow[] = {
        {272, 52, -1, "ログ", nullptr, 16}, {273, 53, 55, "オート", nullptr, 13}, {274, 54, 56, "スキ", "ップ", 14}};
    for (const Row& f : narrow) {
        WindowButton(c, Permanent(f.plain), f.top, f.bottom, Face::Plain, f.size);
        WindowButton(c, Permanent(f.lit), f.top, f.bottom, Face::Lit, f.size);
        if (f.modeOn >= 0) WindowButton(c, Permanent(f.modeOn), f.top, f.bottom, Face::ModeOn, f.size);
    }
    const Row wide[] = {
        {275, 57, -1, "システム", nullptr, 0}, {276, 58, -1, "Qセーブ", nullptr, 0}, {277, 59, -1, "Qロード", nullptr, 0}};
    for (const Row& f : wide) {
        Button(c, Permanent(f.plain), f.top, false);
        Button(c, Permanent(f.lit), f.top, true);
    }
    // 51: the name plate.
    const SheetBox plate = Permanent(51);
    CanvasRoundRect(c, plate.x, plate.y, plate.w, plate.h, 14, 2, KitRgb{40, 56, 100}, kGold, 230);
    // 60-62 a choice box (left end, right end, middle tile), 63-65 lit: a
    // dark box that every option colour reads on, and a lighter one.
    ChoiceBox(c, Permanent(60), Permanent(61), KitRgb{12, 16, 32}, KitRgb{150, 176, 220}, 225);
    ChoiceBox(c, Permanent(63), Permanent(64), KitRgb{58, 78, 138}, kGold, 235);
    // 66: the click indicator.
    Arrow(c, Permanent(66), 3, kGold);
    // 70, 71: the backlog's close button, plain and lit.
    Button(c, Permanent(70), "戻る", false);
    Button(c, Permanent(71), "戻る", true);
    // 72, 73: the scroll arrows lit; 74, 75 the thumb.
    Arrow(c, Permanent(72), 2, kGold);
    Arrow(c, Permanent(73), 3, kGold);
    const SheetBox thumb = Permanent(74), thumbLit = Permanent(75);
    CanvasRoundRect(c, thumb.x, thumb.y, thumb.w, thumb.h, 4, 1, kCream, kGold);
    CanvasRoundRect(c, thumbLit.x, thumbLit.y, thumbLit.w, thumbLit.h, 4, 1, kGold, kWhite);
    // 76, 77: the voice icons of the backlog, plain and hovered.
    Button(c, Permanent(76), "♪ 声", false);
    Button(c, Permanent(77), "♪ 声", true);
    // 78, 79: the backlog's frame; 199 the scroll-bar track with its arrows.
    for (int32_t cell : {78, 79}) {
        const SheetBox b = Permanent(cell);
        CanvasFillRect(c, b.x, b.y, b.w, b.h, kGold);
    }
    const SheetBox track = Permanent(199);
    CanvasRoundRect(c, track.x, track.y, track.w, track.h, 8, 2, kNight, kGold, 200);
    Arrow(c, track.x + 4, track.y + 8, 24, 24, 2, kCream);
    Arrow(c, track.x + 4, track.y + track.h - 33, 24, 24, 3, kCream);
    return c;
}

namespace {

const char* const kTitleButtons[kTitleButtonCount] = {"はじめから", "つづきから", "設定", "おまけ", "終了"};

}  // namespace

KitCanvas DemoTitleSheet() {
    KitCanvas c = Clear(1024, 1024);
    for (int32_t k = 0; k < kTitleButtonCount; ++k)
        Button(c, CellBox(kTitleCells, kTitleFirstHighlightCell + k), kTitleButtons[k], true);
    return c;
}

void DemoPaintTitleButtons(KitCanvas& title) {
    for (int32_t k = 0; k < kTitleButtonCount; ++k) {
        const SheetBox lit = CellBox(kTitleCells, kTitleFirstHighlightCell + k);
        Button(title, kTitleHighlightX, kTitleHighlightY[k], lit.w, lit.h, kTitleButtons[k], false);
    }
}

KitCanvas DemoSaveSheet() {
    KitCanvas c = Clear(1024, 1024);
    auto box = [](int32_t cell) { return CellBox(kSaveLoadCells, cell); };
    Heading(c, box(173), "ロード");
    Heading(c, box(146), "セーブ");
    // 271: the left column, its four items on no ground of their own, each
    // in the band the screen tests, centred under its highlight.  The first
    // and the last lie wholly under their covers, so a covered item shows
    // only the cover.
    const SheetBox column = box(kSaveColumn.cell);
    const SheetBox highlight = Permanent(263);
    const int32_t centreX = kSaveHighlightX + highlight.w / 2 - kSaveColumn.x;
    const char* items[] = {"ゲームに戻る", "タイトルへ", "ゲーム終了"};
    for (int32_t k = 0; k < 3; ++k) {
        int32_t top = kSaveColumnBands[k].lo - kSaveColumn.y, bottom = kSaveColumnBands[k].hi - kSaveColumn.y;
        if (k == 0) bottom = std::min<int32_t>(bottom, kSaveResumeCover.y + box(kSaveResumeCover.cell).h - kSaveColumn.y);
        LabelAt(c, column.x + centreX, column.y + (top + bottom) / 2, 20, items[k]);
    }
    // The list switch fits inside both of the covers that may stand over it.
    const SheetBox cover = box(kSaveSwitchCover.cell), relabel = box(kSaveNormalListCover.cell);
    const int32_t left = std::max(kSaveSwitchCover.x, kSaveNormalListCover.x) - kSaveColumn.x;
    const int32_t right = std::min(kSaveSwitchCover.x + cover.w, kSaveNormalListCover.x + relabel.w) - kSaveColumn.x;
    const int32_t top = kSaveSwitchCover.y - kSaveColumn.y;
    const int32_t size = FitText(right - left, std::min(cover.h, relabel.h), "オートセーブ");
    LabelAt(c, column.x + (left + right) / 2, column.y + top + cover.h / 2, size, "オートセーブ");
    Disabled(c, box(kSaveResumeCover.cell), "ゲームに戻る");  // resume, opened from the title
    Disabled(c, box(kSaveSwitchCover.cell), "オートセーブ");  // the list switch on the save list
    Button(c, box(kSaveNormalListCover.cell), "通常セーブへ", false);  // the list switch on the automatic list
    Label(c, box(168), "ページ");
    Arrow(c, box(169), 0, kCream);  // the page arrows, plain and lit
    Arrow(c, box(170), 1, kCream);
    Arrow(c, box(171), 0, kGold);
    Arrow(c, box(172), 1, kGold);
    Label(c, box(225), "右クリックで戻ります");
    for (int32_t d = 0; d < 10; ++d) {  // the slot digits, plain and last saved
        Digit(c, box(kSlotDigitCell + d), d, kCream);
        Digit(c, box(kLastSlotDigitCell + d), d, kGold);
    }
    return c;
}

KitCanvas DemoNameSheet() {
    KitCanvas c = Clear(1024, 1024);
    auto box = [](int32_t cell) { return CellBox(kNameEntryCells, cell); };
    const SheetBox panel = box(kNamePanel.cell);
    LightPanel(c, panel.x, panel.y, panel.w, panel.h);
    CanvasJTextCentred(c, panel.x, panel.y + 24, panel.w, 32, 22, "主人公の名前を入力してください", kInk);
    // Under each field the screen frames, its name and a well the names are
    // written on in white.
    const char* captions[2] = {"姓", "名"};
    for (int32_t f = 0; f < 2; ++f) {
        const SheetBox frame = kNameFieldFrames[f];
        const int32_t x = panel.x + frame.x - kNamePanel.x, y = panel.y + frame.y - kNamePanel.y;
        CanvasJTextCentred(c, x, y - 36, frame.w, 30, 20, captions[f], kBrown);
        CanvasFillRect(c, x + 2, y + 2, frame.w - 4, frame.h - 4, KitRgb{104, 112, 150});
    }
    CanvasJTextCentred(c, panel.x, panel.y + 180, panel.w, 30, 16, "姓も名も五文字まで入力できます", kBrown);
    Heading(c, box(80), "名前の入力");
    Button(c, box(81), "元に戻す", false);
    Button(c, box(82), "元に戻す", true);
    Button(c, box(83), "はじめる", false);
    Button(c, box(84), "はじめる", true);
    return c;
}

KitCanvas DemoBackdrop() {
    KitCanvas c = MakeCanvas(800, 600, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 800, 600, KitRgb{36, 48, 96}, KitRgb{96, 70, 120});
    // Faint stars, a little lighter than the ground, so no label seems to
    // carry a mark beside it.
    for (int32_t y = 0; y < 600; y += 40)
        for (int32_t x = (y / 40) % 2 * 40; x < 800; x += 80) {
            const KitRgb g = c.pixels[static_cast<size_t>(y + 19) * 800 + static_cast<size_t>(x + 19)];
            CanvasFillRect(c, x + 19, y + 19, 2, 2,
                           KitRgb{static_cast<uint8_t>(g.r + 36), static_cast<uint8_t>(g.g + 36), static_cast<uint8_t>(g.b + 40)});
        }
    return c;
}

KitCanvas DemoNameEntryPicture(const DemoWords& words) {
    KitCanvas c = MakeCanvas(572, 600, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 572, 600, KitRgb{250, 220, 190}, KitRgb{170, 200, 230});
    for (int32_t k = 0; k < 6; ++k) CanvasFillRect(c, 0, 470 + 20 * k, 572, 8, KitRgb{120, 160, 210});
    CanvasJTextCentred(c, 0, 40, 572, 60, 40, words.greeting, kInk);
    return c;
}

KitCanvas DemoStaffStrip(const DemoWords& words) {
    KitCanvas c = MakeCanvas(840, 44, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 840, 44, KitRgb{20, 20, 36}, KitRgb{50, 40, 70});
    CanvasJTextCentred(c, 0, 0, 840, 44, 22, words.staff, kCream);
    return c;
}

int32_t DemoScreenSheet(const std::string& name, KitCanvas* c, const DemoWords& words) {
    // The extras' sheets carry the story's words.
    if (name == "PICTURE/SEET/omake1.bmp" || name == "PICTURE/SEET/omake2.bmp") {
        *c = name == "PICTURE/SEET/omake1.bmp" ? DemoExtrasSheet1(words) : DemoExtrasSheet2(words);
        return 1;
    }
    struct Sheet {
        const char* name;
        KitCanvas (*paint)();
    };
    static const Sheet sheets[] = {
        {"PICTURE/SEET/general.bmp", DemoGeneralSheet}, {"PICTURE/SEET/popup.bmp", DemoPopupSheet},
        {"PICTURE/SEET/game.bmp", DemoGameSheet},       {"PICTURE/SEET/title.bmp", DemoTitleSheet},
        {"PICTURE/SEET/save.bmp", DemoSaveSheet},       {"PICTURE/SEET/name.bmp", DemoNameSheet},
        {"PICTURE/SEET/setup.bmp", DemoSetupSheet},     {"PICTURE/SEET/bac.bmp", DemoBackdrop},
    };
    for (const Sheet& s : sheets) {
        if (name != s.name) continue;
        *c = s.paint();
        return 1;
    }
    return 0;
}
