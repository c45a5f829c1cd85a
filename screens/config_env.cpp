// The configuration's environment page: text speed and auto wait, then the
// skip kind, the screen mode, the effects and the popup help, two options
// each.
#include "runtime/device.h"
#include "runtime/input.h"
#include "runtime/sprite.h"
#include "runtime/window.h"
#include "screens/config.h"
#include "screens/config_page.h"
#include "screens/menu_common.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

namespace {

constexpr int32_t kSliderCount = 2, kOptionRowCount = 4;
constexpr int32_t kRowCount = kSliderCount + kOptionRowCount;
constexpr int32_t kTextHandle = 42, kWaitHandle = 43;
constexpr int32_t kAutoWaitLabel = 3, kTextSpeedLabel = 4, kOptionLabels = 5, kTextScale = 6, kWaitScale = 7;
constexpr int32_t kOptionWords = 11, kEffectsPlate = 20, kPopupHelpPlate = 21;
constexpr int32_t kScreenModeRow = 3;
constexpr int32_t kFirstPopup = 18;  // the rows' labels: 18, 20 the sliders, 21-24 the options

// Indexed by row, as are the markers and both switches below: 0 and 1 are the sliders, 2 to 5 the
// options. A y of 350 falls in the third band and so means row 2, the skip kind. A row that moves
// must move in all of them together.
constexpr RangePair kRowBands[kRowCount] = {{136, 176}, {272, 312}, {340, 371}, {395, 427}, {451, 483}, {506, 538}};
constexpr ConfigMarkerPlace kMarkers[kRowCount] = {{250, 63}, {250, 207}, {250, 340}, {250, 396}, {250, 452}, {250, 507}};

// Rows 2 to 5.
constexpr std::array<ConfigOptionRow, kOptionRowCount> kOptions = {{
    {{{0, 12, 13, 491, 587}, {1, 14, 15, 617, 677}}},
    {{{1, 16, 17, 491, 587}, {0, 18, 19, 617, 744}}},
    {{{1, 22, 24, 540, 585}, {0, 26, 28, 617, 674}}},
    {{{1, 23, 25, 540, 585}, {0, 27, 29, 617, 674}}},
}};

// Returns a reference, so the shared row code reads and stores through the same call. A row
// outside 0 to 4 ends at popupHelpOn.
uint32_t& Setting(int32_t row) {
    SettingsBlockRecord& s = SettingsBlock;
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
    switch (row) {
        case 0: return w.textSpeed;
        case 1: return w.autoWait;
        case 2: return w.skipKind;
        case 3: return w.screenMode;
        case 4: return w.effectsOn;
        default: return w.popupHelpOn;
    }
}

// Valid for rows 2 to 5 only; the subtraction would put a slider row outside the table.
ConfigOptionRow Options(int32_t row) { return kOptions[static_cast<size_t>(row - kSliderCount)]; }

int32_t HandleSprite(int32_t row) { return row == 0 ? kTextHandle : kWaitHandle; }

// The handle follows the pointer; the step is taken when it is let go, or
// at once past either end.
bool DragSlider(int32_t row, int32_t x, bool released) {
    SpriteRecord& handle = Sprites[HandleSprite(row)];
    if (MouseState.down[0]) {
        handle.x = x;
        // The limits lie half a step inside the ends of the scale, at 338 + 16 and 690 - 16. At x
        // 350 the handle jumps to step 0 and the setting is stored with the button still down; at
        // 500 the handle just follows the pointer and nothing is stored here yet.
        if (x < 354 || x >= 674) {
            int32_t value = x < 354 ? 0 : 10;
            handle.x = ConfigHandleX(kEnvPageRows, value);
            Setting(row) = static_cast<uint32_t>(value);
        }
    } else if (released) {
        int32_t value = EnvSliderStep(x);
        Work(row) = value;
        Setting(row) = static_cast<uint32_t>(value);
        handle.x = ConfigHandleX(kEnvPageRows, value);
        handle.cell = kHandleCell;
    }
    return true;
}

// Returns the value the row is to show as selected. If 1 is asked for while Windowed is 0 and the
// mode change fails, Windowed is still 0, so 0 goes into both copies and is returned, and the old
// option stays lit.
int32_t DecideOption(int32_t row, int32_t value) {
    if (row != kScreenModeRow) {
        Setting(row) = static_cast<uint32_t>(value);
        return value;
    }
    // The mode in force decides: a mode change that fails leaves it.
    if (value != Windowed) ChangeScreenMode();
    SettingsBlock.screenMode = static_cast<uint32_t>(Windowed);
    ConfigWork.screenMode = Windowed;
    return Windowed;
}

// The ids skip 19, which config.cpp uses for a selected slider with no label under the pointer.
// The point (300, 410) lies in the fourth label and gives 18 + 4 = 22.
int32_t PopupId(int32_t x, int32_t y) {
    struct Label {
        int32_t x0, x1, y0, y1, popupId;  // strict bounds
    };
    constexpr Label labels[kRowCount] = {{280, 495, 64, 88, kFirstPopup},       {280, 495, 208, 232, kFirstPopup + 2},
                                         {280, 472, 344, 368, kFirstPopup + 3}, {280, 432, 400, 424, kFirstPopup + 4},
                                         {280, 415, 456, 480, kFirstPopup + 5}, {280, 448, 512, 536, kFirstPopup + 6}};
    for (const Label& l : labels)
        if (l.x0 < x && x < l.x1 && l.y0 < y && y < l.y1) return l.popupId;
    return -1;
}

}  // namespace

