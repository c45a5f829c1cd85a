/*
 * Runs the logo and the title menu as steps of a state machine: each Init function loads pictures
 * and sets GameState, and the matching Main function then works frame by frame. LogoMain waits out
 * its fades and the clock, then calls TitleInit itself. TitleMain turns keys or mouse into
 * TitleSelection, lights that button, requests its help and passes a decision to Decide, which
 * writes the next GameState. The selection and the keyboard mode are globals that TitleInit does
 * not reset, so they survive a visit to another screen.
 */
#include "screens/logo_title.h"

#include <cstring>

#include "data/index_tables.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/menu_common.h"
#include "screens/omake.h"
#include "screens/play.h"
#include "screens/save_data.h"
#include "screens/save_load.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

// The narrator's voice lines, by SettingsBlock.navigator 1 to 5.
static const std::array<const char*, 5> LogoCallTable = {
    "SOUND/SE/sv001044.ogg", "SOUND/SE/sv002044.ogg", "SOUND/SE/sv003044.ogg",
    "SOUND/SE/sv004044.ogg", "SOUND/SE/sv005044.ogg",
};
static const std::array<const char*, 5> TitleCallTable = {
    "SOUND/SE/sv001045.ogg", "SOUND/SE/sv002045.ogg", "SOUND/SE/sv003045.ogg",
    "SOUND/SE/sv004045.ogg", "SOUND/SE/sv005045.ogg",
};

static uint32_t LogoStartTime = 0;  // when the logo's wait began; 0 before
static uint32_t LogoNowTime = 0;
int32_t LogoFadingOut = 0;
int32_t TitleSelection = 0;
int32_t TitlePrevSelection = 0;
int32_t TitleKeyboardMode = -1;
int32_t TitleMouseX = 0, TitleMouseY = 0;
int32_t TitleCallPending = 0;

namespace {

constexpr uint32_t kFlags = 0x13;  // scale, rotate, tint
constexpr int32_t kButtonCount = kTitleButtonCount;
// The popup help of button k has index 55 + k, so extras, button 3, asks for 58.
constexpr int32_t kFirstPopupId = 55;
constexpr int32_t kPictureSprite = 0, kFirstHighlight = 1;  // a highlight for each button, in button order
// These values index kButtons, kCursorPoints and the highlight sprites, so a reordering must be
// made in all of them together.
enum TitleButton : int32_t { TitleNewGame = 0, TitleLoad, TitleConfig, TitleExtras, TitleQuit };
constexpr char kTitleMusic[] = "SOUND/BGM/bgm020.ogg";

// A button's hit area, bounds included: one pixel inside its highlight.
struct Rect {
    int32_t left, top, right, bottom;
};
// The areas do not touch: the first ends at y 277 and the second starts at 287, so a pointer at y
// 280 is on no button.
constexpr Rect kButtons[kButtonCount] = {
    {505, 231, 727, 277}, {505, 287, 727, 333}, {505, 344, 727, 390}, {505, 402, 727, 448}, {505, 460, 727, 506},
};
// Where keyboard control puts the system cursor (client point, added to
// ClientOrigin as it is).
constexpr Point32 kCursorPoints[kButtonCount] = {{616, 278}, {616, 334}, {616, 391}, {616, 449}, {616, 507}};

// Without the index, or with a row past its end, nothing is loaded and the screen goes on. With
// `at` the picture is placed at 0, 0 of the slot, which LogoInit creates beforehand; TitleInit
// loads without it and creates no slot itself.
void LoadTitleEntry(int32_t entry, int32_t slot, bool at) {
    if (!TitleIndex.entries || entry >= TitleIndex.count) return;
    const ArchiveIndexEntry& e = TitleIndex.entries[entry];
    if (at) LoadBmpArchiveAt(slot, kTitleArchive, 0, 0, e.offset, e.size);
    else LoadBmpArchive(slot, kTitleArchive, e.offset, e.size);
}

// Picture and mask are both rows of the sheet archive; if either lies past the index's end,
// neither is loaded.
void LoadSheetMasked(int32_t slot, int32_t picture, int32_t mask) {
    if (!SheetIndex.entries || picture >= SheetIndex.count || mask >= SheetIndex.count) return;
    const ArchiveIndexEntry& p = SheetIndex.entries[picture];
    const ArchiveIndexEntry& m = SheetIndex.entries[mask];
    LoadBmpArchiveMasked(slot, kSheetArchive, kSheetArchive, 0, 0, p.offset, p.size, m.offset, m.size);
}

// The voice slot is released before the new line is loaded into it. A line that fails to load is
// skipped silently, and the caller's timing does not depend on it.
void PlayCall(const char* name) {
    ReleaseSoundSlot(SlotSystemVoice);
    if (LoadSe(SlotSystemVoice, name) >= 0) PlaySoundSlot(SlotSystemVoice, 0);
}

// Moves the real system cursor, so the point is in screen coordinates: client origin plus table
// entry.
void WarpToButton(int32_t k) {
    PlatformSetCursorPos(ClientOrigin.x + kCursorPoints[k].x, ClientOrigin.y + kCursorPoints[k].y);
}

int32_t ButtonAt(int32_t x, int32_t y) {
    for (int32_t k = 0; k < kButtonCount; ++k) {
        const Rect& r = kButtons[k];
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return k;
    }
    return -1;
}

// Looks at the height alone, so an arrow key can start from the button level with the pointer even
// when the pointer is beside the column.
int32_t ButtonBandAt(int32_t y) {
    for (int32_t k = 0; k < kButtonCount; ++k)
        if (y >= kButtons[k].top && y <= kButtons[k].bottom) return k;
    return -1;
}

void HideHighlights() {
    for (int32_t k = 0; k < kButtonCount; ++k) Sprites[kFirstHighlight + k].visible = 0;
}

// What a decision on the selected button does; byKey tells the extras how
// they were entered.
void Decide(bool byKey) {
    // TitleMain has just requested help for the selected button; a decision withdraws it in the
    // same frame.
    PopupHelpState.request = 0;
    // The selection may come from either device: a click under keyboard control decides the button
    // the keys have lit, wherever the pointer is.
    int32_t k = TitleSelection;
    // A click beside the buttons arrives here with -1 and does nothing more.
    if (k < 0 || k >= kButtonCount) return;
    if (byKey) PlaySoundSlot(SlotSeDecide, 0);
    switch (k) {
        case TitleNewGame:
            GameState = StateNameInputInit;
            break;
        case TitleLoad:
            ReturnState = StateTitle;
            GameState = StateSaveLoadInit;
            SaveListMode = ListLoadSetUp;
            break;
        case TitleConfig:
            GameState = StateConfigInit;
            // TitleInit reads ReturnState too: any value but StateLogo makes it fade in from
            // black.
            ReturnState = StateTitleInit;
            break;
        case TitleExtras:
            ExtrasState.page = 0;
            ExtrasState.keyboardMode = byKey ? 1 : 0;
            GameState = StateOmakeInit;
            break;
        // The range check above leaves only TitleQuit for this branch. It opens the confirmation
        // dialog, and the fade below is skipped for it.
        default:
            DialogReturnState = StateTitle;
            ConfirmKind = DialogQuit;
            GameState = StateConfirmInit;
            break;
    }
    if (k != TitleQuit) FadeOutBlack(HalfSecondFrames(), 0, 0);
    if (!byKey) PlaySoundSlot(SlotSeDecide, 0);
}

}  // namespace

