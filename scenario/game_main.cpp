/*
 * Runs the game one frame at a time. GameMain moves the cursor sprite, updates the popup help and
 * hands the value of GameState to RunStateRow, which finds the matching row of GameStateTable and
 * calls its set-up and per-frame functions. Those functions move the game on by writing GameState,
 * which the next frame reads. The first frame goes through GameDataInit, which must create
 * textures before filling them and cutting cells. The remaining helpers clear cells and sprites
 * between screens and apply the stored volume settings.
 */
#include "scenario/game_main.h"

#include <cstring>

#include "data/index_tables.h"
#include "runtime/device.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "screens/config.h"
#include "screens/confirm.h"
#include "screens/logo_title.h"
#include "screens/name_entry.h"
#include "screens/omake.h"
#include "screens/opening.h"
#include "screens/play.h"
#include "screens/save_load.h"
#include "screens/sys_data.h"

// GameMain derives this from GameState before the state's function runs, so a change of state made
// during a frame shows here one frame later.
int32_t NameEntryActive = 0;

// The order is fixed because GameDataInit loads entry i into slot 5 + i. For example, entry 2
// (se088) lands in slot 7, which is SlotSeDecide.
const std::array<const char*, 7> kSystemSoundNames = {
    "SOUND/SE/se054.wav", "SOUND/SE/se087.wav", "SOUND/SE/se088.wav", "SOUND/SE/se089.wav",
    "SOUND/SE/se091.wav", "SOUND/SE/se095.wav", "SOUND/SE/se096.wav",
};

namespace {

constexpr uint32_t kSpriteFlagsScaleRotateTint = 0x13;

}  // namespace

// Cells 50 and up stay cut for the whole run.
const std::array<PermanentCell, kPermanentCellCount> PermanentCells = {{
    {181, 5, 480, 0, 32, 32, 0, 0},    {185, 5, 440, 0, 32, 32, 0, 0},    {186, 5, 440, 40, 32, 32, 0, 0},
    {187, 5, 480, 40, 32, 32, 0, 0},   {91, 5, 0, 464, 32, 32, 0, 0},     {92, 5, 32, 464, 32, 32, 0, 0},
    {93, 5, 64, 464, 32, 32, 0, 0},    {94, 5, 96, 464, 32, 32, 0, 0},    {95, 5, 128, 464, 32, 32, 0, 0},
    {96, 5, 160, 464, 32, 32, 0, 0},   {97, 5, 192, 464, 32, 32, 0, 0},   {98, 5, 224, 464, 32, 32, 0, 0},
    {99, 5, 256, 464, 32, 32, 0, 0},   {100, 5, 288, 464, 32, 32, 0, 0},  {120, 5, 312, 336, 116, 85, 0, 0},
    {126, 5, 304, 280, 208, 48, 0, 0}, {263, 5, 304, 224, 208, 48, 0, 0}, {247, 5, 0, 0, 432, 216, 0, 0},
    {175, 5, 440, 80, 72, 28, 0, 0},   {190, 5, 440, 112, 72, 28, 0, 0},  {248, 5, 0, 248, 259, 22, 0, 0},
    {227, 5, 0, 336, 302, 26, 0, 0},   {249, 5, 0, 224, 260, 22, 0, 0},   {228, 5, 0, 304, 246, 26, 0, 0},
    {229, 5, 0, 272, 290, 26, 0, 0},   {395, 6, 0, 0, 186, 108, 0, 0},    {51, 4, 48, 896, 168, 58, 0, 0},
    {52, 4, 432, 56, 47, 51, 0, 0},    {53, 4, 482, 56, 44, 51, 0, 0},    {54, 4, 530, 56, 44, 51, 0, 0},
    {55, 4, 482, 0, 44, 51, 0, 0},     {56, 4, 530, 0, 44, 51, 0, 0},     {57, 4, 432, 110, 135, 34, 0, 0},
    {58, 4, 432, 148, 135, 34, 0, 0},  {59, 4, 432, 186, 135, 34, 0, 0},  {60, 4, 248, 648, 24, 40, 0, 0},
    {61, 4, 296, 648, 24, 40, 0, 0},   {62, 4, 272, 648, 24, 40, 0, 0},   {63, 4, 248, 688, 24, 40, 0, 0},
    {64, 4, 296, 688, 24, 40, 0, 0},   {65, 4, 272, 688, 24, 40, 0, 0},   {66, 4, 304, 616, 24, 24, 0, 0},
    {67, 4, 0, 0, 30, 182, 0, 0},      {68, 4, 25, 0, 149, 182, 0, 0},    {69, 4, 174, 0, 147, 182, 0, 0},
    {70, 4, 200, 616, 40, 40, 0, 0},   {71, 4, 200, 656, 40, 40, 0, 0},   {72, 4, 248, 616, 24, 24, 0, 0},
    {73, 4, 272, 616, 24, 24, 0, 0},   {74, 4, 200, 704, 16, 24, 8, 12},  {75, 4, 200, 728, 16, 24, 8, 12},
    {76, 4, 96, 816, 72, 23, 0, 0},    {77, 4, 96, 839, 72, 23, 0, 0},    {78, 4, 416, 0, 8, 552, 0, 0},
    {79, 4, 0, 960, 594, 8, 0, 0},     {192, 4, 0, 184, 368, 424, 0, 0},  {193, 4, 0, 616, 192, 32, 0, 0},
    {194, 4, 0, 648, 192, 32, 0, 0},   {195, 4, 0, 680, 192, 32, 0, 0},   {196, 4, 0, 712, 192, 32, 0, 0},
    {197, 4, 0, 744, 192, 32, 0, 0},   {198, 4, 0, 776, 192, 32, 0, 0},   {199, 4, 376, 0, 32, 552, 0, 0},
    {272, 4, 217, 749, 47, 51, 0, 0},  {273, 4, 265, 749, 44, 51, 0, 0},  {274, 4, 310, 749, 44, 51, 0, 0},
    {275, 4, 217, 801, 135, 34, 0, 0}, {276, 4, 217, 836, 135, 34, 0, 0}, {277, 4, 217, 871, 135, 34, 0, 0},
}};

