/*
 * Defines the game-flow variables; starting in StateBoot makes GameMain run GameDataInit.
 */
#include "scenario/game_state.h"

int32_t GameState = StateBoot;
int32_t ReturnState = 0;
int32_t DialogReturnState = 0;
