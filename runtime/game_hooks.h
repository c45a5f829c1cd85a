// Where the engine calls into the game.  The engine knows nothing of the
// screens; the program (and the headless driver, and the tests) installs the
// game's entry points here before the start-up.  An entry left null does
// nothing (and reads as 0).
#pragma once

#include <cstdint>

struct GameHookTable {
    // The game's frame, once a turn of the message loop.
    void (*gameMain)();
    // 1 while the name-entry screen takes the input method's compositions.
    int32_t (*nameEntryActive)();
    // The x of the caret in the focused name field, -1 when no field has it.
    int32_t (*imeCaretX)();
    // A composition started / ended (the screen tracks both).
    void (*imeCompositionStarted)();
    void (*imeCompositionEnded)();
    // Inserts an accepted composition result at the caret of the focused
    // field; 1 when it went in (or no field has the focus), 0 when it did
    // not fit.
    int32_t (*imeInsertResult)(const char* text);
    // After a successful read of the settings: the stored names become the
    // current ones.
    void (*settingsLoaded)();
    // The settings written at the window's end, with the game's progress.
    int (*saveSystemData)();
    // After a device reset: the volumes and the system sound effects again.
    void (*reloadSystemSounds)();
    // Prepares slot 0 to stream the named music; -1 when it cannot.
    int32_t (*loadBgm)(const char* name);
};

extern GameHookTable GameHooks;
