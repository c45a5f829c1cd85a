/*
 * Shows the message history over the play screen. BacklogInit flattens the records into parallel
 * arrays of text, voice and grey marks, one entry a line, and opens the view at the end.
 * BacklogMain then runs once a frame, moving BacklogTopLine by keys, wheel, bar or arrows and
 * redrawing 16 lines from it. BacklogClose rebuilds the message window from ScenarioState.
 * BacklogInit has to come first, since the scroll limits and the thumb step are set there.
 */
#include "screens/backlog.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/choice.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/message.h"
#include "scenario/opcodes.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/menu_common.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/play_sprites.h"
#include "screens/save_data.h"

char BacklogViewLines[kBacklogViewLineCount][kBacklogViewLineBytes];
int32_t BacklogViewVoice[kBacklogViewLineCount];
uint8_t BacklogViewGrey[kBacklogViewLineCount];
int32_t BacklogViewTotal = 0;
int32_t BacklogTopLine = 0;
int32_t BacklogMaxTopLine = 0;
// Pixels the thumb moves for one line; 0 when there are too few lines to scroll.
double BacklogThumbStep = 0.0;
static double BacklogThumbOffset = 0.0;

namespace {

constexpr int32_t kVisibleLines = 16;
constexpr int32_t kFirstIcon = kFirstBacklogIconSprite, kLastIcon = kLastBacklogIconSprite;
constexpr int32_t kThumb = kBacklogThumbSprite, kCloseHighlight = kBacklogCloseHighlightSprite;
constexpr int32_t kUpHighlight = kBacklogUpHighlightSprite, kDownHighlight = kBacklogDownHighlightSprite;
constexpr int32_t kIconCell = 76, kIconHoverCell = 77;

// The bounds are exclusive: a pointer exactly on an edge is outside.
bool Inside(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    return x0 < MouseState.x && MouseState.x < x1 && y0 < MouseState.y && MouseState.y < y1;
}

// Moves the view by delta lines within the scale; true when it moved.
bool Scroll(int32_t delta) {
    // At either end the clamp leaves the top line unchanged, and the false result keeps callers
    // that test it from playing the scroll sound.
    int32_t top = std::clamp(BacklogTopLine + delta, 0, BacklogMaxTopLine);
    bool moved = top != BacklogTopLine;
    BacklogTopLine = top;
    return moved;
}

// The 16 visible lines with their voice icons; returns the icons shown.
int32_t DrawLines() {
    int32_t icon = kFirstIcon;
    for (int32_t i = 0; i < kVisibleLines; ++i) {
        int32_t line = BacklogTopLine + i;
        int32_t y = 40 + 32 * i;
        bool inUse = line >= 0 && line < BacklogViewTotal;
        // Icon sprites are handed out from the top to voiced lines only, so the second icon may
        // stand on the fifth line. The line is recovered later from the icon's y.
        if (inUse && BacklogViewVoice[line] != -1 && icon <= kLastIcon) {
            SpriteRecord& s = Sprites[icon++];
            s.y = y;
            s.visible = 1;
        }
        int32_t level = inUse && BacklogViewGrey[line] ? 128 : 255;
        SetTextLayer(i, 650 + i, 24, 92, y, 255, level, level, level, inUse ? BacklogViewLines[line] : "");
        for (int16_t& a : TextLayers[i].cornerAlpha) a = 255;
    }
    return icon - kFirstIcon;
}

// Runs at the start of each frame, so a highlight or hover cell lasts only while the pointer is on
// its part. DrawLines must come later, as it only shows icons and never hides them.
void HideViewParts() {
    for (int32_t s : {kCloseHighlight, kUpHighlight, kDownHighlight}) ShowSprite(s, false);
    for (int32_t s = kFirstIcon; s <= kLastIcon; ++s) {
        ShowSprite(s, false);
        Sprites[s].cell = kIconCell;
    }
}

}  // namespace

