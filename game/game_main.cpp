/*
 * Runs the game one frame at a time by looking the current state up in a table of set-up and
 * per-frame functions. GameMain first moves the cursor sprite and handles the screen-mode key,
 * then the popup help, then the state. The boot state is handled apart: it loads the shared
 * resources through GameDataInit and goes on into the logo. Screens change state by writing
 * GameState, which the next call of GameMain looks up afresh.
 */
#include "game/game_main.h"

#include "data/index_tables.h"
#include "runtime/device.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/config.h"
#include "screens/confirm.h"
#include "screens/logo_title.h"
#include "screens/name_entry.h"
#include "screens/omake.h"
#include "screens/opening.h"
#include "screens/play.h"
#include "screens/save_load.h"

int32_t NameEntryActive = 0;

namespace {

constexpr uint32_t kSpriteFlagsScaleRotateTint = 0x13;

void LoadSheetPair(int32_t slot, int32_t picture, int32_t mask) {
    // A data set without these rows leaves the slot blank rather than
    // reading rows that are not there.
    if (SheetIndex.count <= picture || SheetIndex.count <= mask || !SheetIndex.entries) return;
    const ArchiveIndexEntry& p = SheetIndex.entries[picture];
    const ArchiveIndexEntry& m = SheetIndex.entries[mask];
    LoadBmpArchiveMasked(slot, kSheetArchive, kSheetArchive, 0, 0, p.offset, p.size, m.offset, m.size);
}

void TitleStateSetUp() {
    DialogReturnState = -1;
    TitleInit();
}

}  // namespace

// Set-ups end by setting the next state, whose per-frame function then runs in
// the same frame.
std::array<GameStateRow, kGameStateRowCount> GameStateTable = {{
    {StateLogoInit, LogoInit, LogoMain, 1, 0},
    {StateLogo, nullptr, LogoMain, 0, 0},
    {StateTitleInit, TitleStateSetUp, TitleMain, 1, 0},
    {StateTitle, nullptr, TitleMain, 0, 0},
    {StatePlayInit, PlayInit, PlayMain, 1, 0},
    {StatePlay, nullptr, PlayMain, 0, 0},
    {StateSaveLoadInit, SaveLoadInit, SaveLoadMain, 1, 0},
    {StateSaveLoad, nullptr, SaveLoadMain, 0, 0},
    {StateConfigInit, ConfigInit, ConfigMain, 1, 0},
    {StateConfig, nullptr, ConfigMain, 0, 0},
    {StateOmakeInit, OmakeInit, OmakeMain, 1, 0},
    {StateOmake, nullptr, OmakeMain, 0, 0},
    {StateNameInputInit, NameInputInit, NameInputMain, 1, 1},
    {StateNameInput, nullptr, NameInputMain, 0, 1},
    {StateOpeningInit, OpeningInit, OpeningMain, 0, 0},
    {StateOpening, nullptr, OpeningMain, 0, 0},
    {StateConfirmInit, ConfirmInit, ConfirmMain, 0, 0},
    {StateConfirm, nullptr, ConfirmMain, 0, 0},
}};

namespace {

// Runs the first row whose state matches. The row is held by reference, so a set-up that changes
// GameState still gets its own row's per-frame function in this frame.
void RunStateRow(int32_t state) {
    for (const GameStateRow& row : GameStateTable) {
        if (row.state != state) continue;
        if (row.setUp) {
            // Leaving here keeps GameState as it is, so the set-up is tried again each frame until
            // the fade ends, and then runs once.
            if (row.waitBeforeSetUp && FadeState.busy) return;
            row.setUp();
        }
        if (row.waitBeforePerFrame && FadeState.busy) return;
        if (row.perFrame) row.perFrame();
        return;
    }
}

}  // namespace

void GameMain() {
    SpriteRecord& cursor = Sprites[kCursorSprite];
    cursor.x = static_cast<double>(MouseState.x);
    cursor.y = static_cast<double>(MouseState.y);
    cursor.cell = kCursorCell;
    cursor.visible = 1;

    if (KeyboardState.pressed[DIK_F2]) {
        ChangeScreenMode();
        // Read after the switch, so the stored setting follows the window. The return skips popup
        // help and the state for this frame.
        SettingsBlock.screenMode = static_cast<uint32_t>(Windowed);
        return;
    }

    PopupHelpProc();
    // Worked out before the state runs, so a state change made in this frame shows here only in
    // the next one.
    NameEntryActive = (GameState == StateNameInputInit || GameState == StateNameInput) ? 1 : 0;

    if (GameState == StateBoot) {
        // The boot frame goes straight on into the logo's set-up, which
        // replaces the title state the set-up asked for.
        GameDataInit();
        RunStateRow(StateLogoInit);
        return;
    }
    RunStateRow(GameState);
}

void GameDataInit() {
    CreateGameTextureSlots();

    LoadSheetPair(5, SheetGeneral, SheetGeneralMask);
    LoadSheetPair(6, SheetPopup, SheetPopupMask);

    for (const PermanentCell& c : PermanentCells)
        SetCellPivot(c.cell, c.slot, c.x, c.y, c.w, c.h, c.pivotX, c.pivotY);

    SetSprite(kCursorSprite, kSpriteFlagsScaleRotateTint, 0, 0, 0.0, 0.0, kCursorCell);
    // Hidden for the boot frame only; GameMain shows the cursor again at the start of the next
    // frame.
    Sprites[kCursorSprite].visible = 0;
    SetSprite(kPopupSprite, kSpriteFlagsScaleRotateTint, 0, 0, 0.0, 0.0, kPopupCell);
    Sprites[kPopupSprite].visible = 0;

    LoadSystemSounds();
    SetSoundVolume();
    ResetPopupHelp();
    GameState = StateTitleInit;
}

void LoadSystemSounds() {
    // The position in the name list decides the slot, so reordering the names changes which sound
    // each slot plays.
    for (size_t i = 0; i < kSystemSoundNames.size(); ++i)
        LoadSe(SlotSeUnused + static_cast<int32_t>(i), kSystemSoundNames[i]);
}
