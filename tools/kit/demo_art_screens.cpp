#include "tools/kit/demo_art_screens.h"

#include <algorithm>
#include <cstdio>

#include "tools/kit/demo_paint.h"
#include "tools/kit/kit_text.h"

using namespace demo_paint;

namespace {

KitCanvas Clear(int32_t w, int32_t h) { return MakeCanvas(w, h, KitRgb{0, 0, 0}, 0); }

// The in-game sheet (texture slot 4): the message window and its buttons,
// the name plate, choice boxes, the backlog's parts and the system menu.
KitCanvas GameSheet() {
    KitCanvas c = Clear(1024, 1024);
    // 67, 68, 69: the window's left end, middle (tiled four times) and right
    // end; the middle is the same in every column so the tiles join.
    CanvasFillRect(c, 0, 0, 321, 182, KitRgb{14, 20, 40}, 190);
    CanvasFillRect(c, 0, 3, 321, 2, kGold);
    CanvasFillRect(c, 0, 177, 321, 2, kGold);
    CanvasFillRect(c, 3, 3, 2, 176, kGold);
    CanvasFillRect(c, 316, 3, 2, 176, kGold);
    for (int32_t r = 0; r < 3; ++r) {  // cut the outer corners
        CanvasFillRect(c, 0, r, 3 - r, 1, KitRgb{0, 0, 0}, 0);
        CanvasFillRect(c, 318 + r, r, 3 - r, 1, KitRgb{0, 0, 0}, 0);
    }
    // 192: the system-menu panel with its six items; 193-198 the items lit.
    const char* items[] = {"セーブ", "ロード", "設定", "ゲームに戻る", "タイトルへ", "ゲーム終了"};
    Panel(c, 0, 184, 368, 424);
    Label(c, 0, 196, 368, 40, "システムメニュー", kGold);
    for (int32_t k = 0; k < 6; ++k) {
        CanvasJTextCentred(c, 90, 184 + 96 + 48 * k, 192, 32, 22, items[k], kCream);
        Button(c, 0, 616 + 32 * k, 192, 32, items[k], true);
    }
    // The message-window buttons: 272-277 normal, 52-54 and 57-59 hovered,
    // 55 and 56 auto and skip while their mode is on.
    struct Face {
        int32_t x, y, w, h;
        const char* text;
    };
    const Face normal[] = {
        {217, 749, 47, 51, "ログ"},       {265, 749, 44, 51, "オート"},    {310, 749, 44, 51, "スキップ"},
        {217, 801, 135, 34, "システム"}, {217, 836, 135, 34, "Qセーブ"}, {217, 871, 135, 34, "Qロード"},
    };
    const Face hovered[] = {
        {432, 56, 47, 51, "ログ"},        {482, 56, 44, 51, "オート"},     {530, 56, 44, 51, "スキップ"},
        {432, 110, 135, 34, "システム"}, {432, 148, 135, 34, "Qセーブ"}, {432, 186, 135, 34, "Qロード"},
    };
    for (const Face& f : normal) Button(c, f.x, f.y, f.w, f.h, f.text, false);
    for (const Face& f : hovered) Button(c, f.x, f.y, f.w, f.h, f.text, true);
    CanvasRoundRect(c, 482, 0, 44, 51, 10, 2, KitRgb{255, 150, 90}, kWhite, 255);
    CanvasJTextCentred(c, 482, 0, 44, 51, FitText(44, 51, "オート"), "オート", kInk);
    CanvasRoundRect(c, 530, 0, 44, 51, 10, 2, KitRgb{255, 150, 90}, kWhite, 255);
    CanvasJTextCentred(c, 530, 0, 44, 51, FitText(44, 51, "スキップ"), "スキップ", kInk);
    // 51: the name plate.
    CanvasRoundRect(c, 48, 896, 168, 58, 14, 2, KitRgb{40, 56, 100}, kGold, 230);
    // 60-62 a choice box (left end, right end, middle tile), 63-65 lit.
    CanvasRoundRect(c, 248, 648, 72, 40, 10, 2, kNavy, kSky, 220);
    CanvasRoundRect(c, 248, 688, 72, 40, 10, 2, KitRgb{200, 120, 40}, kGold, 235);
    // 66: the click indicator.
    Arrow(c, 304, 616, 24, 24, 3, kGold);
    // 70, 71: the backlog's close button, plain and lit.
    Button(c, 200, 616, 40, 40, "戻る", false);
    Button(c, 200, 656, 40, 40, "戻る", true);
    // 72, 73: the scroll arrows lit; 74, 75 the thumb.
    Arrow(c, 248, 616, 24, 24, 2, kGold);
    Arrow(c, 272, 616, 24, 24, 3, kGold);
    CanvasRoundRect(c, 200, 704, 16, 24, 4, 1, kCream, kGold);
    CanvasRoundRect(c, 200, 728, 16, 24, 4, 1, kGold, kWhite);
    // 76, 77: the voice icons of the backlog, plain and hovered.
    Button(c, 96, 816, 72, 23, "♪ 声", false);
    Button(c, 96, 839, 72, 23, "♪ 声", true);
    // 78, 79: the backlog's frame; 199 the scroll-bar track with its arrows.
    CanvasFillRect(c, 416, 0, 8, 552, kGold);
    CanvasFillRect(c, 0, 960, 594, 8, kGold);
    CanvasRoundRect(c, 376, 0, 32, 552, 8, 2, kNight, kGold, 200);
    Arrow(c, 380, 8, 24, 24, 2, kCream);
    Arrow(c, 380, 519, 24, 24, 3, kCream);
    return c;
}

// The title sheet: the five button faces lit (176-180).
const char* const kTitleButtons[] = {"はじめから", "つづきから", "設定", "おまけ", "終了"};

KitCanvas TitleSheet() {
    KitCanvas c = Clear(1024, 1024);
    for (int32_t k = 0; k < 5; ++k) Button(c, 0, 48 * k, 224, 48, kTitleButtons[k], true);
    return c;
}

// Save and load (texture slot 1 of those screens).
KitCanvas SaveSheet() {
    KitCanvas c = Clear(1024, 1024);
    Heading(c, 0, 104, 208, 80, "ロード");  // 173
    Heading(c, 0, 184, 208, 80, "セーブ");  // 146
    // 271: the left column, its four items in the bands the screen tests.
    // The first and the last lie wholly under their covers (226 at (-1, 0) of
    // the column, 147 at (28, 192)), so a covered item shows only its greyed face.
    struct Item {
        const char* text;
        int32_t x, y, w, h;
    };
    const Item items[] = {
        {"ゲームに戻る", 0, 0, 152, 25}, {"タイトルへ", 0, 58, 152, 32},
        {"ゲーム終了", 0, 122, 152, 32}, {"オートセーブ", 28, 192, 99, 24},
    };
    Panel(c, 328, 0, 152, 216, 200);
    for (const Item& i : items)
        CanvasJTextCentred(c, 328 + i.x, i.y, i.w, i.h, std::min(20, FitText(i.w, i.h, i.text)), i.text, kCream);
    Disabled(c, 0, 271, 152, 25, "ゲームに戻る");     // 226: resume, opened from the title
    Disabled(c, 212, 93, 99, 24, "オートセーブ");     // 147: the list switch on the save list
    Button(c, 176, 64, 108, 24, "通常のリストへ", true);  // 174: on the automatic list
    Label(c, 176, 32, 54, 22, "ページ");              // 168
    Arrow(c, 264, 0, 24, 24, 0, kCream);              // 169, 170 the page arrows
    Arrow(c, 264, 24, 24, 24, 1, kCream);
    Arrow(c, 296, 0, 24, 24, 0, kGold);               // 171, 172 lit
    Arrow(c, 296, 24, 24, 24, 1, kGold);
    Label(c, 0, 304, 166, 20, "右クリックで戻ります");  // 225
    for (int32_t d = 0; d < 10; ++d) {  // 148 + d and 158 + d: the slot digits, plain and last saved
        char digit[2] = {static_cast<char>('0' + d), 0};
        Label(c, 24 * d, 448, 24, 32, digit, kCream);
        Label(c, 24 * d, 480, 24, 32, digit, kGold);
    }
    return c;
}

// Name entry (slot 1): the panel with the two fields, heading and buttons.
KitCanvas NameSheet() {
    KitCanvas c = Clear(1024, 1024);
    LightPanel(c, 0, 0, 560, 232);  // 85, shown at (121, 154)
    CanvasJTextCentred(c, 0, 24, 560, 32, 22, "主人公の名前を入力してください", kInk);
    CanvasJTextCentred(c, 32, 100, 207, 30, 20, "姓", kBrown);
    CanvasJTextCentred(c, 320, 100, 208, 30, 20, "名", kBrown);
    // Wells inside the frames the screen draws: the names are written in white.
    CanvasFillRect(c, 34, 138, 204, 26, KitRgb{104, 112, 150});
    CanvasFillRect(c, 322, 138, 205, 26, KitRgb{104, 112, 150});
    CanvasJTextCentred(c, 0, 180, 560, 30, 16, "Enterで決定、Escで取り消し", kBrown);
    Heading(c, 568, 168, 207, 80, "名前の入力");  // 80
    Button(c, 568, 0, 240, 40, "元に戻す", false);  // 81, 82
    Button(c, 568, 40, 240, 40, "元に戻す", true);
    Button(c, 568, 80, 240, 40, "はじめる", false);  // 83, 84
    Button(c, 568, 120, 240, 40, "はじめる", true);
    return c;
}

// A flower of the configuration screen, shut (a bud) or open.
void Flower(KitCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, bool open, KitRgb petal) {
    int32_t cx = x + w / 2, cy = y + h / 2, r = (w < h ? w : h) / 2 - 2;
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            int32_t d2 = dx * dx + dy * dy;
            if (open) {
                // Five petals: a rose curve in integer steps.
                int32_t ring = d2 * 16 / (r * r);
                bool centre = ring < 2;
                bool petalAt = d2 <= r * r && ((dx * dx * 3 < dy * dy * 4 + r * r / 3) || ring < 9);
                if (centre) CanvasPlot(c, cx + dx, cy + dy, kGold);
                else if (petalAt) CanvasPlot(c, cx + dx, cy + dy, petal);
            } else if (dx * dx * 4 + dy * dy <= r * r) {
                CanvasPlot(c, cx + dx, cy + dy, KitRgb{80, 140, 80});
            }
        }
}

