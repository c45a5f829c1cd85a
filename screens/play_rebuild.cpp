/*
 * Redraws play from what ScenarioState holds: picture names, text lines, choice and tint are the
 * source, and cells, sprites and text layers are derived from them anew. PlayScreenRebuild does
 * this in one pass, clearing first and drawing after. PlayLoad instead resets the scenario, fills
 * LoadRecord, applies it, and goes to the title when either step fails. Both end in SubResume with
 * DialogReturnState at -1, but the rebuild sets RebuildOnResume to 1 where the load clears it.
 */
#include "screens/play_rebuild.h"

#include <cstring>

#include "data/index_tables.h"
#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/picture_loader.h"
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/choice.h"
#include "scenario/event_picture.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/message.h"
#include "scenario/picture_names.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/play.h"
#include "screens/play_sprites.h"
#include "screens/save_data.h"
#include "screens/save_load.h"
#include "screens/sheet_cells.h"

namespace {

constexpr uint32_t kFlags = 0x13;  // scale, rotate, tint
constexpr int32_t kTintDrawSlot = 11;     // over the scene, under the window
constexpr int32_t kFadeDrawSlot = 1058;   // over everything

ScenarioStateRecord& S = ScenarioState;

void Place(int32_t sprite, double x, double y, int32_t cell, bool shown) {
    SetSprite(sprite, kFlags, 0, 0, x, y, cell);
    Sprites[sprite].visible = shown ? 1 : 0;
}

// Changes that ran without a wait are finished at once: the scene, which the
// script has already moved past them, is rebuilt as they end, and no tween
// carries on a sprite that the rebuild has just set anew.
void FinishUnsyncedMovements() {
    FinishPendingEvent();
    FinishPendingBackground();
    ForgetLeavingCharacters();
    for (int32_t s = 0; s <= 5; ++s) Sprites[s].moveActive = 0;
}

// The cell takes an 800 by 600 picture with its pivot in the middle, so placing it at 400, 300
// fills the area from 0, 0. The move target is set to the same point, which leaves no distance
// between where the sprite is and where it is bound.
void RebuildPicture(int32_t sprite, int32_t cell, int32_t slot) {
    SetCellPivot(cell, slot, 0, 0, 800, 600, 400, 300);
    SetSprite(sprite, kFlags, 0, 0, 400, 300, cell);
    Sprites[sprite].moveTargetX = 400;
    Sprites[sprite].moveTargetY = 300;
}

}  // namespace

// Works from ScenarioState alone, so it can run again at any time while a choice waits. With no
// choices it returns before touching a layer or sprite, and a count above 5 is cut to 5.
void RebuildChoiceBoxes() {
    int32_t n = S.choiceCount;
    if (n < 1) return;
    if (n > 5) n = 5;
    int32_t longest = 0;
    for (int32_t i = 0; i < n; ++i) {
        // strnlen stops at the end of the array, so a text that fills it without a terminator is
        // still measured within bounds.
        int32_t len = static_cast<int32_t>(strnlen(S.choiceText[i], sizeof S.choiceText[i]));
        if (len > longest) longest = len;
    }
    // One 24 pixel tile covers two bytes of text, and the longest choice sets the width for all
    // boxes. With 20 bytes and no cap reached, w is 10 and x is 280: the middle runs from 280 to
    // 520, centred on 400, with the ends at 256 and 520.
    int32_t w = longest / 2;
    if (w > kMaxChoiceTiles) w = kMaxChoiceTiles;
    const int32_t x = 400 - 12 * w;
    const int32_t top = ChoiceTop(n) - 2;
    // Ids past the history have no record of earlier picks.
    const uint8_t history =
        S.choiceId >= 0 && S.choiceId < static_cast<int32_t>(sizeof S.choiceHistory) ? S.choiceHistory[S.choiceId] : 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t r, g, b;
        ChoiceRgb(S.choiceColor[i], &r, &g, &b);
        // A choice whose bit is set in the history byte was picked before and turns grey, whatever
        // colour ChoiceRgb gave it. The bit comes from ChoiceOperandNumber, not from the row i.
        if ((history >> (ChoiceOperandNumber(i + 1) % 8)) & 1) r = g = b = 128;
        const int32_t y = top + 60 * i;
        SetTextLayer(6 + i, 656 + i, 24, x, y, 255, r, g, b, S.choiceText[i]);
        const int32_t boxY = y - 6;
        // Each box and its lit copy: the left ends, the right ends, then the
        // middle tiles box by box.
        for (int32_t lit = 0; lit < 2; ++lit) {
            const int32_t first = lit ? kFirstLitChoiceSprite : kFirstChoiceSprite, cell = lit ? 63 : 60;
            Place(first + i, x - 24, boxY, cell, !lit);
            // Middle tiles are numbered by the current w, not by the widest box: with w at 10, box
            // 1 starts ten sprites after box 0. Code that looks up a tile has to use the same w.
            for (int32_t j = 0; j < w; ++j) Place(first + 2 * kMaxChoices + i * w + j, x + 24 * j, boxY, cell + 2, !lit);
            Place(first + kMaxChoices + i, x + 24 * w, boxY, cell + 1, !lit);
        }
    }
}

