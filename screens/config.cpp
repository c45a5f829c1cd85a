/*
 * Runs the configuration screen: ConfigInit places the shared sprites, then ConfigMain runs every
 * frame, building a page once and driving it from there. Both pages use the same row code, which
 * reaches settings, working copies and handles through the table chosen by Page(). PageMain first
 * settles whether the pointer or the arrow keys are in charge, then gives the frame to the tab
 * column or to the rows. Work holds the value being tried and Setting the stored one; Leave saves
 * and goes back to ReturnState.
 */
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
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/config_page.h"
#include "screens/confirm.h"
#include "screens/menu_common.h"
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
// The row under the pointer when the button was last up. It stays fixed during a drag, so the
// pointer may drift out of the row's y band without losing the handle.
static int32_t ConfigHeldRow = 0;
int32_t ConfigMouseX = 0, ConfigMouseY = 0;
ConfigWorkRecord ConfigWork;

static constexpr MenuCursor kConfigCursor{ConfigKeyboardMode, ConfigMouseX, ConfigMouseY, ConfigSelection,
                                          ConfigSelectionPrev};

namespace {

constexpr int32_t kTabLabels = 2, kTabHighlight = 53;  // 53-55
constexpr int32_t kFlowerBedSprite = 60;

struct Box {
    int32_t x0, x1, y0, y1;  // strict bounds
    bool Holds(int32_t x, int32_t y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
};
struct Tab {
    Box area;
    int32_t popupId, cursorX, cursorY;
};
// TabColumn acts by index: 0 opens the volume page, 1 the environment page, and 2 leaves the
// screen. Entry 3 is the area below the tabs, with a popup text but no highlight and no action.
constexpr std::array<Tab, 4> kTabs = {{
    {{9, 217, 120, 167}, 15, 10, 120},
    {{9, 217, 183, 231}, 16, 10, 184},
    {{9, 217, 247, 294}, 12, 10, 248},
    {{0, 229, 304, 600}, 25, 0, 0},
}};
constexpr int32_t kTabCount = 3;  // the keys reach the first three
constexpr int32_t kSliderPopup = 19;  // a slider selected, the pointer on no label

bool VolumePage() { return ConfigPage == ConfigVolumeSetUp || ConfigPage == ConfigVolume; }
// A ConfigPage other than the two volume values selects the environment table, so a page's set-up
// must have put ConfigPage on its own value before it calls helpers that come through here.
const ConfigPageRows& Page() { return VolumePage() ? kVolumePageRows : kEnvPageRows; }

int32_t RowCount() { return Page().rowCount; }
bool SliderRow(int32_t row) { return row >= 0 && row < Page().sliderCount; }
int32_t OwnTab() { return Page().ownTab; }
uint32_t& Setting(int32_t row) { return Page().setting(row); }
int32_t& Work(int32_t row) { return Page().work(row); }
ConfigOptionRow RowOptions(int32_t row) { return Page().options(row); }
// A slider's setting as a step on its scale (sys.dat may hold anything).
int32_t SettingStep(int32_t row) { return ConfigClamp(Setting(row), Page().sliderTop); }
// Reduces a stored flag to 0 or 1, so a setting of 7 still matches the option whose value is 1.
int32_t OptionSetting(int32_t row) { return Setting(row) ? 1 : 0; }
int32_t HandleSprite(int32_t row) { return Page().handles[static_cast<size_t>(row)]; }
double HandleX(int32_t step) { return ConfigHandleX(Page(), step); }
int32_t StepAt(int32_t x) { return Page().stepAt(x); }

// The environment rows change SettingsBlock in memory and SaveSystemData is called here, so an
// exit that went round this function would skip that save. A return to play also asks for a
// rebuild and enters by the resume sub-state.
void Leave() {
    PopupHelpState.request = 0;
    GameState = ReturnState;
    if (ReturnState == StatePlay) {
        RebuildOnResume = 1;
        PlaySubState = SubResume;
    }
    if (ReturnState == StatePlay || ReturnState == StateTitleInit) FadeOutBlack(HalfSecondFrames(), 0, 0);
    SaveSystemData();
}

void SetCursorOnClient(int32_t x, int32_t y) { PlaceCursor(kConfigCursor, x, y); }

// Wraps both ways: with three tabs, up from 0 gives (0 + 3 - 1) % 3 = 2, and down from 2 gives 0.
// A selection of -1 or 3 starts at 2 for up and at 0 for down. Call it only after one of the two
// keys was seen, since whatever is not up counts as down.
int32_t StepSelection(int32_t selection, int32_t count) {
    bool up = KeyPressed(DIK_UP);
    // A selection left over from the other area starts from nothing.
    if (selection < 0 || selection >= count) return up ? count - 1 : 0;
    return up ? (selection + count - 1) % count : (selection + 1) % count;
}

// The tab under the pointer in the last frame (the rows keep their own
// previous selection in ConfigSelectionPrev).
int32_t TabPrev = -1;

// Pointer mode takes the selection from the area hit in each frame; key mode keeps it and moves
// the cursor there. Decide on the page's own tab moves the focus into the rows, while the other
// page's tab only sets ConfigPage, and ConfigMain builds that page in the next frame.
void TabColumn() {
    int32_t& sel = ConfigSelection;
    if (KeyPressed(DIK_UP) || KeyPressed(DIK_DOWN)) {
        ConfigKeyboardMode = 1;
        sel = StepSelection(sel, kTabCount);
        ShowSprite(kCursorSprite, false);
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (ConfigKeyboardMode == 0) {
        ShowSprite(kConfigRowMarker, false);
        for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
        int32_t hit = -1;
        for (int32_t i = 0; i < 4 && hit < 0; ++i)
            if (kTabs[static_cast<size_t>(i)].area.Holds(MouseState.x, MouseState.y)) hit = i;
        if (hit >= 0 && hit < 3 && hit != OwnTab()) ShowSprite(kTabHighlight + hit, true);
        // Comparing with the last frame's tab gives one sound on entry and silence while the
        // pointer rests there.
        if (hit != -1 && hit != TabPrev) PlaySoundSlot(SlotSeCursor, 0);
        sel = hit;
    } else if (sel >= 0 && sel < kTabCount) {
        for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
        if (sel != OwnTab() || Page().lightsOwnTab) ShowSprite(kTabHighlight + sel, true);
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
    for (const ConfigOption& o : RowOptions(row).option)
        ShowSprite(o.hover, o.value == work && work != OptionSetting(row));
}

// Returns false when the rest of the frame is skipped (a volume handle let go).
bool RowsByMouse() {
    const ConfigPageRows& page = Page();
    int32_t& sel = ConfigSelection;
    ShowSprite(kConfigRowMarker, false);
    // The active cell doubles as the mark of the handle in use, so it is cleared on all handles
    // first; the last loop skips the one that has it again.
    for (int32_t row = 0; row < page.sliderCount; ++row) Sprites[HandleSprite(row)].cell = kHandleCell;
    ConfigHideHovers();
    if (!MouseState.down[0]) ConfigHeldRow = GetRangeIndex(0, page.rowCount, MouseState.y, page.rowBands);
    const int32_t row = ConfigHeldRow;
    const int32_t x = MouseState.x;
    const bool released = MouseState.prevDown[0] && !MouseState.down[0];
    sel = -1;
    if (SliderRow(row) && page.sliderX0 < x && x < page.sliderX1) {
        sel = row;
        Sprites[HandleSprite(row)].cell = kHandleActiveCell;
        if (!page.dragSlider(row, x, released)) return false;
    } else if (row >= 0 && row < page.rowCount && !SliderRow(row)) {
        for (const ConfigOption& o : RowOptions(row).option) {
            if (o.x0 < x && x < o.x1) {
                sel = row;
                // Hovering already fills the working value, and ConfirmRow stores it on decide.
                // With the skip kind at 0, x 650 lies between 617 and 677, so the working value
                // becomes 1 and the hover sprite shows.
                Work(row) = o.value;
                ShowSprite(o.hover, o.value != OptionSetting(row));
            }
        }
    }
    // A handle not in use settles on the scale: its x becomes a step, the step goes into both
    // copies, and the handle moves to that step's x. On the environment page a handle left at 500
    // lies in 498 to 530 and gives step 5.
    for (int32_t r = 0; r < page.sliderCount; ++r) {
        SpriteRecord& handle = Sprites[HandleSprite(r)];
        if (handle.cell == kHandleActiveCell) continue;
        int32_t value = StepAt(static_cast<int32_t>(handle.x));
        Work(r) = value;
        Setting(r) = static_cast<uint32_t>(value);
        handle.x = HandleX(value);
    }
    SoundOnNewSelection(kConfigCursor);
    return true;
}

void RowsByKeyboard() {
    const int32_t sel = ConfigSelection;
    // Handles go back to their stored steps in each frame, which undoes the tried position of a
    // row the selection has left. The selected row's handle is then placed from its working value
    // further down.
    for (int32_t row = 0; row < Page().sliderCount; ++row) {
        SpriteRecord& handle = Sprites[HandleSprite(row)];
        handle.x = HandleX(SettingStep(row));
        handle.cell = kHandleCell;
    }
    ConfigHideHovers();
    if (sel < 0 || sel >= RowCount()) {
        ShowSprite(kConfigRowMarker, false);
        return;
    }
    const ConfigMarkerPlace& marker = Page().markers[sel];
    PutMenuSprite(kConfigRowMarker, marker.x, marker.y, 50);
    // Changes made with the keys live only until the selection moves on.
    if (sel != ConfigSelectionPrev) Work(sel) = SliderRow(sel) ? SettingStep(sel) : OptionSetting(sel);
    int32_t cx, cy;
    if (SliderRow(sel)) {
        int32_t top = Page().sliderTop;
        int32_t& w = Work(sel);
        w = ConfigClamp(w, top);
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
        const ConfigOptionRow opts = RowOptions(sel);
        // Options are matched by value, not by position, since some rows list 1 first: for the
        // screen mode with w at 0, option[0].value is 1, so option[1] is taken.
        const ConfigOption& o = opts.option[opts.option[0].value == w ? 0 : 1];
        const SpriteRecord& hover = Sprites[o.hover];
        const CellRecord& c = Cells[hover.cell];
        cx = static_cast<int32_t>(hover.x) + c.width / 2;
        cy = static_cast<int32_t>(hover.y) + c.height / 2;
    }
    SetCursorOnClient(cx, cy + CaptionButtonHeight);
}

int32_t RowPopupId() {
    int32_t id = Page().popupId(MouseState.x, MouseState.y);
    if (id >= 0) return id;
    return SliderRow(ConfigSelection) ? kSliderPopup : -1;
}

void ConfirmRow(int32_t row) {
    const ConfigPageRows& page = Page();
    const int32_t x = MouseState.x, y = MouseState.y;
    if (SliderRow(row)) {
        const RangePair band = page.rowBands[row];
        // The step under the pointer counts only while the pointer is in charge and inside this
        // row's band; otherwise the working value is stored.
        int32_t value = ConfigKeyboardMode == 0 && band.lo < y && y < band.hi ? StepAt(x) : Work(row);
        value = ConfigClamp(value, page.sliderTop);
        Setting(row) = static_cast<uint32_t>(value);
        if (page.applySlider) page.applySlider(row, value);
        Sprites[HandleSprite(row)].x = HandleX(value);
        return;
    }
    ConfigShowSelectedOption(row, page.decideOption(row, Work(row) ? 1 : 0));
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
    // Updated only after the rows have run, because RowsByKeyboard compares with the old value to
    // notice a newly entered row and reload its working copy.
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
        // ConfigTabReset leaves the selection at 0, so the page's own tab has to be set after it.
        sel = OwnTab();
    }
}

void PageMain() {
    if (ConfigKeyboardMode == 1) {
        if (PointerMovedOff(kConfigCursor)) ConfigKeyboardMode = 0;
        else ShowSprite(kCursorSprite, false);
    }
    if (ConfigKeyboardMode == 0) {
        // With the pointer in charge the focus follows x alone: 227 belongs to the tabs, 228 to
        // the rows. With the keys it stays as decide, back or a page's set-up left it.
        ConfigFocusTabs = MouseState.x < 228 ? 1 : 0;
        if (!ConfigFocusTabs)
            for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
    }
    if (ConfigFocusTabs) TabColumn();
    else PageRows();
}

}  // namespace

// Takes 64 bits so that an unsigned setting arrives unchanged: 4294967295 with hi 10 gives 10,
// where a signed 32-bit parameter would see -1 and give 0. hi must not be negative.
int32_t ConfigClamp(int64_t v, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, hi)); }

