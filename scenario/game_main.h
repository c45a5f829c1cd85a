// The per-frame game-state dispatcher, the one-time set-up of the game's
// shared resources, and the small helpers every screen uses.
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
inline constexpr int32_t kCursorCell = 181;
inline constexpr int32_t kPopupCell = 395;
inline constexpr int32_t kFirstPermanentCell = 50;  // ClearScreenCells stops below

// A cell cut once by the set-up: texels of the texture slot, pivot.
struct PermanentCell {
    int16_t cell, slot, x, y, w, h, pivotX, pivotY;
};
inline constexpr int32_t kPermanentCellCount = 69;
extern const std::array<PermanentCell, kPermanentCellCount> PermanentCells;

extern int32_t NameEntryActive;  // 1 in the name-entry states

// A row of the state table: the set-up (none for a per-frame state) and the
// per-frame function, and whether each waits for the screen fade to end (a
// state that waits does nothing at all in a fading frame).
struct GameStateRow {
    int32_t state;
    void (*setUp)();
    void (*perFrame)();
    uint8_t waitBeforeSetUp;
    uint8_t waitBeforePerFrame;
};
inline constexpr int32_t kGameStateRowCount = 18;
// Every state but the boot state 0; a value in no row runs nothing.  Tests
// may stand in for the screens' functions.
extern std::array<GameStateRow, kGameStateRowCount> GameStateTable;

// Once a frame from the message loop, after input and before the frame.
void GameMain();
// State 0's set-up: texture slots, the two permanent sheets and cells, the
// cursor and balloon sprites, the system sounds and their volumes.
void GameDataInit();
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