void BacklogInit() {
    for (int32_t s = kNamePlateSprite; s <= kBacklogButtonSprite; ++s) ShowSprite(s, false);
    for (int32_t s = kSystemMenuButtonSprite; s <= kLastWindowSprite; ++s) ShowSprite(s, false);
    for (int32_t s = kFirstBacklogSprite; s < kCloseHighlight; ++s) ShowSprite(s, true);
    ShowSprite(kThumb, true);
    ShowSprite(kUpHighlight, false);
    ShowSprite(kDownHighlight, false);
    ResetAllTextLayers();

    std::memset(BacklogViewGrey, 0, sizeof BacklogViewGrey);
    // -1 marks a line without a voice, so a zero fill would not do.
    std::fill(std::begin(BacklogViewVoice), std::end(BacklogViewVoice), -1);
    for (int32_t s = kFirstChoiceSprite; s <= kLastChoiceSprite; ++s) ClearSprite(s);

    int32_t c = 0;
    const int32_t records = std::clamp(BacklogCount, 0, kBacklogRecordCount);
    for (int32_t k = 0; k < records; ++k) {
        const BacklogRecord& r = Backlog[k];
        int32_t n = std::clamp(r.lineCount, 0, 7);
        // A record goes in whole or not at all; the first that does not fit ends the list.
        if (c + n > kBacklogViewLineCount) break;
        // Only a record's first line carries the voice, which gives a message of several lines a
        // single icon.
        if (r.voiceId != -1 && n > 0) BacklogViewVoice[c] = r.voiceId;
        // The pick counts the options the player saw; line c is the header.
        if (r.kind == 1 && r.choiceLine > 0 && r.choiceLine < n) BacklogViewGrey[c + r.choiceLine] = 1;
        for (int32_t i = 0; i < n; ++i) {
            char* line = BacklogViewLines[c + i];
            std::memset(line, 0, kBacklogViewLineBytes);
            // strnlen keeps the read inside the record's field even if that holds no NUL.
            std::memcpy(line, r.lines[i], strnlen(r.lines[i], sizeof r.lines[i]));
        }
        c += n;
    }
    BacklogViewTotal = c;
    // The last top line that still fills the view: 40 lines give 24, and 16 or fewer give 0.
    BacklogMaxTopLine = c > 15 ? c - 16 : 0;
    BacklogTopLine = BacklogMaxTopLine;
    // For 40 lines the step is 488 / 25 = 19.52 pixels.
    BacklogThumbStep = c >= 16 ? 488.0 / (c - 15) : 0.0;
    HideViewParts();
    DrawLines();
    PlaySubState = SubBacklog;
    WindowSelection = -1;
}