// Configuration (slot 1).
KitCanvas SetupSheet() {
    KitCanvas c = Clear(1024, 1024);
    Heading(c, 112, 72, 208, 80, "設定");  // 132
    const char* tabs[] = {"音量", "環境", "戻る"};  // 133: at (60, 132) over the tabs at y 120, 184, 248
    for (int32_t k = 0; k < 3; ++k) CanvasJTextCentred(c, 0, 64 * k, 110, 24, 22, tabs[k], kCream, &kOutline);
    Arrow(c, 312, 0, 28, 34, 1, kGold);  // 50: the row marker
    // 134: a speed scale.
    CanvasRoundRect(c, 344, 0, 362, 60, 10, 2, kNight, kGold, 200);
    CanvasJText(c, 352, 6, 16, "遅い", kCream);
    CanvasJText(c, 666, 6, 16, "速い", kCream);
    CanvasFillRect(c, 360, 40, 330, 4, kCream);
    for (int32_t t = 0; t < 6; ++t) CanvasFillRect(c, 360 + 65 * t, 32, 3, 20, kCream);
    Label(c, 712, 0, 212, 24, "オートの待ち時間");  // 210
    Label(c, 712, 32, 212, 24, "文字の速さ");       // 211
    const char* rows[] = {"スキップ", "画面", "エフェクト", "ポップアップ"};  // 212: rows 56 apart
    for (int32_t k = 0; k < 4; ++k) Label(c, 720, 192 + 56 * k, 190, 32, rows[k]);
    CanvasJTextCentred(c, 0, 240, 256, 40, 18, "既読のみ／すべて", kGrey, &kOutline);  // 213
    CanvasJTextCentred(c, 0, 280, 256, 40, 18, "ウィンドウ／全画面", kGrey, &kOutline);
    // The option buttons, selected and hovered faces.
    Button(c, 0, 200, 96, 32, "既読のみ", true);
    Button(c, 104, 200, 96, 32, "既読のみ", false);
    Button(c, 112, 32, 60, 32, "すべて", true);
    Button(c, 112, 0, 60, 32, "すべて", false);
    Button(c, 360, 64, 96, 32, "ウィンドウ", true);
    Button(c, 456, 64, 96, 32, "ウィンドウ", false);
    Button(c, 172, 32, 138, 32, "フルスクリーン", true);
    Button(c, 172, 0, 138, 32, "フルスクリーン", false);
    CanvasRoundRect(c, 0, 160, 130, 32, 8, 2, kNight, kGold, 160);  // 141: the on/off plates
    Button(c, 182, 160, 45, 32, "ON", true);
    Button(c, 136, 160, 45, 32, "ON", false);
    Button(c, 286, 160, 58, 32, "OFF", true);
    Button(c, 228, 160, 58, 32, "OFF", false);
    Label(c, 720, 64, 152, 40, "音楽");  // 217: the three volumes
    Label(c, 720, 106, 152, 40, "効果音");
    Label(c, 720, 148, 152, 40, "音声");
    Label(c, 0, 328, 190, 24, "キャラクターの声");  // 218
    const char* names[] = {"リオ", "カナタ", "ミナト", "ソラ", "ハル", "ユキ", "アオイ", "その他"};
    for (int32_t k = 0; k < 8; ++k) CanvasJTextCentred(c, 368, 104 + 35 * k, 120, 32, 20, names[k], kCream, &kOutline);
    for (int32_t k = 0; k < 3; ++k) {  // 220: the three scales
        CanvasFillRect(c, 506, 104 + 54 * k + 26, 194, 4, kCream);
        for (int32_t t = 0; t < 7; ++t) CanvasFillRect(c, 506 + 32 * t, 104 + 54 * k + 18, 3, 20, kCream);
    }
    // 232: the flower bed; 233-237 the flowers shut, 242-246 open.
    CanvasRoundRect(c, 648, 392, 229, 296, 20, 2, KitRgb{40, 70, 50}, kGold, 220);
    CanvasJTextCentred(c, 648, 400, 229, 30, 18, "思い出の花", kCream, &kOutline);
    struct Pair {
        int32_t sx, sy, ox, oy, w, h;
        KitRgb petal;
    };
    const Pair flowers[] = {
        {0, 360, 96, 360, 93, 91, {240, 120, 150}},   {272, 360, 200, 360, 69, 67, {250, 220, 90}},
        {0, 464, 152, 464, 150, 142, {160, 140, 240}}, {416, 464, 304, 464, 111, 117, {255, 160, 80}},
        {584, 464, 528, 464, 53, 52, {120, 200, 250}},
    };
    for (const Pair& p : flowers) {
        Flower(c, p.sx, p.sy, p.w, p.h, false, p.petal);
        Flower(c, p.ox, p.oy, p.w, p.h, true, p.petal);
    }
    return c;
}

