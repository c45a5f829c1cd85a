/*
 * Runs a modal yes/no dialog and carries out the answer. The caller picks the question through
 * ConfirmKind and the way back through DialogReturnState; ConfirmInit then builds the sprites with
 * No selected and hands over to ConfirmMain, which runs each frame. Keyboard and mouse both end up
 * in ConfirmSelection and ConfirmHovered, and a decision goes either back to the return state or
 * into Yes, which branches on ConfirmKind. Quitting is the one answer that stays in this state for
 * a while, so that the goodbye line can be heard.
 */
#include "screens/confirm.h"

#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/logo_title.h"
#include "screens/menu_common.h"
#include "screens/play.h"
#include "screens/save_data.h"
#include "screens/save_load.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

int32_t ConfirmKind = 0;
int32_t ConfirmSelection = -1;
int32_t ConfirmHovered = 0;
// ConfirmHovered as the last mouse-driven frame left it, so the cursor sound plays on entering an
// answer and not on each frame over it.
int32_t ConfirmHoverPrev = 0;
// 1 while the arrow keys lead. ConfirmInit does not touch it, so the mode carries over from one
// dialog to the next.
int32_t ConfirmKeyboardMode = 0;
int32_t ConfirmMouseX = 0, ConfirmMouseY = 0;
// 0 while the dialog is open, 1 while the goodbye plays, 2 once the quit has been posted.
int32_t ConfirmQuitting = 0;

// The goodbye lines: four bands of the local hour (0-5, 6-11, 12-17, 18-23),
// five narrators each.
static const std::array<std::array<const char*, 5>, 4> GoodbyeVoiceTable = {{
    {"SOUND/SE/sv001046.ogg", "SOUND/SE/sv002046.ogg", "SOUND/SE/sv003046.ogg", "SOUND/SE/sv004046.ogg",
     "SOUND/SE/sv005046.ogg"},
    {"SOUND/SE/sv001047.ogg", "SOUND/SE/sv002047.ogg", "SOUND/SE/sv003047.ogg", "SOUND/SE/sv004047.ogg",
     "SOUND/SE/sv005047.ogg"},
    {"SOUND/SE/sv001048.ogg", "SOUND/SE/sv002048.ogg", "SOUND/SE/sv003048.ogg", "SOUND/SE/sv004048.ogg",
     "SOUND/SE/sv005048.ogg"},
    {"SOUND/SE/sv001049.ogg", "SOUND/SE/sv002049.ogg", "SOUND/SE/sv003049.ogg", "SOUND/SE/sv004049.ogg",
     "SOUND/SE/sv005049.ogg"},
}};

