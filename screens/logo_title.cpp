#include "screens/logo_title.h"

#include "scenario/game_state.h"

// The screens draw nothing yet: their set-ups only move on to their per-frame
// states, so the game flow runs as it will once the screens are there.
void LogoInit() { GameState = StateLogo; }
void LogoMain() {}
void TitleInit() { GameState = StateTitle; }
void TitleMain() {}
