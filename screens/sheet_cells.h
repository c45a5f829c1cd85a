// The rectangles the screens cut from their interface sheets, and the places
// where they show the cells whose pictures must line up with another's.  The
// screens cut their cells from these tables and the data kit paints every
// sheet from the same ones, so a sheet's art falls where its cells are cut.
// The sheets of texture slots 4 to 6 (in-game, common, popup) are cut once,
// from PermanentCells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scenario/screen_helpers.h"

// Texels of a texture slot and a pivot, as the set-up cuts them.
using SheetCell = PermanentCell;

// Every row of a table cuts something (a short brace list would leave rows
// of zeros at its end).
template <size_t N>
constexpr bool EveryCellCut(const std::array<SheetCell, N>& table) {
    for (const SheetCell& c : table)
        if (c.w <= 0 || c.h <= 0) return false;
    return true;
}

struct SheetPoint {
    int16_t x, y;
};
struct SheetBox {
    int16_t x, y, w, h;
};
// A cell and where its screen shows it.
struct SheetPlace {
    int16_t x, y, cell;
};

inline constexpr int16_t kBackdropCell = 191;  // "PICTURE/SEET/bac.bmp", whole

// --- The yes/no dialog, on the common sheet: its panel (247) and the places
// of the yes (175) and no (190) highlights over it (all lower by 185 for the
// start question under the name fields) ---

inline constexpr SheetPoint kDialogPanel{184, 192};
inline constexpr SheetPoint kDialogYes{289, 322};
inline constexpr SheetPoint kDialogNo{441, 322};

// --- The system menu, on the in-game sheet: its panel (192) and the lit
// items (193-198) over it ---

inline constexpr SheetPoint kSystemMenuPanel{216, 88};
inline constexpr int16_t kSystemMenuItemX = 306, kSystemMenuItemY0 = 184, kSystemMenuItemStep = 48;

// --- Title: slot 0 the title picture, slot 1 "PICTURE/SEET/title.bmp" ---

inline constexpr int32_t kTitleButtonCount = 5;
inline constexpr int16_t kTitleFirstHighlightCell = 176;
inline constexpr int16_t kTitleHighlightX = 504;
inline constexpr int16_t kTitleHighlightY[kTitleButtonCount] = {230, 286, 343, 401, 459};
inline constexpr std::array<SheetCell, 6> kTitleCells = {{
    {0, 0, 0, 0, 800, 600, 0, 0},
    {176, 1, 0, 0, 224, 48, 0, 0},
    {177, 1, 0, 48, 224, 48, 0, 0},
    {178, 1, 0, 96, 224, 48, 0, 0},
    {179, 1, 0, 144, 224, 48, 0, 0},
    {180, 1, 0, 192, 224, 48, 0, 0},
}};

// --- Save and load lists: slot 0 the backdrop, slot 1 "PICTURE/SEET/save.bmp" ---

// kSlotDigitCell + d and kLastSlotDigitCell + d: the slot digits, plain and
// for the slot saved last.
inline constexpr int16_t kSlotDigitCell = 148, kLastSlotDigitCell = 158;
inline constexpr std::array<SheetCell, 33> kSaveLoadCells = [] {
    std::array<SheetCell, 33> t{{
        {191, 0, 0, 0, 800, 600, 0, 0},   {146, 1, 0, 184, 208, 80, 0, 0},  {147, 1, 212, 93, 99, 24, 0, 0},
        {168, 1, 176, 32, 54, 22, 0, 0},  {169, 1, 264, 0, 24, 24, 0, 0},   {170, 1, 264, 24, 24, 24, 0, 0},
        {171, 1, 296, 0, 24, 24, 0, 0},   {172, 1, 296, 24, 24, 24, 0, 0},  {173, 1, 0, 104, 208, 80, 0, 0},
        {174, 1, 176, 64, 108, 24, 0, 0}, {225, 1, 0, 304, 166, 20, 0, 0},  {226, 1, 0, 271, 152, 25, 0, 0},
        {271, 1, 328, 0, 152, 216, 0, 0},
    }};
    for (int16_t d = 0; d < 10; ++d) {
        t[static_cast<size_t>(13 + d)] = {static_cast<int16_t>(kSlotDigitCell + d), 1, static_cast<int16_t>(24 * d), 448, 24, 32, 0, 0};
        t[static_cast<size_t>(23 + d)] = {static_cast<int16_t>(kLastSlotDigitCell + d), 1, static_cast<int16_t>(24 * d), 480, 24, 32, 0, 0};
    }
    return t;
}();
inline constexpr SheetPlace kSaveColumn{30, 133, 271};
inline constexpr SheetPlace kSaveResumeCover{29, 133, 226};
inline constexpr SheetPlace kSaveSwitchCover{58, 325, 147};
inline constexpr SheetPlace kSaveNormalListCover{53, 325, 174};
inline constexpr int16_t kSaveHighlightX = 7;  // the highlights (263)
inline constexpr int16_t kSaveHighlightY[4] = {123, 184, 248, 315};
inline constexpr RangePair kSaveColumnBands[4] = {{133, 164}, {191, 223}, {255, 287}, {319, 351}};

