// The extras' two sheets: the frame (heading, side menu, portraits), the
// gallery's tabs, frames, rate and page parts, the sound room and the ending
// list, each cell painted at the rectangle the screens cut it from and the
// art that meets another sprite placed from the screens' own positions.
#include <algorithm>
#include <cstdio>

#include "screens/omake.h"
#include "screens/sheet_cells.h"
#include "tools/kit/demo_art_screens.h"
#include "tools/kit/demo_paint.h"
#include "tools/kit/kit_text.h"

using namespace demo_paint;

namespace {

SheetBox Box(int32_t cell) { return CellBox(kExtrasCells, cell); }

// A diamond, for the strips that are also shown turned over.
void Diamond(KitCanvas& c, int32_t cx, int32_t cy, int32_t r, KitRgb colour) {
    for (int32_t dy = -r; dy <= r; ++dy) {
        int32_t half = r - (dy < 0 ? -dy : dy);
        CanvasFillRect(c, cx - half, cy + dy, 2 * half + 1, 1, colour);
    }
}

// An ending's card: its title over a sky and a sea, lit with a gold edge.
void EndingCard(KitCanvas& c, SheetBox b, int32_t ending, bool lit, const DemoWords& words) {
    const char* const* titles = words.endings[ending];
    static const KitRgb skies[6] = {{236, 150, 110}, {120, 170, 220}, {150, 130, 190},
                                    {110, 160, 140}, {200, 170, 120}, {130, 130, 150}};
    CanvasRoundRect(c, b.x, b.y, b.w, b.h, 10, 3, KitRgb{30, 38, 70}, lit ? kGold : kBrown, 255);
    CanvasVerticalGradient(c, b.x + 6, b.y + 6, b.w - 12, b.h * 3 / 5, KitRgb{40, 50, 100}, skies[ending]);
    CanvasFillRect(c, b.x + 6, b.y + 6 + b.h * 3 / 5, b.w - 12, b.h * 2 / 5 - 12, KitRgb{40, 80, 130});
    if (lit) CanvasFrameRect(c, b.x + 3, b.y + 3, b.w - 6, b.h - 6, 2, KitRgb{255, 240, 190});
    LabelAt(c, b.x + b.w / 2, b.y + 30, 20, titles[0], lit ? kGold : kCream);
    LabelAt(c, b.x + b.w / 2, b.y + b.h - 34, 18, titles[1], lit ? kGold : kCream);
}

// A navigator's portrait: a bust in the navigator's colour and name.
void Portrait(KitCanvas& c, SheetBox b, KitRgb hair, const char* name) {
    CanvasRoundRect(c, b.x, b.y, b.w, b.h, 16, 3, KitRgb{230, 236, 250}, kBrown, 255);
    const int32_t cx = b.x + b.w / 2, cy = b.y + 82;
    for (int32_t dy = -44; dy <= 44; ++dy)
        for (int32_t dx = -38; dx <= 38; ++dx)
            if (dx * dx * 44 * 44 + dy * dy * 38 * 38 <= 38 * 38 * 44 * 44) {
                KitRgb skin{250, 224, 200};
                CanvasPlot(c, cx + dx, cy + dy, dy < -20 || dx * dx > 30 * 30 ? hair : skin);
            }
    CanvasFillRect(c, cx - 18, cy, 8, 8, kInk);
    CanvasFillRect(c, cx + 10, cy, 8, 8, kInk);
    CanvasRoundRect(c, cx - 52, b.y + 130, 104, 60, 20, 0, hair, hair);
    CanvasJTextCentred(c, b.x, b.y + 160, b.w, 28, 20, name, kWhite, &kOutline);
}

}  // namespace