namespace {

// Without a tint it returns early and leaves FadeState alone. The draw slot is set before
// StartFade so that the colour lies under the message window.
void ApplyTint() {
    int32_t r, g, b;
    if (!TintColour(S.tintKind, &r, &g, &b)) return;
    FadeState.drawSlot = kTintDrawSlot;
    StartFade(0, 0, 0, 255, r, g, b);
}

void SetNamePlate() {
    // Set even when the name is hidden: the click indicator measures from it.
    SetTextLayer(0, 650, 24, 15, 368, 255, 255, 255, 255, S.nameHidden == 0 ? S.speakerName : "");
}

}  // namespace

// Row 0 is only padding that lets the kind index the table directly; kind 5, for example, gives
// 255, 0, 0. On false the three outputs are not written, so callers must test the result before
// using them.
bool TintColour(int32_t kind, int32_t* red, int32_t* green, int32_t* blue) {
    static constexpr uint8_t kTints[9][3] = {{0, 0, 0},     {0, 0, 0},   {0, 0, 255},   {0, 255, 0},    {0, 255, 255},
                                             {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    if (kind < 1 || kind > 8) return false;
    *red = kTints[kind][0], *green = kTints[kind][1], *blue = kTints[kind][2];
    return true;
}

// Both entries are checked because the picture and its mask are separate records in the index. If
// either is out of range, or the index is not loaded, nothing is loaded into slot 4.
void LoadPlaySheet() {
    if (!SheetIndex.entries || SheetIndex.count <= SheetGame || SheetIndex.count <= SheetGameMask) return;
    const ArchiveIndexEntry& p = SheetIndex.entries[SheetGame];
    const ArchiveIndexEntry& m = SheetIndex.entries[SheetGameMask];
    LoadBmpArchiveMasked(4, kSheetArchive, kSheetArchive, 0, 0, p.offset, p.size, m.offset, m.size);
}

// Leaves the name plate and most of the backlog view visible, so a caller that returns to plain
// play must hide the backlog again and apply nameHidden afterwards.
void SetPlayObjects() {
    struct PlayObject {
        int32_t sprite;
        int16_t x, y, cell;
        bool shown;
    };
    static constexpr PlayObject kWindow[] = {
        {kNamePlateSprite, 16, 352, 51, true},          {kWindowFrameSprite, 16, 408, 67, true},
        {kWindowFrameSprite + 1, 46, 408, 68, true},    {kWindowFrameSprite + 2, 195, 408, 68, true},
        {kWindowFrameSprite + 3, 344, 408, 68, true},   {kWindowFrameSprite + 4, 493, 408, 68, true},
        {kWindowFrameSprite + 5, 642, 408, 69, true},   {kBacklogButtonSprite, 641, 420, 272, true},
        {kAutoButtonSprite, 688, 420, kAutoButtonCell, true}, {kSkipButtonSprite, 732, 420, kSkipButtonCell, true},
        {kSystemMenuButtonSprite, 641, 471, 275, true}, {kQuickSaveButtonSprite, 641, 505, 276, true},
        {kQuickLoadButtonSprite, 641, 539, 277, true},  {kIndicatorSprite, 0, 0, 66, false},
    };
    // The backlog view's panel (a plain rectangle) is set apart.
    static constexpr PlayObject kBacklogView[] = {
        {kFirstBacklogSprite + 1, 83, 24, 78, true},    {kFirstBacklogSprite + 2, 91, 24, 79, true},
        {kFirstBacklogSprite + 3, 91, 568, 79, true},   {kFirstBacklogSprite + 4, 685, 24, 199, true},
        {kFirstBacklogSprite + 5, 730, 546, 70, true},  {kBacklogCloseHighlightSprite, 730, 546, 71, false},
        {kBacklogUpHighlightSprite, 685, 32, 72, false}, {kBacklogDownHighlightSprite, 685, 543, 73, false},
        {kBacklogThumbSprite, 697, 60, 74, true},
    };
    for (const PlayObject& o : kWindow) Place(o.sprite, o.x, o.y, o.cell, o.shown);
    Place(kMenuPanelSprite, kSystemMenuPanel.x, kSystemMenuPanel.y, 192, false);
    for (int32_t i = 0; i < 6; ++i)
        Place(kFirstMenuHighlightSprite + i, kSystemMenuItemX, kSystemMenuItemY0 + kSystemMenuItemStep * i, 193 + i,
              false);
    SetRectSprite(kFirstBacklogSprite, 83, 24, 602, 544, 176, 166, 120, 67);
    for (const PlayObject& o : kBacklogView) Place(o.sprite, o.x, o.y, o.cell, o.shown);
    Sprites[kBacklogThumbSprite].angle = 270;
    // Voice icons get only a column and a cell here; their y is 0 and they stay hidden.
    for (int32_t s = kFirstBacklogIconSprite; s <= kLastBacklogIconSprite; ++s) Place(s, 240, 0, 76, false);
}

// The range from the panel to the thumb already takes in the close highlight, sprite 300. The
// arrow highlights lie outside it at 335 and 336 and need their own lines; the voice icons are not
// touched.
void HideBacklogView() {
    for (int32_t s = kFirstBacklogSprite; s <= kBacklogThumbSprite; ++s) Sprites[s].visible = 0;
    Sprites[kBacklogUpHighlightSprite].visible = 0;
    Sprites[kBacklogDownHighlightSprite].visible = 0;
}

// The order matters: pending changes end before the clear, text layers are reset before any text
// is set, and the window objects come before the lines that hide some of them again. The click
// indicator is placed after the name plate's layer because it measures from it.
void PlayScreenRebuild() {
    DialogReturnState = -1;
    FinishUnsyncedMovements();
    ClearScreenCells();
    ClearScreenSprites();
    // An empty name means no such picture is up, so its cell and sprite stay cleared. The
    // background uses texture slot 0 and the event picture slot 1.
    if (S.bgName[0]) {
        LoadBgImage(S.bgName, 0);
        RebuildPicture(0, 0, 0);
    }
    if (S.eventName[0]) {
        LoadEventImage(S.eventName, 1);
        RebuildPicture(4, 4, 1);
    }
    for (int32_t k = 0; k < 2; ++k)
        if (S.charImage[k][0]) ShowCharacterPicture(k, S.charImage[k], S.charMask[k], static_cast<uint32_t>(S.charPos[k]));
    LoadPlaySheet();
    ResetAllTextLayers();
    SetNamePlate();
    for (int32_t i = 0; i < 4; ++i) SetTextLayer(1 + i, 651 + i, 24, 32, 431 + 36 * i, 255, 255, 255, 255, S.lines[i]);
    // A message typed only in part is now on the screen whole.
    if (S.waitKind == WaitKindMessage && S.waitActive == 1) S.messageComplete = 1;
    // Choice boxes come back only while the script is actually waiting on a choice; texts left in
    // the state from an earlier one are not drawn.
    if (S.waitKind == WaitKindSelect && S.waitActive == 1) RebuildChoiceBoxes();
    SetPlayObjects();
    // The backlog objects the set-up shows belong to the backlog view only.
    HideBacklogView();
    // Has to follow SetPlayObjects, which shows the plate unconditionally.
    if (S.nameHidden == 1) Sprites[kNamePlateSprite].visible = 0;
    PlaySubState = SubResume;
    GameState = StatePlay;
    ApplyTint();
    PlaceClickIndicator(TimeGetTime());
    RebuildOnResume = 1;
}

// A pending quick load takes precedence over the dialog kind. If neither applies, read stays 0 and
// the failure path below leads to the title. On success GameState is not changed here.
void PlayLoad() {
    PlayUiInit();
    HideBacklogView();
    ScenarioInit();
    std::memset(&LoadRecord, 0, sizeof LoadRecord);
    int32_t read = 0;
    if (QuickLoadPending == 1) {
        read = LoadGameData(SaveKindQuick, 0, &LoadRecord);
    } else if (ConfirmKind == DialogLoad || ConfirmKind == DialogLoadAuto) {
        int32_t kind = ConfirmKind == DialogLoad ? SaveKindManual : SaveKindAuto;
        // Slots are numbered from 1 with five to a page: page 2, selection 3 gives slot 14.
        read = LoadGameData(kind, SlotListPage * 5 + SlotListSelection + 1, &LoadRecord);
    }
    // Cleared before the result is known, so a failed quick load does not stay pending and
    // override a later choice from the list.
    QuickLoadPending = 0;
    // Only a record that was read and checked is applied; anything else
    // would start play from a zeroed state.
    if (read == 0 || !ApplyLoadRecord()) {
        ScenarioInit();
        GameState = StateTitleInit;
        return;
    }
    SetNamePlate();
    Sprites[kNamePlateSprite].visible = S.nameHidden == 0 ? 1 : 0;
    // These come after the record is applied and only raise flags: a settings bit that is clear
    // leaves the loaded flag as it was.
    if (SettingsBlock.flag115Bit & 1) SetScriptFlag(115, 1);
    if (SettingsBlock.flag116Bit & 1) SetScriptFlag(116, 1);
    if (SettingsBlock.allFlowersBit & 1) SetScriptFlag(1, 1);
    int32_t r, g, b;
    // A tinted scene starts its colour at once in place of the fade from black. Each branch sets
    // the draw slot, since the tint belongs under the window and the black over everything.
    if (TintColour(S.tintKind, &r, &g, &b)) {
        FadeState.drawSlot = kTintDrawSlot;
        StartFade(0, 0, 0, 255, r, g, b);
    } else {
        FadeState.drawSlot = kFadeDrawSlot;
        FadeInBlack(16, 0, 0);
    }
    WindowHidden = 0;
    RebuildOnResume = 0;
    PlaySubState = SubResume;
    DialogReturnState = -1;
}
