#include "screens/config.h"

#include <algorithm>
#include <array>

#include "data/index_tables.h"
#include "runtime/device.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_main.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/popup_help.h"
#include "screens/menu_common.h"
#include "scenario/message.h"
#include "screens/confirm.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/save_data.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

int32_t ConfigPage = 0;
int32_t ConfigKeyboardMode = 1;
int32_t ConfigFocusTabs = 1;
int32_t ConfigSelection = 0;
int32_t ConfigSelectionPrev = 0;
int32_t ConfigHeldRow = 0;
int32_t ConfigMouseX = 0, ConfigMouseY = 0;
ConfigWorkRecord ConfigWork;

namespace {


constexpr int32_t kTabHighlight = 53;  // 53-55
constexpr int32_t kVolumeMark = 56, kEnvMark = 57, kRowMarker = 59;
constexpr int32_t kTextHandle = 42, kWaitHandle = 43;
constexpr int32_t kMusicHandle = 7;  // 7-9

struct Box {
    int32_t x0, x1, y0, y1;  // strict bounds
    bool Holds(int32_t x, int32_t y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
};
struct Tab {
    Box area;
    int32_t popupId, cursorX, cursorY;
};
constexpr std::array<Tab, 4> kTabs = {{
    {{9, 217, 120, 167}, 15, 10, 120},
    {{9, 217, 183, 231}, 16, 10, 184},
    {{9, 217, 247, 294}, 12, 10, 248},
    {{0, 229, 304, 600}, 25, 0, 0},
}};
constexpr int32_t kTabCount = 3;  // the keys reach the first three

constexpr RangePair kEnvRows[6] = {{136, 176}, {272, 312}, {340, 371}, {395, 427}, {451, 483}, {506, 538}};
constexpr RangePair kVolumeRows[11] = {{56, 92},   {106, 142}, {156, 192}, {252, 289}, {289, 326}, {326, 363},
                                       {363, 400}, {400, 437}, {437, 474}, {474, 511}, {511, 548}};
constexpr int32_t kEnvMarkerY[6] = {63, 207, 340, 396, 452, 507};

// One of the two options of a row: its value, the sprites of the setting
// and of the hovered working value, and the pointer's x band (strict).
struct Option {
    int32_t value, selected, hover, x0, x1;
};
struct OptionRow {
    Option option[2];
};
// Environment rows 2 to 5.
constexpr std::array<OptionRow, 4> kEnvOptions = {{
    {{{0, 12, 13, 491, 587}, {1, 14, 15, 617, 677}}},
    {{{1, 16, 17, 491, 587}, {0, 18, 19, 617, 744}}},
    {{{1, 22, 24, 540, 585}, {0, 26, 28, 617, 674}}},
    {{{1, 23, 25, 540, 585}, {0, 27, 29, 617, 674}}},
}};

OptionRow VoiceRow(int32_t j) { return {{{1, 21 + j, 37 + j, 550, 596}, {0, 29 + j, 45 + j, 629, 686}}}; }

bool VolumePage() { return ConfigPage == ConfigVolumeSetUp || ConfigPage == ConfigVolume; }
int32_t RowCount() { return VolumePage() ? 11 : 6; }
bool SliderRow(int32_t row) { return VolumePage() ? (row >= 0 && row <= 2) : (row == 0 || row == 1); }
int32_t OwnTab() { return VolumePage() ? 0 : 1; }

int32_t Clamp(int64_t v, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, hi)); }

OptionRow RowOptions(int32_t row) {
    return VolumePage() ? VoiceRow(row - 3) : kEnvOptions[static_cast<size_t>(row - 2)];
}

