// The game's entry points for the engine: installed by the program, the
// headless driver and the tests before the start-up.
#pragma once

// Fills GameHooks with the game's functions.
void InstallGameHooks();
