// The configuration sheet: every cell painted at the rectangle the screen
// cuts it from, and the art that must meet another sprite (the option words
// under their faces, the labels beside their rows, the scales under their
// handles) placed from the screen's own positions.
#include <algorithm>

#include "screens/sheet_cells.h"
#include "tools/kit/demo_art_screens.h"
#include "tools/kit/demo_paint.h"
#include "tools/kit/kit_text.h"

using namespace demo_paint;

namespace {

SheetBox Box(int32_t cell) { return CellBox(kConfigCells, cell); }

// A point of the screen in the sheet: where it falls in the cell of the
// sprite standing at `at`.
int32_t SheetX(int32_t cell, int32_t at, int32_t x) { return Box(cell).x + x - at; }
int32_t SheetY(int32_t cell, int32_t at, int32_t y) { return Box(cell).y + y - at; }

// Outlined text at the left of a cell's row, vertically centred on cy.
void RowLabel(KitCanvas& c, int32_t x, int32_t cy, int32_t size, const char* text) {
    CanvasJTextCentred(c, x, cy - size / 2 - 2, KitTextWidth(size, text), size + 4, size, text, kCream, &kOutline);
}

// A flower, shut (a bud on its leaves) or open (five petals round a gold
// heart), as large as its cell.
void Flower(KitCanvas& c, SheetBox b, bool open, KitRgb petal) {
    const int32_t cx = b.x + b.w / 2, cy = b.y + b.h / 2, r = std::min(b.w, b.h) / 2 - 1;
    auto disc = [&c](int32_t x0, int32_t y0, int32_t rx, int32_t ry, KitRgb colour) {
        for (int32_t dy = -ry; dy <= ry; ++dy)
            for (int32_t dx = -rx; dx <= rx; ++dx)
                if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry) CanvasPlot(c, x0 + dx, y0 + dy, colour);
    };
    if (!open) {
        disc(cx - r / 3, cy + r / 3, r / 3, r / 6, KitRgb{70, 130, 70});
        disc(cx + r / 3, cy + r / 3, r / 3, r / 6, KitRgb{70, 130, 70});
        disc(cx, cy - r / 8, r / 3, r / 2, KitRgb{90, 160, 90});
        disc(cx, cy - r / 2, r / 6, r / 6, petal);
        return;
    }
    // The petals' directions from the top, clockwise, in thousandths.
    static const int32_t kSin[5] = {0, 951, 588, -588, -951}, kCos[5] = {1000, 309, -809, -809, 309};
    const KitRgb edge{static_cast<uint8_t>(petal.r * 3 / 4), static_cast<uint8_t>(petal.g * 3 / 4),
                      static_cast<uint8_t>(petal.b * 3 / 4)};
    for (int32_t k = 0; k < 5; ++k) {
        const int32_t px = cx + kSin[k] * r * 55 / 100000, py = cy - kCos[k] * r * 55 / 100000;
        disc(px, py, r * 45 / 100, r * 45 / 100, edge);
        disc(px, py, r * 45 / 100 - 2, r * 45 / 100 - 2, petal);
    }
    disc(cx, cy, r / 4, r / 4, kGold);
}

// A slider's handle: the cell is drawn turned by 90 degrees, so its long
// side stands upright and the grip lines run across it.
void Handle(KitCanvas& c, SheetBox b, bool active) {
    const KitRgb fill = active ? KitRgb{255, 214, 110} : KitRgb{236, 228, 210};
    CanvasRoundRect(c, b.x, b.y, b.w, b.h, 7, 2, fill, active ? kWhite : kBrown);
    for (int32_t k = -1; k <= 1; ++k) CanvasFillRect(c, b.x + b.w / 2 + 4 * k, b.y + 6, 1, b.h - 12, kBrown);
}

// A scale: a line through the handles' middle and a tick under every step.
void Scale(KitCanvas& c, int32_t x0, int32_t step, int32_t steps, int32_t y) {
    CanvasFillRect(c, x0, y - 2, step * (steps - 1) + 1, 4, kCream);
    for (int32_t k = 0; k < steps; ++k) CanvasFillRect(c, x0 + step * k - 1, y - 9, 3, 18, kCream);
}