// The extras' first sheet (slot 0).
KitCanvas Omake1Sheet() {
    KitCanvas c = Clear(1024, 1024);
    Heading(c, 528, 0, 208, 80, "おまけ");  // 86
    // 87: the side menu, entries at the screen's bands (59 apart).
    const char* entries[] = {"ギャラリー", "サウンド", "シーン回想", "エンディング", "タイトルへ"};
    Panel(c, 592, 88, 168, 263, 200);
    for (int32_t k = 0; k < 5; ++k) CanvasJTextCentred(c, 592, 88 + 59 * k - 1, 168, 24 + 2, 20, entries[k], kCream);
    CanvasJTextCentred(c, 688 + 160, 568, 48, 48, 20, "★", kGold, &kOutline);  // 230
    for (int32_t k = 0; k < 6; ++k) {  // 204-209 the character tabs, 265-270 lit
        char n[8];
        std::snprintf(n, sizeof n, "%d", k + 1);
        Button(c, 448 + 40 * k, 416, 32, 32, n, false);
        Button(c, 448 + 40 * k, 456, 32, 32, n, true);
    }
    CanvasFrameRect(c, 768, 136, 124, 92, 4, kGold);  // 393
    Label(c, 888, 0, 72, 24, "達成率");                // 89
    CanvasFillRect(c, 528, 256, 4, 16, kGold);         // 101
    Arrow(c, 528, 88, 55, 40, 0, kCream);              // 102-105
    Arrow(c, 528, 128, 55, 40, 0, kGold);
    Arrow(c, 528, 168, 55, 40, 1, kCream);
    Arrow(c, 528, 208, 55, 40, 1, kGold);
    for (int32_t d = 0; d < 10; ++d) {  // 106-115 page digits
        char digit[2] = {static_cast<char>('0' + d), 0};
        Label(c, 40 * d, 496, 40, 40, digit);
    }
    Label(c, 400, 496, 40, 40, "/");  // 116
    // 117: the sound room's buttons; 118, 119 lit.
    CanvasRoundRect(c, 520, 352, 294, 56, 12, 2, kNight, kGold, 200);
    Button(c, 520 + 54, 356, 50, 44, "再生", false);
    Button(c, 520 + 190, 356, 50, 44, "停止", false);
    Button(c, 768, 88, 50, 44, "再生", true);
    Button(c, 819, 88, 50, 44, "停止", true);
    // 121: the track panel, ten rows a column at the room's bands.
    LightPanel(c, 0, 0, 520, 328, 230);
    for (int32_t t = 0; t < 20; ++t) {
        const char* title = DemoTrackTitle(t);
        int32_t x = t < 10 ? 52 : 326, y = 33 * (t % 10);
        CanvasJText(c, x, y + 3, 20, title, kInk);
    }
    // 128: the heading strip, a ribbon without words (it is shown turned round too).
    CanvasRoundRect(c, 0, 336, 516, 58, 16, 2, kNight, kGold, 220);
    CanvasFillRect(c, 16, 336 + 12, 484, 2, kGold);
    CanvasFillRect(c, 16, 336 + 44, 484, 2, kGold);
    for (int32_t k = 0; k < 12; ++k) CanvasJTextCentred(c, 28 + 40 * k, 336 + 14, 40, 30, 16, "♪", kCream);
    // 257-262 the ending pictures, 251-256 lit.
    const int32_t heights[] = {197, 190, 182, 197, 184, 184};
    for (int32_t i = 0; i < 6; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, "ED %d", i + 1);
        CanvasRoundRect(c, 150 * i, 821, 150, heights[i], 10, 3, KitRgb{50, 60, 90}, kBrown, 255);
        Label(c, 150 * i, 821, 150, heights[i] / 2, label);
        CanvasRoundRect(c, 150 * i, 624, 150, heights[i], 10, 3, KitRgb{110, 120, 170}, kGold, 255);
        Label(c, 150 * i, 624, 150, heights[i] / 2, label, kGold);
    }
    return c;
}