// The setting a row edits, and the working copy of it.
uint32_t& Setting(int32_t row) {
    SettingsBlockRecord& s = SettingsBlock;
    if (VolumePage()) {
        if (row == 0) return s.bgmVolume;
        if (row == 1) return s.seVolume;
        if (row == 2) return s.voiceVolume;
        return s.charaVoiceOn[row - 3];
    }
    switch (row) {
        case 0: return s.textSpeed;
        case 1: return s.autoWait;
        case 2: return s.skipKind;
        case 3: return s.screenMode;
        case 4: return s.effectsOn;
        default: return s.popupHelpOn;
    }
}
int32_t& Work(int32_t row) {
    ConfigWorkRecord& w = ConfigWork;
    if (VolumePage()) {
        if (row == 0) return w.bgmVolume;
        if (row == 1) return w.seVolume;
        if (row == 2) return w.voiceVolume;
        return w.voiceChoice[row - 3];
    }
    switch (row) {
        case 0: return w.textSpeed;
        case 1: return w.autoWait;
        case 2: return w.skipKind;
        case 3: return w.screenMode;
        case 4: return w.effectsOn;
        default: return w.popupHelpOn;
    }
}
int32_t SliderTop() { return VolumePage() ? 6 : 10; }
// A slider's setting as a step on its scale (sys.dat may hold anything).
int32_t SettingStep(int32_t row) { return Clamp(Setting(row), SliderTop()); }
int32_t OptionSetting(int32_t row) { return Setting(row) ? 1 : 0; }

int32_t HandleSprite(int32_t row) { return VolumePage() ? kMusicHandle + row : (row == 0 ? kTextHandle : kWaitHandle); }
double HandleX(int32_t step) {
    return VolumePage() ? kVolumeHandleX0 + kVolumeHandleStep * step : kEnvHandleX0 + kEnvHandleStep * step;
}
int32_t StepAt(int32_t x) { return VolumePage() ? VolumeSliderStep(x) : EnvSliderStep(x); }
void ApplyVolume(int32_t row, int32_t level) {
    if (row == 0) SetBgmVolume(level);
    if (row == 1) SetSeVolume(level);
    if (row == 2) SetVoiceVolume(level);
}

void PutHandle(int32_t sprite, double x, double y) {
    PutMenuSprite(sprite, x, y, kHandleCell);
    Sprites[sprite].angle = 90.0;
}

void HideHovers() {
    if (VolumePage()) {
        for (int32_t s = 37; s <= 52; ++s) ShowSprite(s, false);
        return;
    }
    for (int32_t s : {13, 15, 17, 19, 24, 25, 28, 29}) ShowSprite(s, false);
}

void ShowSelectedOption(int32_t row, int32_t value) {
    for (const Option& o : RowOptions(row).option) ShowSprite(o.selected, o.value == value);
}

void Leave() {
    PopupHelpState.request = 0;
    GameState = ReturnState;
    if (ReturnState == StatePlay) {
        RebuildOnResume = 1;
        PlaySubState = 0;
    }
    if (ReturnState == StatePlay || ReturnState == StateTitleInit) FadeOutBlack(HalfSecondFrames(), 0, 0);
    SaveSystemData();
}

void SetCursorOnClient(int32_t x, int32_t y) { MoveCursorToClient(x, y, &ConfigMouseX, &ConfigMouseY); }

int32_t StepSelection(int32_t selection, int32_t count) {
    bool up = KeyPressed(DIK_UP);
    // A selection left over from the other area starts from nothing.
    if (selection < 0 || selection >= count) return up ? count - 1 : 0;
    return up ? (selection + count - 1) % count : (selection + 1) % count;
}

// The tab under the pointer in the last frame (the rows keep their own
// previous selection in ConfigSelectionPrev).
int32_t TabPrev = -1;