// --- Configuration: slot 0 the backdrop, slot 1 "PICTURE/SEET/setup.bmp" ---

// The popup-help row and the voice switches show the effects row's faces;
// their cells are cut below 50.
inline constexpr int16_t kOnSelectedCell = 30, kOnHoverCell = 31, kOffSelectedCell = 32, kOffHoverCell = 33;
inline constexpr int16_t kHandleCell = 135, kHandleActiveCell = 241;
inline constexpr std::array<SheetCell, 43> kConfigCells = {{
    {191, 0, 0, 0, 800, 600, 0, 0},     {132, 1, 112, 72, 208, 80, 0, 0},  {133, 1, 0, 0, 110, 154, 0, 0},
    {50, 1, 312, 0, 28, 34, 0, 0},      {232, 1, 648, 392, 229, 296, 0, 0}, {233, 1, 0, 360, 93, 91, 0, 0},
    {242, 1, 96, 360, 93, 91, 0, 0},    {234, 1, 272, 360, 69, 67, 0, 0},  {243, 1, 200, 360, 69, 67, 0, 0},
    {235, 1, 0, 464, 150, 142, 0, 0},   {244, 1, 152, 464, 150, 142, 0, 0}, {236, 1, 416, 464, 111, 117, 0, 0},
    {245, 1, 304, 464, 111, 117, 0, 0}, {237, 1, 584, 464, 53, 52, 0, 0},  {246, 1, 528, 464, 53, 52, 0, 0},
    {210, 1, 712, 0, 212, 24, 0, 0},    {211, 1, 712, 32, 212, 24, 0, 0},  {212, 1, 720, 192, 190, 192, 0, 0},
    {134, 1, 344, 0, 362, 60, 0, 0},    {213, 1, 0, 240, 256, 80, 0, 0},   {141, 1, 0, 160, 130, 32, 0, 0},
    {12, 1, 0, 200, 96, 32, 0, 0},      {13, 1, 104, 200, 96, 32, 0, 0},   {14, 1, 112, 32, 60, 32, 0, 0},
    {15, 1, 112, 0, 60, 32, 0, 0},      {16, 1, 360, 64, 96, 32, 0, 0},    {17, 1, 456, 64, 96, 32, 0, 0},
    {18, 1, 172, 32, 138, 32, 0, 0},    {19, 1, 172, 0, 138, 32, 0, 0},    {22, 1, 182, 160, 45, 32, 0, 0},
    {24, 1, 136, 160, 45, 32, 0, 0},    {26, 1, 286, 160, 58, 32, 0, 0},   {28, 1, 228, 160, 58, 32, 0, 0},
    {kOnSelectedCell, 1, 182, 160, 45, 32, 0, 0}, {kOnHoverCell, 1, 136, 160, 45, 32, 0, 0},
    {kOffSelectedCell, 1, 286, 160, 58, 32, 0, 0}, {kOffHoverCell, 1, 228, 160, 58, 32, 0, 0},
    {217, 1, 720, 64, 152, 124, 0, 0},  {218, 1, 0, 328, 190, 24, 0, 0},   {219, 1, 368, 104, 120, 284, 0, 0},
    {220, 1, 496, 104, 214, 162, 0, 0},
    // The slider handles, drawn turned by 90 degrees about their middle.
    {kHandleCell, 1, 328, 64, 32, 22, 16, 11}, {kHandleActiveCell, 1, 328, 86, 32, 22, 16, 11},
}};
// The tab column (both pages): labels, and the highlight (263) and page
// mark (126) of each tab.
inline constexpr SheetPlace kConfigTabLabels{60, 132, 133};
inline constexpr int16_t kConfigTabX = 10;
inline constexpr int16_t kConfigTabY[3] = {120, 184, 248};
// The environment page.
inline constexpr SheetPlace kEnvTextSpeedLabel{283, 63, 211};
inline constexpr SheetPlace kEnvAutoWaitLabel{282, 207, 210};
inline constexpr SheetPlace kEnvOptionLabels{282, 344, 212};
inline constexpr SheetPlace kEnvScales[2] = {{335, 115, 134}, {335, 251, 134}};  // text speed, auto wait
inline constexpr SheetPlace kEnvOptionWords{493, 343, 213};  // skip kind and screen mode
inline constexpr int16_t kOptionPlateCell = 141;  // the plate behind an on face
inline constexpr int16_t kEnvPlateX = 541;       // effects and popup help
inline constexpr int16_t kEnvOptionY[4] = {340, 396, 452, 507};  // rows 2 to 5
inline constexpr int16_t kEnvOptionX[2] = {491, 618};     // first and second option of rows 2 and 3
inline constexpr int16_t kEnvHandleX0 = 354, kEnvHandleStep = 32;  // the handle of step k at x0 + 32 k
inline constexpr int16_t kEnvHandleY[2] = {156, 292};
// The volume page.
inline constexpr SheetPlace kVolumeLabels{283, 62, 217};
inline constexpr SheetPlace kVolumeVoiceHeading{284, 215, 218};
inline constexpr SheetPlace kVolumeNames{353, 257, 219};
inline constexpr SheetPlace kVolumeScales{473, 31, 220};
inline constexpr int16_t kVolumeHandleX0 = 480, kVolumeHandleStep = 32;
inline constexpr int16_t kVolumeHandleY[3] = {74, 124, 174};
inline constexpr int16_t kVoiceRowY0 = 252, kVoiceRowStep = 37;  // switch row j at y0 + 37 j
inline constexpr int16_t kVoiceOnX = 552, kVoiceOffX = 630;     // the plate stands at the on face
// The flowers: the bed, and each flower's sprite, its bit of flowerBits, its
// place and its shut and open cells.
inline constexpr SheetPlace kFlowerBed{0, 304, 232};
struct FlowerPlace {
    int16_t sprite, bit, x, y, closed, open;
};
inline constexpr std::array<FlowerPlace, 5> kFlowers = {{
    {61, 2, 128, 505, 233, 242}, {62, 1, 141, 418, 234, 243}, {63, 0, 27, 387, 235, 244},
    {64, 3, 14, 307, 236, 245},  {65, 4, 3, 401, 237, 246},
}};

