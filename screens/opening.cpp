#include "screens/opening.h"

#include "scenario/game_state.h"

// The screen draws nothing yet: its set-up only moves on to its per-frame
// state, so the game flow runs as it will once the screen is there.
void OpeningInit() { GameState = StateOpening; }
void OpeningMain() {}
