// The game's entry points for the engine and the interpreter: installed by
// the program, the headless driver, the tests and the fuzz targets before the
// start-up.
#pragma once

// Fills GameHooks (runtime/game_hooks.h) with the game's functions, and
// ScenarioCalls (scenario/interpreter.h) with the script loader and the save
// writers of the screens.
void InstallGameHooks();