// A navigator's portrait: a bust in the navigator's colour and name.
void Portrait(KitCanvas& c, int32_t x, int32_t y, KitRgb hair, const char* name) {
    CanvasRoundRect(c, x, y, 176, 192, 16, 3, KitRgb{230, 236, 250}, kBrown, 255);
    for (int32_t dy = -44; dy <= 44; ++dy)
        for (int32_t dx = -38; dx <= 38; ++dx)
            if (dx * dx * 44 * 44 + dy * dy * 38 * 38 <= 38 * 38 * 44 * 44) {
                KitRgb skin{250, 224, 200};
                CanvasPlot(c, x + 88 + dx, y + 82 + dy, dy < -20 || dx * dx > 30 * 30 ? hair : skin);
            }
    CanvasFillRect(c, x + 70, y + 82, 8, 8, kInk);
    CanvasFillRect(c, x + 98, y + 82, 8, 8, kInk);
    CanvasRoundRect(c, x + 36, y + 130, 104, 60, 20, 0, hair, hair);
    CanvasJTextCentred(c, x, y + 160, 176, 28, 20, name, kWhite, &kOutline);
}

// The extras' second sheet (slot 1); thumbnails are placed below y 512.
KitCanvas Omake2Sheet() {
    KitCanvas c = Clear(1024, 512);
    LightPanel(c, 0, 0, 478, 412, 230);  // 250: the ending list's panel
    CanvasJTextCentred(c, 0, 8, 478, 30, 20, "見たエンディング", kInk);
    const KitRgb hair[] = {{200, 90, 60}, {60, 80, 160}, {90, 60, 40}, {230, 200, 120}, {60, 140, 100}};
    const char* names[] = {"リオ", "カナタ", "ミナト", "ソラ", "ハル"};
    const int32_t px[] = {480, 664, 848, 480, 664}, py[] = {8, 8, 8, 208, 208};
    for (int32_t k = 0; k < 5; ++k) Portrait(c, px[k], py[k], hair[k], names[k]);  // 620-624
    CanvasRoundRect(c, 0, 416, 416, 32, 8, 2, kNight, kGold, 220);  // 203
    Label(c, 424, 416, 24, 23, "%");                                   // 90
    Arrow(c, 424, 448, 42, 26, 1, kCream);                             // 122 hovered
    Arrow(c, 424, 474, 42, 26, 1, kGold);                              // 123 playing
    return c;
}