void TabColumn() {
    int32_t& sel = ConfigSelection;
    if (KeyPressed(DIK_UP) || KeyPressed(DIK_DOWN)) {
        ConfigKeyboardMode = 1;
        sel = StepSelection(sel, kTabCount);
        ShowSprite(kCursorSprite, false);
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (ConfigKeyboardMode == 0) {
        ShowSprite(kRowMarker, false);
        for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
        int32_t hit = -1;
        for (int32_t i = 0; i < 4 && hit < 0; ++i)
            if (kTabs[static_cast<size_t>(i)].area.Holds(MouseState.x, MouseState.y)) hit = i;
        if (hit >= 0 && hit < 3 && hit != OwnTab()) ShowSprite(kTabHighlight + hit, true);
        if (hit != -1 && hit != TabPrev) PlaySoundSlot(SlotSeCursor, 0);
        sel = hit;
    } else if (sel >= 0 && sel < kTabCount) {
        for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
        if (sel != 1 || VolumePage()) ShowSprite(kTabHighlight + sel, true);
        const Tab& t = kTabs[static_cast<size_t>(sel)];
        SetCursorOnClient(t.cursorX, t.cursorY);
    }
    if (sel >= 0 && sel < 4) {
        PopupHelpState.request = 1;
        PopupHelpState.index = kTabs[static_cast<size_t>(sel)].popupId;
    } else {
        PopupHelpState.request = 0;
    }
    TabPrev = sel;
    if (!DecidePressed()) return;
    PopupHelpState.request = 0;
    if (sel < 0 || sel > 3) return;
    PlaySoundSlot(SlotSeDecide, 0);
    if (sel == OwnTab()) {
        ConfigFocusTabs = 0;
        sel = 0;
        SetCursorOnClient(282, 63 + CaptionButtonHeight);
    } else if (sel == 0) {
        ConfigPage = ConfigVolumeSetUp;
    } else if (sel == 1) {
        ConfigPage = ConfigEnvSetUp;
    } else if (sel == 2) {
        Leave();
    }
}

void ShowHoverIfDiffers(int32_t row) {
    int32_t work = Work(row);
    for (const Option& o : RowOptions(row).option)
        ShowSprite(o.hover, o.value == work && work != OptionSetting(row));
}

// Returns false when the rest of the frame is skipped (a volume handle let go).
bool RowsByMouse() {
    int32_t& sel = ConfigSelection;
    const int32_t rows = RowCount();
    ShowSprite(kRowMarker, false);
    for (int32_t row = 0; row < 3; ++row)
        if (SliderRow(row)) Sprites[HandleSprite(row)].cell = kHandleCell;
    HideHovers();
    const RangePair* bands = VolumePage() ? kVolumeRows : kEnvRows;
    if (!MouseState.down[0]) ConfigHeldRow = GetRangeIndex(0, rows, MouseState.y, bands);
    const int32_t row = ConfigHeldRow;
    const int32_t x = MouseState.x;
    const bool released = MouseState.prevDown[0] && !MouseState.down[0];
    sel = -1;
    if (SliderRow(row) && (VolumePage() ? (472 < x && x < 680) : (342 < x && x < 680))) {
        sel = row;
        SpriteRecord& handle = Sprites[HandleSprite(row)];
        handle.cell = kHandleActiveCell;
        if (VolumePage()) {
            if (MouseState.down[0] || released) {
                handle.x = std::clamp(x, 480, 672);
                int32_t level = VolumeSliderStep(x);
                Work(row) = level;
                Setting(row) = static_cast<uint32_t>(level);
                ApplyVolume(row, level);
            }
            if (released) {
                handle.x = HandleX(Work(row));
                handle.cell = kHandleCell;
                return false;
            }
        } else if (MouseState.down[0]) {
            handle.x = x;
            if (x < 354 || x >= 674) {
                int32_t value = x < 354 ? 0 : 10;
                handle.x = HandleX(value);
                Setting(row) = static_cast<uint32_t>(value);
            }
        } else if (released) {
            int32_t value = EnvSliderStep(x);
            Work(row) = value;
            Setting(row) = static_cast<uint32_t>(value);
            handle.x = HandleX(value);
            handle.cell = kHandleCell;
        }
    } else if (row >= 0 && row < rows && !SliderRow(row)) {
        for (const Option& o : RowOptions(row).option) {
            if (o.x0 < x && x < o.x1) {
                sel = row;
                Work(row) = o.value;
                ShowSprite(o.hover, o.value != OptionSetting(row));
            }
        }
    }
    for (int32_t r = 0; r < 3; ++r) {
        if (!SliderRow(r)) continue;
        SpriteRecord& handle = Sprites[HandleSprite(r)];
        if (handle.cell == kHandleActiveCell) continue;
        int32_t value = StepAt(static_cast<int32_t>(handle.x));
        Work(r) = value;
        Setting(r) = static_cast<uint32_t>(value);
        handle.x = HandleX(value);
    }
    if (sel != -1 && sel != ConfigSelectionPrev) PlaySoundSlot(SlotSeCursor, 0);
    return true;
}

void RowsByKeyboard() {
    const int32_t sel = ConfigSelection;
    for (int32_t row = 0; row < 3; ++row) {
        if (!SliderRow(row)) continue;
        SpriteRecord& handle = Sprites[HandleSprite(row)];
        handle.x = HandleX(SettingStep(row));
        handle.cell = kHandleCell;
    }
    HideHovers();
    if (sel < 0 || sel >= RowCount()) {
        ShowSprite(kRowMarker, false);
        return;
    }
    if (VolumePage()) {
        if (sel <= 2) PutMenuSprite(kRowMarker, 250, 59 + 50 * sel, 50);
        else PutMenuSprite(kRowMarker, 312, 144 + 37 * sel, 50);
    } else {
        PutMenuSprite(kRowMarker, 250, kEnvMarkerY[sel], 50);
    }
    // Changes made with the keys live only until the selection moves on.
    if (sel != ConfigSelectionPrev) Work(sel) = SliderRow(sel) ? SettingStep(sel) : OptionSetting(sel);
    int32_t cx, cy;
    if (SliderRow(sel)) {
        int32_t top = SliderTop();
        int32_t& w = Work(sel);
        w = Clamp(w, top);
        if (KeyPressed(DIK_RIGHT) && w < top) ++w;
        if (KeyPressed(DIK_LEFT) && w > 0) --w;
        SpriteRecord& handle = Sprites[HandleSprite(sel)];
        handle.x = HandleX(w);
        handle.cell = kHandleActiveCell;
        cx = static_cast<int32_t>(handle.x);
        cy = static_cast<int32_t>(handle.y);
    } else {
        int32_t& w = Work(sel);
        if (KeyPressed(DIK_LEFT) || KeyPressed(DIK_RIGHT)) w = w ? 0 : 1;
        ShowHoverIfDiffers(sel);
        const OptionRow opts = RowOptions(sel);
        const Option& o = opts.option[opts.option[0].value == w ? 0 : 1];
        const SpriteRecord& hover = Sprites[o.hover];
        const CellRecord& c = Cells[hover.cell];
        cx = static_cast<int32_t>(hover.x) + c.width / 2;
        cy = static_cast<int32_t>(hover.y) + c.height / 2;
    }
    SetCursorOnClient(cx, cy + CaptionButtonHeight);
}

int32_t RowPopupId() {
    const int32_t x = MouseState.x, y = MouseState.y;
    if (VolumePage()) {
        const int32_t bands[3][2] = {{64, 88}, {112, 136}, {160, 186}};
        for (int32_t i = 0; i < 3; ++i)
            if (284 < x && x < 436 && bands[i][0] < y && y < bands[i][1]) return 26 + i;
        if (284 < x && x < 476 && 216 < y && y < 240) return 29;
        const int32_t names[8][3] = {{420, 256, 280}, {452, 292, 320}, {476, 332, 356}, {452, 368, 392},
                                     {476, 404, 432}, {452, 444, 468}, {452, 480, 504}, {420, 516, 540}};
        for (const auto& n : names)
            if (352 < x && x < n[0] && n[1] < y && y < n[2]) return 29;
    } else {
        const Box boxes[6] = {{280, 495, 64, 88},   {280, 495, 208, 232}, {280, 472, 344, 368},
                              {280, 432, 400, 424}, {280, 415, 456, 480}, {280, 448, 512, 536}};
        const int32_t ids[6] = {18, 20, 21, 22, 23, 24};
        for (int32_t i = 0; i < 6; ++i)
            if (boxes[i].Holds(x, y)) return ids[i];
    }
    return SliderRow(ConfigSelection) ? 19 : -1;
}

void ConfirmRow(int32_t row) {
    const int32_t x = MouseState.x, y = MouseState.y;
    if (SliderRow(row)) {
        const RangePair band = VolumePage() ? kVolumeRows[row] : kEnvRows[row];
        int32_t value = ConfigKeyboardMode == 0 && band.lo < y && y < band.hi ? StepAt(x) : Work(row);
        value = Clamp(value, SliderTop());
        Setting(row) = static_cast<uint32_t>(value);
        if (VolumePage()) ApplyVolume(row, value);
        Sprites[HandleSprite(row)].x = HandleX(value);
        return;
    }
    int32_t value = Work(row) ? 1 : 0;
    if (VolumePage()) {
        int32_t j = row - 3;
        SettingsBlock.charaVoiceOn[j] = static_cast<uint32_t>(value);
        ScenarioState.voiceOn[j] = value;
    } else if (row == 3) {
        // The mode in force decides: a mode change that fails leaves it.
        if (value != Windowed) ChangeScreenMode();
        SettingsBlock.screenMode = static_cast<uint32_t>(Windowed);
        ConfigWork.screenMode = Windowed;
        value = Windowed;
    } else {
        Setting(row) = static_cast<uint32_t>(value);
    }
    ShowSelectedOption(row, value);
}

void PageRows() {
    int32_t& sel = ConfigSelection;
    if (KeyPressed(DIK_UP) || KeyPressed(DIK_DOWN)) {
        ConfigKeyboardMode = 1;
        sel = StepSelection(sel, RowCount());
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (ConfigKeyboardMode == 0) {
        if (!RowsByMouse()) {
            ConfigSelectionPrev = sel;
            return;
        }
    } else {
        RowsByKeyboard();
    }
    int32_t id = RowPopupId();
    PopupHelpState.request = id >= 0 ? 1 : 0;
    if (id >= 0) PopupHelpState.index = id;
    ConfigSelectionPrev = sel;
    if (DecidePressed()) {
        PopupHelpState.request = 0;
        if (sel >= 0 && sel < RowCount()) {
            ConfirmRow(sel);
            PlaySoundSlot(SlotSeScroll, 0);
        }
    } else if (BackKeyPressed()) {
        ConfigFocusTabs = 1;
        ConfigTabReset();
        sel = OwnTab();
    }
}

void PageMain() {
    if (ConfigKeyboardMode == 1) {
        if (MouseState.x != ConfigMouseX && MouseState.y != ConfigMouseY) ConfigKeyboardMode = 0;
        else ShowSprite(kCursorSprite, false);
    }
    if (ConfigKeyboardMode == 0) {
        ConfigFocusTabs = MouseState.x < 228 ? 1 : 0;
        if (!ConfigFocusTabs)
            for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
    }
    if (ConfigFocusTabs) TabColumn();
    else PageRows();
}

void PageSetUpEnd(int32_t oddPage) {
    for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
    if (ConfigKeyboardMode == 1) ConfigFocusTabs = 0;
    ConfigSelection = 0;
    ConfigPage = oddPage;
}

}  // namespace

int32_t EnvSliderStep(int32_t x) {
    static constexpr auto steps = [] {
        std::array<RangePair, 11> r{};
        for (int32_t k = 0; k < 11; ++k) r[static_cast<size_t>(k)] = {338 + 32 * k, 370 + 32 * k};
        return r;
    }();
    int32_t k = GetRangeIndex(1, 11, x, steps.data());
    return k < 0 ? 10 : k;  // exactly the last hi lies past the scale
}

int32_t VolumeSliderStep(int32_t x) {
    static constexpr auto steps = [] {
        std::array<RangePair, 7> r{};
        for (int32_t k = 0; k < 7; ++k) r[static_cast<size_t>(k)] = {464 + 32 * k, 496 + 32 * k};
        return r;
    }();
    int32_t k = GetRangeIndex(1, 7, x, steps.data());
    return k < 0 ? 6 : k;
}

namespace {
void SetLevelSlots(int32_t level, std::initializer_list<int32_t> slots) {
    if (level < 0 || level >= static_cast<int32_t>(kVolumeLevels.size())) return;
    for (int32_t slot : slots) SoundSlots[slot].volume = kVolumeLevels[static_cast<size_t>(level)];
}
}  // namespace

void SetBgmVolume(int32_t level) { SetLevelSlots(level, {SlotBgm}); }
void SetSeVolume(int32_t level) { SetLevelSlots(level, {SlotScriptSe, 5, 6, 7, 8, 9, 10, 11, SlotSystemVoice}); }
void SetVoiceVolume(int32_t level) { SetLevelSlots(level, {SlotVoice}); }

void ConfigInit() {
    ClearScreenCells();
    ClearScreenSprites();
    LoadFixedSheet(0, SheetBackdrop, -1);
    LoadFixedSheet(1, SheetSetup, SheetSetupMask);
    for (const SheetCell& c : kConfigCells) SetCellPivot(c.cell, c.slot, c.x, c.y, c.w, c.h, c.pivotX, c.pivotY);

    const SettingsBlockRecord& s = SettingsBlock;
    ConfigWork.textSpeed = Clamp(s.textSpeed, 10);
    ConfigWork.autoWait = Clamp(s.autoWait, 10);
    ConfigWork.skipKind = s.skipKind ? 1 : 0;
    ConfigWork.screenMode = s.screenMode ? 1 : 0;
    ConfigWork.effectsOn = s.effectsOn ? 1 : 0;
    ConfigWork.popupHelpOn = s.popupHelpOn ? 1 : 0;

    PutMenuSprite(0, 0, 0, 191);
    PutMenuSprite(1, 10, 16, 132);
    PutMenuSprite(2, kConfigTabLabels.x, kConfigTabLabels.y, 133);
    for (int32_t i = 0; i < 3; ++i) PutMenuSprite(kTabHighlight + i, kConfigTabX, kConfigTabY[i], 263);
    PutMenuSprite(kVolumeMark, kConfigTabX, kConfigTabY[0], 126);
    PutMenuSprite(kEnvMark, kConfigTabX, kConfigTabY[1], 126);
    PutMenuSprite(kRowMarker, 282, 63, 50);
    PutMenuSprite(60, kFlowerBed.x, kFlowerBed.y, 232);
    for (const FlowerPlace& f : kFlowers)
        PutMenuSprite(f.sprite, f.x, f.y, (s.flowerBits >> f.bit) & 1 ? f.open : f.closed);
    for (int32_t sprite : {53, 54, 55, 56, 57, 59}) ShowSprite(sprite, false);

    GameState = StateConfig;
    ConfigPage = ConfigVolumeSetUp;
    FadeInBlack(HalfSecondFrames(), 0, 0);
}

void ConfigMain() {
    if (MouseState.pressed[1]) {
        Leave();
        return;
    }
    switch (ConfigPage) {
        case ConfigVolumeSetUp:
            VolumePageInit();
            if (!FadeState.busy) VolumePageMain();
            break;
        case ConfigVolume:
            if (!FadeState.busy) VolumePageMain();
            break;
        case ConfigEnvSetUp:
            EnvPageInit();
            if (!FadeState.busy) EnvPageMain();
            break;
        case ConfigEnv:
            if (!FadeState.busy) EnvPageMain();
            break;
        default:
            break;
    }
    if (GameState == StateConfig && ConfigSelection != -1) Sprites[kCursorSprite].cell = 185;
}

void VolumePageInit() {
    for (int32_t sprite = 3; sprite <= 52; ++sprite) ClearSprite(sprite);
    SettingsBlockRecord& s = SettingsBlock;
    ConfigWork.bgmVolume = Clamp(s.bgmVolume, 6);
    ConfigWork.seVolume = Clamp(s.seVolume, 6);
    ConfigWork.voiceVolume = Clamp(s.voiceVolume, 6);
    PutMenuSprite(3, kVolumeLabels.x, kVolumeLabels.y, 217);
    PutMenuSprite(4, kVolumeVoiceHeading.x, kVolumeVoiceHeading.y, 218);
    PutMenuSprite(5, kVolumeNames.x, kVolumeNames.y, 219);
    PutMenuSprite(6, kVolumeScales.x, kVolumeScales.y, 220);
    const int32_t levels[3] = {ConfigWork.bgmVolume, ConfigWork.seVolume, ConfigWork.voiceVolume};
    for (int32_t i = 0; i < 3; ++i) PutHandle(kMusicHandle + i, kVolumeHandleX0 + kVolumeHandleStep * levels[i], kVolumeHandleY[i]);
    for (int32_t j = 0; j < 8; ++j) {
        double y = kVoiceRowY0 + kVoiceRowStep * j;
        PutMenuSprite(13 + j, kVoiceOnX, y, 141);
        PutMenuSprite(21 + j, kVoiceOnX, y, kOnSelectedCell);
        PutMenuSprite(29 + j, kVoiceOffX, y, kOffSelectedCell);
        PutMenuSprite(37 + j, kVoiceOnX, y, kOnHoverCell);
        PutMenuSprite(45 + j, kVoiceOffX, y, kOffHoverCell);
    }
    ConfigPage = ConfigVolumeSetUp;
    HideHovers();
    for (int32_t j = 0; j < 8; ++j) {
        ScenarioState.voiceOn[j] = static_cast<int32_t>(s.charaVoiceOn[j]);
        ConfigWork.voiceChoice[j] = s.charaVoiceOn[j] ? 1 : 0;
        ShowSprite(21 + j, s.charaVoiceOn[j] != 0);
        ShowSprite(29 + j, s.charaVoiceOn[j] == 0);
    }
    ShowSprite(kVolumeMark, true);
    ShowSprite(kEnvMark, false);
    // A page change drops any balloon that was on its way.
    PopupHelpState.phase = 0;
    PopupHelpState.phaseTime = 60;
    PageSetUpEnd(ConfigVolume);
}

void VolumePageMain() { PageMain(); }

void EnvPageInit() {
    for (int32_t sprite = 3; sprite <= 52; ++sprite) ClearSprite(sprite);
    PutMenuSprite(3, kEnvAutoWaitLabel.x, kEnvAutoWaitLabel.y, 210);
    PutMenuSprite(4, kEnvTextSpeedLabel.x, kEnvTextSpeedLabel.y, 211);
    PutMenuSprite(5, kEnvOptionLabels.x, kEnvOptionLabels.y, 212);
    PutMenuSprite(6, kEnvScales[0].x, kEnvScales[0].y, 134);
    PutMenuSprite(7, kEnvScales[1].x, kEnvScales[1].y, 134);
    PutMenuSprite(11, kEnvOptionWords.x, kEnvOptionWords.y, 213);
    PutMenuSprite(20, kEnvPlateX, kEnvOptionY[2], 141);
    PutMenuSprite(21, kEnvPlateX, kEnvOptionY[3], 141);
    ConfigWork.textSpeed = Clamp(ConfigWork.textSpeed, 10);
    ConfigWork.autoWait = Clamp(ConfigWork.autoWait, 10);
    PutHandle(kTextHandle, kEnvHandleX0 + kEnvHandleStep * ConfigWork.textSpeed, kEnvHandleY[0]);
    PutHandle(kWaitHandle, kEnvHandleX0 + kEnvHandleStep * ConfigWork.autoWait, kEnvHandleY[1]);
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t k = 0; k < 2; ++k) {
            const Option& o = kEnvOptions[static_cast<size_t>(r)].option[k];
            double x = kEnvOptionX[k];
            if (r >= 2 && k == 0) x = kEnvPlateX;
            int32_t selectedCell = o.selected, hoverCell = o.hover;
            if (r == 3) {
                selectedCell = k == 0 ? kOnSelectedCell : kOffSelectedCell;
                hoverCell = k == 0 ? kOnHoverCell : kOffHoverCell;
            }
            PutMenuSprite(o.selected, x, kEnvOptionY[r], selectedCell);
            PutMenuSprite(o.hover, x, kEnvOptionY[r], hoverCell);
        }
    }
    ConfigPage = ConfigEnvSetUp;
    HideHovers();
    for (int32_t row = 2; row <= 5; ++row) ShowSelectedOption(row, OptionSetting(row));
    ShowSprite(kEnvMark, true);
    ShowSprite(kVolumeMark, false);
    PageSetUpEnd(ConfigEnv);
}

void EnvPageMain() { PageMain(); }

void ConfigTabReset() {
    ShowSprite(kRowMarker, false);
    HideHovers();
    ConfigSelection = 0;
    ConfigKeyboardMode = 1;
}