KitCanvas DemoExtrasSheet1(const DemoWords& words) {
    KitCanvas c = MakeCanvas(1024, 1024, KitRgb{0, 0, 0}, 0);
    Heading(c, Box(86), "おまけ");
    // 87: the side menu, its five entries on no ground of their own, each in
    // the middle of its band under its highlight.
    const SheetBox menu = Box(kExtrasSidePanel.cell), glow = CellBox(PermanentCells, 263);
    const char* entries[5] = {"ギャラリー", "サウンド", "シーン回想", "エンディング", "タイトルへ"};
    for (int32_t k = 0; k < 5; ++k)
        LabelAt(c, menu.x + kExtrasSideMarkX + glow.w / 2 - kExtrasSidePanel.x,
                menu.y + (SideMenuBands[k].lo + SideMenuBands[k].hi) / 2 - kExtrasSidePanel.y, 20, entries[k]);
    // 230: always over entry 3, a small star at its left, clear of the label
    // and of the page mark's star at the right.
    const SheetBox overlay = Box(kExtrasEndingOverlay.cell);
    CanvasJTextCentred(c, overlay.x + 10, overlay.y, 24, overlay.h, 16, "★", KitRgb{255, 236, 170}, &kOutline);
    // 204-209 the gallery's character tabs, 265-270 lit.
    for (int32_t k = 0; k < 6; ++k) {
        char n[8];
        std::snprintf(n, sizeof n, "%d", k + 1);
        Button(c, Box(204 + k), n, false);
        Button(c, Box(265 + k), n, true);
    }
    const SheetBox frame = Box(393);  // a tile's highlight frame
    CanvasFrameRect(c, frame.x, frame.y, frame.w, frame.h, 4, kGold);
    Label(c, Box(89), "達成率");
    const SheetBox segment = Box(kRateFirstSegment.cell);
    CanvasFillRect(c, segment.x, segment.y, segment.w, segment.h, kGold);
    Arrow(c, Box(102), 0, kCream);  // the page arrows, plain and lit
    Arrow(c, Box(103), 0, kGold);
    Arrow(c, Box(104), 1, kCream);
    Arrow(c, Box(105), 1, kGold);
    for (int32_t d = 0; d < 10; ++d) {
        char digit[2] = {static_cast<char>('0' + d), 0};
        Label(c, Box(106 + d), digit);
    }
    Label(c, Box(116), "/");
    // 117: the sound room's button panel, its two words under the places of
    // the lit buttons 118 and 119.
    const SheetBox buttons = Box(kSoundRoomButtons.cell);
    CanvasRoundRect(c, buttons.x, buttons.y, buttons.w, buttons.h, 12, 2, kNight, kGold, 200);
    const char* buttonWords[2] = {"再生", "停止"};
    for (int32_t b = 0; b < 2; ++b) {
        const SheetBox lit = Box(kSoundRoomButtonLit[b].cell);
        Button(c, buttons.x + kSoundRoomButtonLit[b].x - kSoundRoomButtons.x,
               buttons.y + kSoundRoomButtonLit[b].y - kSoundRoomButtons.y, lit.w, lit.h, buttonWords[b], false);
        Button(c, lit, buttonWords[b], true);
    }
    // 121: the track list, a band of its own for every track beside its
    // marker's place, so no title meets an edge.
    const SheetBox list = Box(kSoundRoomPanel.cell);
    const SheetBox marker = CellBox(kExtrasCells, kTrackMarkerCell);
    for (int32_t t = 0; t < 20; ++t) {
        const int32_t column = t < 10 ? 0 : 1;
        const int32_t x = list.x + kTrackMarkerX[column] - kSoundRoomPanel.x;
        const int32_t right = column == 0 ? list.x + kTrackMarkerX[1] - kSoundRoomPanel.x - 8 : list.x + list.w - 2;
        int32_t top = kTrackRowY[t % 10] - kSoundRoomPanel.y, h = marker.h;
        if (top < 0) {
            h += top;
            top = 0;
        }
        CanvasRoundRect(c, x, list.y + top, right - x, h, 8, 1, KitRgb{22, 30, 60}, KitRgb{90, 100, 150}, 190);
        CanvasJTextCentred(c, x + marker.w + 4, list.y + top, KitTextWidth(18, words.tracks[t]), h, 18,
                           words.tracks[t], kCream);
    }
    // 128: the heading strip of the sound room and the ending list, also
    // shown turned over below them: a ribbon the same both ways up.
    const SheetBox strip = Box(kSoundRoomStrip.cell);
    CanvasRoundRect(c, strip.x, strip.y, strip.w, strip.h, 16, 2, kNight, kGold, 220);
    CanvasFillRect(c, strip.x + 16, strip.y + 12, strip.w - 32, 2, kGold);
    CanvasFillRect(c, strip.x + 16, strip.y + strip.h - 14, strip.w - 32, 2, kGold);
    for (int32_t k = 0; k < 12; ++k) Diamond(c, strip.x + 48 + 38 * k, strip.y + strip.h / 2, 6, kCream);
    // 251-256 the ending cards lit, 257-262 plain.
    for (int32_t i = 0; i < 6; ++i) {
        EndingCard(c, Box(251 + i), i, true, words);
        EndingCard(c, Box(257 + i), i, false, words);
    }
    return c;
}

KitCanvas DemoExtrasSheet2(const DemoWords& words) {
    KitCanvas c = MakeCanvas(1024, 512, KitRgb{0, 0, 0}, 0);
    // 250: the ending list's panel.  The cards stand over it; where an ending
    // is not reached yet its place shows an empty card.
    const SheetBox panel = Box(kEndingPanel.cell);
    LightPanel(c, panel.x, panel.y, panel.w, panel.h, 200);
    for (int32_t i = 0; i < 6; ++i) {
        const SheetBox card = Box(257 + i);
        const int32_t x = panel.x + kEndingPlaces[i].x - kEndingPanel.x, y = panel.y + kEndingPlaces[i].y - kEndingPanel.y;
        const int32_t w = std::min<int32_t>(card.w, panel.x + panel.w - x), h = std::min<int32_t>(card.h, panel.y + panel.h - y);
        CanvasRoundRect(c, x + 4, y + 4, w - 8, h - 8, 10, 2, KitRgb{214, 204, 186}, KitRgb{170, 150, 120}, 220);
        CanvasJTextCentred(c, x, y, w, h, 40, "？", KitRgb{150, 130, 100});
    }
    const KitRgb hair[] = {{200, 90, 60}, {60, 80, 160}, {90, 60, 40}, {230, 200, 120}, {60, 140, 100}};
    for (int32_t k = 0; k < 5; ++k) Portrait(c, Box(620 + k), hair[k], words.navigators[k]);
    // 203: the rate bar's frame round the hundred segments' row.
    const SheetBox bar = Box(kRateBarFrame.cell);
    CanvasRoundRect(c, bar.x, bar.y, bar.w, bar.h, 8, 2, kNight, kGold, 220);
    Label(c, Box(90), "%");
    // 122: a track's marker under the pointer, 123 the track playing.
    Arrow(c, Box(kTrackMarkerCell), 1, kCream);
    const SheetBox playing = Box(kTrackPlayingCell);
    CanvasRoundRect(c, playing.x + 4, playing.y + 2, playing.w - 8, playing.h - 4, 8, 1, kGold, kWhite, 240);
    CanvasJTextCentred(c, playing.x, playing.y, playing.w, playing.h, 18, "♪", kInk);
    return c;
}