// Callers index the five-entry call tables with the result minus 1, so the range 1 to 5 keeps them
// in bounds; a stored 0 or 6 gives 1.
int32_t NarratorIndex() {
    int32_t n = SettingsBlock.navigator;
    return n >= 1 && n <= 5 ? n : 1;
}

void LogoInit() {
    LogoStartTime = 0;
    LogoNowTime = 0;
    LogoFadingOut = 0;
    ReleaseTexture(0);
    // The slot must exist before the logo is placed into it at 0, 0.
    CreateTextureSlot(0, 1024, 1024);
    LoadTitleEntry(TitleLogo, 0, true);
    for (int32_t s = 0; s <= 7; ++s) ClearSprite(s);
    SetCell(0, 0, 0, 0, 800, 600);
    SetSprite(kPictureSprite, kFlags, 0, 0, 0.0, 0.0, 0);
    FadeInWhite(30, 0, 0);
    GameState = StateLogo;
}

// Passes through three phases, each held back while a fade is busy: the first free frame starts
// the clock and the voice, later ones wait, and the first free frame after the fade to white
// enters the title.
void LogoMain() {
    if (FadeState.busy) return;
    if (LogoFadingOut == 1) {
        // Must be set before TitleInit, which takes StateLogo as the sign that a fade from white
        // is already running and starts no black one.
        ReturnState = StateLogo;
        FadeInWhite(30, 0, 0);
        GameState = StateTitleInit;
        TitleInit();
        return;
    }
    if (LogoStartTime == 0) {
        LogoStartTime = TimeGetTime();
        PlayCall(LogoCallTable[NarratorIndex() - 1]);
    }
    LogoNowTime = TimeGetTime();
    // The unsigned difference stays right when the millisecond counter wraps: start 4294967000 and
    // now 1000 give 1296, still waiting.
    if (LogoNowTime - LogoStartTime > 2000) {
        LogoFadingOut = 1;
        FadeOutWhite(30, 0, 0);
    }
}