// The backdrop of the configuration, name-entry, save/load and extras screens.
KitCanvas Backdrop() {
    KitCanvas c = MakeCanvas(800, 600, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 800, 600, KitRgb{36, 48, 96}, KitRgb{96, 70, 120});
    for (int32_t y = 0; y < 600; y += 40)
        for (int32_t x = (y / 40) % 2 * 40; x < 800; x += 80)
            CanvasFillRect(c, x + 18, y + 18, 4, 4, KitRgb{140, 130, 190});
    return c;
}

}  // namespace

const char* DemoTrackTitle(int32_t track) {
    static const char* const titles[20] = {
        "01 港の朝",   "02 坂道の午後", "03 灯台の影", "04 夕凪",   "05 二人の約束", "06 ――――", "07 ――――",
        "08 ――――", "09 ――――",   "10 ――――", "11 ――――", "12 ――――",   "13 ――――", "14 ――――",
        "15 ――――", "16 ――――",   "17 ――――", "18 ――――", "19 ――――",   "20 タイトル",
    };
    return track >= 0 && track < 20 ? titles[track] : "";
}

void DemoPaintTitleButtons(KitCanvas& title) {
    const int32_t ys[] = {230, 286, 343, 401, 459};
    for (int32_t k = 0; k < 5; ++k) Button(title, 504, ys[k], 224, 48, kTitleButtons[k], false);
}