namespace {

// Both numbers are rows of SheetIndex and must not be negative. Picture and mask come from the
// same archive, each found by its own offset and size.
void LoadSheetPair(int32_t slot, int32_t picture, int32_t mask) {
    // A data set without these rows leaves the slot blank rather than
    // reading rows that are not there.
    if (SheetIndex.count <= picture || SheetIndex.count <= mask || !SheetIndex.entries) return;
    const ArchiveIndexEntry& p = SheetIndex.entries[picture];
    const ArchiveIndexEntry& m = SheetIndex.entries[mask];
    LoadBmpArchiveMasked(slot, kSheetArchive, kSheetArchive, 0, 0, p.offset, p.size, m.offset, m.size);
}

// The level is unsigned, so a negative number in the file arrives as a huge one and fails the
// range test too. Level 3, for example, gives -1500, which is 15 decibels down, and level 6 gives
// 0.
void SetLevel(uint32_t level, std::initializer_list<int32_t> slots) {
    // Levels come from "SAVE/sys.dat": one out of range changes nothing.
    if (level >= kVolumeLevels.size()) return;
    for (int32_t slot : slots) SoundSlots[slot].volume = kVolumeLevels[level];
}

// Drops any return state left by an earlier dialog before the title starts; -1 matches no row of
// GameStateTable.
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

// The row is picked once, by the argument and not by GameState. A set-up may therefore change
// GameState and the per-frame function of the same row still follows. A state without a row falls
// out of the loop and does nothing.
void RunStateRow(int32_t state) {
    for (const GameStateRow& row : GameStateTable) {
        if (row.state != state) continue;
        if (row.setUp) {
            // GameState keeps its set-up value on this return, so the next frame tries again until
            // the fade has ended.
            if (row.waitBeforeSetUp && FadeState.busy) return;
            row.setUp();
        }
        // The fade is tested a second time because the set-up just above may have started one.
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

    // A frame that switches the screen mode ends here, so neither the popup help nor the current
    // state runs in it. Windowed is read after the switch, which keeps the setting in step with
    // the mode then in force.
    if (KeyboardState.pressed[DIK_F2]) {
        ChangeScreenMode();
        SettingsBlock.screenMode = static_cast<uint32_t>(Windowed);
        return;
    }

    PopupHelpProc();
    NameEntryActive = (GameState == StateNameInputInit || GameState == StateNameInput) ? 1 : 0;

    if (GameState == StateBoot) {
        // The boot frame goes straight on into the logo's set-up, which
        // replaces the title state the set-up asked for.
        GameDataInit();
        // The state is passed in directly because GameState already holds StateTitleInit at this
        // point.
        RunStateRow(StateLogoInit);
        return;
    }
    RunStateRow(GameState);
}

void GameDataInit() {
    // The slots must exist before the sheets are loaded into them. Slots 0 to 4 get no picture in
    // this function, although many permanent cells refer to slot 4.
    for (int32_t slot = 0; slot <= 4; ++slot) CreateTextureSlot(slot, 1024, 1024);
    CreateTextureSlot(5, 512, 512);
    CreateTextureSlot(6, 256, 256);

    LoadSheetPair(5, SheetGeneral, SheetGeneralMask);
    LoadSheetPair(6, SheetPopup, SheetPopupMask);

    // Cell rectangles must stay inside their slot's texture: cell 126 starts at x 304 and is 208
    // wide, which ends exactly at the 512 of slot 5. Cells 74 and 75 have the pivot 8, 12, the
    // middle of their 16 by 24 texels.
    for (const PermanentCell& c : PermanentCells)
        SetCellPivot(c.cell, c.slot, c.x, c.y, c.w, c.h, c.pivotX, c.pivotY);

    // Both sprites start hidden. GameMain shows the cursor again at the start of the next frame.
    SetSprite(kCursorSprite, kSpriteFlagsScaleRotateTint, 0, 0, 0.0, 0.0, kCursorCell);
    Sprites[kCursorSprite].visible = 0;
    SetSprite(kPopupSprite, kSpriteFlagsScaleRotateTint, 0, 0, 0.0, 0.0, kPopupCell);
    Sprites[kPopupSprite].visible = 0;

    for (size_t i = 0; i < kSystemSoundNames.size(); ++i)
        LoadSe(SlotSeUnused + static_cast<int32_t>(i), kSystemSoundNames[i]);

    // Comes after the loading loop, so slots 5 to 11 end up with the configured volume whatever
    // the loads left there.
    SetSoundVolume();
    ResetPopupHelp();
    // Leaving StateBoot keeps GameMain from repeating this whole set-up in the next frame.
    GameState = StateTitleInit;
}

// Clears cells 0 to 49. The lowest number in PermanentCells is 51, so what GameDataInit cut
// survives.
void ClearScreenCells() {
    for (int32_t cell = 0; cell < kFirstPermanentCell; ++cell) ClearCell(cell);
}

// The popup and cursor sprites are spared because GameDataInit sets them up only once. GameMain
// rewrites just the cursor's position, cell and visibility, not its flags.
void ClearScreenSprites() {
    for (int32_t s = 0; s < kSpriteCount; ++s)
        if (s != kPopupSprite && s != kCursorSprite) ClearSprite(s);
}

// Clamping looks only at the first and last pair, so the pairs must be in ascending order. With
// {0,10} and {10,20}, the value 10 gives 1, and 25 gives 1 with clamp 1 but -1 without it. A value
// in a gap between pairs gives -1 either way, and where pairs overlap the first one wins.
int32_t GetRangeIndex(int32_t clamp, int32_t count, int32_t value, const RangePair* ranges) {
    if (count <= 0 || !ranges) return -1;
    if (clamp == 1) {
        if (value < ranges[0].lo) return 0;
        if (value > ranges[count - 1].hi) return count - 1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (ranges[i].lo <= value && value < ranges[i].hi) return i;
    return -1;
}

// Draw slot 901 follows directly on kPopupSprite, so layer 0 sits next to the balloon's slot. A
// layer out of range is ignored, and a null text becomes an empty line.
void SetHelpTextLine(int32_t layer, int32_t mode, int32_t fontSize, int32_t x, int32_t y, double scaleX,
                     double scaleY, const char* text) {
    if (layer < 0 || layer >= kTextLayerCount) return;
    SetTextLayerEx(layer, 901 + layer, fontSize, mode, x, y, scaleX, scaleY, 255, 0, 0, 0, text ? text : "");
}

// Also copies the per-character voice switches into ScenarioState, so a changed setting reaches a
// running scenario without a ScenarioInit.
void SetSoundVolume() {
    for (int i = 0; i < 8; ++i) ScenarioState.voiceOn[i] = static_cast<int32_t>(SettingsBlock.charaVoiceOn[i]);
    SetLevel(SettingsBlock.bgmVolume, {SlotBgm});
    // The system voice follows the effects level, not the voice level. Slots 5 to 11 are the
    // system sounds.
    SetLevel(SettingsBlock.seVolume, {SlotScriptSe, 5, 6, 7, 8, 9, 10, 11, SlotSystemVoice});
    SetLevel(SettingsBlock.voiceVolume, {SlotVoice});
}

// lastIndex has to be set after the memset, which would otherwise leave it at 0, a possible index.
void ResetPopupHelp() {
    std::memset(&PopupHelpState, 0, sizeof PopupHelpState);
    PopupHelpState.lastIndex = -1;
}