double ConfigHandleX(const ConfigPageRows& page, int32_t step) { return page.handleX0 + page.handleStep * step; }

void ConfigPutHandle(int32_t sprite, double x, double y) {
    PutMenuSprite(sprite, x, y, kHandleCell);
    Sprites[sprite].angle = 90.0;
}

// Starts at sliderCount because slider rows have no options: the environment page subtracts its
// slider count from the row and would index outside its table for row 0.
void ConfigHideHovers() {
    const ConfigPageRows& page = Page();
    for (int32_t row = page.sliderCount; row < page.rowCount; ++row)
        for (const ConfigOption& o : page.options(row).option) ShowSprite(o.hover, false);
}

void ConfigShowSelectedOption(int32_t row, int32_t value) {
    for (const ConfigOption& o : Page().options(row).option) ShowSprite(o.selected, o.value == value);
}

// With the keys in use the focus passes to the rows; with the pointer, PageMain sets it again from
// x. The new ConfigPage value keeps ConfigMain from building the page again in the next frame.
void ConfigPageSetUpEnd(int32_t page) {
    for (int32_t i = 0; i < 3; ++i) ShowSprite(kTabHighlight + i, false);
    if (ConfigKeyboardMode == 1) ConfigFocusTabs = 0;
    ConfigSelection = 0;
    ConfigPage = page;
}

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
    // Guards the cast below, which would turn a negative level into a huge index.
    if (level < 0 || level >= static_cast<int32_t>(kVolumeLevels.size())) return;
    for (int32_t slot : slots) SoundSlots[slot].volume = kVolumeLevels[static_cast<size_t>(level)];
}
}  // namespace