namespace {

constexpr uint32_t kFlags = 0x13;
// The numbers must stay consecutive, with the panel first and the question last, because
// ClearDialog walks the range.
constexpr int32_t kPanel = 800, kYes = 801, kNo = 802, kQuestion = 803;
constexpr int32_t kPanelCell = 247, kYesCell = 175, kNoCell = 190;
constexpr int32_t kNameEntryDrop = 185;  // kind 0 sits low, under the name fields

struct Question {
    int32_t cell, x, y;
};
// Indexed by ConfirmKind, so the rows keep the order of DialogKind; both load kinds ask the same
// question. The first y already includes the drop, 236 + 185 = 421, which is why ConfirmInit adds
// none to the question.
constexpr Question kQuestions[kDialogKindCount] = {
    {227, 249, 421}, {229, 255, 236}, {228, 277, 236}, {249, 277, 236}, {248, 277, 236}, {248, 277, 236},
};

uint32_t QuitStartTime = 0;

// The length of a one-second fade in frames at the current drawing rate. The division drops the
// rest: 16 ms a frame gives 62.
int32_t SecondFrames() { return 1000 / GetFrameTimeMs(DrawFps); }

// The system cursor onto a highlight: its middle across, dy below its top.
void WarpTo(int32_t sprite, int32_t cell, int32_t dy) {
    int32_t x = static_cast<int32_t>(Sprites[sprite].x + Cells[cell].width / 2);
    int32_t y = static_cast<int32_t>(Sprites[sprite].y + dy);
    // Sprites are placed in window coordinates and the system cursor in screen coordinates, hence
    // the added origin.
    PlatformSetCursorPos(ClientOrigin.x + x, ClientOrigin.y + y);
}

void ClearDialog() {
    for (int32_t s = kPanel; s <= kQuestion; ++s) ClearSprite(s);
}

// Six hours to a band, so 13 o'clock gives 2. The clamp keeps the result within the four rows of
// GoodbyeVoiceTable.
int32_t HourBand() {
    PlatformDateTime now{};
    PlatformGetLocalTime(&now);
    int32_t hour = now.hour < 0 ? 0 : now.hour > 23 ? 23 : now.hour;
    return hour / 6;
}

// Yes to save: only a chosen row of the page names a slot, and only a save
// that is on disk counts as the last one saved.
void SaveToChosenSlot() {
    int32_t row = SlotListSelection;
    // Slots count from 1, five to a page: page 2, row 3 is slot 14. The row is tested before
    // SlotRecords is indexed, since -1 is possible.
    int32_t slot = SlotListPage * 5 + row + 1;
    if (row >= 0 && row <= 4 && slot >= 1 && slot <= 50 && SaveGameData(1, 0, slot, &SlotRecords[row]) == 1) {
        PlaySoundSlot(SlotSeSave, 0);
        SettingsBlock.lastSaveSlot = static_cast<uint32_t>(slot);
        SaveSystemData();
    } else {
        PlaySoundSlot(SlotSeRefuse, 0);
    }
    // Saved or refused, the list is set up again and the dialog closes.
    SlotListPageSet(0, SlotListPage);
    GameState = DialogReturnState;
    ClearDialog();
}

void Yes() {
    // Saving is left out here because SaveToChosenSlot picks its sound by the result.
    if (ConfirmKind == DialogLoad || ConfirmKind == DialogLoadAuto) PlaySoundSlot(SlotSeSave, 0);
    else if (ConfirmKind != DialogSave) PlaySoundSlot(SlotSeDecide, 0);
    switch (ConfirmKind) {
        case DialogStartGame:
            ImeClose();
            GameState = StatePlayInit;
            FadeState.drawSlot = 1058;
            FadeOutBlack(SecondFrames(), 0, 0);
            ReleaseSoundSlot(SlotBgm);
            break;
        case DialogToTitle:
            FadeState.drawSlot = 1057;
            FadeOutBlack(SecondFrames(), 0, 0);
            ReleaseSoundSlot(SlotBgm);
            ReleaseSoundSlot(SlotScriptSe);
            ReleaseSoundSlot(SlotVoice);
            GameState = StateTitleInit;
            break;
        case DialogQuit:
            ReleaseSoundSlot(SlotSystemVoice);
            // NarratorIndex counts from 1 and must stay within 1-5. At 20:00 narrator 2 reads
            // entry [3][1]. If the line does not load, the quit goes on without it.
            if (LoadSe(SlotSystemVoice, GoodbyeVoiceTable[HourBand()][NarratorIndex() - 1]) >= 0)
                PlaySoundSlot(SlotSystemVoice, 0);
            // GameState is left alone, so ConfirmMain keeps running and can see the quit through.
            ConfirmQuitting = 1;
            QuitStartTime = TimeGetTime();
            break;
        case DialogSave:
            SaveToChosenSlot();
            break;
        case DialogLoad:
        case DialogLoadAuto:
            FadeState.drawSlot = 1057;
            FadeOutBlack(SecondFrames(), 0, 0);
            QuickLoadPending = 0;
            // Nothing is loaded here: the play state is entered at its load step, which does the
            // work after the fade.
            GameState = StatePlay;
            PlaySubState = SubLoad;
            break;
        default:
            break;
    }
}

}  // namespace