// Builds the title on every entry, from the logo or from another screen. It sets StateTitle
// itself, so a caller that runs it directly needs no further state change.
void TitleInit() {
    ClearScreenSprites();
    LoadTitleEntry(TitlePicture, 0, false);
    LoadSheetMasked(1, SheetTitle, SheetTitleMask);
    for (const SheetCell& c : kTitleCells) SetCell(c.cell, c.slot, c.x, c.y, c.w, c.h);
    SetSprite(kPictureSprite, kFlags, 0, 0, 0.0, 0.0, 0);
    for (int32_t k = 0; k < kButtonCount; ++k) {
        SetSprite(kFirstHighlight + k, kFlags, 0, 0, kTitleHighlightX, kTitleHighlightY[k], kTitleFirstHighlightCell + k);
        // The highlights start hidden; TitleMain shows the selected one.
        Sprites[kFirstHighlight + k].visible = 0;
    }
    if (TitleKeyboardMode == 1 && TitleSelection >= 0 && TitleSelection <= 3) WarpToButton(TitleSelection);

    ReleaseSoundSlot(SlotBgm);
    if (LoadBgm(kTitleMusic) >= 0) {
        // The current music name changes only when the load succeeded. The copy leaves the
        // buffer's last byte unwritten.
        std::strncpy(CurrentBgmName, kTitleMusic, sizeof CurrentBgmName - 1);
        PlayStreamSound(SlotBgm, 1);
    }
    ResetAllTextLayers();
    GameState = StateTitle;
    if (ReturnState == StateLogo) ReturnState = StateTitleInit;
    else FadeInBlack(HalfSecondFrames(), 0, 0);
    ReplayMode = 0;
    // The call cannot play yet because a fade is running; TitleMain plays it once and clears this.
    TitleCallPending = 1;
}

void TitleMain() {
    // 1. The narrator's call once the fade is over.
    if (TitleCallPending == 1 && !FadeState.busy) {
        PlayCall(TitleCallTable[NarratorIndex() - 1]);
        TitleCallPending = 0;
    }

    // 2. Keyboard control ends with a move on both axes.
    if (TitleKeyboardMode == 1) {
        // One unchanged coordinate is enough to keep keyboard control, so a purely horizontal or
        // vertical nudge does not end it.
        if (MouseState.y == TitleMouseY || MouseState.x == TitleMouseX) Sprites[kCursorSprite].visible = 0;
        else TitleKeyboardMode = 0;
    }

    // 3. Arrow keys.
    bool up = KeyboardState.pressed[DIK_UP] != 0;
    // Up wins when both keys are pressed in the same frame.
    bool down = !up && KeyboardState.pressed[DIK_DOWN] != 0;
    if (up || down) {
        TitleKeyboardMode = 1;
        // When the mouse takes over again, the button under it counts as new and sounds.
        TitlePrevSelection = -1;
        // With the pointer at y 350, level with button 2, Down gives 3 and Up gives 1. Level with
        // no button the start stays -1: Down gives 0 and Up wraps to 4.
        if (TitleSelection == -1) TitleSelection = ButtonBandAt(MouseState.y);
        if (up) TitleSelection = TitleSelection - 1 < 0 ? kButtonCount - 1 : TitleSelection - 1;
        else TitleSelection = TitleSelection + 1 > kButtonCount - 1 ? 0 : TitleSelection + 1;
        PlaySoundSlot(SlotSeCursor, 0);
    }

    if (TitleKeyboardMode == 1) {
        // 4. The selected button stays lit and the cursor pinned to it.
        PopupByKeyboard = 1;
        HideHighlights();
        if (TitleSelection >= 0 && TitleSelection < kButtonCount) {
            Sprites[kFirstHighlight + TitleSelection].visible = 1;
            WarpToButton(TitleSelection);
        }
        int cx = 0, cy = 0;
        // Remembers where the cursor really stands after the move, as the next frame's test in
        // step 2 compares against it.
        PlatformGetCursorPos(&cx, &cy);
        TitleMouseX = cx - CursorClientOrigin[0];
        TitleMouseY = cy - CursorClientOrigin[1];
    } else {
        // 5. The button under the mouse.
        HideHighlights();
        TitleSelection = ButtonAt(MouseState.x, MouseState.y);
        if (TitleSelection >= 0) {
            Sprites[kFirstHighlight + TitleSelection].visible = 1;
            if (TitleSelection != TitlePrevSelection) PlaySoundSlot(SlotSeCursor, 0);
        }
        // Also stores -1, so leaving a button and coming back to it sounds again.
        TitlePrevSelection = TitleSelection;
    }

    // 6. Popup help.
    if (TitleSelection < 0 || TitleSelection >= kButtonCount) {
        PopupHelpState.request = 0;
    } else {
        Sprites[kCursorSprite].cell = kCursorOverItemCell;
        PopupHelpState.request = 1;
        PopupHelpState.index = kFirstPopupId + TitleSelection;
        // The help is anchored at the highlight's position, not at the pointer.
        PopupAnchorX = Sprites[kFirstHighlight + TitleSelection].x;
        PopupAnchorY = Sprites[kFirstHighlight + TitleSelection].y;
    }

    // 7, 8. Decisions.
    if (DecideKeyPressed()) Decide(true);
    else if (MouseState.pressed[0]) Decide(false);
}