void SetBgmVolume(int32_t level) { SetLevelSlots(level, {SlotBgm}); }
void SetSeVolume(int32_t level) { SetLevelSlots(level, {SlotScriptSe, 5, 6, 7, 8, 9, 10, 11, SlotSystemVoice}); }
void SetVoiceVolume(int32_t level) { SetLevelSlots(level, {SlotVoice}); }

// Places what both pages share and leaves the rest to the page set-ups. With ConfigPage at
// ConfigVolumeSetUp, the first ConfigMain builds the volume page.
void ConfigInit() {
    ClearScreenCells();
    ClearScreenSprites();
    LoadFixedSheet(0, SheetBackdrop, -1);
    LoadFixedSheet(1, SheetSetup, SheetSetupMask);
    for (const SheetCell& c : kConfigCells) SetCellPivot(c.cell, c.slot, c.x, c.y, c.w, c.h, c.pivotX, c.pivotY);

    const SettingsBlockRecord& s = SettingsBlock;
    ConfigWork.textSpeed = ConfigClamp(s.textSpeed, 10);
    ConfigWork.autoWait = ConfigClamp(s.autoWait, 10);
    ConfigWork.skipKind = s.skipKind ? 1 : 0;
    ConfigWork.screenMode = s.screenMode ? 1 : 0;
    ConfigWork.effectsOn = s.effectsOn ? 1 : 0;
    ConfigWork.popupHelpOn = s.popupHelpOn ? 1 : 0;

    PutMenuSprite(0, 0, 0, 191);
    PutMenuSprite(1, 10, 16, 132);
    PutMenuSprite(kTabLabels, kConfigTabLabels.x, kConfigTabLabels.y, kConfigTabLabels.cell);
    for (int32_t i = 0; i < 3; ++i) PutMenuSprite(kTabHighlight + i, kConfigTabX, kConfigTabY[i], 263);
    PutMenuSprite(kConfigVolumeMark, kConfigTabX, kConfigTabY[0], 126);
    PutMenuSprite(kConfigEnvMark, kConfigTabX, kConfigTabY[1], 126);
    PutMenuSprite(kConfigRowMarker, 282, 63, 50);
    PutMenuSprite(kFlowerBedSprite, kFlowerBed.x, kFlowerBed.y, kFlowerBed.cell);
    for (const FlowerPlace& f : kFlowers)
        PutMenuSprite(f.sprite, f.x, f.y, (s.flowerBits >> f.bit) & 1 ? f.open : f.closed);
    for (int32_t sprite : {kTabHighlight, kTabHighlight + 1, kTabHighlight + 2, kConfigVolumeMark, kConfigEnvMark, kConfigRowMarker})
        ShowSprite(sprite, false);

    GameState = StateConfig;
    ConfigPage = ConfigVolumeSetUp;
    FadeInBlack(HalfSecondFrames(), 0, 0);
}

void ConfigMain() {
    if (MouseState.pressed[1]) {
        Leave();
        return;
    }
    // The set-up changes ConfigPage, but the case is already chosen by then, so a page runs at
    // most once a frame. Building does not wait for the fade; only the handling of input does.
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
    // Decide on the third tab calls Leave within this same frame, and the cursor's cell is then
    // left alone.
    if (GameState == StateConfig && ConfigSelection != -1) Sprites[kCursorSprite].cell = kCursorOverItemCell;
}

void VolumePageMain() { PageMain(); }

void EnvPageMain() { PageMain(); }

void ConfigTabReset() {
    ShowSprite(kConfigRowMarker, false);
    ConfigHideHovers();
    ConfigSelection = 0;
    ConfigKeyboardMode = 1;
}
