#include "screens/name_entry.h"

#include "scenario/game_state.h"

char FamilyName[256];
char GivenName[256];
int32_t NameEntryFocus = 0;
int32_t NameEntryCaret = 0;
int32_t NameEntryComposing = 0;
int32_t NameEntryCommitted = 0;

// The screen draws nothing yet: its set-up only moves on to its per-frame
// state, so the game flow runs as it will once the screen is there.
void NameInputInit() { GameState = StateNameInput; }
void NameInputMain() {}