void ConfirmInit() {
    PopupHelpState.request = 0;
    int32_t drop = ConfirmKind == DialogStartGame ? kNameEntryDrop : 0;
    SetSprite(kPanel, kFlags, 0, 0, kDialogPanel.x, kDialogPanel.y + drop, kPanelCell);
    SetSprite(kYes, kFlags, 0, 0, kDialogYes.x, kDialogYes.y + drop, kYesCell);
    SetSprite(kNo, kFlags, 0, 0, kDialogNo.x, kDialogNo.y + drop, kNoCell);
    // The kind is checked before it indexes kQuestions; an unknown one shows the panel without a
    // question.
    if (ConfirmKind >= 0 && ConfirmKind < kDialogKindCount) {
        const Question& q = kQuestions[ConfirmKind];
        SetSprite(kQuestion, kFlags, 0, 0, q.x, q.y, q.cell);
    } else {
        ClearSprite(kQuestion);
    }
    Sprites[kYes].visible = 0;
    Sprites[kNo].visible = 1;
    // The dialog opens on No, with highlight, cursor and selection in agreement, so an immediate
    // decision cancels.
    WarpTo(kNo, kNoCell, 42);
    ConfirmSelection = 0;
    ConfirmHovered = 1;
    ConfirmMouseX = MouseState.x;
    ConfirmMouseY = MouseState.y;
    ConfirmQuitting = 0;
    PlaySoundSlot(SlotSeDialog, 0);
    GameState = StateConfirm;
}

void ConfirmMain() {
    // 1. After Yes to quit: the settings and the end once the goodbye is
    // over, or once it has had its time (a slot that never stops must not
    // keep the program alive).
    if (ConfirmQuitting) {
        if (ConfirmQuitting == 1 &&
            (!IsSoundPlaying(SlotSystemVoice) || TimeGetTime() - QuitStartTime >= kGoodbyeWaitCapMs)) {
            // The unsigned difference above stays right when the millisecond counter wraps. The
            // settings are written before the quit is posted, and the 2 keeps later frames from
            // posting it again.
            SaveSystemData();
            PlatformPostQuit(0);
            ConfirmQuitting = 2;
        }
        // While quitting, no input reaches the dialog.
        return;
    }

    // 2. Keyboard control ends with a move on both axes.
    if (ConfirmKeyboardMode == 1 && MouseState.x != ConfirmMouseX && MouseState.y != ConfirmMouseY)
        ConfirmKeyboardMode = 0;

    // 3. Left or Right toggles.
    if (KeyboardState.pressed[DIK_LEFT] || KeyboardState.pressed[DIK_RIGHT]) {
        ConfirmSelection = 1 - ConfirmSelection;
        // Step 7 only accepts a decision while this is 1, so the keys have to set it as the mouse
        // does.
        ConfirmHovered = 1;
        ConfirmKeyboardMode = 1;
        PlaySoundSlot(SlotSeCursor, 0);
    }

    // 4.
    Sprites[kYes].visible = 0;
    Sprites[kNo].visible = 0;

    if (ConfirmKeyboardMode == 1) {
        // 5. The highlight and the cursor on the selection; the position
        // remembered is the one read before this warp.
        bool yes = ConfirmSelection == 1;
        Sprites[yes ? kYes : kNo].visible = 1;
        WarpTo(yes ? kYes : kNo, yes ? kYesCell : kNoCell, 38);
        ConfirmMouseX = MouseState.x;
        ConfirmMouseY = MouseState.y;
    } else {
        // 6. Yes or No under the mouse.
        double top = Sprites[kYes].y;
        int32_t mx = MouseState.x, my = MouseState.y;
        int32_t hit = -1;
        // The top is read from the sprite, so the test follows the lowered buttons of kind 0; the
        // x spans are the same for all kinds.
        if (my > top && my < top + 28) {
            if (mx >= 290 && mx <= 360) hit = 1;
            else if (mx >= 442 && mx <= 512) hit = 0;
        }
        if (hit >= 0) {
            Sprites[hit == 1 ? kYes : kNo].visible = 1;
            ConfirmSelection = hit;
            ConfirmHovered = 1;
            if (ConfirmHoverPrev == 0) PlaySoundSlot(SlotSeCursor, 0);
        } else {
            ConfirmHovered = 0;
        }
        ConfirmHoverPrev = ConfirmHovered;
    }

    // 7. The decision.
    if (ConfirmHovered != 1 || !DecidePressed()) return;
    // No undoes nothing, since no choice takes effect before Yes.
    if (ConfirmSelection == 0) {
        GameState = DialogReturnState;
        ClearDialog();
        PlaySoundSlot(SlotSeDecide, 0);
        return;
    }
    Yes();
}