// Filled by position, so the order must follow ConfigPageRows. The third handle is a filler beyond
// the slider count, and the null applySlider makes ConfirmRow store the step and do no more. The
// extern declaration in config_page.h gives this constexpr object the external linkage that
// config.cpp relies on.
constexpr ConfigPageRows kEnvPageRows{
    kRowCount, kSliderCount, 1, false, 10, kRowBands, kMarkers, 342, 680,
    {kTextHandle, kWaitHandle, -1}, kEnvHandleX0, kEnvHandleStep, EnvSliderStep,
    Setting, Work, Options, DragSlider, nullptr, DecideOption, PopupId,
};

// Clears the whole range of page sprites first, so that none set by the other page stays behind,
// then places its own and finally picks which of them show.
void EnvPageInit() {
    for (int32_t sprite = kConfigFirstPageSprite; sprite <= kConfigLastPageSprite; ++sprite) ClearSprite(sprite);
    PutMenuSprite(kAutoWaitLabel, kEnvAutoWaitLabel.x, kEnvAutoWaitLabel.y, kEnvAutoWaitLabel.cell);
    PutMenuSprite(kTextSpeedLabel, kEnvTextSpeedLabel.x, kEnvTextSpeedLabel.y, kEnvTextSpeedLabel.cell);
    PutMenuSprite(kOptionLabels, kEnvOptionLabels.x, kEnvOptionLabels.y, kEnvOptionLabels.cell);
    PutMenuSprite(kTextScale, kEnvScales[0].x, kEnvScales[0].y, kEnvScales[0].cell);
    PutMenuSprite(kWaitScale, kEnvScales[1].x, kEnvScales[1].y, kEnvScales[1].cell);
    PutMenuSprite(kOptionWords, kEnvOptionWords.x, kEnvOptionWords.y, kEnvOptionWords.cell);
    PutMenuSprite(kEffectsPlate, kEnvPlateX, kEnvOptionY[2], kOptionPlateCell);
    PutMenuSprite(kPopupHelpPlate, kEnvPlateX, kEnvOptionY[3], kOptionPlateCell);
    ConfigWork.textSpeed = ConfigClamp(ConfigWork.textSpeed, 10);
    ConfigWork.autoWait = ConfigClamp(ConfigWork.autoWait, 10);
    ConfigPutHandle(kTextHandle, kEnvHandleX0 + kEnvHandleStep * ConfigWork.textSpeed, kEnvHandleY[0]);
    ConfigPutHandle(kWaitHandle, kEnvHandleX0 + kEnvHandleStep * ConfigWork.autoWait, kEnvHandleY[1]);
    for (int32_t r = 0; r < kOptionRowCount; ++r) {
        for (int32_t k = 0; k < 2; ++k) {
            const ConfigOption& o = kOptions[static_cast<size_t>(r)].option[k];
            double x = kEnvOptionX[k];
            if (r >= 2 && k == 0) x = kEnvPlateX;
            // An option shows the cell of its sprite's number; the popup
            // help's row shows the effects row's faces.
            int32_t selectedCell = o.selected, hoverCell = o.hover;
            if (r == 3) {
                selectedCell = k == 0 ? kOnSelectedCell : kOffSelectedCell;
                hoverCell = k == 0 ? kOnHoverCell : kOffHoverCell;
            }
            PutMenuSprite(o.selected, x, kEnvOptionY[r], selectedCell);
            PutMenuSprite(o.hover, x, kEnvOptionY[r], hoverCell);
        }
    }
    // Must come before the helpers below, which find their rows through Page(). They in turn must
    // follow the loop above, because it places both the selected and the hover sprite of each
    // option.
    ConfigPage = ConfigEnvSetUp;
    ConfigHideHovers();
    for (int32_t row = kSliderCount; row < kRowCount; ++row) ConfigShowSelectedOption(row, Setting(row) ? 1 : 0);
    ShowSprite(kConfigEnvMark, true);
    ShowSprite(kConfigVolumeMark, false);
    ConfigPageSetUpEnd(ConfigEnv);
}