KitCanvas DemoNameEntryPicture() {
    KitCanvas c = MakeCanvas(572, 600, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 572, 600, KitRgb{250, 220, 190}, KitRgb{170, 200, 230});
    for (int32_t k = 0; k < 6; ++k) CanvasFillRect(c, 0, 470 + 20 * k, 572, 8, KitRgb{120, 160, 210});
    CanvasJTextCentred(c, 0, 40, 572, 60, 40, "ようこそ、港町へ", kInk);
    return c;
}

KitCanvas DemoStaffStrip() {
    KitCanvas c = MakeCanvas(840, 44, KitRgb{0, 0, 0}, 255);
    CanvasVerticalGradient(c, 0, 0, 840, 44, KitRgb{20, 20, 36}, KitRgb{50, 40, 70});
    CanvasJTextCentred(c, 0, 0, 840, 44, 22, "原作・絵・音楽・声　Quenvale デモ制作班　　出演　リオ　カナタ", kCream);
    return c;
}

int32_t DemoScreenSheet(const std::string& name, KitCanvas* c) {
    if (name == "PICTURE/SEET/game.bmp") *c = GameSheet();
    else if (name == "PICTURE/SEET/title.bmp") *c = TitleSheet();
    else if (name == "PICTURE/SEET/save.bmp") *c = SaveSheet();
    else if (name == "PICTURE/SEET/name.bmp") *c = NameSheet();
    else if (name == "PICTURE/SEET/setup.bmp") *c = SetupSheet();
    else if (name == "PICTURE/SEET/omake1.bmp") *c = Omake1Sheet();
    else if (name == "PICTURE/SEET/omake2.bmp") *c = Omake2Sheet();
    else if (name == "PICTURE/SEET/bac.bmp") *c = Backdrop();
    else return 0;
    return 1;
}
