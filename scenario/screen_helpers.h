// What every screen shares: the fixed use of the sound slots, the cells cut
// once for the whole run, the cursor and balloon sprites, and the small
// helpers every screen uses.  The set-up that cuts the cells and the
// dispatcher that runs the screens are the game's (game/game_main.h).
#pragma once

#include <array>
#include <cstdint>

// The game's fixed use of the sound slots.
enum SoundSlotRole : int32_t {
    SlotBgm = 0,
    SlotScriptSe = 1,
    SlotVoice = 3,
    SlotSeUnused = 5,
    SlotSeScroll = 6,
    SlotSeDecide = 7,
    SlotSeCursor = 8,
    SlotSeRefuse = 9,
    SlotSeSave = 10,
    SlotSeDialog = 11,
    SlotSystemVoice = 12,
};

// The system sounds of slots 5 to 11, in slot order.
extern const std::array<const char*, 7> kSystemSoundNames;
// Volume level 0-6 of the settings -> slot volume in hundredths of a decibel.
inline constexpr std::array<int32_t, 7> kVolumeLevels = {-4000, -2500, -2000, -1500, -1000, -500, 0};

inline constexpr int32_t kCursorSprite = 1010;
inline constexpr int32_t kPopupSprite = 900;
inline constexpr int32_t kCursorCell = 181, kCursorOverItemCell = 185;  // plain, and over an item
inline constexpr int32_t kPopupCell = 395;
inline constexpr int32_t kFirstPermanentCell = 50;  // ClearScreenCells stops below

// A cell cut once by the set-up: texels of the texture slot, pivot.
struct PermanentCell {
    int16_t cell, slot, x, y, w, h, pivotX, pivotY;
};
inline constexpr int32_t kPermanentCellCount = 69;
inline constexpr int16_t kDigitCell = 91;  // 91 + d: the white digit d of the common sheet
// Cells 50 and up stay cut for the whole run: the common sheet (slot 5), the
// popup balloon (slot 6) and the in-game sheet (slot 4).
inline constexpr std::array<PermanentCell, kPermanentCellCount> PermanentCells = {{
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

void ClearScreenCells();
void ClearScreenSprites();

struct RangePair {
    int32_t lo, hi;
};
// Index of the first pair with lo <= value < hi, else -1.  With clamp 1 a
// value below the first lo gives 0 and one above the last hi count - 1.
int32_t GetRangeIndex(int32_t clamp, int32_t count, int32_t value, const RangePair* ranges);
// A help line in black at draw slot 901 + layer.
void SetHelpTextLine(int32_t layer, int32_t mode, int32_t fontSize, int32_t x, int32_t y, double scaleX,
                     double scaleY, const char* text);
// Applies the settings' volume levels to the sound slots.
void SetSoundVolume();
void ResetPopupHelp();
