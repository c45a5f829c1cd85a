// Putting the in-game picture back: the whole scene rebuilt from the
// interpreter's state after a menu or another screen, and a saved game loaded
// into play.
#pragma once

#include <cstdint>

// Rebuilds background, event picture, characters, message window, name
// plate, message lines, a waiting choice, the tint and the click indicator.
void PlayScreenRebuild();
// Play's load step: the quick save or the list's slot is read, checked and
// applied; a save that cannot be loaded sends the player back to the title.
void PlayLoad();

// The waiting choice's texts and boxes as the rebuild draws them.
void RebuildChoiceBoxes();
// The game sheet into texture slot 4.
void LoadPlaySheet();
// The message window, its buttons and name plate shown; the click indicator,
// the system menu and the backlog objects set and hidden.
void SetPlayObjects();
// The backlog view's objects, its scroll highlights with them, hidden.
void HideBacklogView();
// The opaque colour of a tint kind 1-8 (1 black ... 8 white); 0 for none.
bool TintColour(int32_t kind, int32_t* red, int32_t* green, int32_t* blue);
