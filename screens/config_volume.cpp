// The configuration's volume page: music, effects and voice levels, and a
// voice switch for each of the eight characters.
#include <algorithm>

#include "runtime/input.h"
#include "runtime/sprite.h"
#include "scenario/interpreter.h"
#include "scenario/popup_help.h"
#include "screens/config.h"
#include "screens/config_page.h"
#include "screens/menu_common.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

namespace {

// Rows are numbered over the whole page: 0-2 are the sliders, 3-10 the voice switches. The
// functions below take that row number, and a voice index is the row less kSliderCount, so row 5
// is voice 2.
constexpr int32_t kSliderCount = 3, kVoiceRowCount = 8;
constexpr int32_t kRowCount = kSliderCount + kVoiceRowCount;
constexpr int32_t kMusicHandle = 7;  // 7-9: music, effects, voices
constexpr int32_t kLevelLabels = 3, kVoiceHeading = 4, kVoiceNames = 5, kLevelScales = 6;
// Sprites of the page, a row of eight each: the switch plates, the switches
// set on and off, and their hovered faces.
constexpr int32_t kVoicePlate = 13, kVoiceOnSet = 21, kVoiceOffSet = 29, kVoiceOnHover = 37, kVoiceOffHover = 45;
constexpr int32_t kPopupVolumeRow = 26, kPopupVoices = 29;  // 26-28 the three levels

constexpr RangePair kRowBands[kRowCount] = {{56, 92},   {106, 142}, {156, 192}, {252, 289}, {289, 326}, {326, 363},
                                            {363, 400}, {400, 437}, {437, 474}, {474, 511}, {511, 548}};
// The voice markers' y counts from row 0 of the page, not from the first switch: row 3 gives 144 +
// 37 * 3 = 255, just inside its band, which starts at 252.
constexpr auto kMarkers = [] {
    std::array<ConfigMarkerPlace, kRowCount> m{};
    for (int32_t r = 0; r < kRowCount; ++r)
        m[static_cast<size_t>(r)] = r < kSliderCount ? ConfigMarkerPlace{250, static_cast<int16_t>(59 + 50 * r)}
                                                     : ConfigMarkerPlace{312, static_cast<int16_t>(144 + 37 * r)};
    return m;
}();

// Returns a reference into the saved settings, so callers can write through it. The row is not
// checked: it must be 0-10, as anything from 3 up indexes charaVoiceOn directly.
uint32_t& Setting(int32_t row) {
    SettingsBlockRecord& s = SettingsBlock;
    if (row == 0) return s.bgmVolume;
    if (row == 1) return s.seVolume;
    if (row == 2) return s.voiceVolume;
    return s.charaVoiceOn[row - kSliderCount];
}

// The signed working copy of the same row, with the same limits on the row number as Setting.
int32_t& Work(int32_t row) {
    ConfigWorkRecord& w = ConfigWork;
    if (row == 0) return w.bgmVolume;
    if (row == 1) return w.seVolume;
    if (row == 2) return w.voiceVolume;
    return w.voiceChoice[row - kSliderCount];
}

// The two choices of voice j, On with value 1 and Off with value 0, each with its set sprite, its
// hover sprite and its span in x. Voice 2 uses sprites 23 and 39 for On, 31 and 47 for Off.
ConfigOptionRow VoiceRow(int32_t j) {
    return {{{1, kVoiceOnSet + j, kVoiceOnHover + j, 550, 596}, {0, kVoiceOffSet + j, kVoiceOffHover + j, 629, 686}}};
}
// Only for rows from 3 up; a slider row would give a negative voice index and sprite numbers of
// other switches.
ConfigOptionRow Options(int32_t row) { return VoiceRow(row - kSliderCount); }

// Rows past the sliders match none of the tests and change nothing.
void ApplyVolume(int32_t row, int32_t level) {
    if (row == 0) SetBgmVolume(level);
    if (row == 1) SetSeVolume(level);
    if (row == 2) SetVoiceVolume(level);
}

// A level takes effect while the handle is dragged.
bool DragSlider(int32_t row, int32_t x, bool released) {
    SpriteRecord& handle = Sprites[kMusicHandle + row];
    // The release counts as a last drag step, so the level is taken from where the button came up
    // even though it is no longer down.
    if (MouseState.down[0] || released) {
        handle.x = std::clamp(x, 480, 672);
        // The level comes from the raw x, while only the handle's drawing position is clamped.
        int32_t level = VolumeSliderStep(x);
        Work(row) = level;
        Setting(row) = static_cast<uint32_t>(level);
        ApplyVolume(row, level);
    }
    if (released) {
        // The handle followed the mouse freely; on release it snaps to the place of the level just
        // stored in Work, so this must come after the step above.
        handle.x = ConfigHandleX(kVolumePageRows, Work(row));
        handle.cell = kHandleCell;
        return false;
    }
    return true;
}

// Writes the choice to the saved settings and to the scenario's own copy, so the running scenario
// and the next save of the settings agree.
int32_t DecideOption(int32_t row, int32_t value) {
    int32_t j = row - kSliderCount;
    SettingsBlock.charaVoiceOn[j] = static_cast<uint32_t>(value);
    ScenarioState.voiceOn[j] = value;
    return value;
}

// The help balloon for a point, or -1. The bounds are exclusive: (300, 120) lies in the second
// band and gives 27, the effects level.
int32_t PopupId(int32_t x, int32_t y) {
    const int32_t bands[kSliderCount][2] = {{64, 88}, {112, 136}, {160, 186}};
    for (int32_t i = 0; i < kSliderCount; ++i)
        if (284 < x && x < 436 && bands[i][0] < y && y < bands[i][1]) return kPopupVolumeRow + i;
    if (284 < x && x < 476 && 216 < y && y < 240) return kPopupVoices;
    // The characters' names, each as wide as it is written.
    const int32_t names[kVoiceRowCount][3] = {{420, 256, 280}, {452, 292, 320}, {476, 332, 356}, {452, 368, 392},
                                              {476, 404, 432}, {452, 444, 468}, {452, 480, 504}, {420, 516, 540}};
    // The names share one balloon with the heading, so it does not matter which of them matches
    // first.
    for (const auto& n : names)
        if (352 < x && x < n[0] && n[1] < y && y < n[2]) return kPopupVoices;
    return -1;
}

}  // namespace