// --- Name entry: slot 0 the name-entry picture, slot 1 "PICTURE/SEET/name.bmp",
// slot 2 the backdrop ---

inline constexpr std::array<SheetCell, 8> kNameEntryCells = {{
    {191, 2, 0, 0, 800, 600, 0, 0}, {0, 0, 0, 0, 572, 600, 0, 0},     {80, 1, 568, 168, 207, 80, 0, 0},
    {85, 1, 0, 0, 560, 232, 0, 0},  {81, 1, 568, 0, 240, 40, 0, 0},   {82, 1, 568, 40, 240, 40, 0, 0},
    {83, 1, 568, 80, 240, 40, 0, 0}, {84, 1, 568, 120, 240, 40, 0, 0},
}};
inline constexpr SheetPlace kNamePanel{121, 154, 85};
// The outer frames the screen draws round the family and given fields.
inline constexpr SheetBox kNameFieldFrames[2] = {{153, 290, 208, 30}, {441, 290, 209, 30}};

// --- Extras: slot 0 "PICTURE/SEET/omake1.bmp", slot 1 "PICTURE/SEET/omake2.bmp",
// slot 2 the backdrop ---

inline constexpr int16_t kEndingHeights[6] = {197, 190, 182, 197, 184, 184};
inline constexpr std::array<SheetCell, 61> kExtrasCells = [] {
    std::array<SheetCell, 61> t{{
        {191, 2, 0, 0, 800, 600, 0, 0},    {86, 0, 528, 0, 208, 80, 0, 0},     {87, 0, 592, 88, 168, 263, 0, 0},
        {230, 0, 688, 568, 208, 48, 0, 0}, {620, 1, 480, 8, 176, 192, 0, 0},   {621, 1, 664, 8, 176, 192, 0, 0},
        {622, 1, 848, 8, 176, 192, 0, 0},  {623, 1, 480, 208, 176, 192, 0, 0}, {624, 1, 664, 208, 176, 192, 0, 0},
        {393, 0, 768, 136, 124, 92, 0, 0}, {89, 0, 888, 0, 72, 24, 0, 0},      {90, 1, 424, 416, 24, 23, 0, 0},
        {203, 1, 0, 416, 416, 32, 0, 0},   {101, 0, 528, 256, 4, 16, 0, 0},    {116, 0, 400, 496, 40, 40, 0, 0},
        {117, 0, 520, 352, 294, 56, 0, 0}, {118, 0, 768, 88, 50, 44, 0, 0},    {119, 0, 819, 88, 50, 44, 0, 0},
        {121, 0, 0, 0, 520, 328, 0, 0},    {122, 1, 424, 448, 42, 26, 0, 0},   {123, 1, 424, 474, 42, 26, 0, 0},
        {128, 0, 0, 336, 516, 58, 0, 0},   {250, 1, 0, 0, 478, 412, 0, 0},
    }};
    size_t at = 23;
    for (int16_t k = 0; k < 6; ++k) {
        const int16_t x = static_cast<int16_t>(40 * k), h = kEndingHeights[k];
        t[at++] = {static_cast<int16_t>(204 + k), 0, static_cast<int16_t>(448 + x), 416, 32, 32, 0, 0};  // tabs
        t[at++] = {static_cast<int16_t>(265 + k), 0, static_cast<int16_t>(448 + x), 456, 32, 32, 0, 0};  // lit
        t[at++] = {static_cast<int16_t>(251 + k), 0, static_cast<int16_t>(150 * k), 624, 150, h, 0, 0};  // endings lit
        t[at++] = {static_cast<int16_t>(257 + k), 0, static_cast<int16_t>(150 * k), 821, 150, h, 0, 0};  // endings
    }
    // 102-105: the page arrows, left, left lit, right, right lit.
    for (int16_t i = 0; i < 4; ++i) t[at++] = {static_cast<int16_t>(102 + i), 0, 528, static_cast<int16_t>(88 + 40 * i), 55, 40, 0, 0};
    // 106-115: the page digits.
    for (int16_t d = 0; d < 10; ++d) t[at++] = {static_cast<int16_t>(106 + d), 0, static_cast<int16_t>(40 * d), 496, 40, 40, 0, 0};
    return t;
}();
// The frame: the side menu's panel, and the x of its highlights (263) and
// marks (126), which stand at the top of each entry's band.
inline constexpr SheetPlace kExtrasSidePanel{30, 133, 87};
inline constexpr int16_t kExtrasSideMarkX = 9;
inline constexpr SheetPlace kExtrasEndingOverlay{9, 297, 230};  // over entry 3
// The sound room.
inline constexpr SheetPlace kSoundRoomStrip{251, 25, 128};  // and the same turned over below
inline constexpr SheetPlace kSoundRoomPanel{259, 99, 121};
inline constexpr int16_t kTrackMarkerCell = 122, kTrackPlayingCell = 123;
inline constexpr int16_t kTrackMarkerX[2] = {263, 537};  // tracks 0-9 and 10-19
inline constexpr int16_t kTrackRowY[10] = {98, 131, 165, 198, 231, 264, 298, 332, 365, 398};
inline constexpr SheetPlace kSoundRoomButtons{360, 510, 117};
inline constexpr SheetPlace kSoundRoomButtonLit[2] = {{414, 514, 118}, {550, 514, 119}};  // play and stop
// The ending list.
inline constexpr SheetPlace kEndingStrip{251, 22, 128};  // and the same turned over below
inline constexpr SheetPlace kEndingPanel{259, 91, 250};
inline constexpr SheetPoint kEndingPlaces[6] = {{427, 91}, {259, 98}, {259, 320}, {587, 91}, {427, 318}, {587, 318}};
// The gallery's and scene list's collection rate: the bar frame and its
// segments, one every 4 pixels from the first.
inline constexpr SheetPlace kRateBarFrame{302, 486, 203};
inline constexpr SheetPlace kRateFirstSegment{310, 494, 101};

static_assert(EveryCellCut(kTitleCells) && EveryCellCut(kSaveLoadCells) && EveryCellCut(kConfigCells) &&
              EveryCellCut(kNameEntryCells) && EveryCellCut(kExtrasCells));
