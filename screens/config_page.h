// The configuration screen's two pages, each as one table of its rows: the
// row code of config.cpp reads whichever page is open through it.  The
// volume page is in config_volume.cpp, the environment page in
// config_env.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "scenario/screen_helpers.h"

// The sprites both pages share.
inline constexpr int32_t kConfigVolumeMark = 56, kConfigEnvMark = 57;  // the open page's tab mark
inline constexpr int32_t kConfigRowMarker = 59;
inline constexpr int32_t kConfigFirstPageSprite = 3, kConfigLastPageSprite = 52;  // a page's own

// One of the two options of a row: its value, the sprites of the setting
// and of the hovered working value, and the pointer's x band (strict).
struct ConfigOption {
    int32_t value, selected, hover, x0, x1;
};
struct ConfigOptionRow {
    ConfigOption option[2];
};

struct ConfigMarkerPlace {
    int16_t x, y;
};

// A page's rows: the sliders first, then the rows of two options.
struct ConfigPageRows {
    int32_t rowCount;
    int32_t sliderCount;
    int32_t ownTab;
    bool lightsOwnTab;  // the keys light the highlight of the page's own tab too
    int32_t sliderTop;  // a slider's last step
    const RangePair* rowBands;          // the rows' y bands
    const ConfigMarkerPlace* markers;   // the row marker's place for each row
    int32_t sliderX0, sliderX1;         // the pointer's x band over a slider (strict)
    std::array<int32_t, 3> handles;     // the sliders' handle sprites
    int16_t handleX0, handleStep;       // the handle of step k at x0 + step k
    int32_t (*stepAt)(int32_t x);       // the slider step under x
    uint32_t& (*setting)(int32_t row);  // the setting a row edits
    int32_t& (*work)(int32_t row);      // and its working copy
    ConfigOptionRow (*options)(int32_t row);
    // The pointer over a slider's handle; false when the rest of the frame
    // is skipped.
    bool (*dragSlider)(int32_t row, int32_t x, bool released);
    void (*applySlider)(int32_t row, int32_t step);  // a decided step; null: only the setting
    // A decided option stored where it takes effect; the value then shown.
    int32_t (*decideOption)(int32_t row, int32_t value);
    int32_t (*popupId)(int32_t x, int32_t y);  // the label under the pointer, or -1
};
extern const ConfigPageRows kVolumePageRows;
extern const ConfigPageRows kEnvPageRows;

// What both pages' set-ups use.
int32_t ConfigClamp(int64_t v, int32_t hi);
double ConfigHandleX(const ConfigPageRows& page, int32_t step);
void ConfigPutHandle(int32_t sprite, double x, double y);
void ConfigHideHovers();
void ConfigShowSelectedOption(int32_t row, int32_t value);
// The end of a page's set-up: the rows' selection from the top, the page
// running from the next frame.
void ConfigPageSetUpEnd(int32_t page);
