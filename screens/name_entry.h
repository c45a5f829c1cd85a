// The name-entry screen's shared state and the player's names.
#pragma once

#include <cstdint>

extern char FamilyName[256];
extern char GivenName[256];
extern int32_t NameEntryFocus;      // 0 family field, 1 given field, 2 reset, 3 start
extern int32_t NameEntryCaret;      // caret in two-byte characters
extern int32_t NameEntryComposing;  // 1 while a composition runs
extern int32_t NameEntryCommitted;  // 1 after a composition ended

void NameInputInit();  // set-up: hands over to the per-frame state
void NameInputMain();  // once a frame while the screen runs