// The dim word of an option, where its face stands when chosen.
void OptionWord(KitCanvas& c, SheetBox at, const char* text) {
    CanvasJTextCentred(c, at.x, at.y, at.w, at.h, FitText(at.w, at.h, text), text, KitRgb{170, 166, 190}, &kOutline);
}

}  // namespace

KitCanvas DemoSetupSheet() {
    KitCanvas c = MakeCanvas(1024, 1024, KitRgb{0, 0, 0}, 0);
    Heading(c, Box(132), "設定");
    // 133: the tab labels, each in the middle of its tab's highlight.
    const SheetBox glow = CellBox(PermanentCells, 263);
    const char* tabWords[3] = {"音量", "環境", "戻る"};
    for (int32_t k = 0; k < 3; ++k)
        LabelAt(c, SheetX(kConfigTabLabels.cell, kConfigTabLabels.x, kConfigTabX + glow.w / 2),
                SheetY(kConfigTabLabels.cell, kConfigTabLabels.y, kConfigTabY[k] + glow.h / 2), 22, tabWords[k]);
    Arrow(c, Box(50), 1, kGold);  // the row marker

    // The environment page.  134: a scale of eleven steps under its handle.
    const SheetBox scale = Box(kEnvScales[0].cell);
    CanvasRoundRect(c, scale.x, scale.y, scale.w, scale.h, 10, 2, kNight, kGold, 200);
    const int32_t handleY = SheetY(kEnvScales[0].cell, kEnvScales[0].y, kEnvHandleY[0]);
    Scale(c, SheetX(kEnvScales[0].cell, kEnvScales[0].x, kEnvHandleX0), kEnvHandleStep, 11, handleY);
    CanvasJText(c, scale.x + 10, scale.y + 4, 14, "遅い", kCream);
    CanvasJText(c, scale.x + scale.w - 10 - KitTextWidth(14, "速い"), scale.y + 4, 14, "速い", kCream);
    RowLabel(c, Box(kEnvTextSpeedLabel.cell).x + 2, Box(kEnvTextSpeedLabel.cell).y + Box(kEnvTextSpeedLabel.cell).h / 2, 20, "文字の速さ");
    RowLabel(c, Box(kEnvAutoWaitLabel.cell).x + 2, Box(kEnvAutoWaitLabel.cell).y + Box(kEnvAutoWaitLabel.cell).h / 2, 20, "オートの待ち時間");
    // 212: the labels of the four option rows, each beside its row.
    const char* rows[4] = {"スキップ", "画面", "エフェクト", "ポップアップ"};
    const int32_t faceH = Box(12).h;
    for (int32_t r = 0; r < 4; ++r)
        RowLabel(c, Box(kEnvOptionLabels.cell).x + 2, SheetY(kEnvOptionLabels.cell, kEnvOptionLabels.y, kEnvOptionY[r] + faceH / 2), 20, rows[r]);
    // 213: the words of the skip-kind and screen-mode options, each where its
    // face stands, so that a chosen or hovered face covers its own word.
    struct Word {
        int32_t row, option, face;
        const char* text;
    };
    const Word words[] = {{0, 0, 12, "既読のみ"}, {0, 1, 14, "すべて"}, {1, 0, 16, "ウィンドウ"}, {1, 1, 18, "全画面"}};
    for (const Word& w : words) {
        const SheetBox face = Box(w.face);
        OptionWord(c,
                   {static_cast<int16_t>(SheetX(kEnvOptionWords.cell, kEnvOptionWords.x, kEnvOptionX[w.option])),
                    static_cast<int16_t>(SheetY(kEnvOptionWords.cell, kEnvOptionWords.y, kEnvOptionY[w.row])), face.w, face.h},
                   w.text);
    }
    // 141: the plate of an on/off row, its two words under the two faces (the
    // off face stands 77 to the right of the plate on the environment page,
    // 78 on the volume page).
    const SheetBox plate = Box(kOptionPlateCell), on = Box(22), off = Box(26);
    CanvasRoundRect(c, plate.x, plate.y, plate.w, plate.h, 8, 2, kNight, kGold, 200);
    OptionWord(c, {plate.x, plate.y, on.w, on.h}, "ON");
    OptionWord(c,
               {static_cast<int16_t>(plate.x + kEnvOptionX[1] - kEnvPlateX), plate.y,
                static_cast<int16_t>(std::min<int32_t>(off.w, plate.w - (kEnvOptionX[1] - kEnvPlateX))), off.h},
               "OFF");
    // The faces: chosen (lit) and hovered.
    struct Face {
        int32_t chosen, hovered;
        const char* text;
    };
    const Face faces[] = {{12, 13, "既読のみ"}, {14, 15, "すべて"}, {16, 17, "ウィンドウ"},
                          {18, 19, "全画面"},   {22, 24, "ON"},     {26, 28, "OFF"}};
    for (const Face& f : faces) {
        SheetBox chosen = Box(f.chosen), hovered = Box(f.hovered);
        if (f.chosen == 26) {
            // The off face stands past the plate's end: its art ends with the plate.
            const int16_t w = static_cast<int16_t>(std::min<int32_t>(chosen.w, plate.w - (kEnvOptionX[1] - kEnvPlateX)));
            chosen.w = hovered.w = w;
        }
        Button(c, chosen, f.text, true);
        HoverButton(c, hovered, f.text);
    }
    // The cells below 50 cut from the same faces need no paint of their own.

    // The volume page.  217: the three volume labels, each beside its scale.
    const char* volumes[3] = {"音楽", "効果音", "音声"};
    for (int32_t i = 0; i < 3; ++i)
        RowLabel(c, Box(kVolumeLabels.cell).x + 2, SheetY(kVolumeLabels.cell, kVolumeLabels.y, kVolumeHandleY[i]), 22, volumes[i]);
    RowLabel(c, Box(kVolumeVoiceHeading.cell).x + 2, Box(kVolumeVoiceHeading.cell).y + Box(kVolumeVoiceHeading.cell).h / 2, 18, "キャラクターの声");
    // 219: the eight characters' names, each beside its switch.
    const char* names[8] = {"リオ", "カナタ", "ミナト", "ソラ", "ハル", "ユキ", "アオイ", "その他"};
    const SheetBox nameBox = Box(kVolumeNames.cell);
    for (int32_t j = 0; j < 8; ++j)
        LabelAt(c, nameBox.x + nameBox.w / 2,
                SheetY(kVolumeNames.cell, kVolumeNames.y, kVoiceRowY0 + kVoiceRowStep * j + plate.h / 2), 20, names[j]);
    // 220: the three scales of seven steps.
    for (int32_t i = 0; i < 3; ++i)
        Scale(c, SheetX(kVolumeScales.cell, kVolumeScales.x, kVolumeHandleX0), kVolumeHandleStep, 7,
              SheetY(kVolumeScales.cell, kVolumeScales.y, kVolumeHandleY[i]));
    Handle(c, Box(kHandleCell), false);
    Handle(c, Box(kHandleActiveCell), true);

    // 232: the flower bed, its name in the corner the flowers leave free; the
    // flowers shut and open.
    const SheetBox bed = Box(kFlowerBed.cell);
    CanvasRoundRect(c, bed.x, bed.y, bed.w, bed.h, 20, 2, KitRgb{40, 70, 50}, kGold, 220);
    int32_t freeLeft = 0, freeTop = bed.h;  // right of every flower that reaches the top rows
    for (const FlowerPlace& f : kFlowers) {
        const SheetBox b = Box(f.closed);
        if (f.y - kFlowerBed.y < 40) freeLeft = std::max<int32_t>(freeLeft, f.x - kFlowerBed.x + b.w);
        else freeTop = std::min<int32_t>(freeTop, f.y - kFlowerBed.y);
    }
    LabelAt(c, bed.x + (freeLeft + bed.w) / 2, bed.y + std::min(24, freeTop / 2), 18, "思い出の花");
    const KitRgb petals[5] = {{240, 120, 150}, {250, 220, 90}, {160, 140, 240}, {255, 160, 80}, {120, 200, 250}};
    for (size_t k = 0; k < kFlowers.size(); ++k) {
        Flower(c, Box(kFlowers[k].closed), false, petals[k]);
        Flower(c, Box(kFlowers[k].open), true, petals[k]);
    }
    return c;
}