void BacklogMain() {
    HideViewParts();
    const int32_t x = MouseState.x, y = MouseState.y;
    // Tests the held state, so the view moves a line a frame while the key is down.
    if (KeyboardState.down[DIK_UP] && Scroll(-1)) PlaySoundSlot(SlotSeScroll, 0);
    if (KeyboardState.down[DIK_DOWN] && Scroll(1)) PlaySoundSlot(SlotSeScroll, 0);

    bool onBar = 684 < x && x < 708 && 50 < y && y < 544;
    if (onBar) {
        WindowSelection = 1;
        // The step test also guards the division below, as the step is 0 for a short list.
        if (BacklogLineTotal >= 16 && BacklogThumbStep > 0 && MouseState.down[0]) {
            if (MouseState.pressed[0]) PlaySoundSlot(SlotSeScroll, 0);
            double thumbY = std::clamp(y, 60, 544);
            Sprites[kThumb].y = thumbY;
            int32_t top = static_cast<int32_t>((thumbY - 60) / BacklogThumbStep);
            BacklogTopLine = std::clamp(top, 0, BacklogMaxTopLine);
        }
    } else {
        WindowSelection = -1;
    }

    // 120 is one wheel notch, and a smaller delta gives none. Turning the wheel up is positive,
    // hence the minus sign to go back to earlier lines.
    int32_t notches = MouseState.deltaWheel / 120;
    if (notches != 0 && Scroll(-notches)) PlaySoundSlot(SlotSeScroll, 0);

    BacklogThumbOffset = BacklogTopLine * BacklogThumbStep;
    double thumbY = 60 + BacklogThumbOffset;
    // The steps alone end short of the bottom (24 * 19.52 + 60 = 528.48), so the last top line is
    // set to 536 directly. A list that cannot scroll rests there too.
    if (thumbY >= 536 || BacklogTopLine == BacklogMaxTopLine) thumbY = 536;
    Sprites[kThumb].y = thumbY;

    // Comes after the scrolling above and before the hit test, which needs this frame's icon
    // positions and count.
    const int32_t icons = DrawLines();
    bool close = false;
    if (!onBar && 240 < x && x < 312) {
        WindowSelection = -1;
        for (int32_t i = 0; i < icons; ++i) {
            SpriteRecord& icon = Sprites[kFirstIcon + i];
            if (!(icon.y < y && y < icon.y + 23)) continue;
            WindowSelection = 1;
            icon.cell = kIconHoverCell;
            if (DecidePressed()) {
                // Undoes y = 40 + 32 * i: an icon at 136 is on row 3, so the line is the top line
                // + 3.
                int32_t line = BacklogTopLine + (static_cast<int32_t>(icon.y) - 40) / 32;
                ReleaseSoundSlot(SlotVoice);
                if (line >= 0 && line < BacklogViewTotal && LoadVoice(SlotVoice, BacklogViewVoice[line], 1) != -1)
                    PlaySoundSlot(SlotVoice, 0);
            }
            break;
        }
    } else if (!onBar) {
        if (685 < x && x < 709 && 32 < y && y < 56) {
            ShowSprite(kUpHighlight, true);
            WindowSelection = 1;
            if (MouseState.down[0]) {
                // The lines and thumb are already set for this frame, so an arrow's step shows in
                // the next one.
                Scroll(-1);
                PlaySoundSlot(SlotSeScroll, 0);
            }
        } else if (685 < x && x < 709 && 543 < y && y < 567) {
            ShowSprite(kDownHighlight, true);
            WindowSelection = 1;
            if (MouseState.down[0]) {
                Scroll(1);
                PlaySoundSlot(SlotSeScroll, 0);
            }
        } else if (Inside(730, 770, 546, 586)) {
            WindowSelection = 1;
            ShowSprite(kCloseHighlight, true);
            // On the close button Return and keypad Enter count, but not Z, unlike DecidePressed
            // on the icons.
            close = KeyPressed(DIK_RETURN) || KeyPressed(DIK_NUMPADENTER) || MouseState.pressed[0];
        }
    }
    SoundOnNewSelection(kPlayCursor);
    // Written after the sound call, which therefore still finds last frame's value.
    WindowSelectionPrev = WindowSelection;
    if (BackKeyPressed() || MouseState.pressed[1]) close = true;
    if (!close) return;
    // With the focus at -1 and SubRun set below, MessageTakesDecide holds again.
    WindowSelection = -1;
    BacklogClose();
    PlaySubState = SubRun;
    PlaySoundSlot(SlotSeDecide, 0);
}

void BacklogClose() {
    for (int32_t s = kFirstBacklogSprite; s <= kThumb; ++s) ShowSprite(s, false);
    ShowSprite(kUpHighlight, false);
    ShowSprite(kDownHighlight, false);
    for (int32_t s = kFirstIcon; s <= kLastIcon; ++s) ShowSprite(s, false);
    for (int32_t s = kWindowFrameSprite; s <= kLastWindowSprite; ++s) ShowSprite(s, true);
    ShowSprite(kNamePlateSprite, ScenarioState.nameHidden != 1);
    // The view used layers 0 to 15, while the window refills only 0 to 4, so the rest must be
    // emptied.
    ResetAllTextLayers();
    ScenarioStateRecord& S = ScenarioState;
    // waitKind is checked against the table's size before it serves as an index.
    const bool known = S.waitKind >= 0 && S.waitKind < kWaitHandlerCount;
    // The lines below are put back in full, so a message still being waited on is marked complete.
    if (known && WaitHandlerTable[static_cast<size_t>(S.waitKind)] == WaitMessage) S.messageComplete = 1;
    if (S.nameHidden != 1) SetTextLayer(0, 650, 24, 15, 368, 255, 255, 255, 255, S.speakerName);
    for (int32_t line = 1; line <= 4; ++line)
        SetTextLayer(line, 650 + line, 24, 32, 431 + 36 * (line - 1), 255, 255, 255, 255, S.lines[line - 1]);
    if (S.waitKind == WaitKindSelect) {
        // BacklogInit cleared the choice sprites, so showing them again is not enough; they have
        // to be rebuilt.
        RebuildChoiceBoxes();
    } else {
        PlaceClickIndicator(TimeGetTime());
        ShowSprite(kIndicatorSprite, S.messageMode != MsgSkip);
    }
}
