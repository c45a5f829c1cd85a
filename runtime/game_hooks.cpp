/*
 * Defines the shared hook table, zero-initialised so each entry starts null.
 */
#include "runtime/game_hooks.h"

GameHookTable GameHooks{};
