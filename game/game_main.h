// The game on top of its screens: the per-frame game-state dispatcher and
// the one-time set-up of the resources every screen shares.
#pragma once

#include <array>
#include <cstdint>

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
// The system sounds into slots 5 to 11, at start-up and after a device reset.
void LoadSystemSounds();