// The initialisers are positional and must follow the field order of ConfigPageRows. Setting, Work
// and the other functions in it all take the page-wide row number.
constexpr ConfigPageRows kVolumePageRows{
    kRowCount, kSliderCount, 0, true, 6, kRowBands, kMarkers.data(), 472, 680,
    {kMusicHandle, kMusicHandle + 1, kMusicHandle + 2}, kVolumeHandleX0, kVolumeHandleStep, VolumeSliderStep,
    Setting, Work, Options, DragSlider, ApplyVolume, DecideOption, PopupId,
};

void VolumePageInit() {
    // Emptied first, so that no sprite of the page shown before stays behind among those placed
    // below.
    for (int32_t sprite = kConfigFirstPageSprite; sprite <= kConfigLastPageSprite; ++sprite) ClearSprite(sprite);
    SettingsBlockRecord& s = SettingsBlock;
    ConfigWork.bgmVolume = ConfigClamp(s.bgmVolume, 6);
    ConfigWork.seVolume = ConfigClamp(s.seVolume, 6);
    ConfigWork.voiceVolume = ConfigClamp(s.voiceVolume, 6);
    PutMenuSprite(kLevelLabels, kVolumeLabels.x, kVolumeLabels.y, kVolumeLabels.cell);
    PutMenuSprite(kVoiceHeading, kVolumeVoiceHeading.x, kVolumeVoiceHeading.y, kVolumeVoiceHeading.cell);
    PutMenuSprite(kVoiceNames, kVolumeNames.x, kVolumeNames.y, kVolumeNames.cell);
    PutMenuSprite(kLevelScales, kVolumeScales.x, kVolumeScales.y, kVolumeScales.cell);
    // The handles are placed from the clamped working copies, not from the raw settings. Level n
    // stands n steps to the right of kVolumeHandleX0.
    const int32_t levels[kSliderCount] = {ConfigWork.bgmVolume, ConfigWork.seVolume, ConfigWork.voiceVolume};
    for (int32_t i = 0; i < kSliderCount; ++i)
        ConfigPutHandle(kMusicHandle + i, kVolumeHandleX0 + kVolumeHandleStep * levels[i], kVolumeHandleY[i]);
    // On and Off are both created for each voice, with the plate and both On faces at the same x;
    // which of them shows is settled in the second loop.
    for (int32_t j = 0; j < kVoiceRowCount; ++j) {
        double y = kVoiceRowY0 + kVoiceRowStep * j;
        PutMenuSprite(kVoicePlate + j, kVoiceOnX, y, kOptionPlateCell);
        PutMenuSprite(kVoiceOnSet + j, kVoiceOnX, y, kOnSelectedCell);
        PutMenuSprite(kVoiceOffSet + j, kVoiceOffX, y, kOffSelectedCell);
        PutMenuSprite(kVoiceOnHover + j, kVoiceOnX, y, kOnHoverCell);
        PutMenuSprite(kVoiceOffHover + j, kVoiceOffX, y, kOffHoverCell);
    }
    ConfigPage = ConfigVolumeSetUp;
    ConfigHideHovers();
    // Exactly one of the two set faces is shown per voice. Any nonzero setting counts as on, and
    // voiceChoice is reduced to 0 or 1 to match the option values in VoiceRow.
    for (int32_t j = 0; j < kVoiceRowCount; ++j) {
        ScenarioState.voiceOn[j] = static_cast<int32_t>(s.charaVoiceOn[j]);
        ConfigWork.voiceChoice[j] = s.charaVoiceOn[j] ? 1 : 0;
        ShowSprite(kVoiceOnSet + j, s.charaVoiceOn[j] != 0);
        ShowSprite(kVoiceOffSet + j, s.charaVoiceOn[j] == 0);
    }
    ShowSprite(kConfigVolumeMark, true);
    ShowSprite(kConfigEnvMark, false);
    // A page change drops any balloon that was on its way.
    PopupHelpState.phase = 0;
    PopupHelpState.phaseTime = 60;
    ConfigPageSetUpEnd(ConfigVolume);
}
